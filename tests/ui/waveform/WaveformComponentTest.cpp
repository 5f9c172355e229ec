/*
 * Checks a waveform display by writing synthetic records into a processor's display rings and
 * calling tick() by hand, so no test has to wait for a timer. A tick drains the rings through the
 * readers that the slot selects and folds every 1024 samples into one column, which the history
 * and the peak table then hold for the tests to read. Posted requests, such as button clicks and
 * calls from another thread, take effect once messages are pumped. The last test needs no
 * processor: it fills a history directly and compares the painter's pixels with a reference drawn
 * from paths.
 */
#include "support/MessagePump.h"
#include "support/ProcessorTestHelpers.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/waveform/WaveformColours.h"
#include "ui/waveform/WaveformColumnHistory.h"
#include "ui/waveform/WaveformComponent.h"
#include "ui/waveform/WaveformPlotPainter.h"
#include "ui/waveform/WaveformScale.h"

#include "../widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace TestHelpers;

namespace
{
/** A processor whose rings the test writes as the audio thread would, and a display in a
    parent (a display without one takes nothing in). */
struct DisplayFixture : ::testing::Test
{
    // Declaration order matters: members are destroyed in reverse, so the view goes before the
    // parent that holds it and the processor whose rings it reads.
    std::unique_ptr<YSRALimiterAudioProcessor> p = makeProcessor();
    juce::Component parent;
    WaveformComponent view;
    // Sample index shared by both records of a sample. It rises by one per sample and carries on
    // across write() calls within a test.
    uint64_t nextIndex = 5000;

    DisplayFixture()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        // The rings must be allocated before a test writes to them.
        p->getDisplayRings().allocate();
        parent.setBounds (0, 0, 1000, 320);
        parent.addAndMakeVisible (view);
        view.setBounds (parent.getLocalBounds());
    }

    // The slot picks the pair of ring readers this display drains, for example slot 2 reads
    // through reader 3 of both rings.
    void open (int slot)
    {
        view.setSources (p.get(), slot);
        view.setParameterTree (p->getParameters());
    }

    /** `count` samples of one level pair and gain, both records of each, as the feed writes. */
    void write (int count, float in, float out, float gain = 1.0f)
    {
        // One call per sample: 1024 samples make one column, so write (2048, ...) yields two.
        // Samples short of a full column stay out of the history.
        auto& rings = p->getDisplayRings();
        for (int i = 0; i < count; ++i)
        {
            rings.waveformFifo.push (WaveformRecord { in, in, out, out, gain, gain, nextIndex });
            rings.dspStateFifo.push (DspStateRecord {}, 3.0f, nextIndex);
            ++nextIndex;
        }
    }

    void drainAll()
    {
        // Dereferences the intake, so open() has to come first. The limit of 50 ticks keeps a
        // display that takes nothing in from hanging the test; the loop then just ends, and the
        // caller's own checks must notice the leftover.
        for (int i = 0; i < 50 && p->getDisplayRings().waveformFifo.getNumReady (view.getCore().getIntake()->getWaveformReader()) > 0; ++i)
            view.tick();
    }

    // Returns the newest n columns of one trace, the older first, so after two columns index 0 is
    // the one written first.
    std::vector<float> last (WaveformColumnHistory::Trace trace, int n)
    {
        std::vector<float> v;
        view.getCore().getHistory().copyLast (trace, n, 0, v);
        return v;
    }
};
} // namespace

