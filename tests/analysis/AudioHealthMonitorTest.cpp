/*
 * Feeds constant-level blocks and chosen block times to an audio monitor, then checks its flags,
 * counts and timings. Each analysed block is judged against the one before it for a drop to
 * silence, and on its own samples for overs, so the order of calls decides the drop results. Most
 * durations are handed in directly, which keeps the overrun limits independent of the machine's
 * speed.
 */
#include "analysis/AudioHealthMonitor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

namespace
{
// JUCE leaves the contents of a new buffer undefined, hence the fill. With one value throughout,
// peak magnitude and RMS agree, so the magnitude passed in is the block's level by either measure.
juce::AudioBuffer<float> constantBlock (float value, int channels = 2, int samples = 512)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value, samples);
    return b;
}
} // namespace

TEST (AudioHealthMonitor, DropToSilenceIsCountedOnce)
{
    AudioHealthMonitor m;
    EXPECT_FALSE (m.analyseBlock (constantBlock (0.01f)));
    EXPECT_TRUE (m.analyseBlock (constantBlock (0.0f)));
    EXPECT_TRUE (m.dropout.load());
    EXPECT_EQ (m.dropoutCount.load(), 1);

    m.analyseBlock (constantBlock (0.0f)); // already silent before: no new drop
    EXPECT_EQ (m.dropoutCount.load(), 1);

    // Either side of both thresholds (0.001 before, 1e-4 after).
    struct Case
    {
        float before, after;
        int drops;
    };
    // A fresh monitor per row keeps the previous row's last block from acting as the block before.
    // 0.0009 is too quiet beforehand to drop from, and 0.00011 is still too loud afterwards to be
    // silence.
    for (const auto c : { Case { 0.0009f, 0.0f, 0 }, Case { 0.0011f, 0.0f, 1 }, Case { 0.01f, 0.00011f, 0 },
             Case { 0.01f, 0.000099f, 1 } })
    {
        AudioHealthMonitor fresh;
        fresh.analyseBlock (constantBlock (c.before));
        fresh.analyseBlock (constantBlock (c.after));
        EXPECT_EQ (fresh.dropoutCount.load(), c.drops) << c.before << " -> " << c.after;
    }

    // A block with no samples has no level (not a number), so the block after it cannot count
    // as a drop.
    AudioHealthMonitor empty;
    empty.analyseBlock (constantBlock (0.01f));
    empty.analyseBlock (constantBlock (0.0f, 2, 0));
    empty.analyseBlock (constantBlock (0.0f));
    EXPECT_EQ (empty.dropoutCount.load(), 0);
}

TEST (AudioHealthMonitor, SamplesAboveFullScaleCountOncePerBlock)
{
    AudioHealthMonitor m;
    EXPECT_FALSE (m.analyseBlock (constantBlock (1.0f)));
    EXPECT_FALSE (m.analyseBlock (constantBlock (-1.0f)));
    EXPECT_EQ (m.spikeCount.load(), 0);

    // All 1024 samples are over, yet the count rises by one.
    EXPECT_TRUE (m.analyseBlock (constantBlock (1.0001f)));
    EXPECT_EQ (m.spikeCount.load(), 1);
    auto oneSample = constantBlock (0.5f);
    // One negative sample in the second channel is enough: neither sign nor channel may hide it.
    oneSample.setSample (1, 300, -1.5f);
    m.analyseBlock (oneSample);
    EXPECT_EQ (m.spikeCount.load(), 2);
    EXPECT_TRUE (m.spike.load());
    EXPECT_TRUE (m.anyIssue.load());
}

TEST (AudioHealthMonitor, OverrunAtNinetyEightPercentOfTheBlock)
{
    // 512 samples at 48 kHz last 10.667 ms; 98 % of that is 10.4533 ms.
    struct Case
    {
        double ms;
        bool overrun;
    };
    // The last case is the limit itself, which already counts as an overrun.
    for (const auto c : { Case { 10.5, true }, Case { 10.4, false }, Case { 512.0 * 1000.0 / 48000.0 * 0.98, true } })
    {
        AudioHealthMonitor m;
        m.recordBlockTime (c.ms, 512, 48000.0);
        EXPECT_EQ (m.overrun.load(), c.overrun) << c.ms;
        EXPECT_EQ (m.overrunCount.load(), c.overrun ? 1 : 0) << c.ms;
        EXPECT_EQ (m.anyIssue.load(), c.overrun) << c.ms;
    }

    AudioHealthMonitor m;
    m.recordBlockTime (10.4, 512, 48000.0);
    EXPECT_NEAR (m.loadPercent.load(), 97.5, 1.0e-9);
    EXPECT_EQ (m.lastBlockMs.load(), 10.4);
    // The average starts at 0 and takes a tenth of each new time: 0.1 * 10.4 = 1.04, then 0.936 +
    // 0.2 = 1.136.
    EXPECT_NEAR (m.averageBlockMs.load(), 1.04, 1.0e-12);
    m.recordBlockTime (2.0, 512, 48000.0);
    EXPECT_NEAR (m.averageBlockMs.load(), 0.9 * 1.04 + 0.2, 1.0e-12);
    EXPECT_EQ (m.maximumBlockMs.load(), 10.4);

    // A block of no samples has no duration to overrun.
    m.recordBlockTime (5.0, 0, 48000.0);
    EXPECT_FALSE (m.overrun.load());

    // The clock path measures something real.
    m.beginBlock();
    m.endBlock (512, 48000.0);
    EXPECT_GE (m.lastBlockMs.load(), 0.0);
    EXPECT_LT (m.lastBlockMs.load(), 1000.0);
}

TEST (AudioHealthMonitor, FlagsStayUntilReset)
{
    AudioHealthMonitor m;
    m.analyseBlock (constantBlock (0.5f));
    m.analyseBlock (constantBlock (0.0f));
    m.analyseBlock (constantBlock (2.0f));
    m.recordBlockTime (20.0, 512, 48000.0);
    // An ordinary block last: it must not clear what the earlier ones raised.
    m.analyseBlock (constantBlock (0.5f));
    EXPECT_TRUE (m.dropout.load() && m.spike.load() && m.overrun.load() && m.anyIssue.load());

    m.reset();
    EXPECT_FALSE (m.dropout.load() || m.spike.load() || m.overrun.load() || m.anyIssue.load());
    EXPECT_EQ (m.dropoutCount.load() + m.spikeCount.load() + m.overrunCount.load(), 0);
}
