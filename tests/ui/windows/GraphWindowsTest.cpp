/*
 * Exercises the life cycle of the processor's standalone graph windows: opening, hiding, closing,
 * feeding from the display rings, theming and deletion. A table of eight window kinds drives the
 * tests that apply to the whole set, while single windows stand in where one case is enough.
 * Closing has two stages, which many checks depend on: the window leaves its slot in the processor
 * first and is deleted on a later message turn, so tests watch it through a SafePointer and pump
 * messages until it is gone. Pairs are pushed straight into a ring and tick() is called by hand,
 * which keeps the counts exact. The later tests repeat the life cycle while a second thread runs
 * processBlock.
 */
#include "ui/windows/GraphWindows.h"

#include "platform/CommonDataRoot.h"
#include "support/TempFolder.h"
#include "ui/foundation/EventDrivenTooltip.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphHosting.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/displays/spectrogram/HostedSpectrogram.h"
#include "ui/displays/spectrum/HostedSpectrum.h"
#include "ui/graphs/GraphPlaceholder.h"
#include "../graphs/HostedGraphCounts.h"
#include "ui/graphs/WindowButtonPanel.h"
#include "ui/meters/LoudnessMeterContainer.h"
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/theme/ThemeColours.h"
#include "ui/waveform/SharedWaveformContainer.h"
#include "ui/widgets/WidgetTestSupport.h"
#include "ui/windows/StandaloneGraphWindowHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

using namespace YSRAWindowing;
using P = YSRALimiterAudioProcessor;

namespace
{
// Member order matters: the folder exists before the override that points at it, and the processor
// is built last, so it starts with the data root already redirected. TearDown deletes the
// processor first, while the other two are still in force.
struct GraphWindows : WidgetTest::WidgetFixture
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<P> processor = std::make_unique<P>();

    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        // Loaded after the base set-up and before any window opens, because the tooltip test finds
        // a control by its English text.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    void TearDown() override
    {
        // The processor goes while the message loop can still be pumped. The short pump then lets
        // messages posted during destruction arrive before the base fixture is taken down. A test
        // that has already reset the processor passes through here unharmed, since resetting an
        // empty unique_ptr does nothing.
        processor.reset();
        WidgetTest::pump (10);
        WidgetTest::WidgetFixture::TearDown();
    }

    // Reads the normalised value, so a window's button parameter gives 1.0 when on and 0.0 when
    // off.
    float value (const char* id) { return processor->getParameters().getParameter (id)->getValue(); }

    // Writes to the ring directly, without processBlock, so the number of pairs is exact and does
    // not depend on whether the processor is currently filling its rings. Pair 3, for example, is
    // (3, -3).
    static void pushPairs (StereoPairFifo& fifo, int count)
    {
        for (int i = 0; i < count; ++i)
            fifo.push ((float) i, -(float) i);
    }

    // Spectrum and spectrogram graphs keep their own counters and are tried first; any other graph
    // is looked up through HostedGraphCounts. A null graph fails both casts and reaches that last
    // call too.
    static std::int64_t received (HostedGraph* graph)
    {
        if (auto* spectrum = dynamic_cast<HostedSpectrum*> (graph))
            return spectrum->getPairsReceived();
        if (auto* spectrogram = dynamic_cast<HostedSpectrogram*> (graph))
            return spectrogram->getPairsReceived();
        return HostedGraphCounts::pairs (graph);
    }
    static std::int64_t received (GraphWindow& w) { return received (w.getGraph()); }
};

// One row of expectations for a window kind. The open and close members are plain function
// pointers, so the lambdas in the table must stay without captures.
struct Kind
{
    P::GraphWindowKind slot;
    GraphWindow* (*open) (P&);
    void (*close) (P&);
    const char* title;
    const char* parameter;
    int width, height;
    // A maximum of 0 is not compared, whereas a minimum of 0 is compared as it stands. A negative
    // minimum width means the window sets no limits of its own and selects the check against the
    // framework's defaults.
    int minW, minH, maxW, maxH; // 0: none
    // Width divided by height, with 0.0 for a window that may take any shape. The 1.33f entries
    // are widened from float on purpose: 1.33f and the double 1.33 differ by far more than
    // EXPECT_DOUBLE_EQ tolerates.
    double aspect;
    // False for the loudness and metering rows, which the feed timer test therefore skips.
    bool feedTimer;
};