TEST_F (DisplayFixture, TheReaderSlotAloneDecidesWhichReadersDrain)
{
    struct Case
    {
        int slot, waveformReader, stateReader;
    };
    // Slot 7 is outside the range 0 to 2 and must end up with the same readers as slot 1. Slot 0
    // is the case where the two rings use different reader numbers.
    for (const auto& c : { Case { 0, 0, 2 }, Case { 1, 1, 1 }, Case { 2, 3, 3 }, Case { 7, 1, 1 } })
    {
        WaveformComponent display;
        parent.addAndMakeVisible (display);
        display.setBounds (parent.getLocalBounds());
        display.setSources (p.get(), c.slot);
        display.setParameterTree (p->getParameters());
        auto& rings = p->getDisplayRings();
        // Every reader starts level with the writer, so the counts below consist of the 3000 new
        // samples alone: 0 left for the display's own reader, 3000 for the other three.
        for (int r = 0; r < 4; ++r)
        {
            rings.waveformFifo.skipReady (r);
            rings.dspStateFifo.skipReady (r);
        }
        write (3000, 0.5f, 0.5f);
        for (int i = 0; i < 50; ++i) // a tick may end early on a loaded machine
            display.tick();
        for (int r = 0; r < 4; ++r)
        {
            EXPECT_EQ (rings.waveformFifo.getNumReady (r), r == c.waveformReader ? 0 : 3000) << "slot " << c.slot << " waveform reader " << r;
            EXPECT_EQ (rings.dspStateFifo.getNumReady (r), r == c.stateReader ? 0 : 3000) << "slot " << c.slot << " state reader " << r;
        }
        // 3000 samples fill two columns of 1024; the remaining 952 are drained but do not complete
        // a third.
        EXPECT_EQ (display.getCore().getHistory().getCount(), 2);
        parent.removeChildComponent (&display);
    }
}

TEST_F (DisplayFixture, LevelsAreClampedToThePlotAndSilenceSitsOnTheFloor)
{
    open (2);
    write (1024, 4.0f, 0.0f, 0.5f); // +12 dB in, silent out, 6 dB of gain reduction
    write (1024, 0.5f, 0.25f, 1.0f);
    drainAll();
    // An input of 4.0 is about +12.04 dB and is held at the 2 dB ceiling. 0.5 lies inside the
    // range and must match the same float expression exactly.
    EXPECT_EQ (last (WaveformColumnHistory::Trace::input, 2), (std::vector<float> { 2.0f, 20.0f * std::log10 (0.5f) }));
    // Silence has no finite level in dB, so the column takes the -16 dB floor.
    EXPECT_EQ (last (WaveformColumnHistory::Trace::output, 2)[0], -16.0f);
    EXPECT_NEAR (last (WaveformColumnHistory::Trace::output, 2)[1], -12.04f, 0.01f);
    EXPECT_NEAR (last (WaveformColumnHistory::Trace::gainReduction, 2)[0], -6.02f, 0.01f);
    EXPECT_EQ (last (WaveformColumnHistory::Trace::gainReduction, 2)[1], 0.0f);
    EXPECT_EQ (view.getPeakTable().getHistoryCount(), 2) << "every column goes to the peak table";
}

TEST_F (DisplayFixture, PowerOffDrainsNothingAndKeepsTheHistory)
{
    open (2);
    write (2048, 0.5f, 0.5f);
    drainAll();
    ASSERT_EQ (view.getCore().getHistory().getCount(), 2);

    // The toggle must follow the parameter at once, as no messages are pumped before the check.
    setPlain (*p, "waveformON", 0.0f);
    ASSERT_FALSE (view.getPowerToggle().getToggleState());
    write (4096, 0.5f, 0.5f);
    view.tick();
    EXPECT_EQ (view.getCore().getHistory().getCount(), 2);
    EXPECT_EQ (p->getDisplayRings().waveformFifo.getNumReady (3), 4096);

    // On again: the backlog is drained at the usual limits.
    setPlain (*p, "waveformON", 1.0f);
    drainAll();
    // The 4096 samples held back while off add four columns to the two kept from before.
    EXPECT_EQ (view.getCore().getHistory().getCount(), 6);
}

