/*
 * Pushes small blocks with recognisable sample values through the processed and bypassed write
 * paths, then drains the rings and compares every record with what the block should have produced.
 * Both paths write one meter, waveform and state record per sample and advance a shared sample
 * counter, which numbers the waveform and state records; only the processed path also fills the
 * four stereo-pair rings. Draining uses records up, so a test writes first, drains each ring once
 * and then works on the returned vectors.
 */
#include "analysis/DisplayFeed.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Owns planar test audio together with the pointer array the feed takes. Sample i of channel c is
// base + 100 * c + i, so in blocks of up to 100 samples each value tells its channel and position.
// Do not copy a Block: the copied pointers would still lead into the source's samples.
struct Block
{
    std::vector<std::vector<float>> channels;
    std::vector<const float*> pointers;

    Block (int numChannels, int numSamples, float base)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            channels.emplace_back();
            for (int i = 0; i < numSamples; ++i)
                channels.back().push_back (base + (float) (c * 100 + i));
        }
        // The pointers are collected only after all samples are in, because push_back may move a
        // channel's storage while it grows.
        for (auto& ch : channels)
            pointers.push_back (ch.data());
    }

    // A block without channels hands over a null array, which the bypassed path has to accept.
    const float* const* data() const { return pointers.empty() ? nullptr : pointers.data(); }
    int numChannels() const { return (int) channels.size(); }
};

class DisplayFeedTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so a test starts with its own rings. Tests
    // that loop over cases replace them per case, or records and the counter would carry over.
    std::unique_ptr<DisplayRings> rings = std::make_unique<DisplayRings>();

    std::vector<MeterRecord> drainMeter()
    {
        std::vector<MeterRecord> out;
        MeterRecord r;
        while (rings->meterFifo.readRecord (0, r))
            out.push_back (r);
        return out;
    }

    std::vector<WaveformRecord> drainWaveform()
    {
        std::vector<WaveformRecord> out;
        WaveformRecord r;
        while (rings->waveformFifo.readRecord (0, r))
            out.push_back (r);
        return out;
    }

    // The return value only says that a record was there; whether its contents were read properly
    // comes back separately in ok, so it is checked for each record.
    std::vector<DspStateRecord> drainState()
    {
        std::vector<DspStateRecord> out;
        DspStateRecord r;
        bool ok = false;
        while (rings->dspStateFifo.readRecord (0, r, ok))
        {
            EXPECT_TRUE (ok);
            out.push_back (r);
        }
        return out;
    }

    std::vector<StereoPair> drainPairs (StereoPairFifo& fifo)
    {
        std::vector<StereoPair> out ((size_t) fifo.getNumReady (0));
        EXPECT_TRUE (fifo.read (0, out.data(), (int) out.size()));
        return out;
    }

    // All four rings must hold the same pairs in the same order. The size check comes before the
    // indexing and, being an ASSERT, leaves only this helper when it fails; the calling test goes
    // on.
    void expectPairRings (const std::vector<StereoPair>& expected)
    {
        for (auto* fifo : { &rings->vectorscopeFifo, &rings->spectrumFifo, &rings->polarSampleFifo, &rings->polarLevelFifo })
        {
            const auto got = drainPairs (*fifo);
            ASSERT_EQ (got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i)
            {
                EXPECT_EQ (got[i].left, expected[i].left);
                EXPECT_EQ (got[i].right, expected[i].right);
            }
        }
    }

    // Exact comparison is right here because the feed passes values on without arithmetic.
    static void expectMeter (const MeterRecord& got, const MeterRecord& want, size_t i)
    {
        EXPECT_EQ (got.inputLeft, want.inputLeft) << "sample " << i;
        EXPECT_EQ (got.inputRight, want.inputRight) << "sample " << i;
        EXPECT_EQ (got.outputLeft, want.outputLeft) << "sample " << i;
        EXPECT_EQ (got.outputRight, want.outputRight) << "sample " << i;
        EXPECT_EQ (got.gainLeft, want.gainLeft) << "sample " << i;
        EXPECT_EQ (got.gainRight, want.gainRight) << "sample " << i;
    }
};

