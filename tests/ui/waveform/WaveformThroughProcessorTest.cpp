#include "../../processor/AdaptiveEvaluationSupport.h"
#include "support/AudioRunHelpers.h"
#include "support/ProcessorTestHelpers.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/waveform/WaveformContainer.h"
#include "ui/waveform/WaveformScale.h"

#include "../widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

// The editor's panel fed by a real processor: what the audio thread writes into the rings,
// folded into columns and drawn, against what the processor itself put out.
namespace
{
/** A prepared processor with a display open, the panel over it, and a record reader of its own
    (reader 1, which the panel does not read) to see the rings as they were written. */
struct ProcessorPanel
{
    std::unique_ptr<YSRALimiterAudioProcessor> p = TestHelpers::makeProcessor();
    std::optional<YSRALimiterAudioProcessor::DisplayConsumer> display;
    juce::Component parent;
    std::unique_ptr<WaveformContainer> panel;
    std::vector<WaveformRecord> records;
    AudioRun::Signal output;

    ProcessorPanel (double rate, float driveDb, float lookaheadMs)
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        TestHelpers::setPlain (*p, "typeLimiter1Slot1", 0.0f);
        TestHelpers::setPlain (*p, "lookaheadLimiter1Slot1", lookaheadMs);
        TestHelpers::setPlain (*p, "drive", driveDb);
        for (const auto* id : { "waveformInputRaw", "waveformOutput", "waveformGainReduction" })
            TestHelpers::setPlain (*p, id, 1.0f);
        p->setRateAndBufferSizeDetails (rate, 512); // as a host does before preparing
        p->prepareToPlay (rate, 512);
        display.emplace (*p);
        panel = std::make_unique<WaveformContainer> (p->getParameters(), *p);
        parent.setBounds (0, 0, 1000, 320);
        parent.addAndMakeVisible (*panel);
        panel->setBounds (parent.getLocalBounds());
        p->getDisplayRings().waveformFifo.skipReady (1);
    }

    /** Plays the signal in host blocks, draining the panel and reader 1 as the views would. */
    void play (const AudioRun::Signal& in)
    {
        constexpr int block = 512;
        output = { std::vector<float> (in.left.size()), std::vector<float> (in.right.size()) };
        for (int start = 0; start < in.size(); start += 16 * block)
        {
            const auto n = std::min (16 * block, in.size() - start);
            AudioRun::Signal part { { in.left.begin() + start, in.left.begin() + start + n }, { in.right.begin() + start, in.right.begin() + start + n } };
            const auto out = AudioRun::run (*p, part, block);
            std::copy (out.left.begin(), out.left.end(), output.left.begin() + start);
            std::copy (out.right.begin(), out.right.end(), output.right.begin() + start);
            drain();
        }
    }

    void drain()
    {
        auto& rings = p->getDisplayRings();
        WaveformRecord r;
        while (rings.waveformFifo.readRecord (1, r))
            records.push_back (r);
        for (int i = 0; i < 200 && rings.waveformFifo.getNumReady (WaveformContainer::waveformReader) > 0; ++i)
            panel->tick();
    }
};

float meanDb (float left, float right)
{
    return 20.0f * std::log10 ((std::abs (left) + std::abs (right)) * 0.5f);
}
} // namespace