// The lambdas name GraphWindow* as return type so that the different window classes convert to one
// pointer type. The audio stress test indexes this table with round % 8, so adding or removing a
// row means changing that number as well.
const Kind kinds[] = {
    { P::spectrogramWindow, [] (P& p) -> GraphWindow*
        { return p.openSpectrogramWindow(); },
        [] (P& p)
        { p.closeSpectrogramWindow(); },
        "Spectrogram", "spectrogramButton", 900, 560, 520, 340, 1800, 1200, 900.0 / 560.0, true },
    { P::polarSampleWindow, [] (P& p) -> GraphWindow*
        { return p.openPolarSampleWindow(); },
        [] (P& p)
        { p.closePolarSampleWindow(); },
        "Polar Sample", "polarSampleButton", 800, 600, 0, 80, 0, 0, (double) 1.33f, true },
    { P::vectorscopeWindow, [] (P& p) -> GraphWindow*
        { return p.openVectorscopeWindow(); },
        [] (P& p)
        { p.closeVectorscopeWindow(); },
        "Vectorscope", "lissajousButton", 800, 600, 0, 80, 0, 0, 0.0, true },
    { P::polarLevelWindow, [] (P& p) -> GraphWindow*
        { return p.openPolarLevelWindow(); },
        [] (P& p)
        { p.closePolarLevelWindow(); },
        "Polar Level", "polarLevelButton", 800, 600, 0, 80, 0, 0, (double) 1.33f, true },
    { P::loudnessWindow, [] (P& p) -> GraphWindow*
        { return p.openLoudnessMeterWindow(); },
        [] (P& p)
        { p.closeLoudnessMeterWindow(); },
        "Loudness Meter", "loudnessWindowButton", 580, 300, 580, 300, 750, 400, 0.0, false },
    { P::waveformWindow, [] (P& p) -> GraphWindow*
        { return p.openWaveformWindow(); },
        [] (P& p)
        { p.closeWaveformWindow(); },
        "Waveform", "waveformGraphButton", 800, 400, 400, 300, 1200, 800, 2.0, true },
    { P::fftWindow, [] (P& p) -> GraphWindow*
        { return p.openFFTWindow(); },
        [] (P& p)
        { p.closeFFTWindow(); },
        "FFTWindow", "spectrumButton", 532, 400, 320, 280, 1600, 1200, 532.0 / 400.0, true },
    { P::meteringWindow, [] (P& p) -> GraphWindow*
        { return p.openMeteringWindow(); },
        [] (P& p)
        { p.closeMeteringWindow(); },
        "Metering", "meteringWindowButton", 335, 370, -1, -1, -1, -1, 0.0, false },
};
} // namespace

