#include "ui/limiter/ReservePanel.h"
#include "ui/limiter/ControlPanelTestSupport.h"

#include "support/MessagePump.h"

#include <cmath>
#include <limits>
#include <thread>

using namespace ControlPanelTest;
using View = ReservePanel::TestWaveformView;

namespace
{
class ReservePanelTest : public Fixture
{
protected:
    void TearDown() override
    {
        reserve.reset();
        Fixture::TearDown();
    }

    ReservePanel& makeReserve (int width = 420, int height = 720)
    {
        reserve = std::make_unique<ReservePanel> (parameters(), *processor);
        parent.setSize (width, height);
        parent.addAndMakeVisible (*reserve);
        reserve->setBounds (0, 0, width, height);
        settle();
        return *reserve;
    }

    /** Starts a run from the panel's button: true once the button has gone and come back. */
    static bool clickTestAndWaitForTheButtonsReturn (ReservePanel& panel)
    {
        panel.getTestButton().triggerClick();
        return WidgetTest::pumpUntil ([&]
                   { return ! panel.getTestButton().isEnabled(); },
                   1000)
               && WidgetTest::pumpUntil ([&]
                   { return panel.getTestButton().isEnabled(); },
                   2000);
    }

    std::unique_ptr<ReservePanel> reserve;
};

/** A result of n samples at a rate, every sample the given value, with the suggested window. */
TestToneResult makeResult (int n, double rate, float value, int windowStart = 0, int windowEnd = 0)
{
    TestToneResult r;
    r.processedLeft.assign ((size_t) n, value);
    r.processedRight.assign ((size_t) n, value);
    r.sampleRate = rate;
    r.peakLeft = r.peakRight = std::abs (value);
    r.peakIndexLeft = r.peakIndexRight = 0;
    r.windowStart = windowStart;
    r.windowEnd = windowEnd;
    r.spikeIndex = n / 2;
    return r;
}

/** A view of that size showing a result, as the panel's cards hold it. */
std::unique_ptr<View> makeView (const TestToneResult& r, bool left = true, int width = 400, int height = 200)
{
    auto view = std::make_unique<View>();
    view->setShowsLeftChannel (left);
    view->setSize (width, height);
    view->setResult (r);
    return view;
}

juce::Image render (View& view)
{
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (image);
    view.paintEntireComponent (g, true);
    return image;
}

bool isTrace (juce::Colour c)
{
    // The left trace's violet-blue, not the white RMS curve or the grey grid.
    return c.getAlpha() > 40 && c.getBlue() > 150 && c.getRed() < 150 && c.getGreen() < 90;
}
} // namespace

TEST_F (ReservePanelTest, TestRunsOnAPreparedProcessorAndShowsThePeaks)
{
    processor->prepareToPlay (48000.0, 512);
    auto& panel = makeReserve();
    EXPECT_EQ (panel.getLeftReadout().getText(), "L: -- dBFS");
    EXPECT_EQ (panel.getTestButton().getButtonText(), "TEST");

    panel.getTestButton().triggerClick();
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return ! panel.getTestButton().isEnabled(); },
        1000));
    EXPECT_EQ (panel.getTestButton().getButtonText(), "TESTING...");

    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return panel.getTestButton().isEnabled(); },
        30000))
        << "the run ends";
    EXPECT_EQ (panel.getTestButton().getButtonText(), "TEST");
    EXPECT_FALSE (panel.isTimerRunning());

    // The readouts are the peaks of the captures the views now show.
    for (auto* view : { &panel.getLeftView(), &panel.getRightView() })
    {
        const auto& capture = view->getShownCapture();
        ASSERT_EQ (capture.size(), 96000u);
        float peak = 0.0f;
        for (auto v : capture)
            peak = std::max (peak, std::abs (v));
        const auto expected = juce::String (view == &panel.getLeftView() ? "L: " : "R: ") + juce::String (std::max (-100.0f, 20.0f * std::log10 (std::max (peak, 1.0e-8f))), 1) + " dBFS";
        EXPECT_EQ ((view == &panel.getLeftView() ? panel.getLeftReadout() : panel.getRightReadout()).getText(), expected);
        EXPECT_TRUE (view->isAutoView());
    }
    processor->releaseResources();
}

