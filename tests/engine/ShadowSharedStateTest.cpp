#include "engine/adaptive/ShadowSharedState.h"
#include "engine/adaptive/ShadowRmsWindow.h"
#include "engine/adaptive/ShadowSettingsFifo.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
EvidenceRecord numbered (int i)
{
    EvidenceRecord r;
    r.samplePosition = (uint64_t) i;
    r.peak = (float) i;
    r.gainReductionDb = (float) (i * 2);
    return r;
}

std::vector<EvidenceRecord> drainAll (ShadowSharedState& state)
{
    std::vector<EvidenceRecord> out;
    state.drain ([&] (int count, const EvidenceRecord* records)
        { out.insert (out.end(), records, records + count); });
    return out;
}

/** The level window's equations one frame at a time: in double, each new square (a non-finite
    sample as silence, one past 16 held there) added less the square leaving the ring. */
struct WindowReference
{
    explicit WindowReference (int frames) : length (frames)
    {
        for (auto& r : ring)
            r.assign ((size_t) frames, 0.0f);
    }

    void push (const std::vector<float> (&channels)[4], int from, int frames)
    {
        for (int i = from; i < from + frames; ++i, index = (index + 1) % length)
            for (int k = 0; k < 4; ++k)
            {
                const auto v = channels[k][(size_t) i];
                const auto x = std::isfinite (v) ? std::clamp (v, -16.0f, 16.0f) : 0.0f;
                const auto old = ring[k][(size_t) index];
                sums[k] += (double) x * x - (double) old * old;
                ring[k][(size_t) index] = x;
            }
    }

    float levelDb (int k) const
    {
        const auto rms = std::sqrt (std::max (0.0, sums[k] / length));
        return rms > 1.0e-6 ? (float) (20.0 * std::log10 (rms)) : -100.0f;
    }

    int length, index = 0;
    double sums[4] {};
    std::vector<float> ring[4];
};
} // namespace

TEST (ShadowSharedState, TheSixtyFifthRecordPublishesTheFirstSlot)
{
    ShadowSharedState state;
    EXPECT_EQ (state.getSlotState (0), ShadowSharedState::slotFilling) << "a new store holds slot 0";
    state.beginRun (1, 5);

    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (state.write (numbered (i)));
    EXPECT_EQ (state.getSlotState (0), ShadowSharedState::slotFilling);
    EXPECT_TRUE (drainAll (state).empty()) << "a slot being filled is not drained";

    ASSERT_TRUE (state.write (numbered (64)));
    EXPECT_EQ (state.getSlotState (0), ShadowSharedState::slotReady);
    EXPECT_EQ (state.getFillingBatch(), 1);

    const auto drained = drainAll (state);
    ASSERT_EQ (drained.size(), 64u);
    EXPECT_EQ (drained.front().samplePosition, 0u);
    EXPECT_EQ (drained.back().samplePosition, 63u);
    EXPECT_EQ (drained.back().runNumber, 5u) << "a record without a run number takes the run's";
    EXPECT_EQ (state.getSlotState (0), ShadowSharedState::slotFree);
}

TEST (ShadowSharedState, RecordsBeyondFourUndrainedSlotsAreDroppedAndCounted)
{
    ShadowSharedState state;
    state.beginRun (1, 1);
    for (int i = 0; i < 4 * 64; ++i)
        ASSERT_TRUE (state.write (numbered (i)));
    EXPECT_FALSE (state.write (numbered (1000)));
    EXPECT_FALSE (state.write (numbered (1001)));
    EXPECT_EQ (state.getDroppedRecords(), 2);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ (state.getSlotState (s), ShadowSharedState::slotReady) << s;

    // Once drained, the next record finds room again.
    EXPECT_EQ (drainAll (state).size(), 4u * 64u);
    EXPECT_TRUE (state.write (numbered (2000)));
    EXPECT_EQ (state.getDroppedRecords(), 2);
}

