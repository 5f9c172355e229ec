#include "ui/limiter/DriveReductionEditor.h"
#include "engine/DriveReductionFormulas.h"
#include "engine/GainComputer.h"
#include "ui/limiter/ControlPanelTestSupport.h"

#include <thread>

using namespace ControlPanelTest;
using WidgetTest::Window;

namespace
{
/** y of a value on the plot, as the plot's geometry defines it. */
float plotY (float value)
{
    return 80.0f + (1.0f - (value + 1.0f) * 0.5f) * 180.0f;
}

class DriveReductionEditorTest : public Fixture
{
protected:
    void TearDown() override
    {
        window.reset();
        editor.reset();
        Fixture::TearDown();
    }

    DriveReductionEditor& makeEditor (int type, int width = 500, int height = 300)
    {
        editor = std::make_unique<DriveReductionEditor> (parameters(), *processor, type, nullptr);
        editor->setSize (width, height);
        parent.setSize (width, height);
        parent.addAndMakeVisible (*editor);
        settle();
        return *editor;
    }

    /** The editor in a window of its own, for presses and drags through the window's peer. */
    Window& openWindow (int type, int width = 470)
    {
        editor = std::make_unique<DriveReductionEditor> (parameters(), *processor, type, nullptr);
        editor->setSize (width, 300);
        window = std::make_unique<Window> (*editor);
        return *window;
    }

    juce::Point<float> pointPosition (int k) const { return { editor->xForDrive (editor->getPointDrive (k)), plotY (editor->getPointValue (k)) }; }

    void drag (juce::Point<float> from, juce::Point<float> delta)
    {
        window->press (from);
        window->drag (from + delta * 0.5f);
        window->drag (from + delta);
        window->release (from + delta);
        settle();
    }

    float plain (const char* id)
    {
        auto* p = parameters().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    std::unique_ptr<DriveReductionEditor> editor;
    std::unique_ptr<Window> window;
};
} // namespace

TEST_F (DriveReductionEditorTest, TypeZeroDefaultsAreDrawnAtTheirPoints)
{
    auto& e = makeEditor (0);
    const float drives[] = { 0, 4, 8, 12, 16, 20 };
    const float values[] = { 0.24f, 0.05f, 0.12f, 0.19f, 0.51f, 0.68f };
    const juce::uint32 colours[] = { 0xff3a7cea, 0xff5b15b6, 0xff9932cc, 0xffda70d6, 0xffc315ff, 0xff3a7cea };

    const auto image = WidgetTest::snapshot (e);
    savePng (image, "drive-curve-type0-defaults");
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_NEAR (e.getPointDrive (k), drives[k], 1.0e-5f);
        EXPECT_NEAR (e.getPointValue (k), values[k], 1.0e-5f);
        EXPECT_NEAR (e.evaluateCurve (drives[k]), values[k], 1.0e-5f) << "the curve passes through the point";

        const auto x = 50.0f + 430.0f * drives[k] / 20.0f;
        EXPECT_TRUE (WidgetTest::colourNear (WidgetTest::pixel (image, juce::roundToInt (x), juce::roundToInt (plotY (values[k]))),
            juce::Colour (colours[k]), 12));
    }

    EXPECT_FLOAT_EQ (e.evaluateCurve (-1.0f), 0.24f);
    EXPECT_FLOAT_EQ (e.evaluateCurve (25.0f), 0.68f);
    EXPECT_FALSE (e.isProbeShown()) << "the engine has not evaluated yet";
}

TEST_F (DriveReductionEditorTest, DrawnCurvesAreTheEnginesCurveAndTheAnalyticFunction)
{
    // Moved points (and an odd spacing) for every type, set as a host does.
    set ("simplePoint2Drive", 5.0f);
    set ("simplePoint2Reduction", 0.9f);
    set ("standardPoint4Reduction", -0.95f);
    set ("enhancedPoint1Drive", 1.0f);

    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (type);
        auto& e = makeEditor (type);
        const auto& settings = processor->getParameterUpdateManager().liveSettings;
        const auto curve = e.getCurvePoints();
        const auto formula = e.getFormulaPoints();

        for (int i = 0; i < DriveReductionEditor::curveSamples; ++i)
        {
            const auto d = (float) i / 200.0f * 20.0f;
            const auto x = 50.0f + 430.0f * d / 20.0f;
            const auto engineY = juce::jlimit (80.0f, 260.0f, plotY (GainComputer::curvePointReduction (settings, type, d)));
            const auto formulaY = plotY (juce::jlimit (-1.0f, 1.0f, DriveReductionFormulas::reductionFormulaForType (type, d)));
            ASSERT_NEAR (curve[(size_t) i].x, x, 1.0e-3f) << i;
            ASSERT_NEAR (curve[(size_t) i].y, engineY, 2.0e-3f) << "drive " << d;
            ASSERT_NEAR (formula[(size_t) i].y, formulaY, 1.0e-3f) << "drive " << d;
        }

        // The curve is on the screen where it is computed: its colour near the mid-segment sample.
        const auto image = WidgetTest::snapshot (e);
        const auto& p = curve[30];
        const auto curveColour = juce::Colour (0xffc315ff);
        EXPECT_GT (WidgetTest::countPixels (
                       image, [&] (juce::Colour c)
                       { return WidgetTest::near (c, curveColour, 40); },
                       juce::Rectangle<int> (juce::roundToInt (p.x) - 1, juce::roundToInt (p.y) - 3, 3, 7)),
            0);
    }
}

