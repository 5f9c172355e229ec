#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundTestSupport.h"
#include "ui/theme/backgrounds/DiamondFieldBackground.h"
#include "ui/theme/backgrounds/NoiseGrainBackground.h"
#include "ui/theme/backgrounds/ScanlinesBackground.h"
#include "ui/theme/backgrounds/TessalyHeroBackground.h"

#include <gtest/gtest.h>

using namespace BackgroundTest;
using WidgetTest::colourNear;
using WidgetTest::gradientMix;
using WidgetTest::paintedOver;

namespace
{
class BackgroundStyles : public WidgetTest::WidgetFixture
{
};

juce::Colour veiled (juce::Colour c)
{
    return paintedOver (c, juce::Colour (0x40000000));
}

/** The colour of a two-point linear gradient at a point, as the renderer projects it. */
juce::Colour linearAt (juce::Colour c1, juce::Point<float> p1, juce::Colour c2, juce::Point<float> p2, juce::Point<float> at)
{
    const auto d = p2 - p1;
    const auto t = juce::jlimit (0.0f, 1.0f, ((at - p1).x * d.x + (at - p1).y * d.y) / (d.x * d.x + d.y * d.y));
    return gradientMix (c1, c2, t);
}
} // namespace

// Every style draws a picture at two sizes in the default and a bright theme; the gallery is
// kept under the build folder to be looked at.
TEST_F (BackgroundStyles, EveryStyleDrawsAVariedPictureAtTwoSizesInBothThemes)
{
    struct Size
    {
        int w, h;
    };
    const Size sizes[] = { { 960, 780 }, { 420, 260 } };

    for (const auto bright : { false, true })
    {
        if (bright)
            WidgetTest::useBrightTheme();
        else
            WidgetTest::useDefaultTheme();

        for (int index = 0; index < DynamicBackgroundContainer::numStyles; ++index)
        {
            for (const auto& size : sizes)
            {
                auto style = DynamicBackgroundContainer::makeBackgroundStyle (index, true);
                ASSERT_NE (style, nullptr);
                // The hero pictures of a new theme are recoloured off the message thread.
                if (auto* hero = dynamic_cast<TessalyHeroBackground*> (style.get()))
                {
                    style->setSize (size.w, size.h);
                    hero->getPainter().ensureWaveLayer();
                    const auto end = juce::Time::getMillisecondCounter() + 20000;
                    while (! hero->getPainter().isLayerReady() && juce::Time::getMillisecondCounter() < end)
                        WidgetTest::pump (10);
                    EXPECT_TRUE (hero->getPainter().isLayerReady());
                }
                const auto image = frame (*style, size.w, size.h, index == 10 ? 0.3f : 0.0f);
                SCOPED_TRACE (styleNames()[index] + " " + juce::String (size.w) + "x" + juce::String (size.h) + (bright ? " bright" : " default"));

                // Covered everywhere (every style fills its base) and far from a single colour.
                EXPECT_EQ (WidgetTest::countPixels (image, [] (juce::Colour c)
                               { return c.getAlpha() == 0; }),
                    0);
                EXPECT_GT (distinctColours (image), 40);

                savePng (image, juce::String::formatted ("%02d-", index) + styleNames()[index].replaceCharacter (' ', '_') + "-"
                                    + juce::String (size.w) + "x" + juce::String (size.h) + (bright ? "-bright" : "-default"));
            }
        }
    }
}