TEST (ShadowSharedState, ARunStartDiscardsUnpublishedRecordsAndAnEmptyFinishFreesTheSlot)
{
    ShadowSharedState state;
    state.beginRun (1, 1);
    for (int i = 0; i < 10; ++i)
        state.write (numbered (i));
    state.beginRun (3, 2);
    EXPECT_EQ (state.getFillingBatch(), 0) << "the slot is kept";
    EXPECT_EQ (state.getFillingCount(), 0);
    EXPECT_EQ (state.getRunLane(), 3);

    state.publishFillingBatch();
    EXPECT_EQ (state.getSlotState (0), ShadowSharedState::slotFree) << "nothing to read: straight back to free";
    EXPECT_TRUE (drainAll (state).empty());

    state.write (numbered (7));
    state.publishFillingBatch();
    const auto drained = drainAll (state);
    ASSERT_EQ (drained.size(), 1u);
    EXPECT_EQ (drained[0].runNumber, 2u);
}

// Guards the slot protocol against a reader on another thread: every record arrives whole,
// once and in order, or is counted as dropped.
TEST (ShadowSharedStateThreaded, AConcurrentDrainerSeesEveryRecordOnceAndWhole)
{
    ShadowSharedState state;
    state.beginRun (1, 9);
    constexpr int total = 200000;
    std::atomic<bool> done { false };
    std::vector<EvidenceRecord> received;
    received.reserve (total);

    std::atomic<int> drained { 0 };

    std::thread reader ([&]
        {
        auto take = [&] (int count, const EvidenceRecord* records)
        {
            received.insert (received.end(), records, records + count);
            drained.fetch_add (count);
        };
        while (! done.load())
            state.drain (take);
        state.drain (take); });

    // The writer lets the reader take something now and then, as the audio thread's blocks do;
    // unpaced, a descheduled reader on a loaded machine saw almost nothing.
    for (int i = 0; i < total; ++i)
    {
        state.write (numbered (i));
        if (i % 1000 == 999)
        {
            const auto before = drained.load();
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds (200);
            while (drained.load() == before && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
        }
    }
    state.publishFillingBatch();
    done.store (true);
    reader.join();

    EXPECT_EQ ((int64_t) received.size() + state.getDroppedRecords(), total);
    EXPECT_GT (received.size(), (size_t) total / 100);
    uint64_t last = 0;
    for (size_t i = 0; i < received.size(); ++i)
    {
        const auto& r = received[i];
        ASSERT_EQ (r.peak, (float) r.samplePosition) << i;
        ASSERT_EQ (r.gainReductionDb, (float) (r.samplePosition * 2)) << i;
        ASSERT_EQ (r.runNumber, 9u);
        if (i > 0)
            ASSERT_GT (r.samplePosition, last) << "in order, none twice";
        last = r.samplePosition;
    }
}

//==============================================================================
TEST (ShadowRmsWindow, HoldsThreeTenthsOfASecondAndCountsUnwrittenSamplesAsSilence)
{
    ShadowRmsWindow w;
    w.prepare (48000.0);
    EXPECT_EQ (w.getLength(), 14400);
    w.prepare (44100.0);
    EXPECT_EQ (w.getLength(), 13230);
    EXPECT_FALSE (w.isFilled());
    EXPECT_EQ (w.levelDb (0), -100.0f);

    // Half the window at full scale: a mean square of one half.
    for (int i = 0; i < 13230 / 2; ++i)
        w.push (1.0f, 0.5f, -1.0f, 0.0f);
    EXPECT_TRUE (w.isFilled());
    EXPECT_NEAR (w.levelDb (0), 10.0f * std::log10 (0.5f), 1.0e-3f);
    EXPECT_NEAR (w.levelDb (1), 10.0f * std::log10 (0.125f), 1.0e-3f);
    EXPECT_NEAR (w.levelDb (2), w.levelDb (0), 1.0e-6f);
    EXPECT_EQ (w.levelDb (3), -100.0f);

    // A full wrap of quieter samples replaces the old ones completely.
    for (int i = 0; i < 13230; ++i)
        w.push (0.1f, 0.1f, 0.1f, 0.1f);
    EXPECT_NEAR (w.levelDb (0), -20.0f, 1.0e-3f);

    w.clear();
    EXPECT_FALSE (w.isFilled());
    w.push (0.1f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR (w.levelDb (0), 10.0f * std::log10 (0.01f / 13230.0f), 1.0e-3f) << "old samples went with the sums";
}

// Guards the clear's reach: a window cleared after any run (part of one length, a wrap, a
// shorter preparation after a longer one's) must read as a fresh one fed the same frames.
TEST (ShadowRmsWindow, ClearedWindowsReadAsFreshOnes)
{
    uint32_t seed = 3;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return (float) (seed >> 8) / 8388608.0f - 0.5f;
    };
    const auto feed = [&] (ShadowRmsWindow& a, ShadowRmsWindow* b, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            const float x[4] = { next(), next(), next(), next() };
            a.push (x[0], x[1], x[2], x[3]);
            if (b != nullptr)
                b->push (x[0], x[1], x[2], x[3]);
        }
    };
    for (const int before : { 1, 7, 29, 30, 31, 95 })
        for (const bool shorter : { false, true })
        {
            ShadowRmsWindow used;
            used.prepare (200.0); // 60 frames
            feed (used, nullptr, before);
            if (shorter)
            {
                used.prepare (100.0); // 30 frames in the longer storage
                feed (used, nullptr, before);
                used.prepare (200.0);
            }
            else
                used.clear();
            ShadowRmsWindow fresh;
            fresh.prepare (200.0);
            ASSERT_EQ (used.getLength(), fresh.getLength());
            for (int step = 0; step < 8; ++step)
            {
                feed (used, &fresh, 11);
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ (used.levelDb (k), fresh.levelDb (k)) << before << " " << shorter << " step " << step;
            }
        }
}