// Guards against the gain trace or the output trace being drawn against the wrong sample: the
// input arrives undelayed, the output the reported latency later, and the deepest gain must sit
// on the output's spike, in the records and in the columns.
TEST (WaveformThroughProcessor, ASpikeAfterSilenceShowsItsDeepestGainOnTheOutputsSpike)
{
    ProcessorPanel t (48000.0, 6.0f, 15.0f);
    const auto latency = t.p->getReportedLatencySamples();
    ASSERT_GT (latency, 480) << "a long lookahead";

    const int length = 96000, spikeAt = 1024 * 47 + 900; // the output lands in the next column
    AudioRun::Signal in { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    in.left[(size_t) spikeAt] = in.right[(size_t) spikeAt] = 1.0f;
    t.play (in);

    ASSERT_EQ ((int) t.records.size(), length);
    size_t inputPeak = 0, outputPeak = 0, deepest = 0;
    for (size_t i = 0; i < t.records.size(); ++i)
    {
        const auto& r = t.records[i];
        ASSERT_EQ (r.sampleIndex, t.records[0].sampleIndex + i) << "one record per sample, in order";
        if (std::abs (r.inputLeft) > std::abs (t.records[inputPeak].inputLeft))
            inputPeak = i;
        if (std::abs (r.outputLeft) > std::abs (t.records[outputPeak].outputLeft))
            outputPeak = i;
        if (std::min (r.gainLeft, r.gainRight) < std::min (t.records[deepest].gainLeft, t.records[deepest].gainRight))
            deepest = i;
    }
    EXPECT_EQ ((int) inputPeak, spikeAt);
    EXPECT_EQ ((int) outputPeak, spikeAt + latency) << "the output leaves the reported latency later";
    // The engine's envelope may also reach that depth earlier (it follows the undelayed input),
    // but the output's spike sample carries the deepest gain.
    const auto deepestGain = std::min (t.records[deepest].gainLeft, t.records[deepest].gainRight);
    EXPECT_FLOAT_EQ (std::min (t.records[outputPeak].gainLeft, t.records[outputPeak].gainRight), deepestGain) << "the deepest gain falls on the output's spike";
    EXPECT_LT (deepestGain, 0.9f) << "the spike was limited";
    EXPECT_NEAR (t.records[outputPeak].outputLeft, t.output.left[(size_t) (spikeAt + latency)], 1.0e-6f);

    // In the columns: GR's dip lies in OUT's spike column.
    const auto& history = t.panel->getCore().getHistory();
    std::vector<float> inputs, outputs, reductions;
    const auto columns = history.copyLastAll (200, 0, inputs, outputs, reductions);
    ASSERT_EQ (columns, length / 1024);
    const auto outColumn = std::max_element (outputs.begin(), outputs.end()) - outputs.begin();
    const auto deepestColumn = *std::min_element (reductions.begin(), reductions.end());
    EXPECT_LT (deepestColumn, -1.0f);
    EXPECT_FLOAT_EQ (reductions[(size_t) outColumn], deepestColumn) << "GR's dip sits in OUT's spike column";
    EXPECT_NEAR (deepestColumn, 20.0f * std::log10 (deepestGain), 1.0e-3f);
}

// Guards against the panel showing levels other than the processor's own: 3 s of silence, 1 s of
// 997 Hz at -6 dBFS driven into limiting, 2 s of silence. IN lies at -6 dB over the ages 3 s to
// 2 s; OUT and GR there read the processor's own output peak and its deepest gain.
TEST (WaveformThroughProcessor, AToneDrivenIntoLimitingLiesAtTheProcessorsOwnLevels)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        ProcessorPanel t (rate, 12.0f, 1.0f);
        const auto latency = t.p->getReportedLatencySamples();
        const auto length = (int) (6.0 * rate), toneStart = (int) (3.0 * rate), toneEnd = toneStart + (int) rate;
        const auto amplitude = std::pow (10.0f, -6.0f / 20.0f);
        AudioRun::Signal in { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
        for (int i = toneStart; i < toneEnd; ++i)
            in.left[(size_t) i] = in.right[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * (i - toneStart) / rate);
        t.play (in);

        // The processor's own figures, from its output buffer and the gains it wrote.
        auto outputPeakDb = -200.0f, deepestGain = 1.0f;
        for (int i = toneStart + latency + (int) (0.1 * rate); i < toneEnd + latency - (int) (0.1 * rate); ++i)
            outputPeakDb = std::max (outputPeakDb, meanDb (t.output.left[(size_t) i], t.output.right[(size_t) i]));
        for (const auto& r : t.records)
            deepestGain = std::min ({ deepestGain, r.gainLeft, r.gainRight });
        const auto deepestDb = 20.0f * std::log10 (deepestGain);
        ASSERT_LT (deepestDb, -3.0f) << "driven into limiting";

        const auto image = WidgetTest::snapshot (*t.panel);
        if (rate == 48000.0)
            WidgetTest::savePng (image, "panel-processor-tone", "waveform");
        const auto& inPoints = t.panel->getPainter().getPoints (0);
        const auto& outPoints = t.panel->getPainter().getPoints (1);
        const auto& grPoints = t.panel->getPainter().getPoints (2);
        const auto k = (int) inPoints.size();
        ASSERT_EQ ((int) outPoints.size(), k);
        ASSERT_EQ ((int) grPoints.size(), k);
        const auto expectedY = 40.0f + 250.0f * 8.0f / 18.0f;
        int inside = 0;
        for (int j = 0; j < k; ++j)
        {
            const auto x = 65.0f + (float) j * 925.0f / (float) k;
            if (x > 440.0f && x < 607.0f)
            {
                ++inside;
                EXPECT_NEAR (inPoints[(size_t) j], -6.0f, 0.1f) << x;
                EXPECT_NEAR (WaveformScale::yForDb (inPoints[(size_t) j], -16.0f, 250.0f), expectedY, 1.5f) << x;
                EXPECT_NEAR (outPoints[(size_t) j], outputPeakDb, 0.1f) << x << ": the processor's output peak";
                EXPECT_LE (grPoints[(size_t) j], 0.0f) << x;
                EXPECT_GE (grPoints[(size_t) j], deepestDb - 1.0e-3f) << x;
            }
            else if (x < 420.0f || x > 640.0f)
            {
                EXPECT_EQ (inPoints[(size_t) j], -100.0f) << x << ": silence, below the plot";
            }
        }
        EXPECT_GT (inside, 30);
        EXPECT_NEAR (*std::min_element (grPoints.begin(), grPoints.end()), deepestDb, 1.0e-3f) << "GR's deepest column is the deepest gain";

        // From the pixels: the input's line shows at its row inside the tone (under the output's
        // area there), and nothing marks that row in the silence.
        auto distance = [] (juce::Colour a, juce::Colour b)
        { return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()); };
        auto edgeAt = [&] (int x, float y)
        { return distance (image.getPixelAt (x, (int) y + 4), image.getPixelAt (x, (int) y - 4)); };
        EXPECT_GT (edgeAt (520, expectedY), edgeAt (300, expectedY) + 10);
    }
}

