/*
 * Tests the polar sample view from pushed stereo pairs to the points, sparkles and pixels it makes
 * of them. Two pairs form one ring entry, and nothing visible is derived from the ring until a
 * tick, so the tests push first, then call timerCallback themselves, and only then look at points,
 * counts or a snapshot. Calling the tick by hand also makes decay, sparkle life and panel fade
 * countable in exact steps. Layout, language, perspective limits and the cached 3D background are
 * checked on the same component. The language is global state, so the fixture sets it to English
 * before and after each test.
 */
#include "../widgets/WidgetTestSupport.h"
#include "StereoDisplayTestSupport.h"

#include "ui/displays/stereo/PolarPerspectiveControlPanel.h"
#include "ui/displays/stereo/PolarSampleComponent.h"
#include "ui/displays/stereo/StereoColours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using StereoDisplayTests::countNear;
using StereoDisplayTests::snapshotOnBlack;

namespace
{
constexpr float pi = 3.14159265f;

class PolarSample : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the language is loaded while the
        // base fixture is in place.
        WidgetTest::WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }
    void TearDown() override
    {
        // A test may leave another language loaded, as the layout test does with German; without
        // this, later tests would read the wrong button texts.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        WidgetTest::WidgetFixture::TearDown();
    }
};

// One call makes exactly one entry, because the view stores an entry for every second pair. A
// single push would leave the entry incomplete.
void pushTwice (PolarSampleComponent& c, float l, float r)
{
    c.pushSample (l, r, -1.0f);
    c.pushSample (l, r, -1.0f);
}

// The point of the newest entry after a tick.
const PolarPoint* newestPoint (const PolarSampleComponent& c)
{
    // Age 0 marks the newest entry. A silent one has radius 0 and no direction, so the search then
    // gives null, which callers must check before use.
    for (const auto& p : c.getPoints())
        if (p.age == 0 && p.radius > 0.0f)
            return &p;
    return nullptr;
}
} // namespace

TEST_F (PolarSample, PairsLandWhereTheirDirectionSays)
{
    const struct
    {
        const char* name;
        float left, right;
        float degrees, radiusOfR;
        // True when the sum of left and right is negative: the point would fall below the baseline
        // and is turned into the upper half instead.
        bool folded;
    } cases[] = {
        { "mono", 0.5f, 0.5f, 90, 0.7071f, false },
        { "negative mono folds up", -0.5f, -0.5f, 90, 0.7071f, true },
        { "left only", 0.5f, 0.0f, 135, 0.5f, false },
        { "right only", 0.0f, 0.5f, 45, 0.5f, false },
        { "side, right half of the baseline", -0.5f, 0.5f, 0, 0.7071f, false },
        { "side, left half of the baseline", 0.5f, -0.5f, 180, 0.7071f, false },
        { "beyond full scale: on the rim", 2.0f, 2.0f, 90, 1.0f, false },
    };
    for (const auto& c : cases)
    {
        // A fresh view for each case keeps the push count at 1 and leaves no earlier entry to be
        // mistaken for the newest.
        PolarSampleComponent view;
        view.setVisible (true);
        pushTwice (view, c.left, c.right);
        EXPECT_EQ (view.getPushCount(), 1) << c.name << ": one entry from two pairs";
        view.timerCallback();
        const auto* p = newestPoint (view);
        ASSERT_NE (p, nullptr) << c.name;
        const auto r = view.getPolarRadius();
        EXPECT_FLOAT_EQ (r, 90.0f);
        // Screen y grows downwards, so it is subtracted from the centre's 170 to make angles run
        // anticlockwise from the right.
        const auto angle = std::atan2 (170.0f - p->y, p->x - 100.0f); // centre (100, 170)
        EXPECT_NEAR (angle * 180.0f / pi, c.degrees, 0.05f) << c.name;
        // The radius is the length of the pair, limited to 1, times R. For 0.5 and 0.5 that is
        // 0.7071 x 90, about 63.6 px; for 2.0 and 2.0 it stops at 90 px.
        EXPECT_NEAR (p->radius, c.radiusOfR * r, 0.01f) << c.name;
        EXPECT_EQ (p->folded, c.folded) << c.name;
    }

    PolarSampleComponent view;
    pushTwice (view, 2.0f, 2.0f);
    // The limit already applies when the pair is stored, not just when it is drawn.
    EXPECT_EQ (view.getEntry (0).left, 1.0f);
    EXPECT_EQ (view.getEntry (0).right, 1.0f);
    pushTwice (view, std::numeric_limits<float>::quiet_NaN(), 0.5f);
    EXPECT_EQ (view.getEntry (1).left, 0.0f) << "NaN is stored as silence";
}