// Guards the block form's running sums: they must be those of adding each new square and
// taking each leaving one away in frame order, in double, wrap and non-finite samples included.
TEST (ShadowRmsWindow, BlocksKeepTheRunningSumsOfSingleFrames)
{
    ShadowRmsWindow w;
    w.prepare (100.0); // 30 frames
    ASSERT_EQ (w.getLength(), 30);

    const int total = 200;
    std::vector<float> channels[4];
    uint32_t seed = 7;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < total; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            channels[k].push_back (((float) (seed >> 8) / 8388608.0f - 1.0f) * (float) (k + 1) * 0.3f);
        }
    channels[1][40] = std::numeric_limits<float>::quiet_NaN();
    channels[2][41] = std::numeric_limits<float>::infinity();

    WindowReference reference (30);
    int done = 0;
    for (const int block : { 1, 0, 7, 29, 30, 31, 64, 38 })
    {
        if (block > 0)
            w.pushBlock (channels[0].data() + done, channels[1].data() + done, channels[2].data() + done,
                channels[3].data() + done, block);
        reference.push (channels, done, block);
        done += block;
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ (w.levelDb (k), reference.levelDb (k)) << "channel " << k << " after " << done << " frames";
    }
    EXPECT_EQ (done, total);
    EXPECT_TRUE (w.isFilled());
}

// Guards the wide form's order of operations: after loud frames, the rounding of each step of
// the running sums shows in the quiet readings, so only sums formed as the single frames form
// them (new square less old square, then added) read the same to the bit.
TEST (ShadowRmsWindow, BlocksAfterLoudFramesKeepTheSingleFramesRounding)
{
    ShadowRmsWindow w;
    w.prepare (100.0); // 30 frames
    const int total = 400;
    std::vector<float> channels[4];
    uint32_t seed = 11;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < total; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const auto r = (float) (seed >> 8) / 8388608.0f - 1.0f;
            channels[k].push_back (i < 90 ? r * 20.0f : r * 1.0e-3f); // held at 16 while loud
        }

    double sums[4] {};
    std::vector<float> ring[4];
    for (auto& r : ring)
        r.assign (30, 0.0f);
    int done = 0, index = 0, differing = 0;
    for (int step = 0; done < total; ++step)
    {
        const auto block = std::min (total - done, 1 + (step * 7) % 37);
        w.pushBlock (channels[0].data() + done, channels[1].data() + done, channels[2].data() + done,
            channels[3].data() + done, block);
        for (int i = done; i < done + block; ++i, index = (index + 1) % 30)
            for (int k = 0; k < 4; ++k)
            {
                const auto x = std::clamp (channels[k][(size_t) i], -16.0f, 16.0f);
                const auto old = ring[k][(size_t) index];
                sums[k] += (double) x * x - (double) old * old;
                ring[k][(size_t) index] = x;
            }
        done += block;
        for (int k = 0; k < 4; ++k)
        {
            const auto rms = std::sqrt (std::max (0.0, sums[k] / 30.0));
            const auto expected = rms > 1.0e-6 ? (float) (20.0 * std::log10 (rms)) : -100.0f;
            ASSERT_EQ (w.levelDb (k), expected) << "channel " << k << " after " << done << " frames";
            // What the sums of the quiet frames alone would read: the loud frames' rounding
            // stays in the running sums, which is what makes the order visible.
            if (done > 150)
            {
                double quiet = 0.0;
                for (const auto v : ring[k])
                    quiet += (double) v * v;
                const auto clean = (float) (20.0 * std::log10 (std::sqrt (quiet / 30.0)));
                differing += clean != expected ? 1 : 0;
            }
        }
    }
    EXPECT_GT (differing, 0) << "the loud frames left rounding in the sums";
}

