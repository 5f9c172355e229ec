#include "ui/foundation/widgets/ProductTypeface.h"

#include "ui/foundation/widgets/FallbackTypeface.h"

#include <map>

namespace
{
/** The process's default look: the framework asks it for the typeface of every font. It pairs
    each style of the product's family with the same style of the fallback family. */
struct ProductDefaultLookAndFeel final : juce::LookAndFeel_V4, juce::DeletedAtShutdown
{
    explicit ProductDefaultLookAndFeel (juce::String fallbackToUse)
        : fallbackName (std::move (fallbackToUse))
    {
        setDefaultSansSerifTypefaceName (productTypefaceName);
    }

    ~ProductDefaultLookAndFeel() override
    {
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
    {
        if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName() || fallbackName.isEmpty())
            return juce::LookAndFeel_V4::getTypefaceForFont (font);

        const auto style = font.getTypefaceStyle();
        if (const auto made = typefaces.find (style); made != typefaces.end())
            return made->second;

        juce::Font primaryFont (font), fallbackFont (font);
        primaryFont.setTypefaceName (productTypefaceName);
        fallbackFont.setTypefaceName (fallbackName);
        juce::Typeface::Ptr typeface = new FallbackTypeface (juce::Typeface::createSystemTypefaceFor (primaryFont),
            juce::Typeface::createSystemTypefaceFor (fallbackFont));
        typefaces.emplace (style, typeface);
        return typeface;
    }

    const juce::String fallbackName;
    std::map<juce::String, juce::Typeface::Ptr> typefaces;
};
} // namespace

juce::String chooseFallbackTypefaceName (const juce::StringArray& installedFamilies)
{
    // Each holds Japanese with Latin; the first ones are small and common on Linux desktops.
    for (auto* name : { "VL Gothic", "IPAGothic", "IPAexGothic", "Noto Sans CJK JP", "Droid Sans Fallback" })
        if (installedFamilies.contains (name))
            return name;

    return {};
}

void useProductTypeface()
{
    static const auto installedFamilies = juce::Font::findAllTypefaceNames();

    // Without the family the platform's own default stays: texts still show, only metrics differ.
    if (! installedFamilies.contains (productTypefaceName))
        return;

    const auto fallback = chooseFallbackTypefaceName (installedFamilies);
    if (fallback.isEmpty())
    {
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (productTypefaceName);
        return;
    }

    // Japanese texts and names typed in other scripts showed as boxes: the product's family has
    // no glyphs for them.
    if (dynamic_cast<ProductDefaultLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) == nullptr)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (new ProductDefaultLookAndFeel (fallback));
        juce::Typeface::clearTypefaceCache();
    }
}
