#include "support/AllocationCounter.h"
#include "support/AudioRunHelpers.h"
#include "support/MessagePump.h"
#include "support/ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

/** What the audio thread of the host-like run does between blocks. */
struct Reactivation
{
    double sampleRate;
    int blockSize;
};

/** A host in miniature: blocks paced in real time on an audio thread, which also re-activates
    the processor between blocks (release, then prepare); a second thread moves parameters as
    automation or a script would; the test's own thread runs the message loop and opens and
    closes a display, so the metering threads have records to read. */
struct HostRun
{
    YSRALimiterAudioProcessor& p;
    std::vector<Reactivation> reactivations;
    int blocksBetweenReactivations = 40;
    std::chrono::milliseconds length { 2500 };
    /** Switches moved besides the limiter settings (id, plain off, plain on). */
    std::vector<std::pair<const char*, std::pair<float, float>>> switches;

    std::atomic<bool> audioDone { false };
    std::atomic<int> reactivationCount { 0 };
    std::atomic<bool> outputFinite { true };

    void audioThread()
    {
        juce::Random rng (7);
        const auto in = AudioRun::noise (8192, 1.5f);
        juce::AudioBuffer<float> block (2, 4096);
        juce::MidiBuffer midi;
        auto rate = p.getPreparedSampleRate();
        auto maxBlock = p.getBlockSize();
        const auto start = Clock::now();
        double framesDone = 0.0;
        size_t next = 0;

        for (int b = 1; Clock::now() - start < length; ++b)
        {
            // Odd sizes, single frames, empty blocks and now and then more than announced.
            const auto pick = rng.nextInt (20);
            const auto n = pick == 0 ? 0 : pick == 1 ? 1
                                       : pick == 2   ? maxBlock + 37
                                                     : 1 + rng.nextInt (maxBlock);
            block.setSize (2, n, false, false, true);
            const auto offset = rng.nextInt (8192 - 4096);
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, (c == 0 ? in.left : in.right).data() + offset, n);
            p.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (block.getSample (c, i)))
                        outputFinite.store (false);

            // Paced as a sound card would: the next block is due when this one has played.
            framesDone += n;
            std::this_thread::sleep_until (start + std::chrono::microseconds ((int64_t) (framesDone / rate * 1.0e6)));

            if (b % blocksBetweenReactivations == 0 && ! reactivations.empty())
            {
                const auto r = reactivations[next++ % reactivations.size()];
                p.releaseResources();
                p.setRateAndBufferSizeDetails (r.sampleRate, r.blockSize);
                p.prepareToPlay (r.sampleRate, r.blockSize);
                rate = r.sampleRate;
                maxBlock = r.blockSize;
                reactivationCount.fetch_add (1);
            }
        }
        audioDone.store (true);
    }

    void parameterThread()
    {
        juce::Random rng (19);
        const std::pair<const char*, std::pair<float, float>> moves[] = {
            { "standardLookaheadL1S1", { 0.001f, 15.0f } },
            { "standardLookaheadL2S1", { 0.001f, 15.0f } },
            { "typeLimiter2Slot1", { 0.0f, 3.0f } },
            { "enabledSimpleLimiter2Slot1", { 0.0f, 1.0f } },
            { "tone", { 0.0f, 1.0f } },
            { "threshold", { -12.0f, 0.0f } },
            { "drive", { 0.0f, 12.0f } },
        };
        for (int i = 0; ! audioDone.load(); ++i)
        {
            // Mostly STANDARD on limiter 1, with a visit to another type now and then.
            TestHelpers::setPlain (p, "typeLimiter1Slot1", i % 25 == 24 ? (float) rng.nextInt (4) : 2.0f);
            const auto& [id, range] = moves[(size_t) rng.nextInt ((int) std::size (moves))];
            TestHelpers::setPlain (p, id, juce::jmap (rng.nextFloat(), range.first, range.second));
            if (! switches.empty() && i % 10 == 9)
            {
                const auto& [name, values] = switches[(size_t) rng.nextInt ((int) switches.size())];
                TestHelpers::setPlain (p, name, rng.nextBool() ? values.second : values.first);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    }

    /** The message loop, with a display opened and closed now and then. */
    void messageLoop()
    {
        std::optional<YSRALimiterAudioProcessor::DisplayConsumer> display;
        for (int i = 0; ! audioDone.load(); ++i)
        {
            if (i % 7 == 0)
                display.reset();
            else if (! display)
                display.emplace (p);
            TestHelpers::pumpMessages (10);
        }
    }

    void runAll()
    {
        std::thread audio ([this]
            { audioThread(); });
        std::thread parameters ([this]
            { parameterThread(); });
        messageLoop();
        audio.join();
        parameters.join();
        TestHelpers::pumpMessages (20);
    }
};

/** Release and prepare at 48 kHz / 512 on a thread of its own, as a host's audio thread does;
    returns what that allocated. */
std::size_t reactivateOnAnotherThread (YSRALimiterAudioProcessor& p)
{
    std::size_t allocations = 1;
    std::thread audio ([&]
        {
        ScopedAllocationCounter counter;
        p.releaseResources();
        p.prepareToPlay (48000.0, 512);
        allocations = counter.count(); });
    audio.join();
    return allocations;
}

std::unique_ptr<YSRALimiterAudioProcessor> preparedStandardProcessor (double rate, int block)
{
    auto p = TestHelpers::makeProcessor();
    TestHelpers::setPlain (*p, "typeLimiter1Slot1", 2.0f);
    TestHelpers::setPlain (*p, "loudnessMeterEnabled", 1.0f);
    p->setRateAndBufferSizeDetails (rate, block);
    p->prepareToPlay (rate, block);
    return p;
}
} // namespace

