/*
 * Drives hosted graphs over a real processor and checks what their hosts rely on: reader slots per
 * kind, pairs taken per tick, when a spectrum repaints and when meter timers run. Data goes from a
 * stereo ring through feedHostedGraph into the graph, and the call returns the number of pairs
 * taken. The feed tests keep one order: allocate the rings, restart the graph's feed in its reader
 * role, then tick.
 */
#include "ui/graphs/GraphHosting.h"

#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/RepaintRequests.h"
#include "support/TempFolder.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/displays/spectrogram/HostedSpectrogram.h"
#include "ui/displays/spectrum/HostedSpectrum.h"
#include "ui/graphs/GraphPlaceholder.h"
#include "HostedGraphCounts.h"
#include "ui/meters/LoudnessMeterContainer.h"
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/waveform/SharedWaveformContainer.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Members are built top down and destroyed bottom up, so their order is a rule: the folder exists
// before the data root points at it, and the override holds for the processor's whole life. A
// processor declared above it would start outside the temporary folder.
struct GraphHosting : WidgetTest::WidgetFixture
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();

    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    // The caller owns the graph, which is built on the fixture's processor and parameters and so
    // must go before them, as a local in a test body does. A kind without a hosting row gives
    // null.
    std::unique_ptr<HostedGraph> make (GraphKind kind) { return makeHostedGraph (kind, *processor, processor->getParameters()); }

    void pushPairs (StereoPairFifo& fifo, int count)
    {
        for (int i = 0; i < count; ++i)
            fifo.push ((float) i, (float) -i);
    }
};
} // namespace

TEST_F (GraphHosting, EveryTileKindHasOneRowAndMobileNone)
{
    struct Row
    {
        GraphKind kind;
        juce::String title;
        GraphFeed feed;
        // Slots for the column tile, the inspector tile and the window, in that order. Graphs on
        // one ring must not share a slot, since each reader keeps its own place: spectrum (2, 5,
        // 0) and spectrogram (4, 6, 3) are six different numbers, and none is 1.
        int reader, inspectorReader, windowReader;
    };
    // Slot 1 of the spectrum ring is the editor background's.
    const Row rows[] = {
        { GraphKind::vectorscope, "VECTOR", GraphFeed::vectorscope, 1, 2, 0 },
        { GraphKind::polarSample, "P.SAMPLE", GraphFeed::polarSample, 2, 1, 0 },
        { GraphKind::polarLevel, "P.LEVEL", GraphFeed::polarLevel, 2, 1, 0 },
        { GraphKind::spectrum, "FFT", GraphFeed::spectrum, 2, 5, 0 },
        { GraphKind::spectrogram, "SPECTROGRAM", GraphFeed::spectrum, 4, 6, 3 },
        { GraphKind::waveform, "WAVEFORM", GraphFeed::none, 2, 0, 1 }, // the display's reader slots
        { GraphKind::metering, "METERING", GraphFeed::none, 0, 0, 0 },
        { GraphKind::loudness, "LOUD", GraphFeed::none, 0, 0, 0 },
    };
    for (const auto& row : rows)
    {
        const auto* found = findGraphHostingRow (row.kind);
        ASSERT_NE (found, nullptr);
        EXPECT_EQ (found->feed, row.feed);
        EXPECT_EQ (found->readerFor (GraphReaderRole::columnTile), row.reader);
        EXPECT_EQ (found->readerFor (GraphReaderRole::inspectorTile), row.inspectorReader);
        EXPECT_EQ (found->readerFor (GraphReaderRole::window), row.windowReader);
        // A null feed means there is no ring to ask, so the check is skipped; elsewhere each slot
        // must be one the ring really has.
        if (auto* feed = getGraphFeed (processor->getDisplayRings(), row.feed))
            for (const auto reader : { row.reader, row.inspectorReader, row.windowReader })
                EXPECT_TRUE (feed->hasReader (reader)) << reader;
        EXPECT_EQ (graphKindTitle (row.kind), row.title);

        auto hosted = make (row.kind);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getKind(), row.kind);
        // Metering, loudness and waveform share GraphFeed::none, so their kind has to pick the
        // expected class. The three stereo kinds share one class, and there the hosted graph
        // itself is cast, not its container.
        if (row.kind == GraphKind::metering)
            EXPECT_NE (dynamic_cast<MeterContainerWithSliders*> (hosted->getContainer()), nullptr);
        else if (row.kind == GraphKind::loudness)
            EXPECT_NE (dynamic_cast<LoudnessMeterContainer*> (hosted->getContainer()), nullptr);
        else if (row.kind == GraphKind::spectrum)
            EXPECT_NE (dynamic_cast<SharedFftContainer*> (hosted->getContainer()), nullptr);
        else if (row.feed == GraphFeed::vectorscope || row.feed == GraphFeed::polarSample || row.feed == GraphFeed::polarLevel)
            EXPECT_NE (dynamic_cast<HostedStereoGraph*> (hosted.get()), nullptr);
        else if (row.kind == GraphKind::waveform)
            EXPECT_NE (dynamic_cast<SharedWaveformContainer*> (hosted->getContainer()), nullptr);
        else if (row.kind == GraphKind::spectrogram)
            EXPECT_NE (dynamic_cast<SharedSpectrogramContainer*> (hosted->getContainer()), nullptr);
        else
            EXPECT_EQ (dynamic_cast<GraphPlaceholder*> (hosted.get())->getTitle(), row.title);
    }
    EXPECT_EQ (findGraphHostingRow (GraphKind::mobile), nullptr);
    EXPECT_EQ (make (GraphKind::mobile), nullptr);
    EXPECT_EQ (make ((GraphKind) 42), nullptr);
    EXPECT_EQ (graphKindTitle (GraphKind::mobile), "MOBILE");
    EXPECT_EQ (graphKindTitle ((GraphKind) 42), "");
}

