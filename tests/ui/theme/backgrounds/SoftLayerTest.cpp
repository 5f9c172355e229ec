#include "ui/theme/backgrounds/SoftLayer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
int largestChannelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()),
        std::abs (a.getAlpha() - b.getAlpha()));
}

/** What the layer draws into an opaque white target of the size. */
juce::Image drawnLayer (SoftLayer& layer, int width, int height)
{
    juce::Image target (juce::Image::ARGB, width, height, false);
    target.clear (target.getBounds(), juce::Colours::white);
    juce::Graphics g (target);
    layer.finish (g);
    return target;
}
} // namespace

// Guards against a fringe at the edges of the scaled-up picture (edge pixels interpolating
// towards uncovered quarter-size pixels) and against channels spilling into each other.
TEST (SoftLayer, AUniformFillScalesUpToTheSameColourEverywhere)
{
    struct Case
    {
        int width, height;
        juce::uint32 colour;
    };
    const Case cases[] = { { 1, 1, 0xff123456 }, { 5, 3, 0xffffffff }, { 961, 7, 0xff00ff80 }, { 64, 64, 0x80ff0000 } };
    for (const auto& c : cases)
    {
        SoftLayer layer;
        auto& g = layer.begin (c.width, c.height);
        g.setColour (juce::Colour (c.colour));
        g.fillRect (layer.getSoftBounds());
        const auto drawn = drawnLayer (layer, c.width, c.height);

        const auto expected = juce::Colours::white.overlaidWith (juce::Colour (c.colour));
        auto worst = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                worst = juce::jmax (worst, largestChannelDifference (drawn.getPixelAt (x, y), expected));
        EXPECT_LE (worst, 2) << c.width << " x " << c.height;
    }
}

// The scaled-up picture follows a smooth gradient as a full-size fill draws it.
TEST (SoftLayer, ASmoothGradientMatchesTheFullSizeFill)
{
    constexpr int width = 300, height = 200;
    const juce::ColourGradient gradient (juce::Colour (0xff200040), 30.0f, 40.0f, juce::Colour (0xffe0c080), 250.0f, 180.0f, true);

    SoftLayer layer;
    auto& g = layer.begin (width, height);
    g.setGradientFill (gradient);
    g.fillRect (layer.getSoftBounds());
    const auto drawn = drawnLayer (layer, width, height);

    juce::Image reference (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics rg (reference);
        rg.setGradientFill (gradient);
        rg.fillAll();
    }

    auto worst = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            worst = juce::jmax (worst, largestChannelDifference (drawn.getPixelAt (x, y), reference.getPixelAt (x, y)));
    EXPECT_LE (worst, 3);
}

// A sprite lands where it is placed, in its colour where it covers fully, and clips at the
// picture's edges.
TEST (SoftLayer, SpritesBlendInTheirColourAndClipAtTheEdges)
{
    juce::Path square;
    square.addRectangle (-3.5f, -3.5f, 7.0f, 7.0f); // pixel edges once centred on a pixel
    const SoftLayer::Sprite sprite (square);

    SoftLayer layer;
    auto& g = layer.begin (40, 30);
    g.setColour (juce::Colours::black);
    g.fillRect (layer.getSoftBounds());
    layer.scaleUpOnly();
    layer.blendSprite (sprite, 10.2f, 12.7f, juce::Colour (0xff40c020));
    layer.blendSprite (sprite, 20.0f, 5.0f, juce::Colour (0x80ffffff));
    layer.blendSprite (sprite, -1.0f, 29.0f, juce::Colour (0xffff0000)); // mostly outside
    const auto& picture = layer.getFullSize();

    // The first covers columns 7..13 and rows 9..15.
    EXPECT_EQ (picture.getPixelAt (7, 9), juce::Colour (0xff40c020));
    EXPECT_EQ (picture.getPixelAt (13, 15), juce::Colour (0xff40c020));
    EXPECT_EQ (picture.getPixelAt (6, 12), juce::Colours::black);
    EXPECT_EQ (picture.getPixelAt (10, 16), juce::Colours::black);
    // Half-transparent white over black.
    EXPECT_LE (largestChannelDifference (picture.getPixelAt (20, 5), juce::Colour (0xff808080)), 1);
    // The clipped one paints only inside.
    EXPECT_EQ (picture.getPixelAt (0, 29), juce::Colours::red);
    EXPECT_EQ (picture.getPixelAt (3, 29), juce::Colours::black);
}

// Guards against the opaque picture's fast draw reading the wrong bytes (channels swapped,
// the wrong stride or row), painting outside the clip or past the component's place, and
// against a layer with transparent parts being drawn as if opaque.
TEST (SoftLayer, TheDrawnPictureIsTheLayerInEveryTargetFormatOffsetAndClip)
{
    constexpr int width = 37, height = 23, left = 5, top = 3;
    struct Case
    {
        juce::Image::PixelFormat format;
        bool roundedClip;
        juce::uint8 layerAlpha;
    };
    const Case cases[] = { { juce::Image::ARGB, false, 255 }, { juce::Image::RGB, false, 255 }, { juce::Image::ARGB, true, 255 },
        { juce::Image::RGB, true, 255 }, { juce::Image::ARGB, false, 128 } };
    const auto beneath = juce::Colour (0xff3060f0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "format " << (int) c.format << ", rounded " << c.roundedClip << ", alpha " << (int) c.layerAlpha);
        SoftLayer layer;
        auto& g = layer.begin (width, height);
        // Every channel changes along a different direction, so a shifted or swapped read shows.
        g.setGradientFill (juce::ColourGradient (juce::Colour ((juce::uint8) 0x10, (juce::uint8) 0xe0, (juce::uint8) 0x40, c.layerAlpha), 0.0f, 0.0f, juce::Colour ((juce::uint8) 0xf0, (juce::uint8) 0x20, (juce::uint8) 0xb0, c.layerAlpha),
            (float) width, (float) height, false));
        g.fillRect (layer.getSoftBounds());
        layer.scaleUpOnly();
        const auto picture = layer.getFullSize().createCopy();

        juce::Image target (c.format, width + 2 * left, height + 2 * top, false);
        target.clear (target.getBounds(), beneath);
        juce::Path clip;
        clip.addRoundedRectangle (juce::Rectangle<float> ((float) left, (float) top, (float) width, (float) height), 8.0f);
        {
            juce::Graphics tg (target);
            tg.reduceClipRegion (juce::Rectangle<int> (left, top, width - 1, height));
            if (c.roundedClip)
                tg.reduceClipRegion (clip);
            tg.setOrigin (left, top);
            layer.drawTo (tg);
        }

        // A translucent layer goes through unpremultiplied colours here: a level more of rounding.
        const auto tolerance = c.layerAlpha == 255 ? 1 : 2;
        auto wrong = 0;
        for (int y = 0; y < target.getHeight(); ++y)
        {
            for (int x = 0; x < target.getWidth(); ++x)
            {
                const auto inside = x >= left && x < left + width - 1 && y >= top && y < top + height;
                const auto fully = inside && (! c.roundedClip || clip.getBounds().reduced (8.0f).contains ((float) x + 0.5f, (float) y + 0.5f));
                const auto drawn = target.getPixelAt (x, y);
                if (! inside)
                    wrong += drawn != beneath ? 1 : 0;
                else if (fully)
                    wrong += largestChannelDifference (drawn, beneath.overlaidWith (picture.getPixelAt (x - left, y - top))) > tolerance ? 1 : 0;
            }
        }
        EXPECT_EQ (wrong, 0);
    }
}