// A real leveling run in slow mode under the editor's panel: the panel feeds its timeline from
// the processor's rings, and the timeline opens, records, engages and folds by itself 3 s after
// engaging (the panel's own clock), its evidence kept.
TEST (WaveformThroughProcessor, ASlowLevelingRunRecordsOverThePanelAndFolds)
{
    AdaptiveTest::LevelingRun run (1);
    const YSRALimiterAudioProcessor::DisplayConsumer display (*run.p);
    run.p->setRateAndBufferSizeDetails (AdaptiveTest::rate, AdaptiveTest::blockSize);
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    juce::Component parent;
    parent.setBounds (0, 0, 1000, 720);
    WaveformContainer panel (run.p->getParameters(), *run.p);
    parent.addAndMakeVisible (panel);
    panel.setBounds (parent.getLocalBounds());
    panel.switchWaveformOn();
    const auto& model = panel.getOverlay().getModel();

    bool opened = false, recorded = false, engaged = false;
    double engagedAtMs = -1.0;
    std::optional<juce::Image> recording;
    ASSERT_TRUE (run.runUntil ([&]
        {
            const auto beforeTick = juce::Time::getMillisecondCounterHiRes();
            panel.tick();
            opened = opened || ! model.flags.collapsed;
            recorded = recorded || model.getPointCount() > 50;
            if (! engaged && model.flags.engaged)
            {
                engaged = true;
                engagedAtMs = beforeTick; // the fold's delay starts within this tick
                recording = WidgetTest::snapshot (panel);
            }
            return model.flags.autoCollapsed; },
        400.0));
    EXPECT_TRUE (opened);
    EXPECT_TRUE (recorded);
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - engagedAtMs, 3000.0) << "folded 3000 ms after engaging";
    EXPECT_TRUE (model.flags.collapsed);
    EXPECT_TRUE (panel.getOverlay().getEvidenceView().hasSnapshotShown()) << "the evidence outlives the fold";
    EXPECT_GT (panel.getCore().getHistory().getCount(), 1000) << "the panel's own history ran on";
    if (recording.has_value())
        WidgetTest::savePng (*recording, "panel-leveling-run-engaged", "waveform");
    WidgetTest::savePng (WidgetTest::snapshot (panel), "panel-leveling-run-folded", "waveform");
}

// Blocks as hosts send them (one frame, none, odd sizes, the announced size) reach the panel
// whole: one record per frame in order, a column per 1024 of them.
TEST (WaveformThroughProcessor, OddZeroAndOneFrameBlocksReachThePanelWhole)
{
    ProcessorPanel t (96000.0, 6.0f, 1.0f);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    const int sizes[] = { 1, 0, 7, 512, 1, 333, 0, 64 };
    int frames = 0;
    juce::Random random (5);
    for (int b = 0; frames < 96000; ++b)
    {
        const auto n = sizes[b % 8];
        block.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                block.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
        t.p->processBlock (block, midi);
        frames += n;
        if (b % 40 == 0)
            t.drain();
    }
    t.drain();
    ASSERT_EQ ((int) t.records.size(), frames);
    for (size_t i = 1; i < t.records.size(); ++i)
        ASSERT_EQ (t.records[i].sampleIndex, t.records[i - 1].sampleIndex + 1) << i;
    EXPECT_EQ (t.panel->getCore().getHistory().getCount(), frames / 1024);
    EXPECT_EQ (t.panel->getCore().getIntake()->getLapCount(), 0);
    EXPECT_EQ (t.panel->getCore().getIntake()->getResyncCount(), 0) << "the two readers stayed in step";
}