TEST_F (PolarSample, TimerRunsOnlyWhileActiveAndSwitchingEmptiesTheRing)
{
    // Guards against the view ticking (and rebuilding 2048 points) from construction while never shown.
    PolarSampleComponent view;
    EXPECT_FALSE (view.isTickTimerRunning());
    view.setActive (false);
    EXPECT_FALSE (view.isTickTimerRunning());

    pushTwice (view, 0.5f, 0.5f); // stored while inactive
    EXPECT_EQ (view.getPushCount(), 1);
    view.setActive (true);
    EXPECT_TRUE (view.isTickTimerRunning());
    EXPECT_EQ (view.getPushCount(), 0);
    // Something has to be in the ring before the repeated call, or a wrongly emptied ring would
    // look the same as a kept one.
    pushTwice (view, 0.5f, 0.5f);
    view.setActive (true);
    EXPECT_EQ (view.getPushCount(), 1) << "a repeat keeps the ring";
    view.setActive (false);
    EXPECT_FALSE (view.isTickTimerRunning());
    EXPECT_EQ (view.getPushCount(), 0);
    // Switching off clears the stored values as well as the count, so old sound can't reappear on
    // the next showing.
    EXPECT_EQ (view.getEntry (0).left, 0.0f);
}

TEST_F (PolarSample, SparklesFillToAHundredAndLiveFiftySteps)
{
    // Life falls by 0.02 in single precision: count the steps it takes to reach 0 or below.
    int expectedSteps = 0;
    for (float life = 1.0f; life > 0.0f; life -= 0.02f)
        ++expectedSteps;
    // Fifty exact steps of 0.02 would reach 0, but rounding leaves a tiny positive rest after the
    // 50th, so it takes one more.
    ASSERT_EQ (expectedSteps, 51);

    PolarSampleComponent view;
    view.setVisible (true);
    int draws = 0;
    // Cycles through 0, 0.25, 0.5 and 0.75 and counts the calls, which shows how often the view
    // asks for a random number.
    view.setRandomSource ([&draws]
        { return (float) (draws++ % 4) * 0.25f; });
    for (int i = 0; i < 40; ++i)
        pushTwice (view, 0.9f, 0.6f); // 20 loud entries, 10 of them among the newest
    // 30 ticks are fewer than the 51 steps a sparkle lives, so none has died yet. 100 draws for
    // 100 sparkles then means one draw per birth and none once the list is full.
    for (int t = 0; t < 30; ++t)
        view.timerCallback();
    EXPECT_EQ ((int) view.getSparkles().size(), 100) << "a paused feed fills the list";
    EXPECT_EQ (draws, 100);

    // One sparkle alone: born on tick 1, gone on its 51st step.
    PolarSampleComponent lone;
    lone.setVisible (true);
    pushTwice (lone, 0.9f, 0.6f);
    lone.timerCallback();
    ASSERT_EQ (lone.getSparkles().size(), 1u);
    // A copy, not a reference: the sparkle in the list moves on with each tick, and the start
    // position is needed later.
    const auto born = lone.getSparkles()[0];
    // Without these quiet entries the loud one would stay among the newest and start further
    // sparkles, and the single one could not be followed.
    for (int i = 0; i < 20; ++i)
        pushTwice (lone, 0.1f, 0.1f); // the loud entry is no longer among the 10 newest
    for (int step = 1; step <= 50; ++step)
        lone.timerCallback();
    ASSERT_EQ (lone.getSparkles().size(), 1u);
    EXPECT_NEAR (lone.getSparkles()[0].life, 1.0f - 50 * 0.02f, 1.0e-4f);
    EXPECT_NEAR (std::hypot (lone.getSparkles()[0].x - born.x, lone.getSparkles()[0].y - born.y), 50.0f, 0.01f) << "2 x 0.5 px a step";
    lone.timerCallback();
    EXPECT_TRUE (lone.getSparkles().empty());
}

