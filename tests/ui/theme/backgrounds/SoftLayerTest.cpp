#include "ui/theme/backgrounds/SoftLayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>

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

// Guards against the layer's own gradient fills drifting from the framework's: a wrong axis,
// index or end colour, a radial gradient that stops at its radius instead of holding its last
// colour, a disc that spills past its rim or loses the gradient inside it.
TEST (SoftLayer, ItsGradientFillsMatchTheFrameworksFills)
{
    constexpr int width = 300, height = 200;
    const juce::Point<float> centre (120.0f, 90.0f);
    constexpr auto discRadius = 70.0f;
    juce::ColourGradient threeStops (juce::Colour (0x30a02060), 280.0f, 10.0f, juce::Colour (0xc020e0a0), 40.0f, 170.0f, false);
    threeStops.addColour (0.3, juce::Colour (0x80ffff00));
    struct Case
    {
        const char* name;
        juce::ColourGradient gradient;
        bool disc;
    };
    const Case cases[] = {
        { "linear", juce::ColourGradient (juce::Colour (0xff200040), 30.0f, 40.0f, juce::Colour (0xffe0c080), 250.0f, 180.0f, false), false },
        { "linear of three translucent stops", threeStops, false },
        { "vertical", juce::ColourGradient (juce::Colour (0x60ff8000), 0.0f, 50.0f, juce::Colour (0x000080ff), 0.0f, 120.0f, false), false },
        { "radial to clear", juce::ColourGradient (juce::Colour (0x90e040c0), centre, juce::Colour (0x00e040c0), centre + juce::Point<float> (90.0f, 0.0f), true), false },
        { "radial holding its edge", juce::ColourGradient (juce::Colour (0x00000000), centre, juce::Colour (0xc0102030), centre + juce::Point<float> (60.0f, 40.0f), true), false },
        { "disc inside a wider gradient", juce::ColourGradient (juce::Colour (0xd0f0a020), centre, juce::Colour (0x00f0a020), centre + juce::Point<float> (discRadius, discRadius), true), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto base = juce::Colour (0xff183050);
        SoftLayer own, framework;
        for (auto* layer : { &own, &framework })
        {
            auto& g = layer->begin (width, height);
            g.setColour (base);
            g.fillRect (layer->getSoftBounds());
        }
        if (c.disc)
            own.fillGradientInDisc (c.gradient, centre, discRadius);
        else
            own.fillGradient (c.gradient);
        {
            auto& g = framework.getContext();
            g.setGradientFill (c.gradient);
            if (c.disc)
                g.fillEllipse (juce::Rectangle<float> (2.0f * discRadius, 2.0f * discRadius).withCentre (centre));
            else
                g.fillRect (framework.getSoftBounds());
        }
        const auto ownPicture = drawnLayer (own, width, height), frameworkPicture = drawnLayer (framework, width, height);

        auto worst = 0, outside = 0;
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto distance = centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f });
                const auto difference = largestChannelDifference (ownPicture.getPixelAt (x, y), frameworkPicture.getPixelAt (x, y));
                // The rim of a disc is anti-aliased in the small layer's pixels, four wide here.
                if (! c.disc || std::abs (distance - discRadius) > 6.0f)
                    worst = juce::jmax (worst, difference);
                if (c.disc && distance > discRadius + 6.0f)
                    outside += ownPicture.getPixelAt (x, y) != base ? 1 : 0;
            }
        }
        EXPECT_LE (worst, 3);
        EXPECT_EQ (outside, 0);
    }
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