TEST_F (GraphWindows, EachKindOpensOnceWithItsTitleSizeLimitsContentAndParameter)
{
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.title);
        auto* w = k.open (*processor);
        ASSERT_NE (w, nullptr);
        // The second call has to find the occupied slot and return its window, not replace it; a
        // new window would leave w pointing at the old one.
        EXPECT_EQ (k.open (*processor), w) << "opening twice gives one window";
        EXPECT_EQ (processor->getGraphWindow (k.slot), w);
        EXPECT_TRUE (w->isVisible());
        EXPECT_EQ (w->getName(), k.title);
        EXPECT_EQ (w->getWidth(), k.width);
        EXPECT_EQ (w->getHeight(), k.height);
        EXPECT_FLOAT_EQ (value (k.parameter), 1.0f);
        EXPECT_EQ (w->hasFeedTimer(), k.feedTimer);
        EXPECT_TRUE (w->isResizable());
        EXPECT_TRUE (w->holdsDisplayConsumer());

        auto* c = w->getConstrainer();
        // Only the metering row has -1 here.
        if (k.minW < 0)
        {
            // None of its own: the framework's default limits of a document window.
            ASSERT_NE (c, nullptr);
            EXPECT_EQ (c->getMinimumWidth(), 128);
            EXPECT_EQ (c->getFixedAspectRatio(), 0.0);
        }
        else
        {
            ASSERT_NE (c, nullptr);
            EXPECT_EQ (c->getMinimumWidth(), k.minW);
            EXPECT_EQ (c->getMinimumHeight(), k.minH);
            // Skipped for the three 800 by 600 rows, whose maximum is 0.
            if (k.maxW > 0)
            {
                EXPECT_EQ (c->getMaximumWidth(), k.maxW);
                EXPECT_EQ (c->getMaximumHeight(), k.maxH);
            }
            EXPECT_DOUBLE_EQ (c->getFixedAspectRatio(), k.aspect);
        }

        // The metering panel is the window's bare content; the others stand in a host's card.
        auto* graph = w->getGraph();
        ASSERT_NE (graph, nullptr);
        if (k.slot == P::meteringWindow)
        {
            EXPECT_EQ (w->getHost(), nullptr);
            EXPECT_EQ (w->getContentComponent(), graph);
            EXPECT_NE (dynamic_cast<MeterContainerWithSliders*> (graph->getContainer()), nullptr);
        }
        else
        {
            ASSERT_NE (w->getHost(), nullptr);
            EXPECT_EQ (w->getContentComponent(), w->getHost());
            EXPECT_EQ (w->getHost()->getCard().getContent(), graph);
            EXPECT_EQ (w->getHost()->getBounds(), w->getLocalBounds());
            // The card is inset by 6 pixels on each side, so it loses 12 in width and in height:
            // the 900 by 560 spectrogram window gives a card of 888 by 548 at (6, 6). The graph
            // fills the card, and its bounds are relative to the card, hence the origin (0, 0).
            EXPECT_EQ (w->getHost()->getCard().getBounds(), juce::Rectangle<int> (6, 6, k.width - 12, k.height - 12));
            EXPECT_EQ (graph->getBounds(), juce::Rectangle<int> (0, 0, k.width - 12, k.height - 12));
            // The container's type shows that the right graph was built for the slot. The three
            // stereo graphs share one base, so for them the hosted graph itself is checked.
            if (k.slot == P::loudnessWindow)
                EXPECT_NE (dynamic_cast<LoudnessMeterContainer*> (graph->getContainer()), nullptr);
            else if (k.slot == P::waveformWindow)
                EXPECT_NE (dynamic_cast<SharedWaveformContainer*> (graph->getContainer()), nullptr);
            else if (k.slot == P::fftWindow)
                EXPECT_NE (dynamic_cast<SharedFftContainer*> (graph->getContainer()), nullptr);
            else if (k.slot == P::spectrogramWindow)
                EXPECT_NE (dynamic_cast<SharedSpectrogramContainer*> (graph->getContainer()), nullptr);
            else
                EXPECT_NE (dynamic_cast<HostedStereoGraph*> (graph), nullptr);
        }

        k.close (*processor);
        // The slot and the parameter change inside the close call, before any message is pumped.
        // From here on w must not be used, because its deletion is pending.
        EXPECT_EQ (processor->getGraphWindow (k.slot), nullptr);
        EXPECT_FLOAT_EQ (value (k.parameter), 0.0f);
    }
    // Lets the deletions posted by the loop run; only then can the count of closing windows reach
    // zero.
    WidgetTest::pump (20);
    EXPECT_EQ (processor->getNumClosingGraphWindows(), 0);
}

// Guards against the close button deleting the window inside its own click, and against a
// second press before the close ran closing twice.
TEST_F (GraphWindows, TheCloseButtonDeletesOnALaterTurnAndADoublePressClosesOnce)
{
    juce::Component::SafePointer<juce::Component> w (processor->openVectorscopeWindow());
    auto* window = dynamic_cast<GraphWindow*> (w.getComponent());
    int closes = 0;
    // The processor's own callback is kept by value and called from the wrapper, so the real close
    // still happens while being counted. Without passing it on, the window would never go away.
    auto close = window->onCloseRequested;
    window->onCloseRequested = [&closes, close]
    {
        ++closes;
        close();
    };

    window->closeButtonPressed();
    window->closeButtonPressed();
    // Both presses have returned and no message has been pumped, so the window must still exist
    // and its button must still be on.
    EXPECT_NE (w.getComponent(), nullptr) << "nothing happens inside the click";
    EXPECT_FLOAT_EQ (value ("lissajousButton"), 1.0f);

    ASSERT_TRUE (WidgetTest::pumpUntil ([&w]
        { return w.getComponent() == nullptr; }));
    // Checked after the window has gone, when both presses have had their chance to act: two
    // presses, one call of the callback.
    EXPECT_EQ (closes, 1);
    EXPECT_FLOAT_EQ (value ("lissajousButton"), 0.0f);
    EXPECT_EQ (processor->getGraphWindow (P::vectorscopeWindow), nullptr);
}

