#include "analysis/VisualizationHub.h"
#include "analysis/DisplayFeed.h"
#include "analysis/MeterSmoother.h"
#include "analysis/ThreadStopping.h"

#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace
{
// Polls a condition for at most 30 seconds, far more than the threads need on a busy machine:
// they publish about every 16 ms.
bool eventually (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return condition();
}

juce::String osThreadName (juce::Thread& t)
{
    char name[32] = {};
    pthread_getname_np ((pthread_t) t.getThreadId(), name, sizeof (name));
    return name;
}

// Plays the audio thread: calls `writeBlock` every 2 ms until destroyed.
class Feeder
{
public:
    explicit Feeder (std::function<void()> writeBlock)
        : thread ([this, writeBlock]
            {
            while (! stopRequested.load())
            {
                writeBlock();
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            } })
    {
    }

    ~Feeder()
    {
        stopRequested = true;
        thread.join();
    }

private:
    std::atomic<bool> stopRequested { false };
    std::thread thread;
};
} // namespace

TEST (VisualizationHub, StartsWithInitialDisplayStateAndPolarThreadOnly)
{
    VisualizationHub hub;
    auto* state = hub.getDisplayState();
    ASSERT_NE (state, nullptr);

    for (const auto& block : state->blocks)
    {
        const auto levels = block.getAll();
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ (levels[i], -100.0f);
        for (size_t i = 8; i < 12; ++i)
            EXPECT_EQ (levels[i], 0.0f);
        EXPECT_FALSE (block.fresh.load());
        EXPECT_EQ (block.timestamp.load(), 0);
    }

    EXPECT_FALSE (hub.isRunning());
    EXPECT_EQ (hub.getSampleRate(), 48000.0);
    EXPECT_EQ (hub.getMeteringThread (0), nullptr);
    EXPECT_TRUE (hub.getPolarThread().isThreadRunning());
    EXPECT_FALSE (hub.pushPolarSample (0.1f, 0.2f)) << "nothing is taken before prepare";
    EXPECT_EQ (hub.getPolarPushCount(), 0u);
}

TEST (VisualizationHub, ThreadNamesAndReaderSlots)
{
    VisualizationHub hub;
    ASSERT_TRUE (hub.prepare (44100.0));

    auto& polar = hub.getPolarThread();
    EXPECT_EQ (polar.getThreadName(), "PolarProcessing");

    for (int i = 0; i < 2; ++i)
    {
        auto* t = hub.getMeteringThread (i);
        ASSERT_NE (t, nullptr);
        EXPECT_EQ (t->getThreadName(), "MeteringProcessing");
        EXPECT_EQ (t->getReaderSlot(), 6 + i);
        EXPECT_TRUE (t->isThreadRunning());
    }

    // The system sees the names too; Linux keeps 15 characters of the longer one.
    EXPECT_TRUE (eventually ([&]
        { return osThreadName (polar) == "PolarProcessing"; }));
    EXPECT_TRUE (eventually ([&]
        { return osThreadName (*hub.getMeteringThread (0)) == "MeteringProcess"; }));
}

// Guards against a hub prepared again at a new rate keeping the 300 ms windows of the first rate.
TEST (VisualizationHub, PreparedAgainAtANewRateUsesTheNewRate)
{
    VisualizationHub hub;
    ASSERT_TRUE (hub.prepare (44100.0));
    EXPECT_TRUE (eventually ([&]
        { return hub.getMeteringThread (0)->getWindowLength() == 13230; }));

    ASSERT_TRUE (hub.prepare (96000.0));
    EXPECT_TRUE (hub.isRunning());
    EXPECT_EQ (hub.getSampleRate(), 96000.0);
    EXPECT_EQ (hub.getPolarThread().getSampleRate(), 96000.0);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (hub.getMeteringThread (i)->getSampleRate(), 96000.0);
        EXPECT_TRUE (eventually ([&]
            { return hub.getMeteringThread (i)->getWindowLength() == 28800; }))
            << i;
    }
}

