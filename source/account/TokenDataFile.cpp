#include "account/TokenDataFile.h"

#include "processor/DataFolders.h"

juce::File getTokenDataFile()
{
    const auto product = getProductDataFolder();
    return product == juce::File() ? juce::File() : product.getChildFile ("data").getChildFile ("token_data.json");
}