TEST_F (GraphWindows, AHiddenWindowWithoutEditorClearsItsButtonStopsItsDisplayAndStays)
{
    auto* w = processor->openFFTWindow();
    ASSERT_TRUE (w->holdsDisplayConsumer());
    EXPECT_TRUE (w->getGraph()->isGraphActive());

    // No button panel exists in this test, so hiding switches the parameter off but leaves the
    // window in its slot. The test with a popup shows the other outcome.
    w->setVisible (false);
    EXPECT_FLOAT_EQ (value ("spectrumButton"), 0.0f);
    EXPECT_EQ (processor->getGraphWindow (P::fftWindow), w);
    EXPECT_FALSE (w->getGraph()->isGraphActive());
    EXPECT_FALSE (w->holdsDisplayConsumer());
    EXPECT_FALSE (processor->hasDisplayConsumer()) << "a hidden window costs the audio thread nothing";

    auto& rings = processor->getDisplayRings();
    pushPairs (rings.spectrumFifo, 100);
    // Ticked by hand, since the timer is stopped while hidden. The 100 waiting pairs must not be
    // taken.
    w->tick();
    EXPECT_EQ (received (*w), 0);

    // Opening again shows the same window, and what waited meanwhile is dropped.
    EXPECT_EQ (processor->openFFTWindow(), w);
    EXPECT_TRUE (processor->hasDisplayConsumer());
    w->tick();
    // Still zero after reopening: the reader starts from the current write position, so the 100
    // pairs pushed while hidden are not shown late.
    EXPECT_EQ (received (*w), 0);
    // 192000 pairs a second times 0.033 seconds is 6336, which one tick must take whole without
    // counting as lapped.
    pushPairs (rings.spectrumFifo, 6336);
    w->tick();
    EXPECT_EQ (w->getLastPairsTaken(), 6336) << "33 ms at 192 kHz in one tick";
    EXPECT_TRUE (w->getGraph()->isGraphActive());
}

// Guards against a hidden or minimised window keeping its 33 ms feed timer ticking: an idle
// instance with a hidden window must cost nothing.
TEST_F (GraphWindows, AWindowTicksOnlyWhileItIsShowing)
{
    for (const auto& k : kinds)
    {
        if (! k.feedTimer)
            continue;
        SCOPED_TRACE (k.title);
        auto* w = k.open (*processor);
        EXPECT_TRUE (w->hasFeedTimer()) << "shown";

        w->setVisible (false);
        EXPECT_FALSE (w->hasFeedTimer()) << "hidden";
        EXPECT_EQ (processor->getGraphWindow (k.slot), w);

        EXPECT_EQ (k.open (*processor), w);
        EXPECT_TRUE (w->hasFeedTimer()) << "shown again";
        k.close (*processor);
        // Reading w after the close is valid only because deletion waits for a later message turn
        // and nothing is pumped in between. A pump before this line would leave a dangling
        // pointer.
        EXPECT_FALSE (w->hasFeedTimer()) << "closed, waiting for deletion";
    }
}

namespace
{
// Searches depth first, testing a component before its children, and returns the first exact
// match. Returns null when nothing below the root carries the text.
juce::Component* findByTooltip (juce::Component& root, const juce::String& tip)
{
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&root); client != nullptr && client->getTooltip() == tip)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findByTooltip (*child, tip))
            return found;
    return nullptr;
}

// Tooltips are separate top-level windows, so they are looked for among the desktop's components
// and not inside the graph window. A tooltip that exists but is not showing is passed over; null
// means none is showing.
EventDrivenTooltip* showingTooltipOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* tip = dynamic_cast<EventDrivenTooltip*> (desktop.getComponent (i)); tip != nullptr && tip->isShowing())
            return tip;
    return nullptr;
}
} // namespace

// The loudness window's own tooltip shows the text of a hovered control deep in its content,
// and goes with the window when the window closes while it shows.
TEST_F (GraphWindows, TheLoudnessWindowShowsItsControlsTooltipsAndTakesThemAlongWhenClosed)
{
    auto* w = processor->openLoudnessMeterWindow();
    auto* reset = findByTooltip (*w, "Reset all loudness measurements");
    ASSERT_NE (reset, nullptr);
    auto* peer = w->getPeer();
    ASSERT_NE (peer, nullptr);

    // A real pointer move through the window's peer, over the control once the content is laid out.
    const auto centreOfReset = [w, reset]
    { return w->getLocalPoint (reset, reset->getLocalBounds().getCentre()); };
    ASSERT_TRUE (WidgetTest::pumpUntil ([w, reset, &centreOfReset]
        {
        auto* hit = w->getComponentAt (centreOfReset());
        // A hit on a child of the control counts as well, as the pointer may land on a part nested
        // inside it.
        return hit != nullptr && (hit == reset || reset->isParentOf (hit)); },
        5000));
    const auto at = centreOfReset().toFloat();
    // Two events one pixel apart, ending at the centre, so that the pointer is seen to move over
    // the control and not merely to appear there.
    for (const auto position : { at.translated (-1.0f, 0.0f), at })
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {}, juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    ASSERT_TRUE (WidgetTest::pumpUntil ([]
        { return showingTooltipOnDesktop() != nullptr; },
        5000));
    // The text of the control the pointer landed on, deep inside the window's content.
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    ASSERT_NE (under, nullptr);
    EXPECT_TRUE (w->isParentOf (under));
    EXPECT_NE (under->getParentComponent(), w) << "a nested control, not the window's own child";
    EXPECT_FALSE (showingTooltipOnDesktop()->getTipText().isEmpty());
    EXPECT_EQ (showingTooltipOnDesktop()->getTipText(), EventDrivenTooltip::findTooltipFor (under));
    EXPECT_EQ (showingTooltipOnDesktop()->showDelayMs, 900);
    EXPECT_EQ (showingTooltipOnDesktop()->getAttachedComponent(), w);

    // The other windows make no tooltip of their own.
    auto* vectorscope = processor->openVectorscopeWindow();
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* tip = dynamic_cast<EventDrivenTooltip*> (desktop.getComponent (i)))
            EXPECT_NE (tip->getAttachedComponent(), vectorscope);

    juce::Component::SafePointer<juce::Component> alive (w);
    processor->closeLoudnessMeterWindow();
    ASSERT_TRUE (WidgetTest::pumpUntil ([&alive]
        { return alive.getComponent() == nullptr; }));
    // The tooltip was showing when the close was requested, so finding none now means it went with
    // the window.
    EXPECT_EQ (showingTooltipOnDesktop(), nullptr);
}

