#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/ProductTypeface.h"

using namespace WidgetTest;

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

juce::Image render (const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 120, 60, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (40.0f));
    g.drawText (text, image.getBounds(), juce::Justification::centred, false);
    return image;
}

int ink (const juce::Image& image)
{
    return countPixels (image, [] (juce::Colour c)
        { return c.getAlpha() > 128; });
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

// Guards against Japanese texts drawn as empty boxes: the product's family has no Japanese
// glyphs and the framework draws none it lacks unless a fallback family is named.
TEST (ProductTypeface, JapaneseTextsDrawTheirOwnGlyphs)
{
    if (chooseFallbackTypefaceName (juce::Font::findAllTypefaceNames()).isEmpty())
        GTEST_SKIP() << "no family with Japanese glyphs is installed (scripts/setup.sh installs one)";

    useProductTypeface();
    const auto first = render (utf8 ("\xe8\xa8\xad")); // the two characters of "settings"
    const auto second = render (utf8 ("\xe5\xae\x9a"));
    savePng (first, "typeface-japanese");

    EXPECT_GT (ink (first), 150);
    EXPECT_GT (ink (second), 150);
    EXPECT_FALSE (samePixels (first, second)) << "both drew the same box";
    EXPECT_GT (juce::Font (40.0f).getStringWidthFloat (utf8 ("\xe8\xa8\xad\xe5\xae\x9a")), 40.0f);

    // Latin texts keep the product's family and with it every width the layouts were made for.
    EXPECT_FLOAT_EQ (juce::Font (40.0f).getStringWidthFloat ("Settings"),
        juce::Font (productTypefaceName, 40.0f, juce::Font::plain).getStringWidthFloat ("Settings"));
}

TEST (ProductTypeface, FallbackFamilyIsTheFirstInstalledOfThePreferredOnes)
{
    struct Case
    {
        juce::StringArray installed;
        const char* expected;
    };
    const Case cases[] = {
        { { "DejaVu Sans", "VL Gothic", "Droid Sans Fallback" }, "VL Gothic" },
        { { "Droid Sans Fallback", "IPAGothic" }, "IPAGothic" },
        { { "Noto Sans CJK JP" }, "Noto Sans CJK JP" },
        { { "DejaVu Sans", "Liberation Sans" }, "" },
        { {}, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chooseFallbackTypefaceName (c.installed), juce::String (c.expected)) << c.installed.joinIntoString (", ");
}
