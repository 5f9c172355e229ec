/*
 * Checks the two stereo displays, first through the points they store and then through the pixels
 * they paint. Samples go in by pushSample, which keeps the second of each pair while the display
 * is active; the tests then read the stored point or trail entry, or paint to an image and count
 * trace-coloured pixels near places worked out by hand. setActive gates the intake, and switching
 * off and on starts the store afresh. The vectorscope has to be activated before it takes samples,
 * while the polar display is active from construction.
 */
#include "../widgets/WidgetTestSupport.h"
#include "StereoDisplayTestSupport.h"

#include "ui/displays/stereo/PolarLevelComponent.h"
#include "ui/displays/stereo/StereoColours.h"
#include "ui/displays/stereo/VectorscopeComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using StereoDisplayTests::closeRgb;
using StereoDisplayTests::countNear;
using StereoDisplayTests::snapshotOnBlack;

namespace
{
constexpr float pi = 3.14159265f;

// Feeds n samples of a 1 kHz sine, starting at phase zero on each call; the two gains alone set
// the stereo image. Equal gains give mono, opposite signs an inverted pair, and one zero gain a
// one-sided signal. It is a template so that both displays can share it through their pushSample.
template <typename Display>
void feedSine (Display& d, float leftGain, float rightGain, int n, double rate = 44100.0)
{
    for (int i = 0; i < n; ++i)
    {
        const auto x = (float) std::sin (2.0 * 3.141592653589793 * 1000.0 * i / rate);
        d.pushSample (leftGain * x, rightGain * x);
    }
}

class StereoViews : public WidgetTest::WidgetFixture
{
};
} // namespace

TEST_F (StereoViews, VectorscopeCornersAndDotSize)
{
    VectorscopeComponent scope;
    // The expected positions below are worked out for a 200 px display, so another default size
    // must stop the test here.
    ASSERT_EQ (scope.getWidth(), 200);
    // Centre (100, 100), r = 99; a stored (x, y) lies at (cx + r (x - y) / 2, cy + r (x + y) / 2).
    const struct
    {
        const char* name;
        float x, y;
        float px, py;
    } cases[] = {
        { "mono: bottom vertex", 1, 1, 100, 199 },
        { "inverted mono: top vertex", -1, -1, 100, 1 },
        { "side: right vertex", 1, -1, 199, 100 },
        { "other side: left vertex", -1, 1, 1, 100 },
        { "left only: lower right edge", 1, 0, 149.5f, 149.5f },
        { "right only", 0, 1, 50.5f, 149.5f },
    };
    for (const auto& c : cases)
    {
        const auto p = scope.dotCentreFor (c.x, c.y);
        EXPECT_NEAR (p.x, c.px, 0.01f) << c.name;
        EXPECT_NEAR (p.y, c.py, 0.01f) << c.name;
    }

    // The diameter scales with the display: 200 / 145 = 1.379.
    EXPECT_NEAR (scope.getDotDiameter(), 200.0f / 145.0f, 1.0e-5f);
    EXPECT_NEAR (scope.getDotDiameter(), 1.38f, 0.005f);
    // 160 / 145 = 1.10 falls below the lower limit, so 1.15 is expected. The height would give 400
    // / 145 = 2.76, so the long side must not set the dot size.
    scope.setSize (160, 400);
    EXPECT_FLOAT_EQ (scope.getDotDiameter(), 1.15f);
    // Both sides ask for more than the upper limit (300 / 145 = 2.07, 280 / 145 = 1.93), so the
    // result stays at 1.85.
    scope.setSize (300, 280);
    EXPECT_FLOAT_EQ (scope.getDotDiameter(), 1.85f);
}