// Guards against the popup closing (deleting) a window inside the window's own hide
// notification, while the window is still running its callback.
TEST_F (GraphWindows, AWindowHiddenWhileThePopupExistsIsClosedAndDeletedLater)
{
    // With this panel alive, hiding a window closes it: the slot empties at once, where without a
    // panel the window would stay in it.
    WindowButtonPanel panel (processor->getParameters(), *processor);
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.title);
        juce::Component::SafePointer<juce::Component> w (k.open (*processor));
        w->setVisible (false);
        EXPECT_EQ (processor->getGraphWindow (k.slot), nullptr) << "out of its slot at once";
        EXPECT_FLOAT_EQ (value (k.parameter), 0.0f);
        // The call that hid the window has just returned, and the object must have survived it.
        // Deletion is awaited only afterwards.
        EXPECT_NE (w.getComponent(), nullptr);
        ASSERT_TRUE (WidgetTest::pumpUntil ([&w]
            { return w.getComponent() == nullptr; }));
    }
}

TEST_F (GraphWindows, DestroyingTheProcessorDeletesOpenAndClosingWindowsAtOnce)
{
    juce::Component::SafePointer<juce::Component> open (processor->openPolarLevelWindow());
    // Closed but not yet deleted, so the processor holds one window in a slot and one in its
    // closing list when it is destroyed.
    juce::Component::SafePointer<juce::Component> closing (processor->openWaveformWindow());
    processor->closeWaveformWindow();
    ASSERT_EQ (processor->getNumClosingGraphWindows(), 1);
    ASSERT_NE (closing.getComponent(), nullptr);

    processor.reset();
    // No pump comes before these checks: the processor's destructor has to delete both windows
    // itself, without relying on the message loop.
    EXPECT_EQ (open.getComponent(), nullptr);
    EXPECT_EQ (closing.getComponent(), nullptr);
    WidgetTest::pump (20); // the posted deletion finds the processor gone
}

TEST_F (GraphWindows, AWindowAndATileOfOneKindBothGetEveryPairAndRatesAboveZeroOnly)
{
    for (auto kind : { GraphKind::vectorscope, GraphKind::spectrogram, GraphKind::polarSample })
    {
        SCOPED_TRACE ((int) kind);
        GraphWindow* w = kind == GraphKind::vectorscope   ? (GraphWindow*) processor->openVectorscopeWindow()
                         : kind == GraphKind::spectrogram ? (GraphWindow*) processor->openSpectrogramWindow()
                                                          : (GraphWindow*) processor->openPolarSampleWindow();
        // Three readers of one ring: the window and a tile in each of two panels. Reading must not
        // consume pairs for the others, so each has to count the full 5000.
        GraphPanel column (processor->getParameters(), *processor, {}, GraphLayout::PanelMode::full);
        GraphPanel inspector (processor->getParameters(), *processor, {}, GraphLayout::PanelMode::split);
        ASSERT_TRUE (column.hostGraphTile (kind));
        ASSERT_TRUE (inspector.hostGraphTile (kind));

        auto& rings = processor->getDisplayRings();
        auto* feed = getGraphFeed (rings, findGraphHostingRow (kind)->feed);
        // Pushed once, after all three readers are in place.
        pushPairs (*feed, 5000);
        w->tick();
        // The totals must still be exactly 5000 after three rounds, so a tick that finds nothing
        // new may not count a pair again.
        for (int tick = 0; tick < 3; ++tick)
            column.tickTiles(), inspector.tickTiles();

        const auto tileCount = [] (GraphPanel& p, GraphKind k)
        { return received (dynamic_cast<HostedGraph*> (p.findTile (k)->getContent())); };
        EXPECT_EQ (received (*w), 5000);
        EXPECT_EQ (tileCount (column, kind), 5000);
        EXPECT_EQ (tileCount (inspector, kind), 5000);
        if (auto* spectrogram = dynamic_cast<HostedSpectrogram*> (w->getGraph()))
            EXPECT_EQ (spectrogram->getSpectrogramContainer().getSpectrogram().getAnalysis().getSampleRate(), 44100.0)
                << "not prepared: the spectrogram keeps its starting rate";
        else
            EXPECT_EQ (HostedGraphCounts::sampleRate (w->getGraph()), 0.0) << "not prepared: no rate handed on";
    }

    // The vectorscope window from the loop is still open, so the next call returns that same
    // window. Its rate goes from 0.0 to 44100.0 on a tick, which shows that a window opened before
    // the processor was prepared still learns the rate.
    processor->prepareToPlay (44100.0, 512);
    auto* w = processor->openVectorscopeWindow();
    w->tick();
    EXPECT_EQ (HostedGraphCounts::sampleRate (w->getGraph()), 44100.0);
}

