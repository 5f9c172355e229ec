/*
 * Checks a two-channel meter at three depths: its ballistics stepped alone, its geometry, gradient
 * and text functions called directly, and whole frames judged by their pixels. In the frame tests,
 * plain floats feed the meter through callbacks. A test sets a float, advances a frame so that the
 * ballistics read it, then paints and looks at the image or at the channel state. The order
 * matters, because a paint shows the state left by the last advance and does not move it. A
 * channel also needs a bar area first, since without one it neither steps nor draws.
 */
#include "ui/meters/CompositeMeter.h"
#include "ui/theme/ThemeColours.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Meter = Gui::CompositeMeter;

// The callbacks capture this fixture, so a meter must not outlive it; the tests keep theirs in
// locals, which go first. Writing to a float takes effect at the next frame, without touching the
// meter.
class CompositeMeterTest : public WidgetTest::WidgetFixture
{
protected:
    // The first channel's first two sources both read left, so bar and overlay chase the same
    // value. The second channel has a first source and two empty ones, which covers a channel
    // without the optional inputs. The scale runs from -100 to 6, a span of 106 dB.
    std::unique_ptr<Meter> makeLevelMeter (bool horizontal = false)
    {
        return std::make_unique<Meter> (Meter::ChannelSources { [this]
                                            { return left; },
                                            [this]
                                            { return left; },
                                            [this]
                                            { return readout; } },
            Meter::ChannelSources { [this]
                { return right; },
                {}, {} },
            true, false, false, -100.0f, 6.0f, horizontal);
    }

    // The scale runs from 0 to 20 and the second channel has no sources at all. With these flags
    // the fill hangs from the top instead of standing on the bottom.
    std::unique_ptr<Meter> makeReductionMeter()
    {
        return std::make_unique<Meter> (Meter::ChannelSources { [this]
                                            { return left; },
                                            [this]
                                            { return left; },
                                            [this]
                                            { return readout; } },
            Meter::ChannelSources {}, true, true, true, 0.0f, 20.0f, false);
    }

    /** One of the owner's frames, then a paint of the whole meter. */
    juce::Image frame (Meter& meter)
    {
        // Advancing comes first so that the paint shows the values just set. The image starts
        // fully transparent, which lets the tests tell drawn pixels by their alpha alone.
        meter.advanceFrame();
        juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
        juce::Graphics g (image);
        meter.paint (g);
        return image;
    }

    // -100 is the bottom of the level scale, so a source that a test leaves alone stays silent.
    float left = -100.0f, right = -100.0f, readout = -100.0f;
};

// The warning red of the held number: red high, green and blue low (the bars' gradient is blue).
bool isWarningRed (juce::Colour c)
{
    return c.getAlpha() > 100 && c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 130;
}
} // namespace

TEST_F (CompositeMeterTest, BallisticsRiseFastFallSlowAndHoldTheNumberForFiveFrames)
{
    Meter::Ballistics b (-100.0f);

    // The rise is 80 dB, and 0.96433 of it is about 77.1, which puts smoothed near -22.9 after one
    // step.
    b.step (-20.0f);
    EXPECT_NEAR ((b.smoothed + 100.0f) / 80.0f, 0.96433f, 1.0e-4f) << "96 % of a rise in one frame";

    Meter::Ballistics falling (-20.0f);
    // The drop is 20 dB, and 0.079956 of it is about 1.6, so smoothed lands near -21.6 with about
    // 18.4 dB left to go.
    falling.step (-40.0f);
    EXPECT_NEAR ((-20.0f - falling.smoothed) / 20.0f, 0.079956f, 1.0e-5f) << "about 8 % of a drop per frame";
    const auto remaining = falling.smoothed + 40.0f;
    // The second step must take the same share of what remains, not the same number of decibels.
    // That makes the fall exponential rather than linear.
    falling.step (-40.0f);
    EXPECT_NEAR ((falling.smoothed + 40.0f) / remaining, 1.0f - 0.079956f, 1.0e-5f);

    // One loud frame: the number shows the held value at the fifth frame and keeps it for five.
    Meter::Ballistics number (-60.0f);
    number.step (0.0f);
    // Taken right after the loud frame, before the held value begins to fall. A later shown value
    // below it proves that the number was read from held at frame five, not copied at frame one.
    const auto peak = number.held;
    for (int step = 2; step <= 4; ++step)
    {
        number.step (-60.0f);
        EXPECT_EQ (number.shown, -60.0f) << "frame " << step;
    }
    number.step (-60.0f);
    const auto firstShown = number.shown;
    EXPECT_LT (firstShown, peak);
    EXPECT_GT (firstShown, -10.0f) << "the held value falls slowly";
    for (int step = 6; step <= 9; ++step)
    {
        number.step (-60.0f);
        EXPECT_EQ (number.shown, firstShown) << "frame " << step;
    }
    // Frame ten is the next update, and held has gone on falling during the five frames in which
    // the number stood still.
    number.step (-60.0f);
    EXPECT_LT (number.shown, firstShown);
}