// Guards against a loud burst corrupting the running sums for good: its squares swamp the
// quiet samples added meanwhile, which are later subtracted exactly and bias every reading.
TEST (ShadowRmsWindow, ReadsTheSignalAgainOnceABurstHasLeftTheWindow)
{
    // The processor holds its input within 1e6; 1e5 is far above any sane host signal.
    for (const auto burst : { 10.0f, 1.0e5f, 1.0e6f, 3.0e38f })
    {
        SCOPED_TRACE (burst);
        ShadowRmsWindow w;
        w.prepare (48000.0);
        for (int i = 0; i < 512; ++i)
            w.push (burst, -burst, 0.5f, 0.0f);
        // One second of a -40 dBFS square wave on the inputs: RMS exactly 0.01.
        for (int i = 0; i < 48000; ++i)
        {
            const auto x = (i & 1) != 0 ? 0.01f : -0.01f;
            w.push (x, x, 0.25f, x);
        }
        EXPECT_NEAR (w.levelDb (0), -40.0f, 0.01f);
        EXPECT_NEAR (w.levelDb (1), -40.0f, 0.01f);
        EXPECT_NEAR (w.levelDb (2), 20.0f * std::log10 (0.25f), 0.01f);
        EXPECT_NEAR (w.levelDb (3), -40.0f, 0.01f);
    }
}

TEST (ShadowSettingsFifo, HoldsSevenAndHandsOverTheNewest)
{
    ShadowSettingsFifo fifo;
    EngineSettings s;
    for (int i = 0; i < 7; ++i)
    {
        s.drive.store ((float) i);
        EXPECT_TRUE (fifo.push (s)) << i;
    }
    s.drive.store (99.0f);
    EXPECT_FALSE (fifo.push (s)) << "an eighth does not fit";
    EXPECT_EQ (fifo.pending(), 7);

    EngineSettings out;
    EXPECT_TRUE (fifo.drainInto (out));
    EXPECT_EQ (out.drive.load(), 6.0f);
    EXPECT_TRUE (fifo.isEmpty());
    EXPECT_FALSE (fifo.drainInto (out));
}

// Guards both forms of the block pass (the narrow one is what a processor without AVX2 runs):
// each must keep the running sums of its equations bit for bit over huge, subnormal and
// non-finite samples, blocks of every length and the ring's wrap.
TEST (ShadowRmsWindow, BothVectorWidthsKeepTheRunningSumsOfTheEquations)
{
    const int total = 400;
    std::vector<float> channels[4];
    uint32_t seed = 19;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < total; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            channels[k].push_back (((float) (seed >> 8) / 8388608.0f - 1.0f) * (float) (k + 1) * 0.7f);
        }
    for (int i = 100; i < 140; ++i)
        channels[(size_t) (i % 4)][(size_t) i] *= 1.0e-39f;
    channels[0][41] = 1.0e30f;
    channels[1][42] = -1.0e30f;
    channels[2][43] = -std::numeric_limits<float>::infinity();
    channels[3][44] = std::numeric_limits<float>::quiet_NaN();
    channels[0][200] = 20.0f;
    channels[3][201] = -17.0f;

    for (const bool wide : { false, true })
    {
        SCOPED_TRACE (wide ? "wide" : "narrow");
        const WideVectors::Scope width (wide, { WideVectors::Pass::shadowWindow });
        ShadowRmsWindow w;
        w.prepare (100.0); // 30 frames
        WindowReference reference (30);
        int done = 0;
        for (const int block : { 3, 4, 5, 1, 0, 7, 29, 30, 31, 64, 38, 2, 17, 4, 65, 100 })
        {
            w.pushBlock (channels[0].data() + done, channels[1].data() + done, channels[2].data() + done,
                channels[3].data() + done, block);
            reference.push (channels, done, block);
            done += block;
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ (w.levelDb (k), reference.levelDb (k)) << "channel " << k << " after " << done << " frames";
        }
        ASSERT_EQ (done, total);
    }
}