TEST_F (DisplayFixture, SetActiveFromAnotherThreadIsPostedAndTrueSkipsTheBacklog)
{
    open (1);
    // join() returns with the call finished, yet this thread has pumped no messages since, so the
    // check that the view is still active does not depend on timing.
    std::thread ([this] { view.setActive (false); }).join();
    EXPECT_TRUE (view.isActive()) << "nothing happens off the message thread";
    ASSERT_TRUE (TestHelpers::pumpMessagesUntil ([&] { return ! view.isActive(); }));

    write (5000, 0.5f, 0.5f);
    view.tick();
    EXPECT_EQ (p->getDisplayRings().waveformFifo.getNumReady (1), 5000) << "inactive: no intake";

    std::thread ([this] { view.setActive (true); view.setSampleRate (96000.0); }).join();
    // 96000 / 1024 = 93.75 columns per second. Both posted calls are awaited together, since
    // either may still be pending when the other has been handled.
    ASSERT_TRUE (TestHelpers::pumpMessagesUntil ([&] { return view.isActive() && view.getCore().getColumnsPerSecond() == 93.75; }));
    // No tick has been called since activation, so the 5000 waiting samples were skipped and not
    // drawn.
    EXPECT_EQ (p->getDisplayRings().waveformFifo.getNumReady (1), 0);
    EXPECT_EQ (p->getDisplayRings().dspStateFifo.getNumReady (1), 0);
    EXPECT_EQ (view.getPeakTable().getColumnsPerSecond(), 93.75);
    ASSERT_NE (view.getOverlay(), nullptr);
    EXPECT_EQ (view.getOverlay()->getSampleRate(), 96000.0);
}

TEST_F (DisplayFixture, TimersRunOnlyWhileActiveAndShowing)
{
    open (1);
    EXPECT_FALSE (view.areTimersRunning()) << "the parent is on no screen";
    // A component counts as showing only when its top-level parent is visible on the desktop, so
    // the parent gets a window of its own here.
    parent.addToDesktop (0);
    parent.setVisible (true);
    EXPECT_TRUE (view.areTimersRunning());
    // Called on the message thread, setActive() works at once, so the timers can be checked
    // without pumping.
    view.setActive (false);
    EXPECT_FALSE (view.areTimersRunning());
    view.setActive (true);
    EXPECT_TRUE (view.areTimersRunning());
    parent.setVisible (false);
    EXPECT_FALSE (view.areTimersRunning());
    parent.removeFromDesktop();
}

TEST_F (DisplayFixture, TransportButtonsMoveTheViewAndTheToolbarFollows)
{
    open (2);
    auto& bar = view.getToolbar();
    write (1024 * 100, 0.5f, 0.5f); // about 2 s: under a window
    drainAll();
    // Setting the button state notifies listeners synchronously, so the press needs no message
    // pump, unlike triggerClick() further down.
    bar.getStepBackButton().setState (juce::Button::buttonDown);
    bar.getStepBackButton().setState (juce::Button::buttonNormal);
    EXPECT_FALSE (view.getCore().getTransport().isPaused()) << "no step under a window of history";

    // Adds 300 columns to the 100 already there. That is well over the 214 that one window shows
    // at 44.1 kHz, so stepping back becomes possible.
    for (int i = 0; i < 6; ++i) // within the ring's length between drains
    {
        write (1024 * 50, 0.5f, 0.5f);
        drainAll();
    }
    bar.getStepBackButton().setState (juce::Button::buttonDown);
    bar.getStepBackButton().setState (juce::Button::buttonNormal);
    EXPECT_TRUE (view.getCore().getTransport().isPaused());
    EXPECT_TRUE (bar.isPaused());
    EXPECT_TRUE (bar.isForwardEnabled());
    EXPECT_TRUE (view.getOverlay()->isTransportPaused());

    // Paused: the rings are not read.
    write (2048, 0.5f, 0.5f);
    view.tick();
    EXPECT_EQ (p->getDisplayRings().waveformFifo.getNumReady (3), 2048);

    // triggerClick() only posts the click, hence the wait.
    bar.getPauseButton().triggerClick();
    ASSERT_TRUE (TestHelpers::pumpMessagesUntil ([&] { return ! view.getCore().getTransport().isPaused(); }));
    EXPECT_FALSE (bar.isForwardEnabled());
    drainAll();
    EXPECT_EQ (p->getDisplayRings().waveformFifo.getNumReady (3), 0);

    // Reset (posted): history, peak table and markers empty, live; the window stays.
    view.getCore();
    // One zoom step out widens the window by a third, from 4.98 s to 6.64 s. It is posted ahead of
    // the reset, so the final check shows that the reset leaves the window alone.
    bar.getZoomOutButton().triggerClick();
    bar.getResetButton().triggerClick();
    ASSERT_TRUE (TestHelpers::pumpMessagesUntil ([&] { return view.getCore().getHistory().getCount() == 0; }));
    EXPECT_EQ (view.getPeakTable().getHistoryCount(), 0);
    EXPECT_NEAR (view.getCore().getTransport().getWindowSeconds(), 4.98 * 4.0 / 3.0, 1.0e-9);
}