// Guards against a second prepare after shutdown using a display state that shutdown had freed.
TEST (VisualizationHub, ShutdownJoinsEveryThreadAndPrepareStartsThemAgain)
{
    VisualizationHub hub;
    ASSERT_TRUE (hub.prepare (48000.0));
    auto* state = hub.getDisplayState();

    hub.shutdown();
    EXPECT_FALSE (hub.isRunning());
    EXPECT_EQ (hub.getMeteringThread (0), nullptr);
    EXPECT_EQ (hub.getMeteringThread (1), nullptr);
    EXPECT_FALSE (hub.getPolarThread().isThreadRunning());
    EXPECT_FALSE (hub.pushPolarSample (0.0f, 0.0f));
    EXPECT_EQ (hub.getDisplayState(), state) << "panels may still hold the display state";
    EXPECT_FALSE (state->blocks[0].fresh.load());

    ASSERT_TRUE (hub.prepare (48000.0));
    EXPECT_TRUE (hub.getMeteringThread (0)->isThreadRunning());
    EXPECT_TRUE (hub.getPolarThread().isThreadRunning());
    hub.shutdown();
    hub.shutdown(); // a second one, as the destructor does, finds nothing to do
}

// Guards against a thread that misses its stop time-out being killed or deleted while it runs.
TEST (ThreadStopping, ALateThreadIsWaitedForNotKilled)
{
    struct Stubborn : juce::Thread
    {
        Stubborn()
            : juce::Thread ("Stubborn") {}
        void run() override
        {
            // Ignores the exit request for a while, as a thread stuck in a slow call would.
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            finished = true;
        }
        std::atomic<bool> finished { false };
    };

    Stubborn t;
    ASSERT_TRUE (t.startThread());
    EXPECT_FALSE (YSRAVisualization::stopAndJoin (t, 20));
    EXPECT_TRUE (t.finished.load()) << "run() completed rather than being cut off";
    EXPECT_FALSE (t.isThreadRunning());
}

TEST (VisualizationHub, ThreadedMeterFiguresReachTheDisplayState)
{
    auto fifo = std::make_unique<MeterFifo>();
    VisualizationHub hub;
    hub.setMeterSource (fifo.get());
    ASSERT_TRUE (hub.prepare (1000.0)); // a 300-record window, filled quickly

    {
        // Full-scale input, output limited by a gain of 0.5 on the left.
        Feeder feeder ([&]
            {
            for (int i = 0; i < 20; ++i)
                fifo->push (1, 1, 0.5f, 1, 0.5f, 1); });

        for (auto& block : hub.getDisplayState()->blocks)
        {
            EXPECT_TRUE (eventually ([&]
                { return block.fresh.load() && std::abs (block.get (MeterBlock::rmsOutputLeft) + 6.0206f) < 1.0e-3f
                         && std::abs (block.get (MeterBlock::gainReductionMeanLeft) - 6.0206f) < 1.0e-3f; }));
            EXPECT_NEAR (block.get (MeterBlock::peakInputLeft), 0.0f, 1.0e-3f);
            EXPECT_NEAR (block.get (MeterBlock::rmsInputRight), 0.0f, 1.0e-3f);
            EXPECT_NEAR (block.get (MeterBlock::peakOutputLeft), -6.0206f, 1.0e-3f);
            EXPECT_NEAR (block.get (MeterBlock::gainReductionPeakLeft), 6.0206f, 1.0e-3f);
            EXPECT_NEAR (block.get (MeterBlock::gainReductionPeakRight), 0.0f, 1.0e-3f);
            EXPECT_GT (block.timestamp.load(), 0);
        }
    }

    // Each thread drains its own slot; the other six are left alone.
    EXPECT_TRUE (eventually ([&]
        { return fifo->getNumReady (6) == 0 && fifo->getNumReady (7) == 0; }));
    EXPECT_GT (fifo->getNumReady (0), 0);
    EXPECT_EQ (fifo->getReadIndex (0), 0);
}

