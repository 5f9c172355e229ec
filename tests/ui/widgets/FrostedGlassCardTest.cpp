/*
 * Covers the frosted card from its parts up to the finished painting: the blur's lookup tables,
 * the blur itself, the grain texture, the capture of a background and the cached result. A capture
 * takes a quarter-size picture of a source component and blurs it; without one the card paints a
 * plain fallback fill. Resizing drops the blur unless the owner asks to keep it, and a change of
 * style invalidates the cached painting.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/FrostedGlassCard.h"
#include "ui/foundation/widgets/StackBlur.h"

using namespace WidgetTest;

namespace
{
/** A striped background that a blur visibly softens. */
class Stripes : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        for (int x = 0; x < getWidth(); x += 16)
        {
            // Bands of 16 px alternate: x 0 to 15 is red, 16 to 31 blue.
            g.setColour ((x / 16) % 2 == 0 ? juce::Colour (0xFFFF0000) : juce::Colour (0xFF0000FF));
            g.fillRect (x, 0, 16, getHeight());
        }
    }
};

/** A background that starts a capture of another card while it is itself being captured. */
class Reentrant : public juce::Component
{
public:
    FrostedGlassCard* other = nullptr;

    // Painting happens during a capture of this component, so the call below is a nested capture.
    // Unless it is refused, it would paint this component again and never end.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::green);

        if (other != nullptr)
            other->captureBackground (this, getLocalBounds());
    }
};

// The card is a child of the very component it captures, as in a real window. It is declared last,
// so it is destroyed before its parent.
struct Scene
{
    Stripes backdrop;
    FrostedGlassCard card;

    Scene()
    {
        backdrop.setSize (400, 300);
        backdrop.addAndMakeVisible (card);
        card.setBounds (40, 40, 200, 120);
    }
};
} // namespace

class FrostedGlassCardTest : public WidgetFixture
{
};

// Multiplying by the first value and shifting right by the second stands in for dividing by (r +
// 1) squared. For r = 2, 456 / 4096 is about 1/9; for r = 22, 496 / 262144 is about 1/529.
TEST_F (FrostedGlassCardTest, BlurTablesAreTheAlgorithmsOwn)
{
    const juce::uint32 multipliers[] = { 512, 512, 456, 512, 328 };
    const int shifts[] = { 9, 11, 12, 13, 13 };

    for (int r = 0; r < 5; ++r)
    {
        EXPECT_EQ (stackBlurMultiplier (r), multipliers[r]) << r;
        EXPECT_EQ (stackBlurShift (r), shifts[r]) << r;
    }

    // Further values of the standard tables.
    EXPECT_EQ (stackBlurMultiplier (22), 496u);
    EXPECT_EQ (stackBlurShift (22), 18);
    EXPECT_EQ (stackBlurMultiplier (254), 259u);
    EXPECT_EQ (stackBlurShift (254), 24);
}

TEST_F (FrostedGlassCardTest, StackBlurKeepsFlatAreasAndSoftensEdges)
{
    juce::Image image (juce::Image::ARGB, 40, 10, true);
    {
        // The graphics context ends with this block, so drawing is finished before the pixels are
        // blurred.
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF204080));
        g.setColour (juce::Colours::white);
        g.fillRect (20, 0, 20, 10);
    }

    applyStackBlur (image, 3);
    // Column 2 is far from the edge at 20, but a radius of 3 reaches past the image's left side.
    // The colour stays only if the border does not blend in anything else; column 37 checks the
    // same on the right.
    EXPECT_TRUE (colourNear (image.getPixelAt (2, 5), juce::Colour (0xFF204080), 1)) << "flat area unchanged";
    EXPECT_TRUE (colourNear (image.getPixelAt (37, 5), juce::Colours::white, 1));
    const auto edge = image.getPixelAt (20, 5);
    EXPECT_GT (edge.getRed(), 0x20);
    EXPECT_LT (edge.getRed(), 0xFF) << "the edge is blended";

    // Radius 0 changes nothing.
    auto copy = image.createCopy();
    applyStackBlur (copy, 0);
    EXPECT_EQ (copy.getPixelAt (20, 5), edge);
}

TEST_F (FrostedGlassCardTest, GrainTextureIsTheFixedGeneratorSequence)
{
    const auto& grain = FrostedGlassCard::getGrainTexture();
    ASSERT_EQ (grain.getWidth(), 64);
    ASSERT_EQ (grain.getHeight(), 64);

    // First steps of the 48-bit generator from seed 42, columns outer: (0,0), (0,1), (0,2).
    juce::uint64 state = 42;
    for (int y = 0; y < 3; ++y)
    {
        // The product can exceed 64 bits, but unsigned wrapping is harmless: 2^48 divides 2^64, so
        // the remainder is still exact.
        state = (state * 25214903917ULL + 11ULL) % (1ULL << 48);
        // The grey level is the top byte of the 48-bit state. The first state, 42 x 25214903917 +
        // 11, is below 2^40, so the first level is 0.
        const auto level = (int) ((state >> 40) & 0xFF);
        const auto c = grain.getPixelAt (0, y);
        EXPECT_EQ (c.getAlpha(), 40);
        // At alpha 40 a stored channel has only 41 steps, about 6.4 levels apart, hence the margin
        // of 7.
        EXPECT_NEAR (c.getRed(), level, 7) << y; // premultiplied storage loses a little
    }

    EXPECT_EQ (&grain, &FrostedGlassCard::getGrainTexture()) << "made once for the process";
}

