#include "../support/AudioRunHelpers.h"

#include "analysis/LoudnessMeter.h"
#include "analysis/MeterWindowAnalyser.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <thread>

using namespace AudioRun;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<YSRALimiterAudioProcessor> preparedProcessor()
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    p->prepareToPlay (rate, blockSize);
    return p;
}

using DisplayConsumer = YSRALimiterAudioProcessor::DisplayConsumer;

std::vector<MeterRecord> drainMeters (DisplayRings& rings, int reader)
{
    std::vector<MeterRecord> records;
    MeterRecord r;
    while (rings.meterFifo.readRecord (reader, r))
        records.push_back (r);
    return records;
}
} // namespace

TEST (ProcessorFeedsWiring, ConstructionAttachesTheFeedsAndCreatesARunningPolarThread)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    EXPECT_NE (p->displayFeed, nullptr);
    EXPECT_NE (p->loudnessFeed, nullptr);
    EXPECT_NE (p->blockHealthAnalyser, nullptr);
    ASSERT_NE (p->getVisualizationHub(), nullptr);
    EXPECT_TRUE (p->getVisualizationHub()->getPolarThread().isThreadRunning());
    EXPECT_EQ (p->getVisualizationHub()->getWaveformSource(), &p->getDisplayRings().waveformFifo);
    EXPECT_EQ (p->getMeterReadouts().get (3), 0.0f);
    EXPECT_EQ (p->getMeterReadouts().get (0), -100.0f);
}

// Every frame the engine pass sees reaches the rings once: input as it arrived, output as it
// left, and a bypassed block at unity gain outside the stereo-pair rings.
TEST (ProcessorFeedsWiring, ProcessedAndBypassedBlocksReachTheRings)
{
    auto p = preparedProcessor();
    const DisplayConsumer display (*p);
    auto& rings = p->getDisplayRings();
    const auto in = noise (blockSize, 0.25f);

    for (const bool bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "processed");
        setPlain (*p, "bypass", bypassed ? 1.0f : 0.0f);
        run (*p, in, blockSize); // the switch takes effect; later blocks are steady
        rings.meterFifo.skipReady (0);
        rings.vectorscopeFifo.skipReady (0);
        const auto counterBefore = rings.displaySampleCounter.load();

        const auto out = run (*p, in, blockSize);

        EXPECT_EQ (rings.displaySampleCounter.load(), counterBefore + blockSize);
        const auto records = drainMeters (rings, 0);
        ASSERT_EQ ((int) records.size(), blockSize);
        EXPECT_EQ (rings.vectorscopeFifo.getNumReady (0), bypassed ? 0 : blockSize);

        float smallestGain = 1.0f;
        for (int i = 0; i < blockSize; ++i)
        {
            const auto& r = records[(size_t) i];
            ASSERT_EQ (r.inputLeft, in.left[(size_t) i]) << i;
            ASSERT_EQ (r.inputRight, in.right[(size_t) i]) << i;
            if (bypassed)
            {
                ASSERT_EQ (r.outputLeft, r.inputLeft) << i;
                ASSERT_EQ (r.outputRight, r.inputRight) << i;
                ASSERT_EQ (r.gainLeft, 1.0f) << i;
            }
            else
            {
                ASSERT_EQ (r.outputLeft, out.left[(size_t) i]) << i;
                ASSERT_EQ (r.outputRight, out.right[(size_t) i]) << i;
            }
            smallestGain = std::min ({ smallestGain, r.gainLeft, r.gainRight });
        }
        EXPECT_GT (smallestGain, 0.0f);
        EXPECT_LE (smallestGain, 1.0f);
    }
}

TEST (ProcessorFeedsWiring, ResetMeterReadingsPutsEveryReadoutBack)
{
    auto p = preparedProcessor();
    setPlain (*p, "inputLevelingEnabled", 1.0f); // the light meters: readings in every block
    run (*p, sine ((int) rate / 2, 997.0, rate, 0.5f), blockSize);

    ASSERT_GT (p->getMeterReadouts().get (0), -30.0f);
    ASSERT_GT (p->getLoudnessMeter (0).getReading(), -30.0f);

    p->resetMeterReadings();

    const std::array<float, 12> expected { -100, -100, -100, 0, -100, -100, -100, -100, -100, 0, -100, -100 };
    EXPECT_EQ (p->getMeterReadouts().getAll(), expected);
    EXPECT_EQ (p->getLoudnessReadings().input.momentary.load(), -100.0f);
    EXPECT_EQ (p->getAnalysisWorker (0).getFigures().momentaryLufs, AnalysisWorker::initialLoudnessLufs);

    // The meters restart with the next block: one short block cannot give a reading yet.
    run (*p, sine (blockSize, 997.0, rate, 0.5f), blockSize);
    EXPECT_EQ (p->getLoudnessMeter (0).getReading(), -100.0f);
    EXPECT_EQ (p->getMeterReadouts().get (0), -100.0f);
}