TEST_F (DriveReductionEditorTest, DragsMoveAtThreeQuartersAndKeepTheSpacing)
{
    auto& w = openWindow (0); // plot 400 px wide: w / 20 = 20 px
    ASSERT_EQ (editor->getPlotWidth(), 400);

    // 20 px right moves point 2 by 0.75 dB; 90 px up raises it by 0.75.
    drag (pointPosition (2), { 20.0f, 0.0f });
    EXPECT_NEAR (plain ("ysraPass1Point2Drive"), 8.75f, 2.0e-3f);
    drag (pointPosition (2), { 0.0f, -90.0f });
    EXPECT_NEAR (plain ("ysraPass1Point2Reduction"), 0.87f, 2.0e-3f);

    struct Case
    {
        int point;
        float dx;
        const char* id;
        float expected;
    };
    const Case cases[] = {
        { 2, -400.0f, "ysraPass1Point2Drive", 4.5f }, // stops 0.5 dB right of point 1
        { 1, -400.0f, "ysraPass1Point1Drive", 0.0f }, // point 1 may reach 0 dB
        { 1, 400.0f, "ysraPass1Point1Drive", 4.0f }, // and stops 0.5 dB left of point 2 (at 4.5)
        { 4, 400.0f, "ysraPass1Point4Drive", 20.0f }, // point 4 may reach 20 dB
        { 3, 400.0f, "ysraPass1Point3Drive", 19.5f }, // and point 3 stops 0.5 dB before it
    };
    for (auto c : cases)
    {
        SCOPED_TRACE (c.id);
        drag (pointPosition (c.point), { c.dx, 0.0f });
        EXPECT_NEAR (plain (c.id), c.expected, 2.0e-3f);
        EXPECT_NEAR (editor->getPointDrive (c.point), c.expected, 2.0e-3f);
    }
    EXPECT_FALSE (editor->isDragging());
    juce::ignoreUnused (w);
}

// Guards against drags writing points without a change gesture: hosts recorded no touch and
// the product-state history no entry.
TEST_F (DriveReductionEditorTest, OneDragIsOneGestureAndOneHistoryEntry)
{
    openWindow (0);
    ParameterTraffic drive (*parameters().getParameter ("ysraPass1Point3Drive"));
    ParameterTraffic value (*parameters().getParameter ("ysraPass1Point3Reduction"));
    auto& history = processor->getProductStateHistory();
    const auto entries = history.getNumEntries();

    const auto from = pointPosition (3);
    window->press (from);
    for (int step = 1; step <= 5; ++step)
        window->drag (from + juce::Point<float> (4.0f * (float) step, -6.0f * (float) step));
    window->release (from + juce::Point<float> (20.0f, -30.0f));
    settle();
    WidgetTest::pumpUntil ([&]
        { return history.getNumEntries() > entries; },
        500);

    EXPECT_GE (drive.writes, 3);
    EXPECT_EQ (drive.gestureStarts, 1);
    EXPECT_EQ (drive.gestureEnds, 1);
    EXPECT_EQ (value.gestureStarts, 1);
    EXPECT_EQ (value.gestureEnds, 1);
    EXPECT_EQ (history.getNumEntries(), entries + 1);

    // A press that moves nothing opens no gesture.
    window->press (pointPosition (3));
    window->release (pointPosition (3));
    settle();
    EXPECT_EQ (drive.gestureStarts, 1);
}

