#include "AdaptiveEvaluationSupport.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace AdaptiveTest;
using namespace TestHelpers;

namespace
{
/** A processor with leveling on driven at its own rate and block size. */
struct HostRun
{
    std::unique_ptr<YSRALimiterAudioProcessor> p = makeProcessor();
    SteppedPinkNoise noise;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    double fs = rate;

    explicit HostRun (int laneMode)
    {
        setPlain (*p, "adaptShadowAnalysisMode", (float) laneMode);
        setPlain (*p, "adaptRampRateDbSec", 5.0f);
        setPlain (*p, "adaptBaselineMs", 1000.0f);
        setPlain (*p, "inputLevelingEnabled", 1.0f);
    }

    void prepare (double sampleRate, int blockSize)
    {
        fs = sampleRate;
        p->prepareToPlay (sampleRate, blockSize);
        block.setSize (2, blockSize, false, false, true);
    }

    template <typename Done>
    bool runUntil (Done&& done, double seconds)
    {
        for (int64_t processed = 0; processed < (int64_t) (seconds * fs); processed += block.getNumSamples())
        {
            noise.fill (block);
            p->processBlock (block, midi);
            if (done())
                return true;
        }
        return false;
    }
};
} // namespace

// Guards a host changing rate and block size while an evaluation runs: the shadows follow the
// new shape, the lanes are timed at the new rate and a fresh evaluation completes there.
TEST (AdaptiveHostDriving, ANewRateAndBlockSizeMidRunRestartsTheEvaluationAtTheNewShape)
{
    struct Case
    {
        double fromRate;
        int fromBlock;
        double toRate;
        int toBlock;
    };
    for (const auto& c : { Case { 44100.0, 256, 192000.0, 2048 }, Case { 192000.0, 2048, 44100.0, 64 } })
    {
        SCOPED_TRACE (juce::String (c.fromRate) + " -> " + juce::String (c.toRate));
        HostRun run (1);
        run.prepare (c.fromRate, c.fromBlock);
        ASSERT_TRUE (run.runUntil ([&]
            { return run.p->adaptivePhase.load() == 2; },
            20.0))
            << "lane B took over before the change";

        run.prepare (c.toRate, c.toBlock);
        for (int i = 0; i < 3; ++i)
        {
            auto* shadow = run.p->getShadowProcessor (i);
            EXPECT_EQ (shadow->getPreparedBlockSize(), c.toBlock) << i;
            EXPECT_EQ (shadow->getLevelWindow().getLength(), (int) std::lround (0.3 * c.toRate)) << i;
        }
        EXPECT_FALSE (run.p->adaptiveRunActive.load()) << "the old run ended with the preparation";

        ASSERT_TRUE (run.runUntil ([&]
            { return run.p->adaptiveRunActive.load(); },
            0.1));
        EXPECT_EQ (run.p->lanes.shadowLaneDelaySamples.load(), (int32_t) std::lround (0.25 * c.toRate))
            << "a quarter second at the new rate";
        ASSERT_TRUE (run.runUntil ([&]
            { return run.p->adaptivePhase.load() == 5; },
            30.0));
        const auto offset = run.p->adaptiveDriveOffsetDb.load();
        EXPECT_TRUE (offset > 0.0f && offset <= 12.0001f) << offset;
        EXPECT_EQ (run.p->getShadowProcessor (0)->runCounter.load(), 2u) << "one run at each shape";
    }
}