TEST_F (DisplayFixture, WheelOverTheAxisZoomsTheDbRangeThroughTheParameter)
{
    open (2);
    EXPECT_EQ (view.getFloorDb(), -16.0f);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -100.0f;
    view.getYAxisZone().mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0, &view.getYAxisZone(), &view.getYAxisZone(), juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false), wheel);
    // The floor moves from -16 to -60 dB only after messages are pumped, so the test waits for it
    // before reading the parameter and the peak table.
    ASSERT_TRUE (TestHelpers::pumpMessagesUntil ([&] { return view.getFloorDb() == -60.0f; }));
    EXPECT_NEAR (plain (*p, "waveform_y_range"), 9.0f, 1.0e-4f);
    EXPECT_EQ (view.getPeakTable().getFloorDb(), -60.0f);
}

TEST_F (DisplayFixture, DrawsTracesMarkersAndTheOverlayAndNothingButTheCardWhenTiny)
{
    open (2);
    // A slow swell with a few short peaks, then frozen with the markers on them.
    for (int c = 0; c < 400; ++c)
    {
        // The swell stays between 0.05 and 0.35; every 37th column gets 0.5 on top and so passes
        // 0.5. Only those columns have gain 0.6, about 4.4 dB of reduction.
        const auto level = 0.2f + 0.15f * std::sin ((float) c * 0.05f) + (c % 37 == 0 ? 0.5f : 0.0f);
        write (1024, level * 1.4f, level, level > 0.5f ? 0.6f : 1.0f);
        // Draining every eight columns keeps the backlog small. The last drain in the loop is at
        // column 392, so the call after it picks up the final seven.
        if (c % 8 == 0)
            drainAll();
    }
    drainAll();
    const auto& markers = view.getCore().getMarkers().get();
    EXPECT_TRUE (std::any_of (markers.begin(), markers.end(), [] (auto& m) { return m.active; }));

    // The view is painted before the visible column count is read from its painter.
    auto image = WidgetTest::snapshot (view);
    WidgetTest::savePng (image, "display-live", "waveform");
    EXPECT_EQ (view.getPainter().getVisibleColumns(), (int) std::nearbyint (4.98 * 44100.0 / 1024.0)) << "44.1 kHz: 214 columns in 4.98 s";

    // 75 px wide: the card alone, pixel for pixel.
    view.setBounds (0, 0, 75, 200);
    const auto tiny = WidgetTest::snapshot (view);
    juce::Image card (juce::Image::ARGB, 75, 200, true);
    {
        juce::Graphics g (card);
        WaveformPlotPainter::paintCard (g, 75, 200);
    }
    // Left of the toolbar and below the power toggle, where the dB labels would be.
    int differing = 0;
    for (int y = 40; y < 200; ++y)
        for (int x = 0; x < 64; ++x) // the peak table's tab begins at 65
            differing += tiny.getPixelAt (x, y).getARGB() != card.getPixelAt (x, y).getARGB() ? 1 : 0;
    WidgetTest::savePng (tiny, "display-tiny", "waveform");
    EXPECT_EQ (differing, 0);
}