/** What a re-activation may not change: the worker threads started and the metering threads. */
struct ThreadCensus
{
    int workerStarts[2];
    const void* metering[2];

    explicit ThreadCensus (YSRALimiterAudioProcessor& p)
        : workerStarts { p.getAnalysisWorker (0).getThreadStarts(), p.getAnalysisWorker (1).getThreadStarts() }
        , metering { p.getVisualizationHub()->getMeteringThread (0), p.getVisualizationHub()->getMeteringThread (1) }
    {
    }

    bool operator== (const ThreadCensus& other) const
    {
        return std::equal (std::begin (workerStarts), std::end (workerStarts), std::begin (other.workerStarts))
               && std::equal (std::begin (metering), std::end (metering), std::begin (other.metering));
    }
};

// Guards against heap corruption and races when a host re-activates the processor from its
// audio thread between blocks (release, then prepare at the same or a new rate and block size)
// while the metering, analysis and polar threads run and parameters move on other threads; and
// against those re-activations joining and starting the processor's threads.
TEST (HostReactivationThreaded, StandardLimiterReactivatedFromTheAudioThread)
{
    auto p = preparedStandardProcessor (48000.0, 512);
    const ThreadCensus before (*p);
    ASSERT_EQ (before.workerStarts[0], 1);
    ASSERT_NE (before.metering[0], nullptr);

    HostRun run { *p, { { 48000.0, 512 }, { 48000.0, 512 }, { 44100.0, 512 }, { 48000.0, 256 }, { 96000.0, 1024 } } };
    run.runAll();

    EXPECT_TRUE (run.outputFinite.load());
    EXPECT_GE (run.reactivationCount.load(), 5);
    EXPECT_GT (p->getBlockFigures().processedBlockCount.load(), 100u);
    EXPECT_TRUE (ThreadCensus (*p) == before);
    EXPECT_TRUE (p->getAnalysisWorker (0).hasWorkerThread());
    EXPECT_TRUE (p->getAnalysisWorker (1).hasWorkerThread());
}