TEST_F (PolarSample, ButtonsAndPanelLayout)
{
    PolarSampleComponent view;
    EXPECT_EQ (view.getPartyButton().getBounds(), juce::Rectangle<int> (163, 5, 32, 16));
    EXPECT_EQ (view.getThreeDButton().getBounds(), juce::Rectangle<int> (163, 23, 32, 16));
    EXPECT_EQ (view.getThreeDButton().getButtonText(), "3D");
    EXPECT_EQ (view.getPartyButton().getButtonText(), "PARTY");
    {
        juce::Component parent;
        // The parent lives only in this block, so the view is taken out of it before the block
        // ends and can be used further on.
        parent.addAndMakeVisible (view);
        LocaleManager::getInstance().loadEmbeddedLanguage ("de");
        WidgetTest::pump();
        EXPECT_EQ (view.getPartyButton().getButtonText(), "PARTYMODUS");
        parent.removeChildComponent (&view);
    }
    // Panel: k = 1, 112 wide, top 23 + 16 + 4.
    EXPECT_EQ (view.getPerspectivePanel()->getBounds(), juce::Rectangle<int> (200 - 112 - 5, 43, 112, 200 - 43 - 5));

    // The scale is 376 / 200 = 1.88. The button's 16 x 32 becomes 30.08 x 60.16, rounded to 30 x
    // 60, the margin of 5 becomes 9.4 and so 9, and the gap of 2 between the buttons becomes 4.
    view.setSize (752, 376);
    // s = 1.88: bh 30, bw 60, m 9.
    EXPECT_EQ (view.getPartyButton().getBounds(), juce::Rectangle<int> (752 - 9 - 60, 9, 60, 30));
    EXPECT_EQ (view.getThreeDButton().getBounds(), juce::Rectangle<int> (752 - 9 - 60, 9 + 30 + 4, 60, 30));
    // The panel does not follow the full scale: 112 x 1.88 would be about 211 wide.
    EXPECT_EQ (view.getPerspectivePanel()->getWidth(), 132);
    EXPECT_EQ (view.getPerspectivePanel()->getHeight(), 270);
}