TEST_F (CompositeMeterTest, FillLengthFollowsTheScale)
{
    auto level = makeLevelMeter();
    const juce::Rectangle<int> bar (0, 0, 20, 100);

    struct Case
    {
        float db, expectedLength;
    };
    // Lengths scale with the full 100 pixels but are capped at the 96 inside the 2 pixel margins.
    // -47 lies 53 dB up a span of 106, which gives 50 and not 48; 1.8 gives 101.8 / 106, about
    // 96.04, and so just reaches the cap. NaN and minus infinity count as empty.
    for (const auto& c : { Case { 6.0f, 96.0f }, Case { 1.8f, 96.0f }, Case { -47.0f, 50.0f }, Case { -100.0f, 0.0f },
             Case { 50.0f, 96.0f }, Case { NAN, 0.0f }, Case { -INFINITY, 0.0f } })
    {
        const auto fill = level->fillAreaFor (bar, c.db);
        EXPECT_NEAR (fill.getHeight(), c.expectedLength, 0.05f) << c.db;
        if (fill.getHeight() > 0.0f)
            EXPECT_FLOAT_EQ (fill.getBottom(), 98.0f) << "grows from the bottom of the inner area";
    }

    auto reduction = makeReductionMeter();
    // 10 is half of the 0 to 20 scale. The fill starts at 2 + 0.042 * 96 = 6.032, so it spans
    // roughly 6 to 56.
    const auto half = reduction->fillAreaFor (bar, 10.0f);
    EXPECT_FLOAT_EQ (half.getHeight(), 50.0f) << "half the full height of the bar area";
    EXPECT_NEAR (half.getY(), 2.0f + 0.042f * 96.0f, 1.0e-4f) << "just below the margin at the top";
    EXPECT_EQ (reduction->fillAreaFor (bar, 0.0f).getHeight(), 0.0f);
}

TEST_F (CompositeMeterTest, SixDecibelsFill96PixelsOfA100PixelBar)
{
    auto meter = makeLevelMeter();
    meter->setSize (40, 130);
    meter->setBarArea (0, { 0, 0, 20, 100 });
    left = 6.0f;
    // One frame covers about 96 % of a rise, so 40 frames leave nothing visible of the way up.
    for (int i = 0; i < 40; ++i)
        frame (*meter);
    const auto image = frame (*meter);

    // Clipping to the bar area keeps other drawing out of the measurement, and the alpha limit
    // skips faint pixels. The bounds allow one pixel for antialiased edges.
    const auto filled = WidgetTest::boundsOf (image.getClippedImage ({ 0, 0, 20, 100 }), [] (juce::Colour c)
        { return c.getAlpha() > 40; });
    EXPECT_NEAR (filled.getHeight(), 96, 1);
    EXPECT_NEAR (filled.getY(), 2, 1);
}