TEST_F (StereoViews, VectorscopeIntakeDecimatesClampsAndClearsOnSwitch)
{
    VectorscopeComponent scope;
    scope.pushSample (0.5f, 0.5f);
    scope.pushSample (0.5f, 0.5f);
    EXPECT_EQ (scope.countDrawablePoints(), 0) << "inactive: ignored";
    EXPECT_FALSE (scope.isRepaintTimerRunning());

    scope.setActive (true);
    EXPECT_TRUE (scope.isRepaintTimerRunning());
    scope.pushSample (0.9f, 0.1f);
    EXPECT_EQ (scope.countDrawablePoints(), 0) << "the first of a pair is skipped";
    // Second of the pair, so it is stored, with each channel clamped to -1..1 on its own: (2, -3)
    // becomes (1, -1).
    scope.pushSample (2.0f, -3.0f);
    EXPECT_EQ (scope.getStoredPoint (0), juce::Point<float> (1.0f, -1.0f));
    scope.pushSample (0, 0);
    // A NaN in one channel turns the whole point into (0, 0), but the point still takes slot 1.
    // The write position therefore moves on, and the next stored pair lands in slot 2.
    scope.pushSample (std::numeric_limits<float>::quiet_NaN(), 0.5f);
    scope.pushSample (0, 0);
    // Infinity is clamped like an overlarge sample, unlike NaN: -inf becomes -1 and the point
    // stays drawable. With slot 0 that makes two drawable points out of three stored.
    scope.pushSample (-std::numeric_limits<float>::infinity(), 0.25f);
    EXPECT_EQ (scope.getStoredPoint (1), juce::Point<float> ()) << "NaN: not drawn";
    EXPECT_EQ (scope.getStoredPoint (2), juce::Point<float> (-1.0f, 0.25f));
    EXPECT_EQ (scope.countDrawablePoints(), 2);

    scope.setActive (true); // a repeat keeps the points
    EXPECT_EQ (scope.countDrawablePoints(), 2);
    // Off and on again must empty the store and take the write index back to 0, so that no points
    // from before the pause are drawn.
    scope.setActive (false);
    EXPECT_FALSE (scope.isRepaintTimerRunning());
    scope.setActive (true);
    EXPECT_EQ (scope.countDrawablePoints(), 0);
    EXPECT_EQ (scope.getWriteIndex(), 0);
    scope.pushSample (0.3f, 0.3f);
    scope.pushSample (0.4f, 0.4f);
    EXPECT_EQ (scope.getStoredPoint (0), juce::Point<float> (0.4f, 0.4f)) << "second pair after the switch";

    // Digital silence draws nothing.
    scope.setActive (false);
    scope.setActive (true);
    // 5000 pushes store 2500 points at the origin. They count as not drawable, otherwise silence
    // would leave a dot in the centre.
    for (int i = 0; i < 5000; ++i)
        scope.pushSample (0, 0);
    EXPECT_EQ (scope.countDrawablePoints(), 0);
}

TEST_F (StereoViews, VectorscopePixelsFollowTheSignal)
{
    // A full-scale mono point would reach the bottom vertex; at gain 0.8 the mono line runs along
    // x = 150 from about y = 31 to y = 269 (150 ± 149 * 0.8). Left alone ends near (210, 210),
    // since 149 * 0.8 / 2 = 59.6. The probe points sit well inside those ends.
    struct Case
    {
        const char* name;
        float left, right;
        juce::Point<int> onTrace[2]; // points on the expected line, inside the diamond
        juce::Point<int> offTrace[2];
    };
    // 300 x 300: centre 150, r 149.
    const Case cases[] = {
        { "mono", 0.8f, 0.8f, { { 150, 200 }, { 150, 100 } }, { { 200, 150 }, { 100, 150 } } },
        { "inverted", 0.8f, -0.8f, { { 200, 150 }, { 100, 150 } }, { { 150, 200 }, { 150, 100 } } },
        { "left", 0.8f, 0.0f, { { 190, 190 }, { 110, 110 } }, { { 110, 190 }, { 190, 110 } } },
        { "right", 0.0f, 0.8f, { { 110, 190 }, { 190, 110 } }, { { 190, 190 }, { 110, 110 } } },
    };
    for (const auto& c : cases)
    {
        VectorscopeComponent scope;
        scope.setSize (300, 300);
        scope.setActive (true);
        feedSine (scope, c.left, c.right, 4096);
        const auto image = snapshotOnBlack (scope);
        StereoDisplayTests::savePng (image, juce::String ("vectorscope-") + c.name);
        // Each probe is a 7 x 7 window centred on the point, which leaves room for rounding and
        // for gaps between the dots.
        for (auto p : c.onTrace)
            EXPECT_GT (StereoDisplayTests::countTrace (image, { p.x - 3, p.y - 3, 7, 7 }), 0) << c.name << " at " << p.toString();
        for (auto p : c.offTrace)
            EXPECT_EQ (StereoDisplayTests::countTrace (image, { p.x - 3, p.y - 3, 7, 7 }), 0) << c.name << " at " << p.toString();
    }
}

