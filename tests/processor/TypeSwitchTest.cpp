// Limiter-1 type switches and the limiter bypass while audio plays, as a host drives them: the
// signal carries through, no sample passes the ceiling, and what leaves is delayed by exactly
// the latency the host is told.
#include "support/AudioRunHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AudioRun;

namespace
{
constexpr const char* typeNames[] = { "YSRA PASS1", "SIMPLE", "STANDARD", "ENHANCED" };
// The types' default lookaheads (ms), which these tests leave alone.
constexpr float lookaheadMs[] = { 0.68f, 0.3f, 1.2f, 0.62f };

// Threshold 0 dB less the 0.1 dB output headroom, plus 0.01 dB.
const float ceiling = std::pow (10.0f, -0.09f / 20.0f);

/** The type's lookahead in samples, worked out in single precision as the engine does. */
int lookaheadSamples (int type, double rate)
{
    return std::max (1, (int) (lookaheadMs[type] * (float) rate / 1000.0f + 0.5f));
}

/** Processes the input from `from` to `to` in blocks of `block`, writing the output. */
void play (YSRALimiterAudioProcessor& p, const Signal& in, Signal& out, int from, int to, int block)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, block);
    for (int start = from; start < to;)
    {
        const auto n = std::min (block, to - start);
        buffer.setSize (2, n, false, false, true);
        buffer.copyFrom (0, 0, in.left.data() + start, n);
        buffer.copyFrom (1, 0, in.right.data() + start, n);
        p.processBlock (buffer, midi);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, out.left.begin() + start);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, out.right.begin() + start);
        start += n;
    }
}

/** The longest run of exact zeros in either channel from `from` on. */
int longestZeroRun (const Signal& s, int from)
{
    int longest = 0;
    for (const auto* channel : { &s.left, &s.right })
    {
        int run = 0;
        for (int i = from; i < s.size(); ++i)
        {
            run = (*channel)[(size_t) i] == 0.0f ? run + 1 : 0;
            longest = std::max (longest, run);
        }
    }
    return longest;
}

/** Where the first sample above `level` leaves, or -1. */
int firstAbove (const std::vector<float>& v, int from, float level)
{
    for (int i = from; i < (int) v.size(); ++i)
        if (std::abs (v[(size_t) i]) > level)
            return i;
    return -1;
}
} // namespace