// Guards against one non-finite value from a callback making the ballistics non-finite for
// good, so that the meter never drew a bar or a number again.
TEST_F (CompositeMeterTest, ANonFiniteValueDoesNotSilenceTheMeterForGood)
{
    // Each bad value gets a new meter, so that one case cannot hide what another leaves behind.
    for (const auto bad : { NAN, INFINITY, -INFINITY })
    {
        SCOPED_TRACE (bad);
        auto meter = makeLevelMeter();
        meter->setSize (40, 130);
        meter->setBarArea (0, { 0, 0, 20, 100 });
        left = bad;
        frame (*meter);
        left = -6.0f;
        // If a bad value leaves the bar high, it has to release at about 8 % per frame; 200 frames
        // shrink any finite distance to less than a millionth of itself.
        for (int i = 0; i < 200; ++i)
            frame (*meter);

        const auto& channel = meter->getChannel (0);
        EXPECT_NEAR (channel.bar.smoothed, -6.0f, 0.1f);
        EXPECT_NEAR (channel.number.shown, -6.0f, 0.5f);
        const auto image = frame (*meter);
        const auto filled = WidgetTest::boundsOf (image.getClippedImage ({ 0, 0, 20, 100 }), [] (juce::Colour c)
            { return c.getAlpha() > 40; });
        // -6 dB is 94 / 106 of the scale, about 89 pixels, so 80 leaves room for the edges.
        EXPECT_GT (filled.getHeight(), 80) << "the bar of -6 dB is drawn again";
    }
}

TEST_F (CompositeMeterTest, HeldNumberTurnsToTheWarningColourAboveOneHundredthOfADecibel)
{
    // The pair brackets the limit: exactly 0.01 must keep the normal colour, 0.02 must not.
    for (const auto& [level, warns] : { std::pair { 0.02f, true }, std::pair { 0.01f, false } })
    {
        SCOPED_TRACE (level);
        auto meter = makeLevelMeter();
        meter->setSize (60, 130);
        meter->setBarArea (0, { 0, 0, 60, 100 });
        left = level;
        for (int i = 0; i < 200; ++i)
            frame (*meter);
        // The tolerance is a hundredth of the gap between the two cases, so the number has surely
        // settled on its own side of the limit before colours are counted.
        ASSERT_NEAR (meter->getChannel (0).number.shown, level, 1.0e-4f);

        const auto image = frame (*meter);
        const auto red = WidgetTest::countPixels (image, isWarningRed, { 0, 60, 60, 40 });
        if (warns)
            EXPECT_GT (red, 20);
        else
            EXPECT_EQ (red, 0);
    }
}

TEST_F (CompositeMeterTest, ReductionNumbersNeverWarnAndHideAtZero)
{
    auto meter = makeReductionMeter();
    meter->setSize (60, 130);
    meter->setBarArea (0, { 0, 0, 60, 100 });
    // 12 is far above the 0.01 that turns a level number red, so a warning would show here if
    // reductions had one.
    left = 12.0f;
    for (int i = 0; i < 200; ++i)
        frame (*meter);
    EXPECT_EQ (WidgetTest::countPixels (frame (*meter), isWarningRed), 0);

    EXPECT_EQ (meter->readoutTextFor (0.0f), "") << "a reduction readout of 0 shows nothing";
    EXPECT_EQ (meter->readoutTextFor (3.2f), "3");
}

TEST_F (CompositeMeterTest, ReadoutRoundsHalvesAwayFromZeroAndHidesSilence)
{
    auto meter = makeLevelMeter();
    struct Case
    {
        float value;
        const char* text;
    };
    // -4.5 and 2.5 together pin the rounding: half up would give -4 and 3, half to even -4 and 2.
    // Silence hides from -99 downwards, a little above the bottom of the scale, while 0 is a real
    // level here and keeps its text.
    for (const auto& c : { Case { -4.5f, "-5" }, Case { 2.5f, "3" }, Case { -18.2f, "-18" }, Case { 0.0f, "0" },
             Case { -99.0f, "" }, Case { -100.0f, "" }, Case { NAN, "" } })
        EXPECT_EQ (meter->readoutTextFor (c.value), juce::String (c.text)) << c.value;
}