TEST (WaveformPlotPainterSpans, TheInputTraceCoversThePixelsAStrokedAndFilledPathWould)
{
    // A steep, spiky trace at fewer columns than pixels and at more: the column spans must
    // leave each pixel column as bright as JUCE's path fill and stroke of the same polygon.
    for (const auto columns : { 233, 2812 })
    {
        WaveformColumnHistory history (WaveformColumnHistory::Levels::unclamped);
        // Seven columns in every 35 are raised by 5 dB, which makes the steep edges. The input
        // swings between about -14 and 3 dB.
        for (int i = 0; i < columns; ++i)
            history.appendColumn ({ -8.0f + 6.0f * std::sin ((float) i * 0.37f) + ((i / 7) % 5 == 0 ? 5.0f : 0.0f), -100.0f, 0.0f });
        const WaveformPlotPainter::View view { 1000, 320, -16.0f, columns == 233 ? 4.98 : 60.0, 0, 46.875 };

        auto blankPlot = []
        {
            // An opaque black ground lets brightness be compared from the colour channels alone.
            juce::Image image (juce::Image::ARGB, 1000, 320, true);
            juce::Graphics (image).fillAll (juce::Colours::black);
            return image;
        };
        auto spans = blankPlot();
        WaveformPlotPainter painter;
        {
            juce::Graphics g (spans);
            painter.paintTraces (g, history, view, { true, false, false });
        }
        const auto& pts = painter.getPoints (0);
        // The plot is 925 pixels wide, which caps the points: 233 columns stay 233, while 2812 are
        // reduced to 925.
        ASSERT_EQ ((int) pts.size(), std::min (columns, 925));

        auto paths = blankPlot();
        {
            juce::Graphics g (paths);
            const auto plot = WaveformPlotPainter::plotArea (1000, 320);
            juce::Path clip;
            clip.addRoundedRectangle (plot, 15.0f);
            g.reduceClipRegion (clip);
            juce::Path line, area;
            // The plot runs from y = 40 to 290, the 250 pixels of height passed to yForDb() below.
            const auto bottom = 290.0f;
            // Points sit at the left edge of their step: with 233 points the step is about 3.97
            // pixels and the last lies near x = 986, short of the right edge at 990.
            const auto xOf = [&] (size_t j)
            { return 65.0f + (float) j * 925.0f / (float) pts.size(); };
            // The area is closed along the bottom for filling, while the line stays open so that
            // its stroke has no sides or base.
            area.startNewSubPath (xOf (0), bottom);
            for (size_t j = 0; j < pts.size(); ++j)
            {
                const juce::Point<float> p (xOf (j), WaveformScale::yForDb (pts[j], -16.0f, 250.0f));
                if (j == 0)
                    line.startNewSubPath (p);
                else
                    line.lineTo (p);
                area.lineTo (p);
            }
            area.lineTo (xOf (pts.size() - 1), bottom);
            area.closeSubPath();
            const juce::Colour top = WaveformColours::waveformInputColour;
            g.setGradientFill (juce::ColourGradient (top.withAlpha ((juce::uint8) 178), 0.0f, 40.0f, WaveformColours::waveformInputFillEnd.get().withAlpha ((juce::uint8) 3), 0.0f, bottom, false));
            g.fillPath (area);
            g.setColour (top.withAlpha ((juce::uint8) 230));
            g.strokePath (line, juce::PathStrokeType (0.35f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            WaveformPlotPainter().paintEdgeFades (g, 1000, 320);
        }

        // Where a steep stroke spreads over neighbouring pixel columns the spans keep it in its
        // own, so brightness is compared over five columns at a time.
        double totalDifference = 0.0;
        int blocksOff = 0;
        // 925 pixels give 185 blocks of five, the last starting at x = 985.
        for (int x0 = 65; x0 + 5 <= 990; x0 += 5)
        {
            double a = 0.0, b = 0.0;
            for (int x = x0; x < x0 + 5; ++x)
                for (int y = 40; y < 290; ++y)
                {
                    const auto p = spans.getPixelAt (x, y), q = paths.getPixelAt (x, y);
                    a += p.getRed() + p.getGreen() + p.getBlue();
                    b += q.getRed() + q.getGreen() + q.getBlue();
                    totalDifference += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
                }
            // A block may differ by 3% of the reference sum. The lower bound of 15000, an average
            // of 4 per channel over 3750 values, leaves dark blocks a tolerance of at least 450.
            blocksOff += std::abs (a - b) > 0.03 * juce::jmax (b, 15000.0) ? 1 : 0;
        }
        EXPECT_LT (totalDifference / (925.0 * 250.0 * 3.0), 2.0) << columns << ": mean difference per channel";
        EXPECT_LT (blocksOff, 5) << columns << ": stretches brighter or darker than the path's";
        // A column's area must start where its point says: above it, nothing of the trace.
        EXPECT_LT (std::abs (spans.getPixelAt (500, 60).getBlue() - paths.getPixelAt (500, 60).getBlue()), 4);
    }
}
