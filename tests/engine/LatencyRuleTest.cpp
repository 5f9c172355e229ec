/*
 * Checks the latency in samples that LatencyRule derives from a sample rate, a limiter type and
 * four lookaheads in milliseconds. Each table row goes through lookaheadsFor, which puts the row's
 * lookahead in the slot its type reads, and then through compute. The other tests cover
 * out-of-range types and the cap on its own.
 */
#include "engine/LatencyRule.h"

#include <gtest/gtest.h>

namespace
{
struct LatencyCase
{
    double sampleRate;
    int type;
    float lookaheadMs;
    int expected;
};

LatencyRule::LookaheadsMs lookaheadsFor (int type, float ms)
{
    LatencyRule::LookaheadsMs l { 0.68f, 0.3f, 1.2f, 0.62f };
    // The other slots keep differing values, so reading the wrong one shows: type 1 expects 14
    // from 0.3 ms, where slot 0 would give 33.
    l[(size_t) (type >= 1 && type <= 3 ? type : 0)] = ms;
    return l;
}
} // namespace

TEST (LatencyRule, FollowsTheLimiterOneLookaheadAndItsCap)
{
    const LatencyCase cases[] = {
        { 48000.0, 0, 0.68f, 33 }, // default YSRA PASS1: 32.64 + 0.5 truncates to 33
        { 44100.0, 0, 0.68f, 30 }, // 29.988 + 0.5
        { 96000.0, 0, 0.68f, 65 }, // 65.28 + 0.5
        { 48000.0, 1, 0.3f, 14 }, // SIMPLE default
        { 48000.0, 2, 1.2f, 58 }, // STANDARD default: 57.6 + 0.5
        { 48000.0, 3, 0.62f, 30 }, // ENHANCED default: 29.76 + 0.5
        { 44100.0, 0, 20.0f, 662 }, // capped at ceil(15 ms)
        { 48000.0, 0, 15.0f, 720 },
        { 96000.0, 2, 15.0f, 1440 },
        { 96000.0, 2, 15.5f, 1440 },
        { 48000.0, 0, 0.0f, 1 }, // never below one sample
        { 48000.0, 0, 0.001f, 1 },
        { 0.0, 0, 0.68f, 0 }, // not prepared
        { -1.0, 0, 0.68f, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (LatencyRule::compute (c.sampleRate, c.type, lookaheadsFor (c.type, c.lookaheadMs)), c.expected)
            << "fs " << c.sampleRate << " type " << c.type << " ms " << c.lookaheadMs;
}

TEST (LatencyRule, UnknownTypesCountAsTheFirst)
{
    const LatencyRule::LookaheadsMs l { 1.0f, 2.0f, 3.0f, 4.0f };
    EXPECT_EQ (LatencyRule::compute (48000.0, 7, l), 48);
    EXPECT_EQ (LatencyRule::compute (48000.0, -1, l), 48);
    EXPECT_EQ (LatencyRule::compute (48000.0, 3, l), 192);
}

TEST (LatencyRule, CapIsFifteenMillisecondsRoundedUp)
{
    // 0.015 * 44100 = 661.5 gives 662 and 0.015 * 22050 = 330.75 gives 331; a rate of 0 gives 0.
    EXPECT_EQ (LatencyRule::capSamples (44100.0), 662);
    EXPECT_EQ (LatencyRule::capSamples (48000.0), 720);
    EXPECT_EQ (LatencyRule::capSamples (96000.0), 1440);
    EXPECT_EQ (LatencyRule::capSamples (22050.0), 331);
    EXPECT_EQ (LatencyRule::capSamples (0.0), 0);
}