// Guards against a re-activation (release, then prepare, which hosts do from their audio thread)
// joining and starting the metering and analysis threads instead of handing them the new rate.
TEST (ProcessorFeedsWiring, ReactivationKeepsEveryThreadAndHandsItTheNewRate)
{
    auto p = preparedProcessor();
    const DisplayConsumer display (*p); // the metering threads sleep while nothing is shown
    auto* hub = p->getVisualizationHub();
    auto* metering = hub->getMeteringThread (0);
    ASSERT_NE (metering, nullptr);
    for (int side = 0; side < 2; ++side)
    {
        ASSERT_TRUE (p->getAnalysisWorker (side).hasWorkerThread());
        ASSERT_EQ (p->getAnalysisWorker (side).getThreadStarts(), 1);
    }

    p->releaseResources();
    EXPECT_TRUE (p->getAnalysisWorker (0).hasWorkerThread());
    EXPECT_EQ (p->getLoudnessMeter (1).getReading(), -100.0f);

    p->prepareToPlay (96000.0, 256);
    EXPECT_EQ (p->getVisualizationHub(), hub);
    EXPECT_EQ (hub->getMeteringThread (0), metering);
    EXPECT_TRUE (metering->isThreadRunning());
    for (int side = 0; side < 2; ++side)
    {
        EXPECT_TRUE (p->getAnalysisWorker (side).hasWorkerThread());
        EXPECT_EQ (p->getAnalysisWorker (side).getThreadStarts(), 1);
        EXPECT_EQ (p->getAnalysisWorker (side).getFigures().momentaryLufs, AnalysisWorker::initialLoudnessLufs);
    }
    EXPECT_EQ (p->getLoudnessMeter (0).getSampleRate(), 96000.0);
    EXPECT_EQ (hub->getSampleRate(), 96000.0);

    // The metering thread resizes its 300 ms window to the new rate on its own.
    TestWait::until ([&]
        { return metering->getWindowLength() == MeterWindowAnalyser::windowLengthFor (96000.0); });
    EXPECT_EQ (metering->getWindowLength(), MeterWindowAnalyser::windowLengthFor (96000.0));
}

// The whole road from the engine pass to the figures the meter panels read: the processor is
// fed a sine 12 dB over its threshold and its display state must show the input peaks and the
// gain reduction that the gain trace carries once the metering thread has caught up.
TEST (ProcessorFeedsWiring, ThreadedDisplayStateShowsPeaksAndGainReductionOfASine)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    setPlain (*p, "threshold", -12.0f);
    p->prepareToPlay (rate, blockSize);
    const DisplayConsumer display (*p);
    auto& rings = p->getDisplayRings();
    auto* state = p->getDisplayState();
    ASSERT_NE (state, nullptr);

    const auto frames = (int) rate / 2;
    run (*p, sine (frames, 997.0, rate, 1.0f), blockSize); // left at 0 dBFS, right at −6.02 dBFS

    // What the gain trace says over the last 4096 frames, taken from a reader slot of our own.
    const auto records = drainMeters (rings, 0);
    ASSERT_EQ ((int) records.size(), frames);
    float expectedReduction = 0.0f;
    for (auto i = records.size() - 4096; i < records.size(); ++i)
        expectedReduction = std::max (expectedReduction, MeterWindowAnalyser::gainReductionDb (records[i].gainLeft));

    // The metering thread's last pass publishes after it has drained the ring: wait, with a
    // bound a busy machine cannot reach, until both blocks carry the end of the sine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    auto published = [&]
    {
        const auto drained = rings.meterFifo.getNumReady (VisualizationHub::firstMeterReaderSlot) == 0
                             && rings.meterFifo.getNumReady (VisualizationHub::secondMeterReaderSlot) == 0;
        if (! drained)
            return false;
        for (const auto& block : state->blocks)
            if (! block.fresh.load() || std::abs (block.get (MeterBlock::gainReductionPeakLeft) - expectedReduction) > 0.1f)
                return false;
        return true;
    };
    while (! published() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    ASSERT_TRUE (published());

    for (const auto& block : state->blocks)
    {
        EXPECT_NEAR (block.get (MeterBlock::peakInputLeft), 0.0f, 0.05f);
        EXPECT_NEAR (block.get (MeterBlock::peakInputRight), -6.02f, 0.05f);
        // The left peak lands on the threshold less the 0.1 dB output headroom, 12 dB down,
        // and the panel shows the reduction that the trace carries.
        EXPECT_NEAR (block.get (MeterBlock::peakOutputLeft), -12.1f, 0.1f);
        EXPECT_NEAR (block.get (MeterBlock::gainReductionPeakLeft), 12.0f, 0.1f);
        EXPECT_NEAR (block.get (MeterBlock::gainReductionPeakLeft), expectedReduction, 0.1f);
        EXPECT_GT (block.get (MeterBlock::gainReductionMeanLeft), 0.0f);
        EXPECT_LT (block.get (MeterBlock::gainReductionMeanLeft), block.get (MeterBlock::gainReductionPeakLeft));
    }
}