TEST_F (PolarSample, TwoDPixelsAndParty)
{
    struct Case
    {
        const char* name;
        float left, right;
        float degrees;
        bool folded;
    };
    const Case cases[] = {
        { "mono", 0.9f, 0.9f, 90, false },
        { "left", 0.9f, 0.0f, 135, false },
        { "right", 0.0f, 0.9f, 45, false },
        { "inverted", 0.9f, -0.9f, 180, false },
    };
    for (const auto& c : cases)
    {
        PolarSampleComponent view;
        view.setSize (400, 200); // centre (200, 170), R = 160
        view.setVisible (true);
        // 4096 pairs make 2048 entries, enough to fill the ring. The sine sweeps each direction
        // through many radii, so the trace passes the spot tested at 80 px, half of R.
        for (int i = 0; i < 4096; ++i)
        {
            const auto x = (float) std::sin (2.0 * 3.141592653589793 * 1000.0 * i / 44100.0);
            view.pushSample (c.left * x, c.right * x, -1.0f);
        }
        view.timerCallback();
        const auto image = snapshotOnBlack (view);
        StereoDisplayTests::savePng (image, juce::String ("polarsample-") + c.name);
        const auto a = c.degrees * pi / 180.0f;
        // Turns a polar position into a pixel. For the case on the baseline the spot is moved up
        // by one pixel.
        const auto at = [&] (float radius, float angle)
        { return juce::Point<int> ((int) std::lround (200.0f + radius * std::cos (angle)), (int) std::lround (170.0f - radius * std::sin (angle) - (c.degrees == 180 ? 1.0f : 0.0f))); };
        const auto on = at (80.0f, a);
        EXPECT_GT (StereoDisplayTests::countTrace (image, { on.x - 2, on.y - 2, 5, 5 }), 0) << c.name;
        // The mirrored direction should be empty. Mono at 90 degrees is its own mirror image, so
        // it is turned by a further 0.5 radians, about 29 degrees, to get clear of the trace.
        const auto off = at (80.0f, pi - a + (c.degrees == 90 ? 0.5f : 0.0f));
        // The inverted signal is left out because the sine's negative half lands at 0 degrees, so
        // both halves of the baseline are lit.
        if (c.degrees != 180)
            EXPECT_EQ (StereoDisplayTests::countTrace (image, { off.x - 2, off.y - 2, 5, 5 }), 0) << c.name;
    }

    // The party layer with a full ring: links and glows in both colours.
    PolarSampleComponent party;
    party.setSize (400, 200);
    party.setVisible (true);
    // Seeded sparkles: two runs give the same picture.
    party.setRandomSource ([seeded = std::make_shared<juce::Random> (23)] { return seeded->nextFloat(); });
    // A fixed seed keeps the input repeatable too. The 8192 pairs lie between -0.8 and 0.8 and
    // make 4096 entries, twice what the ring holds.
    juce::Random random (3);
    for (int i = 0; i < 8192; ++i)
        party.pushSample (random.nextFloat() * 1.6f - 0.8f, random.nextFloat() * 1.6f - 0.8f, -1.0f);
    party.getPartyButton().triggerClick();
    WidgetTest::pump();
    EXPECT_TRUE (party.isPartyMode());
    for (int t = 0; t < 5; ++t)
        party.timerCallback();
    const auto plain = snapshotOnBlack (party);
    StereoDisplayTests::savePng (plain, "polarsample-party");
    EXPECT_GT (countNear (plain, plain.getBounds(), StereoColours::scopeAccent, 60), 50);
}

TEST_F (PolarSample, PerspectiveIsClampedAndTheSameValuesKeepTheCache)
{
    PolarSampleComponent view;
    view.setPerspective (200.0f, -200.0f, 400.0f, 3.0f);
    EXPECT_EQ (view.getYaw(), 180.0f);
    EXPECT_EQ (view.getPitch(), -180.0f);
    EXPECT_EQ (view.getRoll(), 360.0f);
    EXPECT_EQ (view.getDepth(), 2.5f);
    // Values set on the view must reach the panel's rows in their limited form, or slider and
    // picture would disagree.
    EXPECT_EQ (view.getPerspectivePanel()->getYawRow().getSlider().getValue(), 180.0);
    EXPECT_EQ (view.getPerspectivePanel()->getPerspectiveRow().getValueLabel().getText(), "2.50");

    view.setThreeDMode (1);
    // Painting is what builds the background layer, so a first snapshot is needed before the build
    // count can serve as a starting point.
    snapshotOnBlack (view);
    const auto builds = view.getThreeDBackgroundLayer().getBuildCount();
    // These are the limits that the earlier out-of-range values were cut to, so nothing changes
    // and the cached layer has to stay.
    view.setPerspective (180.0f, -180.0f, 360.0f, 2.5f);
    snapshotOnBlack (view);
    EXPECT_EQ (view.getThreeDBackgroundLayer().getBuildCount(), builds);
    view.setPerspective (10.0f, 18.0f, 0.0f, 1.15f);
    snapshotOnBlack (view);
    // All four values changed in one call, yet the layer is rebuilt once, not once per value.
    EXPECT_EQ (view.getThreeDBackgroundLayer().getBuildCount(), builds + 1);
    view.setPerspective (std::numeric_limits<float>::quiet_NaN(), 18.0f, 0.0f, 1.15f);
    EXPECT_EQ (view.getYaw(), 10.0f) << "NaN keeps the value";
}

