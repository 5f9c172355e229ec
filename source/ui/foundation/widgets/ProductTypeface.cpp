#include "ui/foundation/widgets/ProductTypeface.h"

void useProductTypeface()
{
    static const bool installed = juce::Font::findAllTypefaceNames().contains (productTypefaceName);

    // Without the family the platform's own default stays: texts still show, only metrics differ.
    if (installed)
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (productTypefaceName);
}