// Guards against a window whose timer stalled reading wrapped data: a lapped reader jumps to the
// newest pairs.
TEST_F (GraphWindows, ALappedWindowJumpsToTheNewestPairs)
{
    auto* w = processor->openPolarLevelWindow();
    auto& rings = processor->getDisplayRings();
    // 8692 pairs without a tick in between, enough to overrun the reader once.
    pushPairs (rings.polarLevelFifo, 8192 + 500);
    w->tick();
    // After a lap the reader keeps only half a ring of the newest pairs, which leaves the other
    // half as distance from the writer.
    EXPECT_EQ (w->getLastPairsTaken(), StereoPairFifo::capacity / 2);
    EXPECT_EQ (std::as_const (*w->getGraph()).getFeedCursor().getLapCount(), 1);
}

// The display rings are written exactly while the editor or a showing window exists.
TEST_F (GraphWindows, TheRingsAreWrittenOnlyWhileAShowingWindowOrTheEditorExists)
{
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    juce::MidiBuffer midi;
    auto& fifo = processor->getDisplayRings().vectorscopeFifo;

    auto* w = processor->openVectorscopeWindow();
    // The index wraps at the ring's capacity, so the test notes where it starts and compares
    // modulo the capacity. A block of 256 samples moves it by 256 even though the block is silent.
    const auto start = fifo.getWriteIndex();
    processor->processBlock (block, midi);
    EXPECT_EQ (fifo.getWriteIndex(), (start + 256) % StereoPairFifo::capacity);

    w->setVisible (false);
    processor->processBlock (block, midi);
    // Same index as before: the block processed while the window was hidden wrote nothing.
    EXPECT_EQ (fifo.getWriteIndex(), (start + 256) % StereoPairFifo::capacity);

    {
        // The editor alone is enough to turn writing on. Its scope ends before the last block,
        // which must then leave the index at start + 512.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        processor->processBlock (block, midi);
        EXPECT_EQ (fifo.getWriteIndex(), (start + 512) % StereoPairFifo::capacity);
    }
    processor->processBlock (block, midi);
    EXPECT_EQ (fifo.getWriteIndex(), (start + 512) % StereoPairFifo::capacity);
}

namespace
{
// Counts refreshes, so a test can tell whether a theme change reached a component at a given
// depth.
struct ThemeProbe : juce::Component, Theme::ThemeRefreshable
{
    void refreshTheme() override { ++refreshes; }
    int refreshes = 0;
};
} // namespace