TEST_F (ReservePanelTest, TestOnAnUnpreparedProcessorGivesTheButtonBack)
{
    auto& panel = makeReserve();
    ASSERT_TRUE (clickTestAndWaitForTheButtonsReturn (panel));
    EXPECT_EQ (panel.getTestButton().getButtonText(), "TEST");
    EXPECT_EQ (panel.getLeftReadout().getText(), "L: -- dBFS");
}

TEST_F (ReservePanelTest, ReadoutTexts)
{
    const std::pair<float, const char*> cases[] = { { 1.2f, "L: 1.6 dBFS" }, { 1.0f, "L: 0.0 dBFS" }, { 0.5f, "L: -6.0 dBFS" },
        { 0.0f, "L: -100.0 dBFS" }, { -1.0f, "L: -100.0 dBFS" }, { 1.0e-9f, "L: -100.0 dBFS" } };
    for (auto [peak, text] : cases)
        EXPECT_EQ (ReservePanel::formatReadout ("L", peak, " dBFS"), text) << peak;
}

TEST_F (ReservePanelTest, StereoModeStepsAndFollowsItsParameter)
{
    auto& panel = makeReserve();
    const char* texts[] = { "LEFT", "RIGHT", "STEREO" };
    for (int step = 0; step < 3; ++step)
    {
        panel.getModeButton().triggerClick();
        settle();
        const auto mode = (step + 1) % 3;
        EXPECT_EQ (panel.getStereoMode(), mode);
        EXPECT_EQ (panel.getModeButton().getButtonText(), texts[step]);
        EXPECT_EQ (panel.getLeftCard().isVisible(), mode != 2);
        EXPECT_EQ (panel.getRightCard().isVisible(), mode != 1);
    }
    EXPECT_EQ (parameters().getParameter ("reserveStereoMode")->getValue(), 0.0f) << "the button does not write the parameter";

    set ("reserveStereoMode", 2.0f);
    settle();
    EXPECT_EQ (panel.getStereoMode(), 2);
    EXPECT_FALSE (panel.getLeftCard().isVisible());
    EXPECT_EQ (panel.getRightCard().getHeight(), (720 - 24 - 26 - 12 - 18 - 12) - 132) << "the one card takes the room";

    // From the host's audio thread.
    std::thread ([&]
        { set ("reserveStereoMode", 1.0f); })
        .join();
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return panel.getStereoMode() == 1; }));
    EXPECT_EQ (panel.getModeButton().getButtonText(), "LEFT");
}

TEST_F (ReservePanelTest, HostPressOfTestIsIgnoredWhileATestRuns)
{
    auto& panel = makeReserve();
    panel.getTestButton().setEnabled (false);
    set ("reserveTestButton", 1.0f);
    // The press reaches the panel as a posted message; the check runs right after it, before
    // a started run's own timer could end it again on a slow machine.
    auto running = true;
    ASSERT_TRUE (TestHelpers::deliverPostedMessages ([&]
        { running = panel.isTimerRunning(); }));
    EXPECT_FALSE (running) << "not remembered while TEST is disabled";

    panel.getTestButton().setEnabled (true);
    set ("reserveTestButton", 0.0f);
    set ("reserveTestButton", 1.0f);
    ASSERT_TRUE (TestHelpers::deliverPostedMessages ([&]
        { running = panel.isTimerRunning(); }));
    EXPECT_TRUE (running) << "switched off and on again, it starts a test";
    EXPECT_TRUE (isOn ("reserveTestButton")) << "the panel never turns it back";
}