// At phase 0 the diamonds' focus sits at (0.5 w, 0.8 h): the diamond nearest it is the
// brightest, with the colour its layers give.
TEST_F (BackgroundStyles, DiamondsFirstFrameCentresTheFocusLowInTheMiddle)
{
    DiamondFieldBackground style (true);
    const int width = 960, height = 780;
    const auto image = frame (style, width, height);
    const auto w = (float) width, h = (float) height;
    const auto cw = w / 12.0f, ch = h * 0.125f;
    const juce::Point<float> focus (0.5f * w, 0.8f * h);
    const auto reach = 0.5f * std::sqrt (w * w + h * h);

    namespace C = Theme::Colours;
    const juce::Colour palette[5] = { C::secondaryPurple, C::secondaryPurpleV4, C::secondaryVioletV3, C::secondaryPurpleV2, C::secondaryVioletV4 };

    struct Diamond
    {
        juce::Point<float> centre;
        float A;
        int colour;
    };
    std::vector<Diamond> diamonds;
    for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 12; ++i)
        {
            const auto u = 0.3f * (float) i + 0.5f * (float) r;
            const juce::Point<float> centre ((float) i * cw + cw / 2.0f + 0.15f * cw * std::sin (u), (float) r * ch + ch / 2.0f + 0.15f * ch * std::cos (0.7f * u));
            const auto p = juce::jlimit (0.0f, 1.0f, centre.getDistanceFrom (focus) / reach);
            const auto A = ((0.5f * std::sin (0.4f * (float) i + 0.3f * (float) r) + 0.5f) * 0.5f + 0.5f) * ((1.0f - p) * 0.2f + 0.05f);
            diamonds.push_back ({ centre, A, (r + i) % 5 });
        }

    const auto& nearest = *std::min_element (diamonds.begin(), diamonds.end(), [&] (auto& a, auto& b)
        { return a.centre.getDistanceFrom (focus) < b.centre.getDistanceFrom (focus); });
    const auto& faintest = *std::min_element (diamonds.begin(), diamonds.end(), [] (auto& a, auto& b)
        { return a.A < b.A; });

    const auto colourAt = [&] (const Diamond& d)
    {
        auto c = paintedOver (C::surfaceDeepIndigoV2, C::surfaceBlack.withAlpha (0.16f * d.A));
        c = paintedOver (c, palette[d.colour].brighter (0.18f).withAlpha (juce::jmin (1.0f, 1.18f * d.A)));
        c = paintedOver (c, linearAt (C::secondaryViolet.withAlpha ((juce::uint8) 20), { w, h }, C::primaryPurpleV3.withAlpha ((juce::uint8) 8), { 0, 0 }, d.centre));
        return veiled (c);
    };

    const auto at = [&] (const Diamond& d)
    { return image.getPixelAt ((int) d.centre.x, (int) d.centre.y); };

    EXPECT_TRUE (colourNear (at (nearest), colourAt (nearest), 4));
    EXPECT_TRUE (colourNear (at (faintest), colourAt (faintest), 4));
    EXPECT_GT (at (nearest).getPerceivedBrightness(), at (faintest).getPerceivedBrightness() + 0.02f);

    // The corner holds no diamond: base, the wash's top-left colour and the veil.
    EXPECT_TRUE (colourNear (image.getPixelAt (0, 0), veiled (paintedOver (C::surfaceDeepIndigoV2, C::primaryPurpleV3.withAlpha ((juce::uint8) 8))), 3));
}

// The brighter scan line is the one whose index matches trunc(2T) mod 8: when 2T crosses a
// whole number the light moves to the next line of every eight and nothing else changes.
TEST_F (BackgroundStyles, ScanlinesBrightLineFollowsTheStep)
{
    ScanlinesBackground style (true);
    const auto twoPi = juce::MathConstants<float>::twoPi;

    for (const auto step : { 0, 3, 7 })
    {
        // Just before and just after 2T reaches step + 1.
        const auto T1 = ((float) step + 1.0f - 0.0004f) / 2.0f, T2 = ((float) step + 1.0f + 0.0004f) / 2.0f;
        const auto before = frame (style, 400, 300, T1 / twoPi);
        const auto after = frame (style, 400, 300, T2 / twoPi);
        const auto offset = std::fmod (20.0f * T2, 6.0f);

        SCOPED_TRACE (step);
        for (int i = 0; i < 48; ++i)
        {
            const auto y = (int) std::ceil (6.0f * (float) i + offset);
            if (y >= 299)
                break;
            const auto change = after.getPixelAt (200, y).getPerceivedBrightness() - before.getPixelAt (200, y).getPerceivedBrightness();
            if (i % 8 == (step + 1) % 8)
                EXPECT_GT (change, 0.01f) << "line " << i << " should light up";
            else if (i % 8 == step)
                EXPECT_LT (change, -0.01f) << "line " << i << " should go dim";
            else
                EXPECT_NEAR (change, 0.0f, 0.004f) << "line " << i;
        }
    }
}