TEST_F (GraphWindows, AThemeChangeRefreshesEveryThemedChildAndOnlyTheMeteringColourFollows)
{
    auto* metering = processor->openMeteringWindow();
    auto* vectorscope = processor->openVectorscopeWindow();
    ThemeProbe meteringProbe, vectorProbe;
    // One probe sits directly in the metering window's content, the other deeper, inside the graph
    // in the vectorscope's card. Both have to be reached.
    metering->getContentComponent()->addChildComponent (meteringProbe);
    vectorscope->getHost()->getCard().getContent()->addChildComponent (vectorProbe);
    const auto vectorColour = vectorscope->getBackgroundColour();
    EXPECT_EQ (metering->getBackgroundColour(), Theme::Colours::surfaceDeepIndigo.get());

    // Another broadcaster's change is ignored.
    juce::ChangeBroadcaster other;
    // Called directly and so finished on return; the zero below needs no waiting.
    metering->changeListenerCallback (&other);
    EXPECT_EQ (meteringProbe.refreshes, 0);

    WidgetTest::useBrightTheme();
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return meteringProbe.refreshes > 0 && vectorProbe.refreshes > 0; }));
    // The new theme's colour must differ from the vectorscope's old one, or the check that its
    // background stayed the same could not tell following from ignoring.
    EXPECT_NE (Theme::Colours::surfaceDeepIndigo.get(), vectorColour);
    EXPECT_EQ (metering->getBackgroundColour(), Theme::Colours::surfaceDeepIndigo.get());
    EXPECT_EQ (vectorscope->getBackgroundColour(), vectorColour);
    // The windows belong to the processor and outlive this scope, while the probes are locals, so
    // they are taken out first.
    meteringProbe.getParentComponent()->removeChildComponent (&meteringProbe);
    vectorProbe.getParentComponent()->removeChildComponent (&vectorProbe);
}

TEST (GraphWindowHost, TheCardHoldsItsContentWeaklyAndNeverGoesNegative)
{
    YSRALimiterAudioProcessor processor;
    auto hosted = std::make_unique<juce::Component>();
    // The test keeps ownership of the hosted component; the host only receives a raw pointer.
    auto host = std::make_unique<StandaloneGraphWindowHost> (processor.getParameters(), hosted.get());
    auto& card = host->getCard();
    EXPECT_EQ (hosted->getParentComponent(), &card);

    card.setContent (hosted.get()); // the same: nothing happens
    EXPECT_EQ (card.getNumChildComponents(), 1);

    host->setBounds (0, 0, 10, 8);
    // Insetting 10 by 8 would give -2 by -4; both are held at 0.
    EXPECT_EQ (card.getBounds(), juce::Rectangle<int> (6, 6, 0, 0));
    host->setBounds (0, 0, 300, 200);
    EXPECT_EQ (card.getBounds(), juce::Rectangle<int> (6, 6, 288, 188));
    EXPECT_EQ (hosted->getBounds(), juce::Rectangle<int> (0, 0, 288, 188));
    for (juce::Component* layer : { (juce::Component*) &host->getSurface(), (juce::Component*) &card })
    {
        // Set to the opposite of what is expected, so the checks pass only if the call really
        // fills in both values.
        bool self = true, children = false;
        layer->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << "clicks fall through to the graph";
        EXPECT_TRUE (children);
    }

    card.setContent (nullptr);
    EXPECT_EQ (hosted->getParentComponent(), nullptr);
    // Put back so that the host is destroyed while it still has content.
    card.setContent (hosted.get());

    host.reset();
    ASSERT_NE (hosted, nullptr);
    EXPECT_EQ (hosted->getParentComponent(), nullptr) << "the host lets go without deleting";

    // A component deleted elsewhere leaves the card empty.
    StandaloneGraphWindowHost::CardLayer lonely;
    auto doomed = std::make_unique<juce::Component>();
    lonely.setContent (doomed.get());
    doomed.reset();
    EXPECT_EQ (lonely.getContent(), nullptr);
}

namespace
{
/** A host's audio thread: blocks of noise through the processor until stopped. */
class RunningAudio
{
public:
    explicit RunningAudio (YSRALimiterAudioProcessor& p)
        : processor (p)
    {
        processor.prepareToPlay (48000.0, 256);
        // Started in the constructor body, when the running flag and the block counter are already
        // initialised. Preparation is finished by then, so the thread's first block meets a
        // prepared processor.
        thread = std::thread ([this]
            {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            // A fixed seed gives the same noise in each run.
            juce::Random random (11);
            while (running.load())
            {
                // nextFloat lies between 0 and 1, so samples run from -0.25 up to 0.25; a draw of
                // 0.5 gives 0.
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
                processor.processBlock (buffer, midi);
                ++blocks;
                // Half a millisecond is short beside the 5.3 ms that 256 samples last at 48 kHz,
                // so blocks can come faster than in real time and meet the message thread more
                // often.
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            } });
    }

    ~RunningAudio()
    {
        // The order is fixed: clear the flag, wait for the block in progress to end, then release.
        // Releasing before the join could run alongside processBlock.
        running = false;
        thread.join();
        processor.releaseResources();
    }

    // Atomic because the audio thread increments it while the test thread reads it.
    std::atomic<int> blocks { 0 };

private:
    YSRALimiterAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};
} // namespace