// Guards against the window keeping records from before a pause (no audio, or no display open
// so nothing was written): the first levels after it mixed in what played minutes ago.
TEST (VisualizationHub, ThreadedWindowStartsAfreshAfterAPauseLongerThanItself)
{
    auto fifo = std::make_unique<MeterFifo>();
    MeterBlock block;
    YSRAVisualization::MeteringProcessingThread thread (6, block);
    thread.setMeterSource (fifo.get());
    thread.prepare (1000.0); // a 300-record window
    {
        Feeder feeder ([&]
            {
            for (int i = 0; i < 20; ++i)
                fifo->push (1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); });
        ASSERT_TRUE (eventually ([&]
            { return std::abs (block.get (MeterBlock::rmsInputLeft)) < 1.0e-3f; }))
            << "full scale fills the window";
    }
    ASSERT_TRUE (eventually ([&]
        { return fifo->getNumReady (6) == 0; }));

    std::this_thread::sleep_for (std::chrono::milliseconds (400));
    const auto before = block.timestamp.load();
    for (int i = 0; i < 10; ++i)
        fifo->push (0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_TRUE (eventually ([&]
        { return block.timestamp.load() != before; }));
    EXPECT_LT (block.get (MeterBlock::rmsInputLeft), -90.0f) << "the full-scale records before the pause are gone";
    EXPECT_EQ (block.get (MeterBlock::peakInputLeft), -100.0f);
    thread.stop();
}

TEST (VisualizationHub, ThreadedPolarFiguresOfTheInputPairs)
{
    VisualizationHub hub;
    ASSERT_TRUE (hub.prepare (1000.0));

    // In-phase sine at 0.5 peak: RMS 20 log10 (0.5 / sqrt 2), correlation +1.
    for (int i = 0; i < 300; ++i)
    {
        const auto s = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * i / 20.0);
        ASSERT_TRUE (hub.pushPolarSample (s, s));
    }

    const auto& f = hub.getPolarFigures();
    ASSERT_TRUE (eventually ([&]
        { return f.pairsRead.load() == 300; }));
    EXPECT_TRUE (f.fresh.load());
    EXPECT_NEAR (f.rmsLeftDb.load(), -9.0309f, 1.0e-2f);
    EXPECT_NEAR (f.rmsRightDb.load(), -9.0309f, 1.0e-2f);
    EXPECT_NEAR (f.correlation.load(), 1.0f, 1.0e-4f);
    EXPECT_EQ (f.lastCounter.load(), 299u);

    for (int i = 0; i < 300; ++i)
    {
        const auto s = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * i / 20.0);
        ASSERT_TRUE (hub.pushPolarSample (s, -s));
    }
    EXPECT_TRUE (eventually ([&]
        { return f.pairsRead.load() == 600 && f.correlation.load() < -0.9999f; }));

    hub.setEnabled (false);
    EXPECT_FALSE (hub.pushPolarSample (0.5f, 0.5f));
    EXPECT_EQ (hub.getPolarPushCount(), 600u);
}

// Guards against the 300 ms running sums drifting: silence after long loud noise read a
// correlation of +-1 (and levels above the floor) instead of 0.
TEST (VisualizationHub, ThreadedPolarFiguresReadZeroOnSilenceAfterLongNoise)
{
    VisualizationHub hub;
    ASSERT_TRUE (hub.prepare (48000.0));
    const auto& f = hub.getPolarFigures();

    juce::Random random (77);
    int64_t pushed = 0;
    const auto pushAll = [&] (int count, auto&& pair)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto [l, r] = pair();
            // The ring holds 8192: let the thread catch up before it fills.
            if (hub.getPolarPushCount() - (uint64_t) f.pairsRead.load() > 8000)
                ASSERT_TRUE (eventually ([&]
                    { return (uint64_t) f.pairsRead.load() + 200 > hub.getPolarPushCount(); }));
            ASSERT_TRUE (hub.pushPolarSample (l, r));
            ++pushed;
        }
    };

    // 60 s of full-scale noise at 48 kHz, partly correlated.
    pushAll (48000 * 60, [&]
        {
        const auto a = random.nextFloat() * 2.0f - 1.0f, b = random.nextFloat() * 2.0f - 1.0f;
        return std::pair { a, 0.7f * a - 0.3f * b }; });
    // Then two windows of silence.
    pushAll (2 * 14400 + 10, []
        { return std::pair { 0.0f, 0.0f }; });

    ASSERT_TRUE (eventually ([&]
        { return f.pairsRead.load() == pushed; }));
    EXPECT_EQ (f.correlation.load(), 0.0f);
    EXPECT_EQ (f.rmsLeftDb.load(), -100.0f);
    EXPECT_EQ (f.rmsRightDb.load(), -100.0f);
}