TEST_F (GraphHosting, ATickTakesAtMost2048PairsAndKindsReadTheirOwnSlots)
{
    auto& rings = processor->getDisplayRings();
    rings.allocate();
    auto vectorscope = make (GraphKind::vectorscope);
    auto spectrum = make (GraphKind::spectrum);
    auto spectrogram = make (GraphKind::spectrogram);
    auto waveform = make (GraphKind::waveform);
    pushPairs (rings.vectorscopeFifo, 100); // played before the tiles: not theirs
    // Restarting moves a graph's reader past what is already in the ring, so the vectorscope's
    // total below is 5000 and not 5100.
    for (auto* graph : { vectorscope.get(), spectrum.get(), spectrogram.get(), waveform.get() })
        restartHostedGraphFeed (*graph, rings, GraphReaderRole::columnTile);
    spectrogram->setGraphActive (true);

    pushPairs (rings.vectorscopeFifo, 5000);
    pushPairs (rings.spectrumFifo, 3000);
    std::vector<int> taken;
    // Two full ticks take 4096 of the 5000 pairs, the third takes the remaining 904, and the
    // fourth finds the ring read out and returns 0.
    for (int tick = 0; tick < 4; ++tick)
        taken.push_back (feedHostedGraph (*vectorscope, rings, 48000.0));
    EXPECT_EQ (taken, (std::vector<int> { 2048, 2048, 904, 0 }));
    EXPECT_EQ (HostedGraphCounts::pairs (vectorscope.get()), 5000);
    EXPECT_EQ (HostedGraphCounts::sampleRate (vectorscope.get()), 48000.0);

    // A spectrum and a spectrogram tile share the feed through their own readers: both get all.
    // The spectrum takes everything that is ready in one tick.
    std::vector<int> spectrumTaken, spectrogramTaken;
    // The spectrum reads first and the spectrogram still gets 3000, so a read moves one reader and
    // removes nothing for the other. As 3000 is above 2048, the vectorscope's limit does not hold
    // for these two.
    for (int tick = 0; tick < 2; ++tick)
    {
        spectrumTaken.push_back (feedHostedGraph (*spectrum, rings, 0.0));
        spectrogramTaken.push_back (feedHostedGraph (*spectrogram, rings, 0.0));
    }
    EXPECT_EQ (spectrumTaken, (std::vector<int> { 3000, 0 }));
    EXPECT_EQ (spectrogramTaken, (std::vector<int> { 3000, 0 }));
    const auto& analysis = dynamic_cast<HostedSpectrogram&> (*spectrogram).getSpectrogramContainer().getSpectrogram().getAnalysis();
    // Whole-number division: 3000 / 768 is 3, and the 696 pairs left over make no further frame.
    EXPECT_EQ (analysis.getFramesAnalysed(), 3000 / 768);
    EXPECT_EQ (analysis.getSampleRate(), 44100.0) << "a rate of 0 is not handed on";
    EXPECT_EQ (feedHostedGraph (*waveform, rings, 44100.0), 0) << "the waveform reads its own records";
}

// Hosts hand the rate on every tick: a spectrum that repainted whole for it would never
// repaint only its plot.
TEST_F (GraphHosting, ASpectrumFedAtItsRateAsksForNoRepaint)
{
    auto& rings = processor->getDisplayRings();
    rings.allocate();
    auto spectrum = make (GraphKind::spectrum);
    auto& analyser = dynamic_cast<HostedSpectrum&> (*spectrum).getSpectrumContainer().getAnalyser();
    // JUCE drops a repaint of an empty or hidden component before it reaches the cached image.
    // Without a size and visibility the count would stay 0 and the checks for no repaint would
    // prove nothing.
    analyser.setSize (400, 300);
    analyser.setVisible (true);
    auto* requests = new RepaintRequests();
    analyser.setCachedComponentImage (requests); // owned by the analyser
    restartHostedGraphFeed (*spectrum, rings, GraphReaderRole::columnTile);
    requests->clear(); // the restart clears the traces

    // This test pushes no pairs, so a tick brings a rate and no data, and a request counted here
    // can come only from the rate.
    feedHostedGraph (*spectrum, rings, 96000.0);
    EXPECT_EQ (requests->asked, 1) << "a new rate moves every point";
    requests->clear();
    for (int tick = 0; tick < 2; ++tick)
        feedHostedGraph (*spectrum, rings, 96000.0);
    EXPECT_EQ (requests->asked, 0);
    EXPECT_EQ (analyser.getAnalysis().getSampleRate(), 96000.0);
}