// Guards against the position slider stopping at 1 - span while the view read it as a
// fraction of the scrollable part: the end of a capture could never be scrolled into view.
TEST_F (ReservePanelTest, SpanAndPositionSlidersReachTheEndOfTheCapture)
{
    auto& panel = makeReserve();
    panel.getLeftView().setResult (makeResult (4800, 48000.0, 0.5f));
    auto& span = panel.getSpanSlider();
    auto& position = panel.getPositionSlider();
    EXPECT_FALSE (position.isEnabled()) << "nothing to scroll at span 1";

    span.setValue (0.25, juce::sendNotificationSync);
    EXPECT_TRUE (position.isEnabled());
    EXPECT_FALSE (panel.getLeftView().isAutoView());

    position.setValue (position.getMaximum(), juce::sendNotificationSync);
    auto w = panel.getLeftView().computeWindow();
    EXPECT_EQ (w.end, 4799) << "the last sample is in view";
    EXPECT_EQ (w.count, 1200);

    position.setValue (0.5, juce::sendNotificationSync);
    w = panel.getLeftView().computeWindow();
    EXPECT_EQ (w.start, 1800);

    span.setValue (1.0, juce::sendNotificationSync);
    EXPECT_FALSE (position.isEnabled());
    EXPECT_EQ (position.getValue(), 0.0);
    w = panel.getLeftView().computeWindow();
    EXPECT_EQ (w.start, 0);
    EXPECT_EQ (w.end, 4799);
}

TEST (TestWaveformView, WindowsOfTheSuggestedRangeAndOfTheSliders)
{
    // The suggested range, and a range that is not one (end not after start) shows everything.
    auto suggested = makeView (makeResult (1000, 48000.0, 0.1f, 200, 599));
    EXPECT_EQ (suggested->computeWindow().start, 200);
    EXPECT_EQ (suggested->computeWindow().end, 599);
    auto whole = makeView (makeResult (1000, 48000.0, 0.1f, 500, 500));
    EXPECT_EQ (whole->computeWindow().start, 0);
    EXPECT_EQ (whole->computeWindow().end, 999);

    // Manual: at least 16 samples, and position 1 ends at the range's end.
    suggested->setSpan (0.01f);
    EXPECT_EQ (suggested->computeWindow().count, 16);
    suggested->setViewPosition (1.0f);
    EXPECT_EQ (suggested->computeWindow().end, 599);
    EXPECT_EQ (suggested->computeWindow().start, 584);

    // The time step: the first that draws at most ten lines (0 s included).
    const std::pair<double, double> steps[] = { { 2.0, 0.5 }, { 0.09, 0.01 }, { 0.1, 0.02 }, { 0.15, 0.02 }, { 0.9, 0.1 }, { 1.0, 0.2 }, { 5.0, 1.0 }, { 9.0, 1.0 }, { 30.0, 0.05 } };
    for (auto [seconds, step] : steps)
        EXPECT_DOUBLE_EQ (View::timeStepFor (seconds), step) << seconds;
}

TEST (TestWaveformView, TwoSecondWindowDrawsAGridLineEveryHalfSecond)
{
    auto view = makeView (makeResult (96000, 48000.0, 0.0f), false, 458, 200);
    const auto plot = view->getPlotArea();
    ASSERT_EQ (plot.getWidth(), 400) << "200 px per second";
    const auto image = render (*view);
    WidgetTest::savePng (image, "test-view-right-2s", "limiter");

    // Grid lines at 0, 0.5, 1, 1.5 and 2 s: 100 px apart; none between.
    const auto greyAt = [&] (int x)
    {
        const auto c = WidgetTest::pixel (image, x, plot.getY() + 10);
        return c.getAlpha() > 40 && std::abs ((int) c.getRed() - (int) c.getBlue()) < 12;
    };
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE (greyAt (plot.getX() + 100 * k)) << k;
    EXPECT_FALSE (greyAt (plot.getX() + 50));
    EXPECT_FALSE (greyAt (plot.getX() + 150));
}