// Guards against reader slots nobody drains blocking every polar push once the ring went round.
TEST (PolarSampleRing, OnlyAttachedReadersHoldTheWriterBack)
{
    auto ring = std::make_unique<PolarSampleRing>();

    // Nobody attached: the ring never refuses, however far it goes round.
    for (uint64_t i = 0; i < 20000; ++i)
        ASSERT_TRUE (ring->push (0.0f, 0.0f, i));

    ring->attachReader (2);
    EXPECT_EQ (ring->getNumReady (2), 0);
    for (uint64_t i = 0; i < 8191; ++i)
        ASSERT_TRUE (ring->push ((float) i, 0.0f, i)) << i;
    EXPECT_FALSE (ring->push (1.0f, 1.0f, 9999)) << "full for reader 2";
    EXPECT_EQ (ring->getNumReady (2), 8191);

    PolarSample s;
    ASSERT_TRUE (ring->read (2, s));
    EXPECT_EQ (s.counter, 0u);
    EXPECT_TRUE (ring->push (1.0f, 1.0f, 8191)) << "one slot free again";
    EXPECT_FALSE (ring->push (1.0f, 1.0f, 8192));

    ring->detachReader (2);
    EXPECT_TRUE (ring->push (1.0f, 1.0f, 8193));
}

// Guards against a reader number outside the polar ring's slots draining, moving or detaching
// reader 0 instead of doing nothing.
TEST (PolarSampleRing, ReadersOutsideTheSlotsReadNothingAndTouchNoOtherReader)
{
    auto ring = std::make_unique<PolarSampleRing>();
    ring->attachReader (0);
    for (uint64_t i = 0; i < 10; ++i)
        ASSERT_TRUE (ring->push ((float) i, 0.0f, i));

    for (const int reader : { PolarSampleRing::numReaders, 7, -1 })
    {
        SCOPED_TRACE (reader);
        PolarSample s;
        EXPECT_EQ (ring->getNumReady (reader), 0);
        EXPECT_FALSE (ring->read (reader, s));
        ring->attachReader (reader);
        ring->detachReader (reader);
        EXPECT_EQ (ring->getNumReady (0), 10) << "reader 0 untouched";
    }

    // Reader 0 is still attached: it still holds the writer back once the ring is full.
    for (uint64_t i = 10; i < 8191; ++i)
        ASSERT_TRUE (ring->push (0.0f, 0.0f, i)) << i;
    EXPECT_FALSE (ring->push (0.0f, 0.0f, 8191));

    PolarSample first;
    ASSERT_TRUE (ring->read (0, first));
    EXPECT_EQ (first.counter, 0u);
}

TEST (VisualizationHub, PolarPushesAreDroppedAndCountedWhenTheRingIsFull)
{
    // Pair by pair and a block at a time must store, count and stamp alike.
    for (const bool inBlocks : { false, true })
    {
        SCOPED_TRACE (inBlocks ? "blocks" : "pairs");
        VisualizationHub hub;
        ASSERT_TRUE (hub.prepare (48000.0));
        hub.getPolarRing().attachReader (1); // a reader that never drains

        const std::vector<float> left (9000, 0.25f), right (9000, -0.25f);
        int accepted = 0;
        if (inBlocks)
            for (int start = 0; start < 9000; start += 1000)
                accepted += hub.pushPolarBlock (left.data() + start, right.data() + start, 1000);
        else
            for (int i = 0; i < 9000; ++i)
                accepted += hub.pushPolarSample (left[(size_t) i], right[(size_t) i]) ? 1 : 0;

        EXPECT_EQ (accepted, 8191);
        EXPECT_EQ (hub.getPolarDropCount(), 9000u - 8191u);
        EXPECT_EQ (hub.getPolarPushCount(), 9000u);

        PolarSample first, last;
        ASSERT_TRUE (hub.getPolarRing().read (1, first));
        for (int i = 1; i < 8191; ++i)
            ASSERT_TRUE (hub.getPolarRing().read (1, last));
        EXPECT_EQ (first.counter, 0u);
        EXPECT_EQ (last.counter, 8190u);
        EXPECT_EQ (last.right, -0.25f);
        hub.getPolarRing().detachReader (1);
    }

    VisualizationHub unprepared;
    const float pair[1] = { 0.5f };
    EXPECT_EQ (unprepared.pushPolarBlock (pair, pair, 1), 0) << "nothing is taken before prepare";
}