// Guards against use after free and leaks around the window life cycle while audio runs: every
// window opened and closed 100 times (by the processor, the close button and hiding under the
// popup), and the editor 50 times with windows open.
TEST_F (GraphWindows, WindowsAndEditorsComeAndGoWhileAudioRuns)
{
    RunningAudio audio (*processor);
    for (int round = 0; round < 100; ++round)
    {
        for (const auto& k : kinds)
        {
            auto* w = k.open (*processor);
            w->tick();
            // Rotates the way of closing. Round 0 closes once through the processor, round 1
            // presses the close button twice, and round 2 closes twice through the processor,
            // where the second call finds the slot already empty.
            switch (round % 3)
            {
                case 0:
                    k.close (*processor);
                    break;
                case 1:
                    w->closeButtonPressed();
                    w->closeButtonPressed();
                    break;
                default:
                    k.close (*processor);
                    k.close (*processor);
                    break;
            }
        }
        // Pumped once per round, not per window, so all eight windows can be waiting for deletion
        // together.
        WidgetTest::pump (1);
    }
    for (int round = 0; round < 50; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        // Fifty rounds over eight kinds: the first two rows get seven turns, the others six. The
        // editor is destroyed at the end of the round, right after the short pump.
        kinds[round % 8].open (*processor)->setVisible (false); // the editor's popup closes it
        WidgetTest::pump (1);
    }
    ASSERT_TRUE (WidgetTest::pumpUntil ([this]
        { return processor->getNumClosingGraphWindows() == 0; }));
    for (const auto& k : kinds)
        EXPECT_EQ (processor->getGraphWindow (k.slot), nullptr) << k.title;
    // Proves that audio was really being processed; otherwise the whole test would say nothing
    // about the two threads together.
    EXPECT_GT (audio.blocks.load(), 0);
}

TEST_F (GraphWindows, ScreenshotsOfTheMeterWindowsPlayingAndAPlaceholderInItsLayers)
{
    // Switched on before audio starts, so the loudness meter measures from the first block.
    processor->getParameters().getParameter ("loudnessMeterEnabled")->setValueNotifyingHost (1.0f);
    RunningAudio audio (*processor);
    auto* metering = processor->openMeteringWindow();
    auto* loudness = processor->openLoudnessMeterWindow();
    auto* vectorscope = processor->openVectorscopeWindow();
    ASSERT_TRUE (WidgetTest::pumpUntil ([&audio]
        { return audio.blocks.load() > 200; },
        10000));
    for (int i = 0; i < 10; ++i)
    {
        vectorscope->tick();
        WidgetTest::pump (33);
    }
    EXPECT_GT (received (*vectorscope), 0);

    for (auto* w : { (GraphWindow*) metering, (GraphWindow*) loudness, (GraphWindow*) vectorscope })
    {
        auto image = WidgetTest::snapshot (*w->getContentComponent());
        EXPECT_EQ (image.getWidth(), w->getWidth());
        // Spaces are removed and letters lowered for the file name: a title of "Loudness Meter"
        // ends in "loudnessmeter".
        WidgetTest::savePng (image, "graph-window-" + juce::String (w->getSizing().title).removeCharacters (" ").toLowerCase(), "windows");
    }
}

TEST_F (GraphWindows, InThePlayingEditorAutomatingAButtonOpensAndClosesItsWindow)
{
    RunningAudio audio (*processor);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.title);
        auto* button = processor->getParameters().getParameter (k.parameter);
        // Set from another thread, as a host's automation may do. Joining ends the change but not
        // the opening, which needs the message thread, so the test pumps until the slot is filled.
        std::thread ([button]
            { button->setValueNotifyingHost (1.0f); })
            .join();
        ASSERT_TRUE (WidgetTest::pumpUntil ([this, &k]
            { return processor->getGraphWindow (k.slot) != nullptr; }));
        auto* w = processor->getGraphWindow (k.slot);
        EXPECT_TRUE (w->isVisible());
        EXPECT_EQ (w->getName(), k.title);
        EXPECT_EQ (w->getWidth(), k.width);
        EXPECT_EQ (w->getHeight(), k.height);

        juce::Component::SafePointer<juce::Component> alive (w);
        // This time the change comes from the message thread, and the slot must be empty as soon
        // as the call returns, with no pump. Only the deletion is left for later.
        button->setValueNotifyingHost (0.0f);
        EXPECT_EQ (processor->getGraphWindow (k.slot), nullptr);
        ASSERT_TRUE (WidgetTest::pumpUntil ([&alive]
            { return alive.getComponent() == nullptr; }));
    }
    // The editor is deleted while the audio thread is still running; that thread stops afterwards,
    // at the end of the scope.
    editor.reset();
}