TEST_F (StereoViews, VectorscopeLayersFollowSizeAndTheme)
{
    VectorscopeComponent scope;
    scope.setActive (true);
    // Painting twice with nothing changed must build the background once: the second paint reuses
    // the layer. A new size or new theme colours each cost exactly one more build.
    snapshotOnBlack (scope);
    snapshotOnBlack (scope);
    EXPECT_EQ (scope.getBackgroundLayer().getBuildCount(), 1);
    scope.setSize (240, 200);
    snapshotOnBlack (scope);
    EXPECT_EQ (scope.getBackgroundLayer().getBuildCount(), 2);
    WidgetTest::useBrightTheme();
    snapshotOnBlack (scope);
    EXPECT_EQ (scope.getBackgroundLayer().getBuildCount(), 3) << "scopeGrid, scopeTrace or scopeBackground changed";

    scope.setSize (0, 200);
    const auto builds = scope.getBackgroundLayer().getBuildCount();
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    // Painted directly, because a component of zero width has no area to take a snapshot of. The
    // count was read after the resize, so it shows that this paint builds no layer.
    scope.paint (g);
    EXPECT_EQ (scope.getBackgroundLayer().getBuildCount(), builds);
}

TEST_F (StereoViews, PolarLevelBearingsAndBins)
{
    // The values follow from mid = (L + R) / 2 and side = (L - R) / 2. For (0.3, 0.1) these are
    // 0.2 and 0.1: the radius is sqrt(0.04 + 0.01) = 0.2236 and the bearing -atan(0.1 / 0.2) =
    // -0.4636, left being negative. The half circle is spread over the bins at one per degree:
    // -26.6 + 90 = 63.4 gives bin 63. A bearing of pi / 2 would give 180 and is held at 179.
    const struct
    {
        const char* name;
        float left, right;
        float radius, bearing;
        int bin;
    } cases[] = {
        { "mono", 0.5f, 0.5f, 0.5f, 0.0f, 90 },
        { "mostly left", 0.3f, 0.1f, 0.2236f, -0.4636f, 63 },
        { "side, left up", 1.0f, -1.0f, 1.0f, -pi / 2, 0 },
        { "side, right up", -1.0f, 1.0f, 1.0f, pi / 2, 179 },
        { "left only", 0.5f, 0.0f, 0.3536f, -pi / 4, 45 },
        { "right only", 0.0f, 0.5f, 0.3536f, pi / 4, 135 },
        // Negative mid folds through the centre: the other half-wave of the same image.
        { "left only, negative half", -0.5f, 0.0f, 0.3536f, -pi / 4, 45 },
        { "right only, negative half", 0.0f, -0.5f, 0.3536f, pi / 4, 135 },
        { "mono, negative half", -0.5f, -0.5f, 0.5f, 0.0f, 90 },
        { "mostly left, negative", -0.3f, -0.1f, 0.2236f, -0.4636f, 63 },
    };
    for (const auto& c : cases)
    {
        PolarLevelComponent view;
        // Pushed twice because the first sample of a pair is skipped; the second one fills entry
        // 0.
        view.pushSample (c.left, c.right);
        view.pushSample (c.left, c.right);
        const auto& e = view.getTrailEntry (0);
        EXPECT_TRUE (e.valid) << c.name;
        EXPECT_NEAR (e.radius, c.radius, 1.0e-3f) << c.name;
        EXPECT_NEAR (e.bearing, c.bearing, 1.0e-3f) << c.name;
        EXPECT_EQ (e.bin, c.bin) << c.name;
    }
}