TEST (VisualizationHub, ThreadedFeedFromASineShowsItsPeak)
{
    auto rings = std::make_unique<DisplayRings>();
    VisualizationHub hub;
    hub.setMeterSource (&rings->meterFifo);
    ASSERT_TRUE (hub.prepare (48000.0));

    std::atomic<int> blocksWritten { 0 };
    {
        // 0.8-peak 1 kHz sine in, output limited to half, as an engine pass hands it over.
        const int n = 96;
        std::vector<float> in ((size_t) n), out ((size_t) n), gain ((size_t) n, 0.5f);
        Feeder feeder ([&]
            {
            const float* inPtr[] = { in.data() };
            const float* outPtr[] = { out.data() };
            for (int i = 0; i < n; ++i)
            {
                in[(size_t) i] = 0.8f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * i / 48.0);
                out[(size_t) i] = 0.5f * in[(size_t) i];
            }
            DisplayFeed::writeProcessedBlock (*rings, inPtr, outPtr, 1, gain.data(), nullptr, n, DspStateRecord {}, 3.0f, &hub);
            ++blocksWritten; });

        const auto& block = hub.getDisplayState()->blocks[0];
        const float inPeakDb = 20.0f * std::log10 (0.8f);
        EXPECT_TRUE (eventually ([&]
            { return std::abs (block.get (MeterBlock::peakInputLeft) - inPeakDb) < 0.01f
                     && std::abs (block.get (MeterBlock::peakOutputRight) - (inPeakDb - 6.0206f)) < 0.01f
                     && std::abs (block.get (MeterBlock::gainReductionPeakRight) - 6.0206f) < 0.01f; }));
        EXPECT_TRUE (eventually ([&]
            { return hub.getPolarFigures().pairsRead.load() > 0; }));
    }

    // Every pair the feed offered was either drained or counted as dropped.
    EXPECT_EQ (hub.getPolarPushCount(), (uint64_t) blocksWritten.load() * 96u);
    EXPECT_TRUE (eventually ([&]
        { return (uint64_t) hub.getPolarFigures().pairsRead.load() + hub.getPolarDropCount() == hub.getPolarPushCount(); }));
}