TEST_F (DriveReductionEditorTest, PressesMissingEveryPointSelectNothing)
{
    openWindow (0);
    const auto before = plain ("ysraPass1Point2Drive");
    const auto p2 = pointPosition (2);

    EXPECT_EQ (editor->findPointAt ((p2 + juce::Point<float> (9.0f, 0.0f)).roundToInt()), 0);
    EXPECT_EQ (editor->findPointAt ((p2 + juce::Point<float> (0.0f, -7.0f)).roundToInt()), 3);
    drag (p2 + juce::Point<float> (9.0f, 0.0f), { 60.0f, -60.0f });
    EXPECT_FLOAT_EQ (plain ("ysraPass1Point2Drive"), before);

    // Two points within 8 px: the lower-numbered one is taken.
    set ("ysraPass1Point1Drive", 7.7f);
    set ("ysraPass1Point1Reduction", 0.12f);
    EXPECT_EQ (editor->findPointAt (p2.roundToInt() - juce::Point<int> (3, 0)), 2);
}

TEST_F (DriveReductionEditorTest, MathModeRefusesDragsAndDimsThePlot)
{
    auto& e = makeEditor (1);
    const auto normal = WidgetTest::snapshot (e);
    set ("useMathFunctions", 1.0f);
    settle();
    ASSERT_TRUE (e.isMathMode());
    EXPECT_EQ (e.getMathToggle().getButtonText(), "MATH ON");
    const auto dimmed = WidgetTest::snapshot (e);
    savePng (dimmed, "drive-curve-math-mode");

    // An empty spot of the plot is darker; the analytic function is drawn as bright as before.
    const juce::Point<int> empty (60, 90);
    EXPECT_LT (WidgetTest::pixel (dimmed, empty.x, empty.y).getBrightness(), WidgetTest::pixel (normal, empty.x, empty.y).getBrightness() - 0.02f);
    const auto f = e.getFormulaPoints()[150];
    EXPECT_TRUE (WidgetTest::colourNear (WidgetTest::pixel (dimmed, juce::roundToInt (f.x), juce::roundToInt (f.y)),
        WidgetTest::pixel (normal, juce::roundToInt (f.x), juce::roundToInt (f.y)), 10));

    parent.removeChildComponent (editor.get());
    openWindow (1);
    const auto before = plain ("simplePoint2Drive");
    drag (pointPosition (2), { 60.0f, -60.0f });
    EXPECT_FLOAT_EQ (plain ("simplePoint2Drive"), before);
    EXPECT_FALSE (editor->isDragging());
}

TEST_F (DriveReductionEditorTest, HostAutomationMovesThePointUnlessDragging)
{
    openWindow (2);

    // From the host's audio thread: stored at once, drawn on the next poll.
    std::thread ([&]
        { set ("standardPoint3Drive", 9.5f); })
        .join();
    EXPECT_FLOAT_EQ (editor->getPointDrive (3), 9.5f);

    // Changes of another type's points are not this editor's.
    set ("simplePoint3Drive", 13.0f);
    EXPECT_FLOAT_EQ (editor->getPointDrive (3), 9.5f);

    // While a point is held, the host's change does not reach the cache.
    const auto from = pointPosition (1);
    window->press (from);
    window->drag (from + juce::Point<float> (0.0f, -10.0f));
    ASSERT_TRUE (editor->isDragging());
    set ("standardPoint3Drive", 10.5f);
    EXPECT_FLOAT_EQ (editor->getPointDrive (3), 9.5f);
    window->release (from + juce::Point<float> (0.0f, -10.0f));
    settle();
    EXPECT_FALSE (editor->isDragging());
}

TEST_F (DriveReductionEditorTest, ProbeMarkerFollowsTheEngineWhileAudioPlays)
{
    set ("tone", 1.0f);
    set ("typeLimiter1Slot1", 0.0f);
    set ("drive", 6.0f);
    auto& e = makeEditor (0);
    processor->prepareToPlay (48000.0, 512);

    juce::MidiBuffer midi;
    const auto play = [&] (int blocks, int size)
    {
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, size);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                    buffer.setSample (ch, i, 0.3f * std::sin (0.05f * (float) i));
            processor->processBlock (buffer, midi);
        }
    };

    play (4, 512);
    e.timerCallback();
    ASSERT_TRUE (e.isProbeShown());
    EXPECT_NEAR (e.getShownProbe().drive, 6.0f, 0.02f);
    const auto& settings = processor->getParameterUpdateManager().liveSettings;
    EXPECT_NEAR (e.getShownProbe().value, GainComputer::curvePointReduction (settings, 0, 6.0f), 1.0e-3f);

    // The drive moved mid-stream, odd, empty and one-frame blocks: the marker follows.
    set ("drive", 12.0f);
    play (3, 333);
    play (1, 0);
    play (1, 1);
    e.timerCallback();
    EXPECT_NEAR (e.getShownProbe().drive, 12.0f, 0.02f);

    const auto image = WidgetTest::snapshot (e);
    savePng (image, "drive-curve-probe");
    const auto x = juce::roundToInt (e.xForDrive (12.0f));
    const auto y = juce::roundToInt (plotY (e.getShownProbe().value));
    EXPECT_TRUE (WidgetTest::colourNear (WidgetTest::pixel (image, x, y), juce::Colour (0xffd00ff2), 16));

    // Another type's editor draws no marker.
    DriveReductionEditor other (parameters(), *processor, 1, nullptr);
    other.timerCallback();
    EXPECT_FALSE (other.isProbeShown());
    processor->releaseResources();
}