// Guards against a release leaving an evaluation that no shadow carries any more (shown busy
// for good, its first shadow running forever): the release abandons it, and the evaluation
// starts afresh once prepared again.
TEST (AdaptiveHostDriving, ReleasedMidRunThenPreparedAgainEvaluatesAfresh)
{
    HostRun run (1);
    run.prepare (rate, blockSize);
    ASSERT_TRUE (run.runUntil ([&]
        { return run.p->adaptivePhase.load() >= 2; },
        20.0));

    run.p->releaseResources();
    EXPECT_FALSE (run.p->isAdaptiveEvaluationBusy());
    EXPECT_FALSE (run.p->adaptiveRunActive.load());
    EXPECT_EQ (run.p->adaptivePhase.load(), 0);
    EXPECT_EQ (run.p->adaptiveDriveOffsetDb.load(), 0.0f);

    // Some hosts keep calling after a release: whatever comes out stays finite.
    for (const auto n : { 512, 1, 0, 300 })
    {
        run.block.setSize (2, n, false, false, true);
        run.noise.fill (run.block);
        run.p->processBlock (run.block, run.midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (std::isfinite (run.block.getSample (c, i)));
    }

    run.prepare (rate, blockSize);
    ASSERT_TRUE (run.runUntil ([&]
        { return run.p->adaptivePhase.load() == 5; },
        30.0));
    EXPECT_GT (run.p->adaptiveDriveOffsetDb.load(), 0.0f);
    EXPECT_EQ (run.p->adaptiveFinalisedStamp.load(), run.p->lanes.evidenceCRun.load());
}

// Guards against off-line rendering advancing or breaking an evaluation: the shadows stop
// while it renders off line and the same evaluation completes once it plays in real time.
TEST (AdaptiveHostDriving, RenderingOfflineMidRunPausesTheShadowsUntilRealTimeResumes)
{
    HostRun run (1);
    run.prepare (rate, blockSize);
    ASSERT_TRUE (run.runUntil ([&]
        { return run.p->adaptivePhase.load() == 2; },
        20.0));
    const auto phase = run.p->adaptivePhase.load();
    uint64_t positions[3] {};
    for (int i = 0; i < 3; ++i)
        positions[i] = run.p->getShadowProcessor (i)->getRunSamplePosition();

    run.p->setNonRealtime (true);
    run.runUntil ([]
        { return false; },
        3.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (run.p->getShadowProcessor (i)->getRunSamplePosition(), positions[i]) << i;
    EXPECT_EQ (run.p->adaptivePhase.load(), phase);

    run.p->setNonRealtime (false);
    ASSERT_TRUE (run.runUntil ([&]
        { return run.p->adaptivePhase.load() == 5; },
        30.0));
    EXPECT_EQ (run.p->getShadowProcessor (0)->runCounter.load(), 1u) << "the same evaluation went on";
    EXPECT_GT (run.p->adaptiveDriveOffsetDb.load(), 0.0f);
}

// Guards the lane timing against how the host cuts its blocks: one-frame and empty blocks warm
// lane B on the very frame a quarter second after the start, and the lanes still complete.
TEST (AdaptiveHostDriving, OneFrameAndEmptyBlocksKeepTheLanesSampleExactAndComplete)
{
    LevelingRun run (1);
    auto& p = *run.p;
    juce::AudioBuffer<float> block (2, blockSize);
    auto feed = [&] (int n)
    {
        block.setSize (2, n, false, false, true);
        run.noise.fill (block);
        p.processBlock (block, run.midi);
    };

    feed (1);
    ASSERT_TRUE (p.adaptiveRunActive.load()) << "started at the end of the first frame";
    int64_t sinceStart = 0;
    const int sizes[] = { 1, 0, 2, 1, 0, 3 };
    for (int k = 0; sinceStart < 11999; ++k)
    {
        const auto n = (int) std::min<int64_t> (sizes[k % 6], 11999 - sinceStart);
        feed (n);
        sinceStart += n;
    }
    EXPECT_FALSE (p.lanes.laneBWarm.load());
    feed (0);
    EXPECT_FALSE (p.lanes.laneBWarm.load()) << "an empty block counts nothing";
    feed (1);
    EXPECT_TRUE (p.lanes.laneBWarm.load()) << "warm on frame 12000";

    const int mixed[] = { 1, 0, 7, 512, 3, 129, 1 };
    int64_t k = 0;
    const auto complete = run.runUntil ([&]
        {
        feed (mixed[k++ % 7]);
        return p.adaptivePhase.load() == 5; });
    ASSERT_TRUE (complete);
    EXPECT_GT (p.adaptiveDriveOffsetDb.load(), 0.0f);
}

// Guards the shadows against what the host may send: non-finite samples and huge ones neither
// poison the evaluation nor leave the level window reading wrong once they have passed.
TEST (AdaptiveHostDriving, NonFiniteAndHugeInputLeaveTheEvaluationSound)
{
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e30f, -3.0e5f })
    {
        SCOPED_TRACE (bad);
        LevelingRun run (0);
        auto& p = *run.p;
        run.runUntil ([]
            { return false; },
            1.5);
        run.noise.fill (run.block);
        for (int i = 0; i < blockSize; i += 3)
            run.block.setSample (i % 2, i, bad);
        p.processBlock (run.block, run.midi);

        // One second of clean input; the window then holds only the last 0.3 s of it.
        std::vector<float> left, right;
        for (int b = 0; b < 94; ++b)
        {
            run.noise.fill (run.block);
            left.insert (left.end(), run.block.getReadPointer (0), run.block.getReadPointer (0) + blockSize);
            right.insert (right.end(), run.block.getReadPointer (1), run.block.getReadPointer (1) + blockSize);
            p.processBlock (run.block, run.midi);
        }
        const auto& window = p.getShadowProcessor (0)->getLevelWindow();
        auto levelOfLast = [&] (const std::vector<float>& x)
        {
            double sum = 0.0;
            for (auto i = x.size() - (size_t) window.getLength(); i < x.size(); ++i)
                sum += (double) x[i] * x[i];
            return (float) (10.0 * std::log10 (sum / window.getLength()));
        };
        EXPECT_NEAR (window.levelDb (0), levelOfLast (left), 0.05f);
        EXPECT_NEAR (window.levelDb (1), levelOfLast (right), 0.05f);

        run.runUntil ([]
            { return false; },
            28.0);
        const auto offset = p.adaptiveDriveOffsetDb.load();
        EXPECT_TRUE (std::isfinite (offset) && offset >= 0.0f && offset <= 12.0001f) << offset;
        EXPECT_NE (p.adaptiveFinalisedStamp.load(), 0u) << "the evaluation finished";
    }
}