// Guards every form of the block pass against the equations and against push() frame by frame,
// bit for bit in the running sums and the ring position: calls of every small length and of a
// few hundred frames, the ring's end met at every offset (lengths that are no multiple of four
// or eight), clears mid-stream, and samples at and past the held range, non-finite, subnormal
// and signed zeros.
TEST (ShadowRmsWindow, EveryFormKeepsTheSumsAndPositionOfSingleFrames)
{
    struct Form
    {
        const char* name;
        bool wide, avx512;
    };
    struct WidestForm
    {
        explicit WidestForm (bool wanted) { ShadowRmsWindow::useAvx512 (wanted); }
        ~WidestForm() { ShadowRmsWindow::useAvx512 (true); }
    };
    const Form forms[] = { { "narrow", false, false }, { "AVX2", true, false }, { "AVX-512", true, true } };
    const int calls[] = { 0, 1, 3, 4, 5, 7, 8, 9, 2, 15, 16, 17, 6, 31, 33, 64, 100, 127, 128, 129, 255, 257, 511, 512, 513, 600 };
    constexpr auto huge = std::numeric_limits<float>::max();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const float odd[] = { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(), inf, -inf, huge,
        -huge, std::numeric_limits<float>::denorm_min(), -1.0e-40f, -0.0f, 16.0f, -16.0f, 16.000002f, -15.999999f, 1.0f, -1.0f,
        3.0e20f };

    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0, 100.0, 103.4, 130.0, 2345.6 })
    {
        ShadowRmsWindow probe;
        probe.prepare (rate);
        const auto length = probe.getLength();
        const auto total = 2 * length + 2000;
        std::vector<float> channels[4];
        uint32_t seed = 23;
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < total; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                const auto r = (float) (seed >> 8) / 8388608.0f - 1.0f;
                // Loud stretches leave their rounding in the sums, which keeps the order visible.
                const auto loud = (i / 97) % 5 == 0;
                channels[k].push_back ((seed & 63) == 0 ? odd[(seed >> 6) % std::size (odd)] : r * (loud ? 20.0f : 0.01f));
            }

        for (const auto& form : forms)
        {
            SCOPED_TRACE (std::string (form.name) + " at " + std::to_string (rate));
            const WideVectors::Scope width (form.wide, { WideVectors::Pass::shadowWindow });
            const WidestForm widest (form.avx512);
            ShadowRmsWindow blocks, frames;
            blocks.prepare (rate);
            frames.prepare (rate);
            WindowReference reference (length);
            int done = 0, call = 0;
            bool cleared = false;
            while (done < total)
            {
                const auto n = std::min (total - done, calls[(size_t) call++ % std::size (calls)]);
                blocks.pushBlock (channels[0].data() + done, channels[1].data() + done, channels[2].data() + done,
                    channels[3].data() + done, n);
                for (int i = done; i < done + n; ++i)
                    frames.push (channels[0][(size_t) i], channels[1][(size_t) i], channels[2][(size_t) i],
                        channels[3][(size_t) i]);
                reference.push (channels, done, n);
                done += n;
                ASSERT_EQ (blocks.getPosition(), reference.index) << "after " << done << " frames";
                ASSERT_EQ (frames.getPosition(), reference.index) << "after " << done << " frames";
                for (int k = 0; k < 4; ++k)
                {
                    ASSERT_EQ (blocks.sumOfSquares (k), reference.sums[k]) << "channel " << k << " after " << done << " frames";
                    ASSERT_EQ (frames.sumOfSquares (k), reference.sums[k]) << "channel " << k << " after " << done << " frames";
                    ASSERT_EQ (blocks.levelDb (k), reference.levelDb (k)) << "channel " << k << " after " << done << " frames";
                }
                // Once, past the first wrap and off the ring's start, in the middle of a call pattern.
                if (! cleared && done > length + 37 && reference.index % 8 != 0)
                {
                    cleared = true;
                    blocks.clear();
                    frames.clear();
                    reference = WindowReference (length);
                }
            }
            ASSERT_TRUE (cleared);
        }
    }
}