// A host that moves the project's rate mid-stream moves every point once per change; the
// rates a host hands before it plays (0) and broken ones change nothing and repaint nothing.
TEST_F (GraphHosting, ASpectrumRepaintsWholeOncePerRateChangeAndIgnoresUnusableRates)
{
    auto& rings = processor->getDisplayRings();
    rings.allocate();
    auto spectrum = make (GraphKind::spectrum);
    auto& analyser = dynamic_cast<HostedSpectrum&> (*spectrum).getSpectrumContainer().getAnalyser();
    analyser.setSize (400, 300);
    analyser.setVisible (true);
    auto* requests = new RepaintRequests (analyser);
    analyser.setCachedComponentImage (requests); // owned by the analyser
    restartHostedGraphFeed (*spectrum, rings, GraphReaderRole::columnTile);
    feedHostedGraph (*spectrum, rings, 48000.0);

    struct Step
    {
        double rate, kept;
        int asked;
    };
    // Each step starts from the rate the one before it left, the first from the 48000 fed above.
    // So 44100 asks for one repaint, then for none when repeated. The four unusable rates keep
    // 44100, and the last step shows that a good rate still gets through after them. NaN needs its
    // own row because it compares unequal even to itself: a plain test for a changed rate would
    // see a change on each tick.
    const Step steps[] = {
        { 44100.0, 44100.0, 1 }, { 44100.0, 44100.0, 0 }, { 96000.0, 96000.0, 1 }, { 192000.0, 192000.0, 1 },
        { 192000.0, 192000.0, 0 }, { 44100.0, 44100.0, 1 }, { 0.0, 44100.0, 0 }, { -96000.0, 44100.0, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 44100.0, 0 }, { -std::numeric_limits<double>::infinity(), 44100.0, 0 },
        { 48000.0, 48000.0, 1 },
    };
    for (const auto& step : steps)
    {
        requests->clear();
        feedHostedGraph (*spectrum, rings, step.rate);
        EXPECT_EQ (analyser.getAnalysis().getSampleRate(), step.kept) << step.rate;
        EXPECT_EQ (requests->asked, step.asked) << step.rate;
        if (step.asked > 0)
            EXPECT_EQ (requests->last, analyser.getLocalBounds()) << step.rate << ": every point moved";
    }

    // A direct call from a host's own rate hand-over is as harmless.
    for (const auto rate : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        requests->clear();
        analyser.setSampleRate (rate);
        EXPECT_EQ (requests->asked, 0) << rate;
        EXPECT_EQ (analyser.getAnalysis().getSampleRate(), 48000.0) << rate;
    }
}

// Guards against a meter tile keeping its timer (and display consumer) while the editor hides
// the graph panel that holds it: the panels followed only their own visibility.
TEST_F (GraphHosting, MeterTilesStopWhenAnAncestorIsHidden)
{
    // Declared before the graphs so that it is destroyed after them: each graph can then still
    // leave its parent when it goes.
    juce::Component panel;
    panel.setSize (620, 760);
    auto metering = make (GraphKind::metering);
    auto loudness = make (GraphKind::loudness);
    auto placeholder = make (GraphKind::polarLevel);
    metering->setBounds (0, 0, 360, 340);
    loudness->setBounds (0, 348, 620, 380);
    placeholder->setBounds (368, 0, 252, 340);
    for (auto* c : { metering.get(), loudness.get(), placeholder.get() })
        panel.addAndMakeVisible (c);
    placeholder->pushPair (0.0f, 0.0f);

    WidgetTest::Window window (panel);
    auto& meterTimer = dynamic_cast<juce::Timer&> (*metering->getContainer());
    auto& loudnessTimer = dynamic_cast<juce::Timer&> (*loudness->getContainer());
    EXPECT_TRUE (meterTimer.isTimerRunning());
    EXPECT_TRUE (loudnessTimer.isTimerRunning());
    WidgetTest::savePng (WidgetTest::snapshot (panel), "graph-tiles-hosted", "graphs");

    // Hiding a parent in JUCE changes no child's own visible flag and does not call the child's
    // visibilityChanged, so the containers must notice the ancestor some other way. No messages
    // are pumped before the checks: the timers have to stop, and later start, within the
    // setVisible call.
    panel.setVisible (false);
    EXPECT_FALSE (meterTimer.isTimerRunning());
    EXPECT_FALSE (loudnessTimer.isTimerRunning());
    panel.setVisible (true);
    EXPECT_TRUE (meterTimer.isTimerRunning());
    EXPECT_TRUE (loudnessTimer.isTimerRunning());
}