// Guards the idle cost once leveling is switched off again: no shadow processes a frame.
TEST (AdaptiveHostDriving, LevelingSwitchedOffLeavesEveryShadowIdle)
{
    LevelingRun run (1);
    run.runUntil ([&]
        { return run.p->adaptivePhase.load() >= 2; },
        20.0);
    setPlain (*run.p, "inputLevelingEnabled", 0.0f);
    run.processBlock();
    uint64_t positions[3] {};
    for (int i = 0; i < 3; ++i)
        positions[i] = run.p->getShadowProcessor (i)->getRunSamplePosition();
    run.runUntil ([]
        { return false; },
        3.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (run.p->getShadowProcessor (i)->getRunSamplePosition(), positions[i]) << i;
    EXPECT_FALSE (run.p->isAdaptiveEvaluationBusy());
}

// Guards the audio thread while a host thread loads states and flips leveling and the lane
// mode, and the message thread prepares and installs: no allocation, no lock, no hang, no
// race between a cancel on the audio thread and the message thread preparing the shadows
// (both emptied the settings rings), and the shadows carry an evaluation afterwards.
TEST (AdaptiveHostDrivingThreaded, StateLoadsAndLevelingChangesFromAHostThreadWhileShadowsRun)
{
    juce::MemoryBlock states[2];
    for (int s = 0; s < 2; ++s)
    {
        auto source = makeProcessor();
        setPlain (*source, "inputLevelingEnabled", (float) s);
        setPlain (*source, "adaptShadowAnalysisMode", (float) s);
        setPlain (*source, "adaptRampRateDbSec", 5.0f);
        setPlain (*source, "adaptBaselineMs", 1000.0f);
        source->getStateInformation (states[s]);
    }

    LevelingRun run (0, false);
    auto& p = *run.p;
    std::atomic<bool> hostDone { false };
    AudioThreadFeed feed (run, { 512, 1, 37, 0, 511, 300, 2 });

    std::thread host ([&]
        {
        juce::Random random (7);
        for (int i = 0; i < 120; ++i)
        {
            switch (random.nextInt (4))
            {
                case 0: p.setStateInformation (states[i % 2].getData(), (int) states[i % 2].getSize()); break;
                case 1: setPlain (p, "inputLevelingEnabled", (float) random.nextInt (2)); break;
                case 2: setPlain (p, "adaptShadowAnalysisMode", (float) random.nextInt (2)); break;
                default: p.requestInputLevelingReset(); break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (random.nextInt (15)));
        }
        p.setStateInformation (states[1].getData(), (int) states[1].getSize());
        hostDone.store (true); });

    while (! hostDone.load())
        pumpMessages (5);
    host.join();
    pumpMessages (50);

    // The last state has leveling on: its evaluation runs on prepared shadows. The message
    // thread's poll prepares them, whenever a loaded machine lets it run; the feed does not
    // wait for it.
    auto* first = p.getShadowProcessor (0);
    const auto startBlocks = feed.blocks.load();
    EXPECT_TRUE (TestHelpers::pumpMessagesUntil ([&]
        { return feed.blocks.load() >= startBlocks + 300 && first->getPreparedBlockSize() == blockSize && first->runCounter.load() > 0; },
        30000));
    feed.stop();

    EXPECT_GT (plain (p, "inputLevelingEnabled"), 0.5f);
    EXPECT_EQ (first->getPreparedBlockSize(), blockSize);
    EXPECT_GT (first->runCounter.load(), 0u);

    // The shadows as they were left carry a fresh evaluation.
    p.requestInputLevelingReset();
    const auto runs = first->runCounter.load();
    for (int b = 0; b < 20; ++b)
        run.processBlock();
    EXPECT_EQ (first->runCounter.load(), runs + 1);
    EXPECT_TRUE (p.adaptiveRunActive.load());
    EXPECT_GT (first->getRunSamplePosition(), 0u) << "the shadows run";
    EXPECT_EQ (feed.allocations.load(), 0u);
    EXPECT_EQ (feed.locks.load(), 0u);
}

// Guards the bypass cost: while "bypass" holds off the start of an evaluation, no shadow runs
// a chain pass for it; the evaluation starts once bypass ends.
TEST (AdaptiveHostDriving, BypassRunsNoShadowUntilTheEvaluationCanStart)
{
    for (const auto mode : { 0, 1 })
    {
        SCOPED_TRACE (mode);
        auto p = makeProcessor();
        setPlain (*p, "adaptShadowAnalysisMode", (float) mode);
        setPlain (*p, "bypass", 1.0f);
        setPlain (*p, "inputLevelingEnabled", 1.0f);
        p->prepareToPlay (rate, blockSize);
        SteppedPinkNoise noise;
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        auto process = [&] (int blocks)
        {
            for (int b = 0; b < blocks; ++b)
            {
                noise.fill (block);
                p->processBlock (block, midi);
            }
        };

        process (200);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (p->getShadowProcessor (i)->getRunSamplePosition(), 0u) << i;
        EXPECT_FALSE (p->adaptiveRunActive.load());

        setPlain (*p, "bypass", 0.0f);
        process (10);
        EXPECT_TRUE (p->adaptiveRunActive.load());
        EXPECT_GT (p->getShadowProcessor (0)->getRunSamplePosition(), 0u);
    }
}