// Guards against the metering and polar threads reading a fixed share per pass: at 192 kHz
// more arrives in an interval than that share, the backlog grows until the rings go round,
// records, pairs and overs are lost, and the meters run hundreds of milliseconds late.
TEST (VisualizationHub, ThreadedAt192kEveryRecordAndEveryOverArrives)
{
    SKIP_IN_SANITIZER_BUILD ("paced in real time, which a sanitized consumer cannot keep up with");
    constexpr double rate = 192000.0;
    constexpr int blockSize = 256;
    constexpr int blocks = 1500; // two seconds
    constexpr int blocksBetweenOvers = 75; // 100 ms

    auto fifo = std::make_unique<MeterFifo>();
    VisualizationHub hub;
    hub.setMeterSource (fifo.get());
    ASSERT_TRUE (hub.prepare (rate));

    int oversPushed = 0;
    for (int b = 0; b < blocks; ++b)
        oversPushed += b % blocksBetweenOvers == blocksBetweenOvers / 2 ? 1 : 0;

    // A full-scale over is published at 0 dB once, then falls to the quiet -40 dB in the next
    // steps of the peak ballistics, one per publication, so a panel kept waiting past the 0 dB
    // publication still finds the over in its fall. Only those exact values count, so a weaker or
    // lost over cannot pass for one; the step of the fall or -1 for anything else.
    constexpr float quietDb = -40.0f;
    constexpr int quietStep = MeterSmoother::peakSteps;
    const auto stepOfFall = [] (float db)
    {
        for (int step = 0; step <= quietStep; ++step)
            if (std::abs (db - quietDb * (float) step / (float) quietStep) < 0.05f)
                return step;
        return -1;
    };

    // Watches the first block's published output peak as a meter panel would. A fall only goes
    // on, so a step earlier than the last one seen is a new over (publications stretched by a
    // loaded machine can bring one before the last has reached the quiet level). Watches until
    // every over has shown, or for a bound only a lost one reaches. Publications come at most
    // every interval, so a fall shows for at least that many intervals: a panel kept from
    // looking longer than that (a busy machine's doing) may have missed one, and says so.
    const auto fallLasts = std::chrono::milliseconds (quietStep * YSRAVisualization::MeteringProcessingThread::publishIntervalMs);
    std::atomic<bool> producing { true };
    std::atomic<int> oversShown { 0 }, blindSpells { 0 };
    std::thread panel ([&]
        {
        auto& block = hub.getDisplayState()->blocks[0];
        int lastStep = quietStep;
        std::chrono::steady_clock::time_point deadline {};
        auto lastLook = std::chrono::steady_clock::now();
        for (;;)
        {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastLook >= fallLasts)
                ++blindSpells;
            lastLook = now;
            const auto step = stepOfFall (block.get (MeterBlock::peakOutputLeft));
            if (step >= 0 && step < quietStep && step < lastStep)
                ++oversShown;
            if (step >= 0)
                lastStep = step;
            if (! producing.load())
            {
                if (oversShown.load() >= oversPushed)
                    break;
                if (deadline == std::chrono::steady_clock::time_point {})
                    deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
                else if (std::chrono::steady_clock::now() > deadline)
                    break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        } });

    // The audio thread at 192 kHz: a quiet signal with one full-scale sample every 100 ms. A
    // device whose callback comes late does not hand over the missed time at once, so neither
    // does this one when a busy machine keeps it waiting: a burst of more than the rings hold
    // would be lost whatever the threads do.
    std::vector<float> pairs ((size_t) blockSize, 0.01f);
    const auto period = std::chrono::microseconds ((int64_t) (blockSize * 1.0e6 / rate));
    auto due = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        std::this_thread::sleep_until (due);
        due = std::max (due, std::chrono::steady_clock::now() - 4 * period) + period;
        const bool over = b % blocksBetweenOvers == blocksBetweenOvers / 2;
        for (int i = 0; i < blockSize; ++i)
        {
            const auto out = over && i == blockSize / 2 ? 1.0f : 0.01f;
            fifo->push (0.01f, 0.01f, out, out, 1.0f, 1.0f);
        }
        hub.pushPolarBlock (pairs.data(), pairs.data(), blockSize);
    }
    producing.store (false);
    panel.join();

    const auto pushed = (int64_t) blocks * blockSize;
    for (int i = 0; i < 2; ++i)
    {
        auto* thread = hub.getMeteringThread (i);
        EXPECT_TRUE (eventually ([&]
            { return thread->getRecordsRead() == pushed; }))
            << "metering thread " << i << " read " << thread->getRecordsRead() << " of " << pushed;
    }
    // The polar ring holds 42 ms at this rate, so a loaded machine that keeps the polar thread
    // waiting that long drops a few per cent; a fixed share per pass dropped a third.
    EXPECT_LT (hub.getPolarDropCount(), (uint64_t) pushed / 10);
    EXPECT_TRUE (eventually ([&]
        { return (uint64_t) hub.getPolarFigures().pairsRead.load() + hub.getPolarDropCount() == (uint64_t) pushed; }));
    // Every over shows, but for any the panel may have missed while kept from looking.
    EXPECT_LE (oversShown.load(), oversPushed);
    EXPECT_GE (oversShown.load() + blindSpells.load(), oversPushed) << blindSpells.load() << " spells unwatched";
}