// Guards against the picture's fast draw reading the wrong bytes (channels swapped, the wrong
// stride or row), painting outside the clip (a shaped clip, a child's hole) or past the
// component's place, ignoring the context's opacity, and against a layer with transparent
// parts being drawn as if opaque.
TEST (SoftLayer, TheDrawnPictureIsTheLayerInEveryTargetFormatOffsetAndClip)
{
    constexpr int width = 37, height = 23, left = 5, top = 3;
    struct Case
    {
        juce::Image::PixelFormat format;
        bool roundedClip;
        juce::uint8 layerAlpha;
        bool hole = false;
        float opacity = 1.0f;
    };
    const Case cases[] = { { juce::Image::ARGB, false, 255 }, { juce::Image::RGB, false, 255 }, { juce::Image::ARGB, true, 255 },
        { juce::Image::RGB, true, 255 }, { juce::Image::ARGB, false, 128 }, { juce::Image::ARGB, true, 128 },
        { juce::Image::ARGB, false, 255, true }, { juce::Image::ARGB, true, 255, true }, { juce::Image::ARGB, false, 128, true },
        { juce::Image::ARGB, false, 255, false, 0.5f } };
    // A child's area the clip leaves out, as the framework does for an opaque child.
    const juce::Rectangle<int> hole (left + 9, top + 4, 6, 5);
    const auto beneath = juce::Colour (0xff3060f0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "format " << (int) c.format << ", rounded " << c.roundedClip << ", alpha " << (int) c.layerAlpha
                                         << ", hole " << c.hole << ", opacity " << c.opacity);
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
            if (c.hole)
                tg.excludeClipRegion (hole);
            tg.setOrigin (left, top);
            tg.setOpacity (c.opacity);
            layer.drawTo (tg);
        }

        // A translucent layer goes through unpremultiplied colours here: a level more of rounding.
        const auto tolerance = c.layerAlpha == 255 && c.opacity == 1.0f ? 1 : 2;
        auto wrong = 0;
        for (int y = 0; y < target.getHeight(); ++y)
        {
            for (int x = 0; x < target.getWidth(); ++x)
            {
                const auto inside = x >= left && x < left + width - 1 && y >= top && y < top + height && ! (c.hole && hole.contains (x, y));
                const auto fully = inside && (! c.roundedClip || clip.getBounds().reduced (8.0f).contains ((float) x + 0.5f, (float) y + 0.5f));
                const auto drawn = target.getPixelAt (x, y);
                const auto shown = picture.getPixelAt (x - left, y - top);
                if (! inside)
                    wrong += drawn != beneath ? 1 : 0;
                else if (fully)
                    wrong += largestChannelDifference (drawn, beneath.overlaidWith (shown.withMultipliedAlpha (c.opacity))) > tolerance ? 1 : 0;
                else
                    // A pixel the rounded clip covers in part lies between what was beneath and the picture.
                    wrong += largestChannelDifference (drawn, beneath) + largestChannelDifference (drawn, beneath.overlaidWith (shown))
                                     > largestChannelDifference (beneath, beneath.overlaidWith (shown)) + 2
                                 ? 1
                                 : 0;
            }
        }
        EXPECT_EQ (wrong, 0);
    }
}

namespace
{
/** A black layer of the size, scaled up, ready for strokes. */
void beginBlack (SoftLayer& layer, int width, int height)
{
    auto& g = layer.begin (width, height);
    g.setColour (juce::Colours::black);
    g.fillRect (layer.getSoftBounds());
    layer.scaleUpOnly();
}

/** The framework's stroke of the same shape in white on black, full size. */
juce::Image referenceStroke (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image reference (juce::Image::ARGB, width, height, false);
    reference.clear (reference.getBounds(), juce::Colours::black);
    juce::Graphics g (reference);
    g.setColour (juce::Colours::white);
    draw (g);
    return reference;
}

/** A ring (centre x1, y1 and radius x2OrRadius) or a line (x1, y1 to x2OrRadius, y2) on a
    picture of the size. */
struct StrokeCase
{
    const char* name;
    int width, height;
    bool ring;
    float x1, y1, x2OrRadius, y2, thickness;
};

/** The case's stroke blended in white on a black layer of its size. */
void blendWhiteOnBlack (SoftLayer& layer, const StrokeCase& c)
{
    beginBlack (layer, c.width, c.height);
    if (c.ring)
        layer.blendRing ({ c.x1, c.y1 }, c.x2OrRadius, c.thickness, juce::Colours::white);
    else
        layer.blendLine ({ c.x1, c.y1, c.x2OrRadius, c.y2 }, c.thickness, juce::Colours::white);
}

struct StrokeComparison
{
    int worstPixel = 0;
    double inkRatio = 0.0;
};

/** Largest difference of a pixel's green and the ratio of the total brightness. */
StrokeComparison compareStrokes (const juce::Image& blended, const juce::Image& reference)
{
    StrokeComparison result;
    double ink = 0.0, referenceInk = 0.0;
    for (int y = 0; y < reference.getHeight(); ++y)
    {
        for (int x = 0; x < reference.getWidth(); ++x)
        {
            const auto a = blended.getPixelAt (x, y).getGreen(), b = reference.getPixelAt (x, y).getGreen();
            result.worstPixel = juce::jmax (result.worstPixel, std::abs (a - b));
            ink += a;
            referenceInk += b;
        }
    }
    result.inkRatio = referenceInk > 0.0 ? ink / referenceInk : (ink > 0.0 ? 2.0 : 1.0);
    return result;
}
} // namespace