// Guards against a type switch while playing dropping the output to digital zero for the new
// type's lookahead (the reset emptied its delay line) and jumping back: every pair of types,
// full band and multiband, at every rate and over host block sizes from 32 to 1024, with a sine
// driven into the limiter.
TEST (TypeSwitch, TheSignalCarriesThroughEverySwitchUnderTheCeiling)
{
    constexpr double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
    constexpr int blocks[] = { 32, 1024, 511, 97 };
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    int row = 0;
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
        {
            if (from == to)
                continue;
            for (int r = 0; r < 4; ++r, ++row)
            {
                const auto rate = rates[r];
                const auto block = blocks[(row + row / 4) % 4];
                const auto multiband = row % 3 == 1;
                SCOPED_TRACE (juce::String (typeNames[from]) + " to " + typeNames[to] + (multiband ? " multiband" : " full band")
                              + " at " + juce::String (rate) + " Hz, blocks of " + juce::String (block));

                setPlain (*p, "typeLimiter1Slot1", (float) from);
                setPlain (*p, "tone", multiband ? 1.0f : 0.0f);
                setPlain (*p, "drive", 12.0f);
                p->prepareToPlay (rate, block);

                const auto frames = (int) (rate * 0.2);
                const auto switchAt = frames / 2 + 13; // inside a block for most sizes
                const auto in = sine (frames, 997.0, rate, 0.5f);
                Signal out { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
                play (*p, in, out, 0, switchAt, block);

                setPlain (*p, "typeLimiter1Slot1", (float) to);
                // The host hears of the new latency before the next block.
                EXPECT_EQ (p->getLatencySamples(), lookaheadSamples (to, rate));
                play (*p, in, out, switchAt, frames, block);

                EXPECT_LE (longestZeroRun (out, switchAt - block), 2);
                EXPECT_LE (std::max (peak (out.left), peak (out.right)), ceiling);
            }
        }
}

// Guards against the reported latency and the delay of the audio parting at a type switch: an
// impulse in the first block after the switch, and one later, each leave exactly the reported
// latency after they went in.
TEST (TypeSwitch, AnImpulseAfterTheSwitchLeavesAfterTheReportedLatency)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    for (const double rate : { 44100.0, 192000.0 })
        for (int from = 0; from < 4; ++from)
            for (int to = 0; to < 4; ++to)
            {
                if (from == to)
                    continue;
                SCOPED_TRACE (juce::String (typeNames[from]) + " to " + typeNames[to] + " at " + juce::String (rate));
                setPlain (*p, "typeLimiter1Slot1", (float) from);
                setPlain (*p, "tone", 0.0f);
                setPlain (*p, "drive", 0.0f);
                constexpr int block = 256;
                p->prepareToPlay (rate, block);

                const auto frames = 8 * block;
                const auto switchAt = 4 * block;
                const auto later = switchAt + 2 * block + 31;
                Signal in { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
                in.left[(size_t) switchAt + 5] = in.right[(size_t) switchAt + 5] = 0.25f;
                in.left[(size_t) later] = in.right[(size_t) later] = 0.25f;
                Signal out { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
                play (*p, in, out, 0, switchAt, block);
                setPlain (*p, "typeLimiter1Slot1", (float) to);
                play (*p, in, out, switchAt, frames, block);

                const auto latency = p->getLatencySamples();
                EXPECT_EQ (latency, lookaheadSamples (to, rate));
                EXPECT_EQ (firstAbove (out.left, switchAt, 1.0e-3f), switchAt + 5 + latency);
                EXPECT_EQ (firstAbove (out.left, switchAt + 5 + latency + 1, 1.0e-3f), later + latency);
            }
}

// Guards against the limiter bypass playing the dry signal undelayed while the host still
// compensates the lookahead, and against limiting picking up after it with what its delay line
// held before the bypass (a click from the past): the bypassed output keeps the reported latency
// (and the output gain), and switching the bypass in and out moves nothing in time.
TEST (LimiterBypass, KeepsTheReportedLatency)
{
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (typeNames[type]);
        auto p = std::make_unique<YSRALimiterAudioProcessor>();
        setPlain (*p, "typeLimiter1Slot1", (float) type);
        setPlain (*p, "output", -6.0f);
        p->prepareToPlay (48000.0, 128);
        const auto latency = p->getLatencySamples();
        ASSERT_GT (latency, 1);

        const auto frames = 128 * 12;
        Signal in { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
        for (const auto at : { 250, 300, 700, 1100 })
            in.left[(size_t) at] = in.right[(size_t) at] = 0.25f;
        Signal out { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };

        play (*p, in, out, 0, 256, 128);
        setPlain (*p, "limiter_bypass", 1.0f);
        play (*p, in, out, 256, 896, 128);
        EXPECT_EQ (p->getLatencySamples(), latency);
        setPlain (*p, "limiter_bypass", 0.0f);
        play (*p, in, out, 896, frames, 128);

        const auto outputGain = std::pow (10.0f, -6.0f / 20.0f);
        // Bypassed: exactly the input times the output gain, one latency later.
        EXPECT_EQ (firstAbove (out.left, 0, 1.0e-3f), 250 + latency);
        EXPECT_EQ (firstAbove (out.left, 250 + latency + 1, 1.0e-3f), 300 + latency);
        EXPECT_FLOAT_EQ (out.left[(size_t) (300 + latency)], 0.25f * outputGain);
        EXPECT_EQ (firstAbove (out.left, 300 + latency + 1, 1.0e-3f), 700 + latency);
        EXPECT_FLOAT_EQ (out.left[(size_t) (700 + latency)], 0.25f * outputGain);
        // Limiting again: the same delay, less the output headroom.
        EXPECT_EQ (firstAbove (out.left, 700 + latency + 1, 1.0e-3f), 1100 + latency);
        EXPECT_NEAR (out.left[(size_t) (1100 + latency)], 0.25f * outputGain * std::pow (10.0f, -0.1f / 20.0f), 1.0e-6f);
    }
}
