#include "ui/meters/MeterSectionWithSlider.h"
#include "ui/meters/MeterTestSupport.h"

using namespace MeterTest;

namespace
{
/** What lies behind a meter section: records the areas each paint had to cover. */
struct Backdrop : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        painted = painted.getUnion (g.getClipBounds());
        ++paints;
        g.fillAll (juce::Colours::black);
    }

    juce::Rectangle<int> painted;
    int paints = 0;
};

class MeterRepaint : public MeterFixture
{
protected:
    void SetUp() override
    {
        MeterFixture::SetUp();
        section = std::make_unique<MeterSectionWithSlider> (
            "INPUT", *processor, [this]
            { return level; },
            [this]
            { return level; },
            [this]
            { return level - overlayDrop; },
            [this]
            { return level - overlayDrop; },
            [this]
            { return level; },
            [this]
            { return level; },
            &parameters(), "input", false, false, juce::String());
        section->setBounds (0, 0, 101, 330);
        backdrop.setSize (101, 330);
        backdrop.addAndMakeVisible (*section);
        window = std::make_unique<WidgetTest::Window> (backdrop);
        settle();
    }

    void TearDown() override
    {
        window.reset();
        section.reset();
        MeterFixture::TearDown();
    }

    /** One editor frame: the owner's tick, then the display draws what was marked dirty. */
    void frame()
    {
        backdrop.painted = {};
        const auto before = backdrop.paints;
        section->repaintMeter();
        const auto marked = ! section->getMeter().getLastFrameDirty().isEmpty();
        // The display takes a paint only once it has shown the last one: wait for it.
        auto* peer = backdrop.getPeer();
        if (marked && peer != nullptr)
            pumpUntil ([&]
                {
                    peer->performAnyPendingRepaintsNow();
                    return backdrop.paints > before; },
                20000);
        else
            pump (1);
    }

    /** Frames until the ballistics have come to rest (bounded). */
    void settle()
    {
        for (int i = 0; i < 1000 && section->getMeter().isMoving(); ++i)
            frame();
        pump (20);
        if (auto* peer = backdrop.getPeer())
            peer->performAnyPendingRepaintsNow();
    }

    float level = -100.0f, overlayDrop = 6.0f;
    Backdrop backdrop;
    std::unique_ptr<MeterSectionWithSlider> section;
    std::unique_ptr<WidgetTest::Window> window;
};
} // namespace

// Guards against meters costing a tenth of a core: every frame repainted the whole section,
// its card and the background behind it, even while no level moved.
TEST_F (MeterRepaint, AStillMeterCostsNoPaintAndAMovingOneOnlyItsBars)
{
    ASSERT_FALSE (section->getMeter().isMoving());
    const auto before = backdrop.paints;
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ (backdrop.paints, before) << "nothing moved, nothing painted";

    level = -12.0f;
    ASSERT_TRUE (section->getMeter().isMoving());
    frame();
    EXPECT_GT (backdrop.paints, before);

    // The dirty area is the two bars (with their numbers) and readouts, nowhere near the card.
    auto& meter = section->getMeter();
    juce::Rectangle<int> levels;
    for (int c = 0; c < 2; ++c)
    {
        const auto& channel = meter.getChannel (c);
        levels = levels.getUnion (channel.barArea.withTop (channel.barArea.getY() - 6)).getUnion (channel.readoutArea);
    }
    levels = section->getLocalArea (&meter, levels);
    EXPECT_FALSE (backdrop.painted.isEmpty());
    EXPECT_TRUE (levels.contains (backdrop.painted)) << backdrop.painted.toString() << " outside " << levels.toString();
    EXPECT_FALSE (backdrop.painted.contains (section->getTitleLabel().getBounds())) << "the title is not painted again";

    // The meter keeps moving while its ballistics settle, then rests again at the new level.
    settle();
    EXPECT_FALSE (section->getMeter().isMoving());
    EXPECT_NEAR (meter.getChannel (0).bar.smoothed, -12.0f, 0.01f);
    EXPECT_NEAR (meter.getChannel (0).number.shown, -12.0f, 0.01f);

    // A fall is followed to its end: the held number keeps falling in frames no source moved.
    level = -40.0f;
    settle();
    EXPECT_NEAR (meter.getChannel (0).number.shown, -40.0f, 0.01f);
}

TEST_F (MeterRepaint, ANonFiniteLevelComesToRestInsteadOfRepaintingForever)
{
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
             std::numeric_limits<float>::infinity() })
    {
        level = bad;
        settle();
        EXPECT_FALSE (section->getMeter().isMoving()) << bad;
    }
}

// Guards against a frame repainting whole bars: an overlay that rose by a decibel repaints the
// few pixels its edge travelled, not the bar it sits in.
TEST_F (MeterRepaint, AMovingOverlayRepaintsOnlyTheStretchItsEdgeTravelled)
{
    level = -12.0f;
    settle();
    ASSERT_FALSE (section->getMeter().isMoving());

    auto& meter = section->getMeter();
    const auto bars = section->getLocalArea (&meter, meter.getChannel (0).barArea.getUnion (meter.getChannel (1).barArea));
    const auto before = backdrop.paints;
    overlayDrop = 5.0f;
    frame();
    ASSERT_GT (backdrop.paints, before);
    EXPECT_TRUE (bars.contains (backdrop.painted)) << backdrop.painted.toString() << " outside " << bars.toString();
    // A decibel is under 3 px of this bar; the stretch adds the rounded end and smoothed edges.
    EXPECT_LE (backdrop.painted.getHeight(), 12) << backdrop.painted.toString();
    EXPECT_LT (backdrop.painted.getHeight() * 10, bars.getHeight());

    // The rest of the rise is under a pixel: nothing is painted until the edge comes to rest,
    // and then the meter shows exactly where its ballistics ended.
    int paintedFrames = 0;
    for (int i = 0; i < 50 && meter.isMoving(); ++i)
    {
        const auto paints = backdrop.paints;
        frame();
        paintedFrames += backdrop.paints > paints ? 1 : 0;
    }
    EXPECT_FALSE (meter.isMoving());
    EXPECT_LE (paintedFrames, 1);
    EXPECT_EQ (meter.getChannel (0).painted.overlay, meter.getChannel (0).overlay.smoothed);
}