// Guards against the blended rings and lines leaving the shape the framework strokes: a ring
// or line drawn the wrong size, off by half a pixel, too thick or thin, or with gaps, on
// sizes that put it across the edges.
TEST (SoftLayer, RingsAndLinesCoverWhatTheFrameworkStrokes)
{
    const StrokeCase cases[] = {
        { "ring inside", 97, 81, true, 48.3f, 40.6f, 30.0f, 0.0f, 1.5f },
        { "thick ring across the edges", 61, 43, true, 10.0f, 35.0f, 40.0f, 0.0f, 3.5f },
        { "ring round a tiny picture", 3, 5, true, 1.5f, 2.5f, 2.0f, 0.0f, 1.0f },
        { "diagonal line past the edges", 75, 53, false, -20.0f, -30.0f, 90.0f, 80.0f, 2.0f },
        { "ray from inside", 80, 60, false, 33.2f, 27.7f, 150.0f, 10.0f, 2.6f },
        { "thin steep line", 41, 67, false, 20.0f, -5.0f, 23.0f, 70.0f, 1.0f },
        { "horizontal line with ends inside", 64, 16, false, 5.5f, 8.0f, 50.0f, 8.0f, 4.0f },
    };
    for (const auto& c : cases)
    {
        SoftLayer layer;
        blendWhiteOnBlack (layer, c);

        const auto reference = referenceStroke (c.width, c.height,
            [&c] (juce::Graphics& g)
            {
                if (c.ring)
                    g.drawEllipse (c.x1 - c.x2OrRadius, c.y1 - c.x2OrRadius, 2.0f * c.x2OrRadius, 2.0f * c.x2OrRadius, c.thickness);
                else
                    g.drawLine (c.x1, c.y1, c.x2OrRadius, c.y2, c.thickness);
            });
        const auto comparison = compareStrokes (layer.getFullSize(), reference);
        // The blend takes a pixel's share across the stroke; the framework's exact area differs
        // most where a ring's curve crosses a pixel diagonally. Half a pixel off gives about 128.
        EXPECT_LE (comparison.worstPixel, c.ring ? 64 : 16) << c.name;
        EXPECT_NEAR (comparison.inkRatio, 1.0, 0.05) << c.name;
    }
}