TEST_F (FrostedGlassCardTest, CaptureBlursAQuarterSizeSnapshotAndResizeDropsIt)
{
    Scene scene;
    EXPECT_FALSE (scene.card.hasBlur());
    EXPECT_EQ (scene.card.getEffectiveBlurRadius(), 5);

    scene.card.captureBackground (&scene.backdrop, scene.card.getBounds());
    ASSERT_TRUE (scene.card.hasBlur());
    // A quarter of the card's 200 x 120.
    EXPECT_EQ (scene.card.getBlurredImage().getWidth(), 50);
    EXPECT_EQ (scene.card.getBlurredImage().getHeight(), 30);
    EXPECT_EQ (scene.card.getAlpha(), 1.0f) << "alpha restored after the capture";

    // Stripes of 16 px become 4 px at a quarter: the blur of radius 5 mixes red and blue,
    // and desaturation takes the rest of the colour out.
    const auto blurred = scene.card.getBlurredImage().getPixelAt (25, 15);
    EXPECT_GT (blurred.getRed(), 0x30);
    EXPECT_GT (blurred.getBlue(), 0x30);
    EXPECT_LT (blurred.getSaturation(), 0.75f);

    const auto image = snapshot (scene.card);
    savePng (image, "frosted-captured");

    // A resize falls back to the plain fill (entry 305 under the grain and the tint), seen
    // here beyond the reach of the centre highlight.
    scene.card.setSize (210, 120);
    EXPECT_FALSE (scene.card.hasBlur());
    const auto fallback = pixel (snapshot (scene.card), 20, 100);
    // The tint is 40 % black, which takes the fill from 10 down to about 6; the margin leaves room
    // for the grain.
    EXPECT_TRUE (colourNear (fallback, juce::Colour (0xFF0A0A0A).overlaidWith (juce::Colour (0x66000000)), 10))
        << fallback.toDisplayString (true);

    scene.card.setKeepBlurOnResize (true);
    // The resize above dropped the blur, so a new capture is needed before keeping it can be
    // tested.
    scene.card.captureBackground (&scene.backdrop, scene.card.getBounds());
    scene.card.setTopLeftPosition (50, 50);
    EXPECT_TRUE (scene.card.hasBlur()) << "kept when the owner asks";
}

TEST_F (FrostedGlassCardTest, AreasOutsideTheSourceAndNestedCapturesChangeNothing)
{
    Scene scene;
    // The source is 400 x 300, so this area has no overlap with it.
    scene.card.captureBackground (&scene.backdrop, { 500, 500, 100, 100 });
    EXPECT_FALSE (scene.card.hasBlur());
    scene.card.captureBackground (nullptr, { 0, 0, 100, 100 });
    EXPECT_FALSE (scene.card.hasBlur());

    // Clipped to the source: a partly outside area still captures the overlap.
    scene.card.captureBackground (&scene.backdrop, { 300, 200, 200, 200 });
    ASSERT_TRUE (scene.card.hasBlur());
    // The overlap is 100 px wide, from 300 to 400, and a quarter of that is 25.
    EXPECT_EQ (scene.card.getBlurredImage().getWidth(), 25);

    Reentrant outer;
    outer.setSize (100, 100);
    FrostedGlassCard first, second;
    outer.other = &second;
    // The nested call goes to a different card, so the guard against nesting has to be shared
    // between cards.
    first.captureBackground (&outer, outer.getLocalBounds());
    EXPECT_TRUE (first.hasBlur());
    EXPECT_FALSE (second.hasBlur()) << "a capture from inside a capture does nothing";
}

// The set radius is meant for full size and the blur runs on a quarter-size picture, so it is
// divided by four: 4 gives 1, 9 gives 2 and 24 gives 6.
TEST_F (FrostedGlassCardTest, SmallRadiusBlursWithOneAndStrongStyleFallbacks)
{
    FrostedGlassCard card;
    card.setBlurRadius (4);
    EXPECT_EQ (card.getEffectiveBlurRadius(), 1);
    card.setBlurRadius (9);
    EXPECT_EQ (card.getEffectiveBlurRadius(), 2);

    EXPECT_EQ (card.getFallbackColour().getARGB(), 0xFF0A0A0Au);
    EXPECT_EQ (card.getTint().getARGB(), 0x66000000u);

    card.setStrongStyle();
    EXPECT_EQ (card.getBlurRadius(), 24);
    EXPECT_EQ (card.getEffectiveBlurRadius(), 6);
    EXPECT_FLOAT_EQ (card.getCornerRadius(), 15.0f);
    EXPECT_FLOAT_EQ (card.getBorderThickness(), 1.4f);
    EXPECT_EQ (card.getTint().getARGB(), 0u);
    EXPECT_EQ (card.getBorderStyle(), FrostedGlassCard::BorderStyle::FourStop);
    EXPECT_EQ (card.getFallbackColour().getARGB(), 0xD9000000u) << "dark theme";

    useBrightTheme();
    // No setter is called after the theme switch: the fallback colour is chosen by the current
    // theme each time it is asked for.
    EXPECT_EQ (card.getFallbackColour().getARGB(), 0xCCFFFFFFu) << "a light theme draws dark text";
}

TEST_F (FrostedGlassCardTest, BorderStopsAndRenderCache)
{
    FrostedGlassCard card;
    card.setSize (200, 100);
    // Painting once is what fills the cache.
    const auto first = snapshot (card);
    EXPECT_TRUE (card.isRenderCacheValid());

    // The three-stop border starts at entry 162 in the top-left and ends at 164 bottom-right.
    EXPECT_TRUE (colourNear (pixel (first, 100, 0).withAlpha ((juce::uint8) 0xFF), juce::Colour (0xFFAA14F0), 40)) << "middle stop";

    const auto again = snapshot (card);
    EXPECT_EQ (pixel (again, 100, 50), pixel (first, 100, 50));

    // The style changes the border, tint and corners, so a cached painting would show the old
    // look.
    card.setStrongStyle();
    EXPECT_FALSE (card.isRenderCacheValid());
}