TEST_F (StereoViews, PolarLevelIntakeAndSwitching)
{
    PolarLevelComponent view;
    EXPECT_TRUE (view.isActive());
    EXPECT_FALSE (view.isRepaintTimerRunning());
    // The view starts out active but with its timer stopped, and asking for the state it already
    // has must not start the timer. It takes a real change from off to on.
    view.setActive (true);
    EXPECT_FALSE (view.isRepaintTimerRunning()) << "already active: nothing";

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN in either channel is dropped before the pairs are counted. Had these two counted, they
    // would have made a full pair and moved the write index to 1.
    view.pushSample (nan, 0.5f);
    view.pushSample (0.5f, nan);
    EXPECT_EQ (view.getWriteIndex(), 0);
    view.pushSample (0.2f, 0.2f); // first of a pair: the NaNs did not count
    EXPECT_EQ (view.getWriteIndex(), 0);
    // Infinity does count: it completes the pair and takes an entry, which is marked invalid
    // instead of being clamped as in the vectorscope.
    view.pushSample (std::numeric_limits<float>::infinity(), 0.5f);
    EXPECT_EQ (view.getWriteIndex(), 1);
    EXPECT_FALSE (view.getTrailEntry (0).valid);

    // The write index stood at 1, so the 0 expected below shows both that the switch resets it and
    // that the two pushes are ignored.
    view.setActive (false);
    EXPECT_FALSE (view.isRepaintTimerRunning());
    view.pushSample (0.5f, 0.5f);
    view.pushSample (0.5f, 0.5f);
    EXPECT_EQ (view.getWriteIndex(), 0) << "inactive: ignored";
    view.setActive (true);
    EXPECT_TRUE (view.isRepaintTimerRunning());
    view.pushSample (0.1f, 0.1f);
    view.pushSample (0.4f, 0.4f);
    EXPECT_NEAR (view.getTrailEntry (0).radius, 0.4f, 1.0e-6f) << "second pair after the switch";
}

TEST_F (StereoViews, PolarLevelPaintsNothingWithoutRoomAndSilenceOnlyTheArt)
{
    PolarLevelComponent view;
    // At 11 px high there is no room to draw. All 200 * 11 pixels must stay exactly black, and the
    // background layer must not even be built.
    view.setSize (200, 11);
    auto image = snapshotOnBlack (view);
    EXPECT_EQ (countNear (image, image.getBounds(), juce::Colours::black, 0), 200 * 11);
    EXPECT_FALSE (view.getBackgroundLayer().isValid());

    view.setSize (400, 200);
    for (int i = 0; i < 2000; ++i)
        view.pushSample (0, 0);
    image = snapshotOnBlack (view);
    // The tolerance of 30 also catches blended edge pixels of a trace, so a faint mark counts as a
    // failure too.
    EXPECT_EQ (countNear (image, image.getBounds(), StereoColours::scopeTrace, 30), 0);
    EXPECT_EQ (countNear (image, image.getBounds(), StereoColours::polarLevelAccent, 30), 0);
    for (int b = 0; b < PolarLevelComponent::numBins; ++b)
        EXPECT_EQ (view.getEnvelope (0, b), 0.0f);
}

TEST_F (StereoViews, PolarLevelPixelsFollowTheSignal)
{
    struct Case
    {
        const char* name;
        float left, right;
        std::vector<float> bearings; // where a spike must show
        juce::Colour colour;
    };
    const juce::Colour trace = StereoColours::scopeTrace, accent = StereoColours::polarLevelAccent;
    // An inverted signal has no mid, so its half-waves land at opposite ends, -pi / 2 and pi / 2,
    // and both must show. The probes are moved 0.02 inwards from those ends.
    const Case cases[] = {
        { "mono", 0.8f, 0.8f, { 0.0f }, trace },
        { "left", 0.8f, 0.0f, { -pi / 4 }, trace },
        { "right", 0.0f, 0.8f, { pi / 4 }, trace },
        { "inverted", 0.8f, -0.8f, { -pi / 2 + 0.02f, pi / 2 - 0.02f }, accent },
    };
    for (const auto& c : cases)
    {
        PolarLevelComponent view;
        view.setSize (400, 200);
        feedSine (view, c.left, c.right, 1024);
        const auto image = snapshotOnBlack (view);
        StereoDisplayTests::savePng (image, juce::String ("polarlevel-") + c.name);
        for (auto b : c.bearings)
        {
            // Radius 0.3 lies inside the shortest spike tested: one side at 0.8 reaches 0.8 /
            // sqrt(2) = 0.57.
            const auto p = view.pointFor (0.3f, b).toInt();
            EXPECT_GT (StereoDisplayTests::countTrace (image, { p.x - 3, p.y - 3, 7, 5 }), 0) << c.name << " bearing " << b;
        }
        // Nothing at the mirrored bearing of a one-sided signal (the old fold's fault).
        if (c.bearings.size() == 1 && c.bearings[0] != 0.0f)
        {
            const auto p = view.pointFor (0.3f, -c.bearings[0]).toInt();
            EXPECT_EQ (StereoDisplayTests::countTrace (image, { p.x - 3, p.y - 3, 7, 7 }), 0) << c.name << " mirrored";
        }
    }
}