// Gives the fields it sets nonzero values, so one lost on the way shows up as a mismatch.
// snapshotValues[k] is (k + 1) / 2, which makes the last entry 6.0. The sample index and state
// code are left alone: the feed has to supply those per record.
DspStateRecord someSnapshot()
{
    DspStateRecord s;
    s.adaptiveDriveOffsetDb = 1.5f;
    s.trendVelocityPerSecond = -0.25f;
    s.rampAmountDb = 0.75f;
    for (int k = 0; k < 12; ++k)
        s.snapshotValues[k] = (float) (k + 1) * 0.5f;
    s.eventFlags = 3;
    s.snapshotCounter1 = 11;
    s.rampEndReason = 2;
    s.snapshotCounter2 = 22;
    s.snapshotFlag1 = 1;
    s.snapshotFlag3 = 1;
    s.snapshotCounter3 = 33;
    s.snapshotFlag4 = 1;
    return s;
}
} // namespace

TEST_F (DisplayFeedTest, ProcessedStereoAndMonoBlocks)
{
    struct Case
    {
        const char* name;
        int channels;
    };

    // Four channels must give the same result as stereo, since only the first two are displayed.
    for (const auto& c : { Case { "stereo", 2 }, Case { "mono", 1 }, Case { "four channels", 4 } })
    {
        SCOPED_TRACE (c.name);
        rings = std::make_unique<DisplayRings>();
        rings->displaySampleCounter = 1000;

        const int n = 6;
        // The bases lie 1000 apart so that input and output cannot be confused: in stereo, sample
        // 2 reads 2 and 102 at the input, 1002 and 1102 at the output.
        const Block input (c.channels, n, 0.0f), output (c.channels, n, 1000.0f);
        std::vector<float> gainL (n, 0.5f), gainR (n, 0.25f);
        const auto snapshot = someSnapshot();

        DisplayFeed::writeProcessedBlock (*rings, input.data(), output.data(), c.channels, gainL.data(), gainR.data(), n, snapshot, 1.0f, nullptr);

        const int second = c.channels > 1 ? 1 : 0;
        const auto meter = drainMeter();
        const auto waveform = drainWaveform();
        const auto state = drainState();
        ASSERT_EQ (meter.size(), (size_t) n);
        ASSERT_EQ (waveform.size(), (size_t) n);
        ASSERT_EQ (state.size(), (size_t) n);

        std::vector<StereoPair> pairs;
        for (size_t i = 0; i < (size_t) n; ++i)
        {
            // With one channel, channel 0 stands for both sides of every pair, gain included.
            const MeterRecord want { input.channels[0][i], input.channels[(size_t) second][i], output.channels[0][i], output.channels[(size_t) second][i], 0.5f, c.channels > 1 ? 0.25f : 0.5f };
            expectMeter (meter[i], want, i);
            // The waveform fields are repacked as a meter record so that one comparison serves
            // both rings.
            expectMeter ({ waveform[i].inputLeft, waveform[i].inputRight, waveform[i].outputLeft, waveform[i].outputRight, waveform[i].gainLeft, waveform[i].gainRight }, want, i);
            EXPECT_EQ (waveform[i].sampleIndex, 1000u + i);
            EXPECT_EQ (state[i].sampleIndex, 1000u + i);
            EXPECT_EQ (state[i].stateCode, 1.0f);
            EXPECT_EQ (state[i].adaptiveDriveOffsetDb, 1.5f);
            EXPECT_EQ (state[i].snapshotValues[11], 6.0f);
            EXPECT_EQ (state[i].snapshotCounter3, 33);
            EXPECT_EQ (state[i].snapshotFlag4, 1);
            pairs.push_back ({ want.outputLeft, want.outputRight });
        }

        expectPairRings (pairs);
        // The counter moves on by the block length, here from 1000 to 1006, and not once per ring.
        EXPECT_EQ (rings->displaySampleCounter.load(), 1000u + (uint64_t) n);
    }
}

TEST_F (DisplayFeedTest, ProcessedBlockWithoutChannelsPushesNothing)
{
    std::vector<float> gain (8, 1.0f);
    // Without channels the processed path does nothing at all, even though gain traces and a
    // length of 8 are given, so the counter stays at 0 too. The bypassed path behaves differently
    // and still writes records.
    DisplayFeed::writeProcessedBlock (*rings, nullptr, nullptr, 0, gain.data(), gain.data(), 8, DspStateRecord {}, 3.0f, nullptr);

    EXPECT_EQ (rings->meterFifo.getNumReady (0), 0);
    EXPECT_EQ (rings->waveformFifo.getNumReady (0), 0);
    EXPECT_EQ (rings->dspStateFifo.getNumReady (0), 0);
    EXPECT_EQ (rings->spectrumFifo.getNumReady (0), 0);
    EXPECT_EQ (rings->displaySampleCounter.load(), 0u);
}