TEST (TestWaveformView, NonFiniteSamplesBreakTheTraceInsteadOfDrawingSpikes)
{
    for (const int n : { 200, 4000 }) // fewer than 4 samples per pixel (a path) and more (columns)
    {
        SCOPED_TRACE (n);
        auto r = makeResult (n, 48000.0, 0.0f);
        for (int i = 0; i < n; ++i)
            r.processedLeft[(size_t) i] = 0.4f * std::sin (0.3f * (float) i);
        // The middle fifth is not a number; one infinity sits in the first part.
        for (int i = 2 * n / 5; i < 3 * n / 5; ++i)
            r.processedLeft[(size_t) i] = std::numeric_limits<float>::quiet_NaN();
        r.processedLeft[(size_t) n / 10] = std::numeric_limits<float>::infinity();
        r.peakIndexLeft = -1;
        r.spikeIndex = -1;

        auto view = makeView (r, true, 412, 200);
        const auto plot = view->getPlotArea();
        const auto image = render (*view);
        if (n == 4000)
            WidgetTest::savePng (image, "test-view-nan", "limiter");

        // Nothing of the trace (or of the RMS curve) over the NaN stretch, the trace on both sides.
        const auto columnOf = [&] (int sample)
        { return plot.getX() + sample * plot.getWidth() / n; };
        const juce::Rectangle<int> gap (columnOf (2 * n / 5) + 6, plot.getY(), columnOf (3 * n / 5) - columnOf (2 * n / 5) - 12, plot.getHeight());
        EXPECT_EQ (WidgetTest::countPixels (image, isTrace, gap), 0);
        EXPECT_EQ (WidgetTest::countPixels (
                       image, [] (juce::Colour c)
                       { return c.getAlpha() > 200 && c.getBrightness() > 0.9f && c.getSaturation() < 0.1f; },
                       gap.withTrimmedTop (plot.getHeight() / 2 - 3).withHeight (6)),
            0)
            << "no RMS line across the gap";
        EXPECT_GT (WidgetTest::countPixels (image, isTrace, gap.withX (plot.getX() + 10).withWidth (20)), 0);
        EXPECT_GT (WidgetTest::countPixels (image, isTrace, gap.withX (columnOf (4 * n / 5)).withWidth (20)), 0);

        // The infinity draws no line to the top.
        EXPECT_EQ (WidgetTest::countPixels (image, isTrace, juce::Rectangle<int> (plot.getX(), plot.getY(), plot.getWidth(), plot.getHeight() / 2 - 0.45f * 0.48f * plot.getHeight() - 3)), 0);
    }
}

TEST (TestWaveformView, MarkersInTheLeftViewOnlyAndClampedToTheWindow)
{
    auto r = makeResult (1000, 48000.0, 0.0f, 200, 599);
    r.peakIndexLeft = 900; // past the window: drawn at its right edge
    r.spikeIndex = 400;
    auto left = makeView (r, true, 412, 200);
    const auto plot = left->getPlotArea();
    EXPECT_EQ (left->markerX (900), plot.getX() + 399 * plot.getWidth() / 400);
    EXPECT_EQ (left->markerX (100), plot.getX());
    EXPECT_EQ (left->markerX (400), plot.getX() + 200 * plot.getWidth() / 400);

    const auto isPulse = [] (juce::Colour c)
    { return WidgetTest::near (c.withAlpha ((juce::uint8) 255), juce::Colour (0xff9611ff), 40) && c.getAlpha() > 150; };
    const auto leftImage = render (*left);
    WidgetTest::savePng (leftImage, "test-view-left-markers", "limiter");
    const auto pulseX = left->markerX (400);
    EXPECT_GT (WidgetTest::countPixels (leftImage, isPulse, { pulseX - 1, plot.getY() + 20, 3, plot.getHeight() - 20 }), 20);

    auto right = makeView (r, false, 412, 200);
    EXPECT_EQ (WidgetTest::countPixels (render (*right), isPulse), 0) << "the right view has no markers";

    // Before any result only the dimmed caption is drawn.
    View empty;
    empty.setSize (412, 200);
    const auto blank = render (empty);
    const auto drawn = WidgetTest::boundsOf (blank, [] (juce::Colour c)
        { return c.getAlpha() > 0; });
    EXPECT_FALSE (drawn.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (plot.getX(), plot.getY(), 60, 18).contains (drawn)) << drawn.toString();
}