TEST_F (DriveReductionEditorTest, TabsSwitchTheTypeAndTextsFollowTheLanguage)
{
    auto& e = makeEditor (0);
    EXPECT_EQ (e.getTitleLabel().getText(), "Multiband Threshold x Drive Adjustment Curve");
    e.getTypeTab (3).triggerClick();
    settle();
    EXPECT_EQ (e.getLimiterType(), 3);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (e.getTypeTab (k).getToggleState(), k == 3);
    EXPECT_NEAR (e.getPointDrive (4), 15.0f, 1.0e-5f) << "the enhanced defaults";
    EXPECT_NEAR (e.getPointValue (0), 0.98f, 1.0e-5f);

    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    settle();
    EXPECT_EQ (e.getTypeTab (3).getButtonText(), "ERWEITERT");
    EXPECT_EQ (e.getMathToggle().getButtonText(), "UI BENUTZEN");
    EXPECT_EQ (e.getXAxisTitle().getText(), "Antrieb") << "the drive axis through the locale, not left in English";

    // Layout: the tab row and the toggle, the axis title under the labels; a narrow editor
    // keeps its 340 px plot.
    EXPECT_EQ (e.getMathToggle().getBounds(), juce::Rectangle<int> (405, 45, 90, 25));
    EXPECT_EQ (e.getTypeTab (0).getBounds(), juce::Rectangle<int> (2, 42, 94, 31));
    EXPECT_EQ (e.getXAxisTitle().getBounds(), juce::Rectangle<int> (50, 280, 430, 10));
    e.setSize (300, 300);
    EXPECT_EQ (e.getPlotWidth(), 340);
}

// Guards against a host change that arrived during a drag staying out of the editor after it:
// the point was drawn where its parameter no longer was, and the next drag spaced its
// neighbours from the stale drive.
TEST_F (DriveReductionEditorTest, HostChangeDuringADragShowsOnceTheDragEnds)
{
    openWindow (2);
    const auto from = pointPosition (1);
    window->press (from);
    window->drag (from + juce::Point<float> (0.0f, -10.0f));
    ASSERT_TRUE (editor->isDragging());
    set ("standardPoint3Drive", 10.5f);
    set ("standardPoint5Reduction", -0.25f);
    EXPECT_FLOAT_EQ (editor->getPointDrive (3), 12.0f) << "ignored while the point is held";
    window->release (from + juce::Point<float> (0.0f, -10.0f));
    settle();

    EXPECT_FLOAT_EQ (editor->getPointDrive (3), 10.5f);
    EXPECT_FLOAT_EQ (editor->getPointValue (5), -0.25f);
    EXPECT_NEAR (editor->getPointValue (1), plain ("standardPoint1Reduction"), 1.0e-6f) << "the drag's own value kept";
}

// Guards against a drag left open when the curve editor disappears under the pointer: the
// host kept an open gesture and the editor ignored every later host change.
TEST_F (DriveReductionEditorTest, HidingTheEditorMidDragEndsTheDrag)
{
    openWindow (0);
    ParameterTraffic value (*parameters().getParameter ("ysraPass1Point2Reduction"));
    const auto from = pointPosition (2);
    window->press (from);
    window->drag (from + juce::Point<float> (0.0f, -20.0f));
    ASSERT_TRUE (editor->isDragging());
    ASSERT_EQ (value.gestureStarts, 1);

    editor->setVisible (false);
    settle();
    EXPECT_EQ (value.gestureEnds, 1) << "no gesture left open";
    EXPECT_FALSE (editor->isDragging());

    set ("ysraPass1Point3Drive", 13.0f);
    EXPECT_FLOAT_EQ (editor->getPointDrive (3), 13.0f);

    // The release that follows somewhere else changes nothing more.
    const auto written = plain ("ysraPass1Point2Reduction");
    window->drag (from + juce::Point<float> (0.0f, -60.0f));
    window->release (from + juce::Point<float> (300.0f, -60.0f));
    settle();
    EXPECT_FLOAT_EQ (plain ("ysraPass1Point2Reduction"), written);
    EXPECT_EQ (value.gestureEnds, 1);
}