TEST_F (CompositeMeterTest, EmptyAreasDrawNothingOfTheirChannel)
{
    auto meter = makeLevelMeter();
    meter->setSize (100, 130);
    left = right = readout = -6.0f;

    // No bar area: nothing at all, not even the readout, and no ballistics step.
    meter->setReadoutArea (0, { 0, 100, 40, 25 });
    EXPECT_EQ (WidgetTest::countPixels (frame (*meter), [] (juce::Colour c)
                   { return c.getAlpha() > 0; }),
        0);
    // Exact equality, because even a single step towards -6 would have moved smoothed far from its
    // start.
    EXPECT_EQ (meter->getChannel (0).bar.smoothed, -100.0f);

    // Bars without a readout area: the bars draw, the readout does not.
    meter->setBarArea (0, { 0, 0, 40, 100 });
    meter->setReadoutArea (0, {});
    const auto image = frame (*meter);
    EXPECT_GT (WidgetTest::countPixels (image, [] (juce::Colour c)
                   { return c.getAlpha() > 0; },
                   { 0, 0, 40, 100 }),
        100);
    // The region spans the full width below the bar, so it also covers where the readout was drawn
    // before its area was emptied.
    EXPECT_EQ (WidgetTest::countPixels (image, [] (juce::Colour c)
                   { return c.getAlpha() > 0; },
                   { 0, 100, 100, 30 }),
        0);
}

TEST_F (CompositeMeterTest, HorizontalBarsGrowFromTheLeftAndReductionFromTheRight)
{
    auto level = makeLevelMeter (true);
    const juce::Rectangle<int> bar (10, 0, 200, 20);
    // The same rule turned sideways: half the scale is half of the full 200 pixels, starting 2
    // pixels inside the left edge at 10.
    const auto fill = level->fillAreaFor (bar, -47.0f);
    EXPECT_FLOAT_EQ (fill.getX(), 12.0f);
    EXPECT_NEAR (fill.getWidth(), 100.0f, 0.05f);

    // Empty sources are enough because this meter is asked for geometry and gets no frame.
    Meter reduction ({}, {}, true, true, true, 0.0f, 20.0f, true);
    const auto r = reduction.fillAreaFor (bar, 10.0f);
    // The inner area spans 12 to 208, and 0.042 of its 196 pixels is about 8.2, so the fill ends
    // near 199.8.
    EXPECT_NEAR (r.getRight(), 12.0f + 196.0f - 0.042f * 196.0f, 1.0e-3f) << "grows from the right, inside the margin";
    EXPECT_FLOAT_EQ (r.getWidth(), 100.0f);
}

TEST_F (CompositeMeterTest, GradientRunsFromTheLowColourAtTheOriginEnd)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 10.0f, 100.0f);
    const auto upward = Gui::drawMeterBarGradient (area, false, false, false);
    EXPECT_EQ (upward.point1, area.getBottomLeft());
    EXPECT_EQ (upward.getColour (0), juce::Colour (0xbf6a0bf2));
    EXPECT_EQ (upward.getColourAtPosition (0.5), juce::Colour (0xbf5553a4));
    EXPECT_EQ (upward.getColour (upward.getNumColours() - 1), juce::Colour (0xbfd00ff2));

    // With the last two flags set, the gradient starts at the top instead, and its first colour
    // has alpha 230 rather than 191 (0xbf).
    const auto dense = Gui::drawMeterBarGradient (area, false, true, true);
    EXPECT_EQ (dense.point1, area.getTopLeft());
    EXPECT_EQ (dense.getColour (0).getAlpha(), 230);
}

namespace
{
/** A meter fed from three plain values per channel, both channels alike. */
struct FedMeter
{
    // The sources capture this object, so it must stay where it was built: a copied meter would go
    // on reading the floats of the original.
    FedMeter (bool inverted, bool horizontal)
        : meter (sources(), sources(), true, inverted, inverted, inverted ? 0.0f : -100.0f, inverted ? 20.0f : 6.0f, horizontal)
    {
        // Bars and readouts touch but do not overlap, and gaps separate the channels, so a marked
        // area that is too small leaves visible stale pixels.
        meter.setSize (horizontal ? 300 : 110, horizontal ? 60 : 260);
        if (horizontal)
        {
            meter.setBarArea (0, { 43, 5, 250, 20 });
            meter.setBarArea (1, { 43, 30, 250, 20 });
            meter.setReadoutArea (0, { 0, 5, 43, 20 });
            meter.setReadoutArea (1, { 0, 30, 43, 20 });
        }
        else
        {
            meter.setBarArea (0, { 0, 10, 48, 220 });
            meter.setBarArea (1, { 53, 10, 48, 220 });
            meter.setReadoutArea (0, { 0, 230, 48, 25 });
            meter.setReadoutArea (1, { 53, 230, 48, 25 });
        }
    }