// Guards against strokes written outside the picture or stroke maths that breaks down:
// empty and one-pixel pictures, shapes far away, huge, degenerate or not finite.
TEST (SoftLayer, StrokesOutsideOrDegenerateLeaveThePictureAlone)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const StrokeCase cases[] = {
        { "ring far left", 20, 10, true, -500.0f, 5.0f, 100.0f, 0.0f, 2.0f },
        { "huge ring passing by", 20, 10, true, 1.0e6f, 5.0f, 1.0e6f - 50.0f, 0.0f, 2.0f },
        { "ring of zero width", 20, 10, true, 10.0f, 5.0f, 4.0f, 0.0f, 0.0f },
        { "ring with no number", 20, 10, true, nan, 5.0f, 4.0f, 0.0f, 2.0f },
        { "ring of infinite radius", 20, 10, true, 10.0f, 5.0f, inf, 0.0f, 2.0f },
        { "line below", 20, 10, false, -50.0f, 30.0f, 70.0f, 30.0f, 3.0f },
        { "line of no length", 20, 10, false, 10.0f, 5.0f, 10.0f, 5.0f, 3.0f },
        { "line with no number", 20, 10, false, 10.0f, nan, 12.0f, 5.0f, 3.0f },
        { "infinite line", 20, 10, false, -inf, 5.0f, inf, 5.0f, 3.0f },
        { "ring on an empty picture", 0, 0, true, 0.0f, 0.0f, 3.0f, 0.0f, 2.0f },
        { "line on an empty picture", 0, 7, false, 0.0f, 0.0f, 3.0f, 3.0f, 2.0f },
    };
    for (const auto& c : cases)
    {
        SoftLayer layer;
        blendWhiteOnBlack (layer, c);

        auto lit = 0;
        const auto& picture = layer.getFullSize();
        if (c.width > 0 && c.height > 0)
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    lit += picture.getPixelAt (x, y) != juce::Colours::black ? 1 : 0;
        EXPECT_EQ (lit, 0) << c.name;
    }

    // A one-pixel picture under a ring through it takes the ring's colour.
    SoftLayer layer;
    beginBlack (layer, 1, 1);
    layer.blendRing ({ 0.5f, 10.5f }, 10.0f, 3.0f, juce::Colours::white);
    EXPECT_EQ (layer.getFullSize().getPixelAt (0, 0), juce::Colours::white);
}

// Guards against the grain's blend mixing pixels up across its groups of four or its tail,
// or dropping the cross-fade opacity: each pixel lands over its own place at that opacity.
TEST (SoftLayer, AnImageBlendsOverAtItsOpacityPixelByPixel)
{
    constexpr int width = 11, height = 3;
    juce::Image grain (juce::Image::ARGB, width, height, true);
    grain.setPixelAt (2, 0, juce::Colours::white); // inside the first four
    grain.setPixelAt (5, 1, juce::Colour (0x80ff0000)); // half-clear red, second four
    grain.setPixelAt (9, 2, juce::Colour (0xff00ff00)); // in the tail
    grain.setPixelAt (7, 2, juce::Colour (0xff0000ff)); // last of the second four

    for (const auto sparse : { false, true })
    {
        SCOPED_TRACE (sparse ? "sparse" : "image");
        SoftLayer layer;
        auto& g = layer.begin (width, height);
        g.setColour (juce::Colour (0xff202020));
        g.fillRect (layer.getSoftBounds());
        layer.scaleUpOnly();
        if (sparse)
            layer.blendOver (SoftLayer::SparseImage (grain), 0.5f);
        else
            layer.blendOver (grain, 0.5f);
        const auto& picture = layer.getFullSize();

        const auto grey = juce::Colour (0xff202020);
        const auto expect = [&] (int x, int y, juce::Colour over)
        {
            EXPECT_LE (largestChannelDifference (picture.getPixelAt (x, y), grey.overlaidWith (over)), 1) << x << ", " << y;
        };
        expect (2, 0, juce::Colours::white.withAlpha (0.5f));
        expect (5, 1, juce::Colours::red.withAlpha (0.25f));
        expect (9, 2, juce::Colours::lime.withAlpha (0.5f));
        expect (7, 2, juce::Colours::blue.withAlpha (0.5f));
        for (const auto& clear : { juce::Point<int> (0, 0), juce::Point<int> (3, 0), juce::Point<int> (4, 1), juce::Point<int> (8, 2), juce::Point<int> (10, 2) })
            EXPECT_EQ (picture.getPixelAt (clear.x, clear.y), grey) << clear.toString();
    }
}