// Guards against the message thread's reset of the readings racing the audio thread's feeds:
// blocks run on a thread of their own while the readings are reset and read, on both loudness
// roads; every figure stays finite and the workers keep running.
TEST (ProcessorFeedsWiring, ThreadedResetOfTheReadingsWhileBlocksRun)
{
    auto p = preparedProcessor();
    setPlain (*p, "loudnessMeterEnabled", 1.0f);
    setPlain (*p, "inputLevelingEnabled", 1.0f);
    const auto in = noise (blockSize * 200, 0.5f);
    std::atomic<bool> done { false };
    std::atomic<int> resets { 0 };

    // Blocks run at least until the readings were reset on both loudness roads, however the
    // two threads are scheduled.
    std::thread audio ([&]
        {
            juce::MidiBuffer midi;
            juce::AudioBuffer<float> block (2, blockSize);
            for (int offset = 0; offset < in.size() || resets.load() < 5; offset += blockSize)
            {
                const auto start = offset % in.size();
                block.copyFrom (0, 0, in.left.data() + start, blockSize);
                block.copyFrom (1, 0, in.right.data() + start, blockSize);
                p->processBlock (block, midi);
            }
            done.store (true); });

    while (! done.load())
    {
        p->resetMeterReadings();
        ++resets;
        if (resets == 3)
            setPlain (*p, "loudnessMeterEnabled", 0.0f); // the light meters from now on
        for (const auto v : p->getMeterReadouts().getAll())
            ASSERT_TRUE (std::isfinite (v));
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    audio.join();

    EXPECT_TRUE (p->getAnalysisWorker (0).hasWorkerThread());
    EXPECT_TRUE (std::isfinite (p->getLoudnessReadings().output.momentary.load()));
}

// Guards the engine pass's one call for both loudness sides, made after its chain: with input
// leveling on, the input meter must read, block by block, what a meter of its own fed the host's
// input blocks reads, also across the bypass (which feeds the input side alone), and the output
// meter must read too.
TEST (ProcessorFeedsWiring, TheLightInputMeterReadsTheHostsBlocksAfterTheChain)
{
    auto p = preparedProcessor();
    setPlain (*p, "inputLevelingEnabled", 1.0f);
    setPlain (*p, "drive", 12.0f);
    const auto in = noise ((int) rate, 0.5f);
    LoudnessMeter plain;
    plain.prepare (rate);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, blockSize);
    const int sizes[] = { 512, 1, 300, 17, 512, 64 };
    int step = 0;
    for (int start = 0; start < in.size(); ++step)
    {
        const auto n = std::min (sizes[step % 6], in.size() - start);
        setPlain (*p, "bypass", step >= 30 && step < 36 ? 1.0f : 0.0f);
        block.setSize (2, n, false, false, true);
        block.copyFrom (0, 0, in.left.data() + start, n);
        block.copyFrom (1, 0, in.right.data() + start, n);
        plain.process (in.left.data() + start, in.right.data() + start, n);
        p->processBlock (block, midi);
        ASSERT_EQ (p->getLoudnessMeter (0).getReading(), plain.getReading()) << "block " << step << " at " << start;
        start += n;
    }
    EXPECT_GT (plain.getReading(), -20.0f) << "a real reading, not the floor";
    EXPECT_GT (p->getLoudnessMeter (1).getReading(), -40.0f);
}