    Gui::CompositeMeter::ChannelSources sources()
    {
        return { [this]
            { return primary; },
            [this]
            { return secondary; },
            [this]
            { return readout; } };
    }

    /** The whole meter on an opaque ground, as a full repaint draws it. */
    juce::Image paintAll()
    {
        juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff202020));
        meter.paint (g);
        return image;
    }

    /** Repaints only what the last frame marked, into an image that keeps its pixels. */
    void paintMarked (juce::Image& screen)
    {
        // Must run after each advance and before the next one, as the marks describe the last
        // frame alone.
        const auto& dirty = meter.getLastFrameDirty();
        if (dirty.isEmpty())
            return;
        juce::Graphics g (screen);
        // The clip holds for both the ground and the meter. Refilling the ground is needed because
        // the bar colours are translucent and would otherwise add up over the old pixels.
        g.reduceClipRegion (dirty);
        g.fillAll (juce::Colour (0xff202020));
        meter.paint (g);
    }

    float primary = -100.0f, secondary = -100.0f, readout = -100.0f;
    Gui::CompositeMeter meter;
};

/** Pixels that differ by more than rounding: a glyph cut by a clip edge may land one step off. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // A difference of 2 in a component passes and 3 counts. A pixel counts once however many
    // components differ, and both images must have the same size.
    const auto near = [] (juce::uint8 x, juce::uint8 y)
    { return std::abs ((int) x - (int) y) <= 2; };
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (! (near (p.getRed(), q.getRed()) && near (p.getGreen(), q.getGreen()) && near (p.getBlue(), q.getBlue())
                    && near (p.getAlpha(), q.getAlpha())))
                ++n;
        }
    return n;
}
} // namespace

// Guards against marked areas too small for what changed: a display that repaints only the
// marked areas must show, after every frame, exactly what a full repaint shows.
TEST_F (CompositeMeterTest, RepaintingOnlyTheMarkedAreasShowsWhatAFullRepaintShows)
{
    struct Form
    {
        bool inverted, horizontal;
    };
    for (const auto form : { Form { false, false }, Form { false, true }, Form { true, false }, Form { true, true } })
    {
        SCOPED_TRACE (juce::String (form.inverted ? "reduction " : "level ") + (form.horizontal ? "row" : "column"));
        FedMeter fed (form.inverted, form.horizontal);
        // The screen starts from a full paint, since the marks cover changes and not the first
        // picture.
        auto screen = fed.paintAll();

        // Rises, releases, clipping, silence, sub-pixel drifts and a value that is not finite.
        const float levels[] = { -100.0f, -20.0f, -3.0f, 4.0f, 6.0f, 0.02f, -40.0f, -99.5f, -100.0f, 1.0f, 12.0f, 19.0f, 2.0f, NAN, -6.0f };
        int frames = 0, marked = 0;
        for (const auto target : levels)
        {
            for (int i = 0; i < 40; ++i, ++frames)
            {
                // A slow drift on top of each step, so that some frames move less than a pixel.
                const auto drift = 0.05f * (float) i;
                // The drift cancels out in the secondary value, which stays at the target minus 3
                // while the primary creeps up. On the level column 0.05 dB is 0.05 * 220 / 106,
                // about 0.1 pixel, so many settled frames have nothing to mark.
                fed.primary = (form.inverted ? std::abs (target) : target) + drift;
                fed.secondary = fed.primary - 3.0f - drift;
                fed.readout = fed.secondary + 0.5f;
                marked += fed.meter.advanceFrame() ? 1 : 0;
                fed.paintMarked (screen);
                // Stops at the first mismatch, because the screen keeps its pixels and one missed
                // area would spoil the frames that follow.
                ASSERT_EQ (differingPixels (screen, fed.paintAll()), 0) << "frame " << frames << " at " << target;
            }
        }
        EXPECT_GT (marked, 0);
        EXPECT_LT (marked, frames) << "frames that moved nothing by a pixel marked nothing";
    }
}

// Guards against ballistics that run with the paints: a frame the display skips must not hold
// the meter back, nor a paint it adds push it on.
TEST_F (CompositeMeterTest, BallisticsStepOncePerFrameWhetherOrNotAFrameIsPainted)
{
    FedMeter painted (false, false), unpainted (false, false);
    for (int i = 0; i < 120; ++i)
    {
        // The second half is a long release, in which one step too many or too few would show in
        // the state.
        const auto target = i < 60 ? -6.0f : -45.0f;
        for (auto* fed : { &painted, &unpainted })
        {
            fed->primary = target;
            fed->secondary = target - 3.0f;
            fed->readout = target;
            fed->meter.advanceFrame();
        }
        // Exposures and other repaints of the painted one, several per frame.
        painted.paintAll();
        painted.paintAll();
    }

    for (int c = 0; c < 2; ++c)
    {
        const auto& a = painted.meter.getChannel (c);
        const auto& b = unpainted.meter.getChannel (c);
        // Both meters do the same arithmetic on the same inputs, so the floats must match exactly,
        // not nearly.
        EXPECT_EQ (a.bar.smoothed, b.bar.smoothed);
        EXPECT_EQ (a.overlay.smoothed, b.overlay.smoothed);
        EXPECT_EQ (a.number.shown, b.number.shown);
    }
    EXPECT_EQ (differingPixels (painted.paintAll(), unpainted.paintAll()), 0);
    // Sixty steps leave about 0.0067 of the 39 dB drop, some 0.26 dB, so the comparison above is
    // made while the bar still moves.
    EXPECT_GT (painted.meter.getChannel (0).bar.smoothed, -45.0f) << "60 frames of release have not reached the target yet";
}

// Guards against ballistics that stop a hair off their target: a reduction that ended showed
// "0.0" at rest for good, and a level that rose to 0 dB rested showing "-0.0".
TEST_F (CompositeMeterTest, AMeterAtRestShowsExactlyItsTarget)
{
    struct Case
    {
        bool reduction;
        float from, to;
        const char* shownText; // "" for no number
    };
    // The targets are picked so that a near miss changes the text: stopping at -6.049 instead of
    // -6.05 would read "-6.0", and stopping just under 0 would read "-0.0".
    for (const auto& c : { Case { true, 12.0f, 0.0f, "" }, Case { true, 3.0f, 0.0f, "" }, Case { false, -20.0f, 0.0f, "0.0" },
             Case { false, 4.0f, 0.0f, "0.0" }, Case { false, -1.0f, -6.05f, "-6.1" }, Case { false, -60.0f, -100.0f, "" } })
    {
        SCOPED_TRACE (juce::String (c.reduction ? "reduction " : "level ") + juce::String (c.from) + " to " + juce::String (c.to));
        auto meter = c.reduction ? makeReductionMeter() : makeLevelMeter();
        meter->setSize (60, 130);
        meter->setBarArea (0, { 0, 0, 60, 100 });
        left = c.from;
        for (int i = 0; i < 100; ++i)
            frame (*meter);
        left = c.to;
        // The condition is asked before a frame has read the new value, so isMoving() must already
        // be true for a source that changed. The limit of 2000 turns a meter that never settles
        // into a failure instead of a hang.
        for (int i = 0; i < 2000 && meter->isMoving(); ++i)
            frame (*meter);
        ASSERT_FALSE (meter->isMoving());

        const auto& channel = meter->getChannel (0);
        // Compares what was last painted, without a tolerance, since the point is to land on the
        // target itself.
        EXPECT_EQ (channel.painted.bar, c.to);
        EXPECT_EQ (channel.painted.shownNumber, c.to);

        // The number as painted: nothing where none belongs, else the target's own text.
        const auto image = frame (*meter);
        // Bright pixels with little colour are the digits; the saturated gradient of the bar does
        // not match.
        const auto text = [] (juce::Colour p)
        { return p.getAlpha() > 100 && p.getBrightness() > 0.8f && p.getSaturation() < 0.2f; };
        if (juce::String (c.shownText).isEmpty())
            EXPECT_EQ (WidgetTest::countPixels (image, text), 0);
        else
            EXPECT_EQ (juce::String (channel.painted.shownNumber, 1), c.shownText);
    }
}
