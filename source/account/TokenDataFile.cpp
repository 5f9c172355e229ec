#include "account/TokenDataFile.h"

#include "core/DataFolders.h"
#include "core/UntrustedText.h"

juce::File getTokenDataFile()
{
    const auto product = getProductDataFolder();
    return product == juce::File() ? juce::File() : product.getChildFile ("data").getChildFile ("token_data.json");
}

bool hasUnexpiredStoredToken()
{
    const auto file = getTokenDataFile();
    if (file == juce::File() || ! file.existsAsFile())
        return false;

    juce::var parsed;
    if (UntrustedText::parseJsonFile (file, parsed).failed())
        return false;

    const auto* root = parsed.getDynamicObject();
    if (root == nullptr)
        return false;

    const auto token = root->getProperty ("token").toString();
    const auto expiresMs = static_cast<juce::int64> (root->getProperty ("expirationTime"));

    return token.isNotEmpty() && expiresMs > 0 && juce::Time::currentTimeMillis() <= expiresMs;
}