TEST_F (PolarSample, ThreeDDotsLevelAndPanelFade)
{
    // Replaces the pointer query with a flag, so the fade can be driven without a real mouse.
    struct HoverView : PolarSampleComponent
    {
        bool hover = false;
        bool isPointerOver() const override { return hover; }
    };
    HoverView view;
    view.setSize (400, 300);
    view.setVisible (true);
    view.setActive (true);
    view.setThreeDMode (1);
    EXPECT_EQ (view.getThreeDButton().getToggleState(), true);

    // Silence: the level decays by 2.5 % of the gap, no dots.
    for (int i = 0; i < 4096; ++i)
        view.pushSample (0.6f, 0.6f, -1.0f);
    for (int t = 0; t < 40; ++t)
        view.timerCallback();
    const auto loud = view.getSmoothedLevel();
    EXPECT_GT (loud, 0.5f);
    // Index 0 counts upright dots and index 1 folded ones. The full ring has 2048 entries, so more
    // than 2000 means nearly all of them are drawn.
    EXPECT_GT (view.getThreeDDotCount (0), 2000);
    EXPECT_EQ (view.getThreeDDotCount (1), 0);
    EXPECT_GT (view.getThreeDStemCount(), 200);
    // As many silent pairs as the ring takes, so no loud entry is left to produce a dot.
    for (int i = 0; i < 4096; ++i)
        view.pushSample (0.0f, 0.0f, -1.0f);
    view.timerCallback();
    // One tick closes 2.5 % of the gap to 0: a level of 0.6 would fall to 0.585. The picture
    // therefore sinks slowly although the dots vanish at once.
    EXPECT_NEAR (view.getSmoothedLevel(), loud - 0.025f * loud, 1.0e-5f);
    EXPECT_EQ (view.getThreeDDotCount (0) + view.getThreeDDotCount (1), 0);

    // Negative mono is folded.
    for (int i = 0; i < 4096; ++i)
        view.pushSample (-0.6f, -0.6f, -1.0f);
    view.timerCallback();
    EXPECT_GT (view.getThreeDDotCount (1), 2000);

    const auto image = snapshotOnBlack (view);
    StereoDisplayTests::savePng (image, "polarsample-3d");
    EXPECT_GT (countNear (image, image.getBounds(), StereoColours::scopeAccent, 60), 20);

    // Panel fade: 8 ticks in, takes clicks above 0.35, 8 ticks out.
    auto* panel = view.getPerspectivePanel();
    // 3D mode alone does not show the panel; the pointer has to be over the view.
    EXPECT_FALSE (panel->isVisible());
    view.hover = true;
    for (int t = 1; t <= 8; ++t)
    {
        view.timerCallback();
        EXPECT_EQ (view.isPanelInteractive(), view.getPanelFade() > 0.35f) << t;
    }
    EXPECT_FLOAT_EQ (view.getPanelFade(), 1.0f);
    EXPECT_TRUE (panel->isVisible());
    bool clicks = false, childClicks = false;
    panel->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_TRUE (clicks && childClicks);
    view.hover = false;
    for (int t = 0; t < 8; ++t)
        view.timerCallback();
    EXPECT_FLOAT_EQ (view.getPanelFade(), 0.0f);
    EXPECT_FALSE (panel->isVisible());
    // Once faded out, neither the panel nor its rows may take clicks, or an unseen slider could be
    // dragged.
    panel->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    view.hover = true;
    // One tick leaves the fade partly in. Leaving 3D must then drop it to 0 at once, with no
    // further tick.
    view.timerCallback();
    view.setThreeDMode (0);
    EXPECT_EQ (view.getPanelFade(), 0.0f) << "2D: hidden, fade 0";
    EXPECT_FALSE (panel->isVisible());
}