TEST_F (DisplayFeedTest, BypassedBlocksPassTheInputThroughAtUnityGain)
{
    struct Case
    {
        const char* name;
        int channels;
    };

    for (const auto& c : { Case { "stereo", 2 }, Case { "mono", 1 }, Case { "no channels", 0 } })
    {
        SCOPED_TRACE (c.name);
        rings = std::make_unique<DisplayRings>();
        rings->displaySampleCounter = 7;

        const int n = 5;
        const Block input (c.channels, n, 3.0f);
        // There is no separate output or gain to pass: the input has to appear on both sides of
        // the record, with a gain of 1.
        DisplayFeed::writeBypassedBlock (*rings, input.data(), input.numChannels(), n, nullptr);

        const auto meter = drainMeter();
        const auto waveform = drainWaveform();
        const auto state = drainState();
        ASSERT_EQ (meter.size(), (size_t) n);
        ASSERT_EQ (waveform.size(), (size_t) n);
        ASSERT_EQ (state.size(), (size_t) n);

        for (size_t i = 0; i < (size_t) n; ++i)
        {
            // A missing side reads 0 rather than a copy of the other one.
            const float l = c.channels > 0 ? input.channels[0][i] : 0.0f;
            // This differs from the processed path, where mono fills both sides. Sample 2 in mono
            // reads 5 on the left and 0 on the right here; in stereo the right side is 105.
            const float r = c.channels > 1 ? input.channels[1][i] : 0.0f;
            expectMeter (meter[i], { l, r, l, r, 1.0f, 1.0f }, i);
            EXPECT_EQ (waveform[i].inputRight, r);
            EXPECT_EQ (waveform[i].sampleIndex, 7u + i);
            EXPECT_EQ (state[i].sampleIndex, 7u + i);
            EXPECT_EQ (state[i].stateCode, 3.0f);
            EXPECT_EQ (state[i].adaptiveDriveOffsetDb, 0.0f);
            EXPECT_EQ (state[i].snapshotValues[0], 0.0f);
            EXPECT_EQ (state[i].eventFlags, 0);
        }

        for (auto* fifo : { &rings->vectorscopeFifo, &rings->spectrumFifo, &rings->polarSampleFifo, &rings->polarLevelFifo })
            EXPECT_EQ (fifo->getNumReady (0), 0) << "stereo-pair rings get nothing while bypassed";

        // Time runs on even with no channels: the counter goes from 7 to 12 in every case.
        EXPECT_EQ (rings->displaySampleCounter.load(), 7u + (uint64_t) n);
    }
}

TEST_F (DisplayFeedTest, SampleIndexesRunOnAcrossBlocksAndPaths)
{
    const Block a (2, 300, 0.0f);
    std::vector<float> gain (300, 1.0f);
    // The three calls write 300, 200 and 100 samples with no read in between, so the rings must
    // hold all 600 records at once. The last call passes one channel of the same two-channel
    // block, which takes the numbering through the mono route as well.
    DisplayFeed::writeProcessedBlock (*rings, a.data(), a.data(), 2, gain.data(), nullptr, 300, DspStateRecord {}, 0.0f, nullptr);
    DisplayFeed::writeBypassedBlock (*rings, a.data(), 2, 200, nullptr);
    DisplayFeed::writeProcessedBlock (*rings, a.data(), a.data(), 1, gain.data(), nullptr, 100, DspStateRecord {}, 0.0f, nullptr);

    const auto waveform = drainWaveform();
    const auto state = drainState();
    ASSERT_EQ (waveform.size(), 600u);
    ASSERT_EQ (state.size(), 600u);
    // Each index must follow its predecessor by exactly one, including at samples 300 and 500
    // where the path changes. The state ring must carry the same number at the same position,
    // which is what lets the two be matched up.
    for (size_t i = 1; i < waveform.size(); ++i)
    {
        ASSERT_EQ (waveform[i].sampleIndex, waveform[i - 1].sampleIndex + 1);
        ASSERT_EQ (state[i].sampleIndex, waveform[i].sampleIndex);
    }

    // A missing right gain trace in a stereo block reads as no reduction.
    EXPECT_EQ (waveform[0].gainRight, 1.0f);
}