// The twins keep their own colours while the theme changes; the themed styles follow it.
TEST_F (BackgroundStyles, TwinsKeepTheirColoursAcrossThemes)
{
    struct Case
    {
        int index;
        bool followsTheme;
    };
    for (const auto& c : { Case { 0, true }, Case { 11, false }, Case { 1, true }, Case { 12, false }, Case { 8, true }, Case { 19, false } })
    {
        auto style = DynamicBackgroundContainer::makeBackgroundStyle (c.index, true);
        WidgetTest::useDefaultTheme();
        const auto before = frame (*style, 200, 150);
        WidgetTest::useBrightTheme();
        const auto after = frame (*style, 200, 150);
        EXPECT_EQ (! WidgetTest::sameImage (before, after), c.followsTheme) << styleNames()[c.index];
    }
}

// The grain of a frame number depends only on its seed; a size change drops both images.
TEST_F (BackgroundStyles, GrainIsDeterministicAndRebuiltAfterAResize)
{
    juce::Image a, b, other;
    NoiseGrainBackground::renderGrain (a, 300, 200, NoiseGrainBackground::seedOfFrame (5));
    NoiseGrainBackground::renderGrain (b, 300, 200, NoiseGrainBackground::seedOfFrame (5));
    NoiseGrainBackground::renderGrain (other, 300, 200, NoiseGrainBackground::seedOfFrame (6));
    EXPECT_TRUE (WidgetTest::sameImage (a, b));
    EXPECT_FALSE (WidgetTest::sameImage (a, other));

    NoiseGrainBackground style (true);
    // Phase 0.3 minutes: frame number trunc(4.5) = 4, so images of frames 4 and 5.
    frame (style, 300, 200, 0.3f);
    EXPECT_EQ (style.getFrameNumberA(), 4);
    EXPECT_EQ (style.getFrameNumberB(), 5);
    juce::Image expected;
    NoiseGrainBackground::renderGrain (expected, 300, 200, NoiseGrainBackground::seedOfFrame (4));
    EXPECT_TRUE (WidgetTest::sameImage (style.getGrainImageA(), expected));

    style.setSize (320, 200);
    EXPECT_EQ (style.getFrameNumberA(), -1);
    EXPECT_FALSE (style.getGrainImageA().isValid());
    frame (style, 320, 200, 0.3f);
    EXPECT_EQ (style.getGrainImageA().getWidth(), 320);

    // A zero size draws no grain and keeps none.
    NoiseGrainBackground empty (true);
    frame (empty, 0, 0, 0.3f);
    EXPECT_FALSE (empty.getGrainImageA().isValid());
}

// Rounded corners clip every style; a radius of 0 or less clips nothing.
TEST_F (BackgroundStyles, RoundedCornersClipOnlyWithAPositiveRadius)
{
    for (const auto index : { 0, 1, 21 })
    {
        for (const auto radius : { 15.0f, 0.0f })
        {
            auto style = DynamicBackgroundContainer::makeBackgroundStyle (index, true);
            dynamic_cast<BackgroundStyleControls&> (*style).setCornerStyle (true, radius);
            const auto image = frame (*style, 200, 120);
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() == 0, radius > 0.0f) << index << " " << radius;
            EXPECT_EQ (image.getPixelAt (100, 60).getAlpha(), 255);
        }
    }
}

// A static style never ticks and ignores pausing and resuming; a live one ticks until paused.
TEST_F (BackgroundStyles, StaticStylesNeverTickAndLiveOnesStopWhilePaused)
{
    for (int index = 0; index < DynamicBackgroundContainer::numStyles; ++index)
    {
        SCOPED_TRACE (styleNames()[index]);
        auto still = DynamicBackgroundContainer::makeBackgroundStyle (index, true);
        auto& stillControls = dynamic_cast<BackgroundStyleControls&> (*still);
        EXPECT_TRUE (stillControls.isStaticMode());
        stillControls.resumeAnimation();
        EXPECT_TRUE (stillControls.isPaused());

        auto live = DynamicBackgroundContainer::makeBackgroundStyle (index, false);
        auto& liveControls = dynamic_cast<BackgroundStyleControls&> (*live);
        const auto picture = index >= 22;
        EXPECT_EQ (liveControls.isStaticMode(), picture);
        if (picture)
            continue;

        EXPECT_FALSE (liveControls.isPaused());
        liveControls.pauseAnimation();
        liveControls.pauseAnimation();
        EXPECT_TRUE (liveControls.isPaused());
        liveControls.resumeAnimation();
        EXPECT_FALSE (liveControls.isPaused());
    }
}