TEST_F (ReservePanelTest, LayoutAndLanguage)
{
    auto& panel = makeReserve (420, 720);
    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (378, 12, 30, 26));
    EXPECT_EQ (panel.getModeButton().getBounds(), juce::Rectangle<int> (302, 12, 70, 26));
    EXPECT_EQ (panel.getTestButton().getBounds(), juce::Rectangle<int> (12 + (396 - 192) / 2, 12, 80, 26));
    EXPECT_EQ (panel.getSpanSlider().getBounds(), juce::Rectangle<int> (12, 50, 396, 18));
    EXPECT_EQ (panel.getLeftCard().getY(), 80);
    EXPECT_EQ (panel.getLeftView().getBounds(), panel.getLeftCard().getLocalBounds().reduced (6));

    // The knob stands at 70 px in a 100 px row from the first layout, the readouts either side.
    const auto b = (396 - 246) / 2;
    EXPECT_EQ (panel.getLeftReadout().getX(), 12 + b);
    EXPECT_EQ (panel.getRightReadout().getX(), 12 + b + 166);
    EXPECT_EQ (panel.getCarrierKnob().getKnobSize(), 70);
    EXPECT_EQ (panel.getCarrierKnob().getValue(), 4000.0);
    auto& knob = panel.getCarrierKnob().getSlider();
    knob.setValue (5.0);
    EXPECT_EQ (knob.getValue(), 20.0);
    knob.setValue (50000.0);
    EXPECT_EQ (knob.getValue(), 20000.0);

    LocaleManager::getInstance().loadEmbeddedLanguage ("pt");
    settle();
    EXPECT_EQ (panel.getLeftReadout().getText(), "E: -- dBFS");
    EXPECT_EQ (panel.getTestButton().getButtonText(), "TESTE");
    EXPECT_EQ (panel.getModeButton().getButtonText(), juce::String::fromUTF8 ("ESTÉREO"));
}

// Guards against the panel polling every 33 ms for ever after a run that made no result.
TEST_F (ReservePanelTest, ARunWithoutAResultStopsThePanelsTimer)
{
    auto& panel = makeReserve();
    ASSERT_TRUE (clickTestAndWaitForTheButtonsReturn (panel));
    EXPECT_FALSE (panel.isTimerRunning());
    EXPECT_EQ (panel.getLeftReadout().getText(), "L: -- dBFS");

    // A later run on a prepared processor still shows its result.
    processor->prepareToPlay (48000.0, 256);
    panel.getTestButton().triggerClick();
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return ! panel.getLeftReadout().getText().contains ("--"); },
        30000));
    EXPECT_FALSE (panel.isTimerRunning());
    processor->releaseResources();
}

// Guards against a panel opened during a run left showing "TESTING..." for good, and without
// the result: the run of an editor that had closed meanwhile gave neither back.
TEST_F (ReservePanelTest, APanelOpenedDuringARunShowsItsEndAndItsResult)
{
    processor->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor->startOfflineTestToneAnalysis (4000.0f)); // the closed editor's run
    reserve = std::make_unique<ReservePanel> (parameters(), *processor);
    parent.addAndMakeVisible (*reserve);
    reserve->setBounds (0, 0, 420, 720);
    auto& panel = *reserve;

    // Whether the run is still going now or has just ended, the panel ends up with the result.
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return ! processor->isTestToneBusy() && panel.getTestButton().isEnabled() && ! panel.getLeftReadout().getText().contains ("--"); },
        30000))
        << panel.getTestButton().getButtonText() << " / " << panel.getLeftReadout().getText();
    EXPECT_EQ (panel.getTestButton().getButtonText(), "TEST");
    EXPECT_EQ (panel.getLeftView().getShownCapture().size(), 96000u);
    EXPECT_FALSE (panel.isTimerRunning());
    processor->releaseResources();
}