// Guards against a re-activation at the shape of the last preparation allocating, or joining and
// starting threads, on the host's audio thread; and against it leaving anything of the old
// stream behind: the output afterwards equals that of a processor prepared once.
TEST (HostReactivationThreaded, SameShapeReactivationOnTheAudioThreadIsCheapAndStartsAfresh)
{
    const auto in = AudioRun::noise (48000 / 2, 1.5f);
    auto fresh = preparedStandardProcessor (48000.0, 512);
    const auto expected = AudioRun::run (*fresh, in, 512);

    auto p = preparedStandardProcessor (48000.0, 512);
    AudioRun::run (*p, AudioRun::noise (48000 / 4, 1.0f, 9), 333); // an earlier stream in odd blocks
    TestHelpers::pumpMessages (20);
    const ThreadCensus before (*p);

    const auto allocations = reactivateOnAnotherThread (*p);

    EXPECT_TRUE (ThreadCensus (*p) == before);
    EXPECT_EQ (p->getReportedLatencySamples(), 58);

    const auto out = AudioRun::run (*p, in, 512);
    ASSERT_EQ (out.size(), expected.size());
    for (int i = 0; i < out.size(); ++i)
    {
        ASSERT_EQ (out.left[(size_t) i], expected.left[(size_t) i]) << i;
        ASSERT_EQ (out.right[(size_t) i], expected.right[(size_t) i]) << i;
    }

    SKIP_UNLESS_COUNTERS_AVAILABLE();
    EXPECT_EQ (allocations, 0u);
}

// Guards the adaptive drive against the same host: re-activations from the audio thread while
// leveling and the lane mode flip and the message thread prepares the shadows.
TEST (HostReactivationThreaded, ReactivatedWithInputLevelingFlippingWhileShadowsRun)
{
    auto p = preparedStandardProcessor (48000.0, 512);
    TestHelpers::setPlain (*p, "adaptBaselineMs", 300.0f);
    TestHelpers::setPlain (*p, "inputLevelingEnabled", 1.0f);

    HostRun run { *p, { { 48000.0, 512 }, { 44100.0, 512 }, { 48000.0, 256 }, { 96000.0, 1024 } } };
    run.switches = { { "inputLevelingEnabled", { 0.0f, 1.0f } }, { "adaptShadowAnalysisMode", { 0.0f, 1.0f } } };
    run.runAll();

    EXPECT_TRUE (run.outputFinite.load());
    EXPECT_GE (run.reactivationCount.load(), 4);
    EXPECT_GT (p->getShadowProcessor (0)->runCounter.load(), 0u) << "the shadows ran";
    const auto offset = p->adaptiveDriveOffsetDb.load();
    EXPECT_TRUE (std::isfinite (offset) && offset >= 0.0f && offset <= 12.0001f) << offset;
}

// Guards a same-shape re-activation with leveling on: the shadows are prepared again on the
// host's audio thread, which must allocate nothing there, and their evaluation starts afresh.
TEST (HostReactivationThreaded, SameShapeReactivationWithLevelingOnAllocatesNothing)
{
    auto p = preparedStandardProcessor (48000.0, 512);
    TestHelpers::setPlain (*p, "adaptShadowAnalysisMode", 1.0f);
    TestHelpers::setPlain (*p, "adaptBaselineMs", 300.0f);
    TestHelpers::setPlain (*p, "inputLevelingEnabled", 1.0f);
    ASSERT_TRUE (TestHelpers::pumpMessagesUntil ([&]
        { return p->getShadowProcessor (0)->getPreparedBlockSize() > 0; }))
        << "the message thread prepares the shadows";
    AudioRun::run (*p, AudioRun::noise (48000, 1.0f, 9), 333);
    ASSERT_GT (p->getShadowProcessor (0)->runCounter.load(), 0u);
    const auto runsBefore = p->getShadowProcessor (0)->runCounter.load();

    const auto allocations = reactivateOnAnotherThread (*p);

    AudioRun::run (*p, AudioRun::noise (48000 / 4, 1.0f, 3), 512);
    EXPECT_GT (p->getShadowProcessor (0)->runCounter.load(), runsBefore) << "a fresh evaluation started";
    EXPECT_EQ (p->getShadowProcessor (0)->getPreparedBlockSize(), 512);

    SKIP_UNLESS_COUNTERS_AVAILABLE();
    EXPECT_EQ (allocations, 0u);
}
