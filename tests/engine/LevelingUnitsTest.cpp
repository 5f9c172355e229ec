#include "engine/BlockLevelingUnit.h"
#include "engine/StereoLevelingUnit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
float db (float x) { return 20.0f * std::log10 (x); }

/** A stereo unit as the engine's preparation leaves it: ceiling 1.0. */
StereoLevelingUnit preparedStereoUnit()
{
    StereoLevelingUnit u;
    u.prepare (48000.0, 512);
    u.rmsSmoother = 0.95f;
    u.peakSmoother = 0.9f;
    u.minGainDb = -12.0f;
    u.maxGainDb = 12.0f;
    u.ceiling = 1.0f;
    u.limiterRelease = 0.99f;
    u.crestComp = 0.5f;
    u.reset();
    return u;
}

/** Runs a pair through the unit in place, reference = signal = output. */
std::array<float, 2> inPlace (StereoLevelingUnit& u, float l, float r)
{
    float io[2] = { l, r };
    const float* ref[2] = { &io[0], &io[1] };
    float* out[2] = { &io[0], &io[1] };
    u.process (ref, ref, out);
    return { io[0], io[1] };
}

/** The soft knee of the ceiling, from the equations: 0.5 dB wide around the ceiling. */
float kneeOutputDb (float levelDb)
{
    const auto d = levelDb;
    if (std::abs (d) <= 0.25f)
        return levelDb - (d + 0.25f) * (d + 0.25f);
    return d > 0.25f ? 0.0f : levelDb;
}
} // namespace

TEST (StereoLevelingUnit, SameReferenceAndSignalLeaveOnlyTheCeilingActing)
{
    const float levelsDb[] = { -6.0f, -0.3f, -0.25f, -0.1f, 0.0f, 0.1f, 0.25f, 0.5f, 3.0f };
    for (const auto levelDb : levelsDb)
    {
        auto u = preparedStereoUnit();
        const auto x = std::pow (10.0f, levelDb / 20.0f);
        const auto y = inPlace (u, x, -x);
        EXPECT_NEAR (db (std::abs (y[0])), kneeOutputDb (levelDb), 1e-4f) << levelDb;
        EXPECT_NEAR (y[1], -y[0], 1e-7f);
        EXPECT_NEAR (u.getLevelGain (0), 1.0f, 1e-6f); // level gain stays at 0 dB
    }

    // Full scale leaves 0.0625 dB lower; 0.25 dB or more over is brought to full scale.
    auto u = preparedStereoUnit();
    EXPECT_NEAR (db (inPlace (u, 1.0f, 1.0f)[0]), -0.0625f, 1e-5f);
    u = preparedStereoUnit();
    EXPECT_NEAR (inPlace (u, 1.5f, 1.5f)[0], 1.0f, 1e-5f);
}

TEST (StereoLevelingUnit, CeilingAttacksAtOnceAndReleasesSmoothly)
{
    auto u = preparedStereoUnit();
    u.limiterRelease = 0.9f;
    inPlace (u, 2.0f, 2.0f); // ceiling gain 0.5 at once
    EXPECT_NEAR (u.getCeilingGain (0), 0.5f, 1e-5f);

    // A quiet sample: the gain recovers by (1 - release) of the way per sample.
    float expected = 0.5f;
    for (int i = 0; i < 5; ++i)
    {
        const auto y = inPlace (u, 0.1f, 0.1f);
        expected = 0.1f * 1.0f + 0.9f * expected;
        EXPECT_NEAR (u.getCeilingGain (0), expected, 1e-5f) << i;
        EXPECT_NEAR (y[0], 0.1f * u.getLevelGain (0) * expected, 1e-6f);
    }
}

TEST (StereoLevelingUnit, MatchesTheReferenceWithinTheGainLimits)
{
    auto u = preparedStereoUnit();
    u.crestComp = 0.0f;
    u.peakSmoother = 0.0f;
    u.rmsSmoother = 0.0f;
    u.minGainDb = -6.0f;
    u.maxGainDb = 6.0f;

    // Reference 4x the signal: +12 dB wanted, +6 dB allowed.
    float r[2] = { 0.4f, 0.4f }, s[2] = { 0.1f, 0.1f }, o[2] = {};
    const float* ref[2] = { &r[0], &r[1] };
    const float* sig[2] = { &s[0], &s[1] };
    float* out[2] = { &o[0], &o[1] };
    u.process (ref, sig, out);
    EXPECT_NEAR (db (o[0] / 0.1f), 6.0f, 1e-3f);

    // Reference half the signal: -6 dB.
    r[0] = r[1] = 0.05f;
    u.process (ref, sig, out);
    EXPECT_NEAR (db (o[1] / 0.1f), -6.0f + 0.0f, 1e-3f);
}

TEST (StereoLevelingUnit, DoesNothingUntilPreparedAndSurvivesNonFiniteInput)
{
    StereoLevelingUnit u;
    EXPECT_EQ (u.ceiling, 0.95f); // construction value
    EXPECT_EQ (inPlace (u, 3.0f, -3.0f), (std::array<float, 2> { 3.0f, -3.0f }));

    u = preparedStereoUnit();
    inPlace (u, std::nanf (""), INFINITY);
    const auto y = inPlace (u, 0.5f, 0.5f);
    EXPECT_TRUE (std::isfinite (y[0]) && std::isfinite (y[1]));
    EXPECT_TRUE (std::isfinite (u.getLevelGain (0)) && std::isfinite (u.getCeilingGain (1)));
}

namespace
{
void prepareBlockUnit (BlockLevelingUnit& u, double fs = 48000.0)
{
    u.prepare (fs, 512);
    u.blockSize = 16;
    u.overlap = 4;
    u.ceiling = 1.0f;
    u.referenceMode = 2;
    u.updateDerivedValues();
    u.reset();
}

std::array<float, 2> runBlockUnit (BlockLevelingUnit& u, float refL, float refR, float sigL, float sigR)
{
    float r[2] = { refL, refR }, s[2] = { sigL, sigR }, o[2] = {};
    const float* ref[2] = { &r[0], &r[1] };
    const float* sig[2] = { &s[0], &s[1] };
    float* out[2] = { &o[0], &o[1] };
    u.process (ref, sig, out);
    return { o[0], o[1] };
}
} // namespace

TEST (BlockLevelingUnit, HopIsNeverBelowOne)
{
    BlockLevelingUnit u;
    u.blockSize = 32;
    u.overlap = 40;
    u.updateDerivedValues();
    EXPECT_EQ (u.hop, 1);

    u.prepare (48000.0, 512);
    EXPECT_EQ (u.getRingLength(), 4096);
    EXPECT_NEAR (u.getMaxStepDb(), 24.0f / 48000.0f, 1e-9f);
}

TEST (BlockLevelingUnit, GainSlewsAtMostTwentyFourDbPerSecond)
{
    constexpr double fs = 8000.0;
    BlockLevelingUnit u;
    prepareBlockUnit (u, fs);
    u.crestComp = 0.0f;

    // Reference 12 dB above the signal: the target is +12 dB; reaching it takes 0.5 s.
    const auto quiet = 0.05f, loud = quiet * std::pow (10.0f, 12.0f / 20.0f);
    float previous = 0.0f;
    int reachedAt = -1;
    for (int n = 0; n < (int) fs; ++n)
    {
        const auto sign = (n & 1) ? 1.0f : -1.0f;
        runBlockUnit (u, loud * sign, loud * sign, quiet * sign, quiet * sign);
        const auto g = u.getCurrentGainDb();
        ASSERT_LE (g - previous, 24.0f / (float) fs + 1e-6f) << n;
        ASSERT_GE (g - previous, 0.0f) << n;
        previous = g;
        if (reachedAt < 0 && g >= 12.0f - 1e-3f)
            reachedAt = n;
    }
    EXPECT_NEAR (u.getTargetGainDb(), 12.0f, 1e-3f);
    EXPECT_NEAR (reachedAt, (int) (0.5 * fs), 20);

    // And back down towards a lower target at the same rate.
    for (int n = 0; n < 100; ++n)
    {
        runBlockUnit (u, 0.01f, 0.01f, 0.5f, 0.5f);
        const auto g = u.getCurrentGainDb();
        ASSERT_GE (g - previous, -24.0f / (float) fs - 1e-6f);
        previous = g;
    }
}

TEST (BlockLevelingUnit, LinkedCeilingHoldsBothChannelsToTheLouderOne)
{
    BlockLevelingUnit u;
    prepareBlockUnit (u);
    // Equal reference and signal: the level gain stays 0 dB; the left channel is 2x over.
    const auto y = runBlockUnit (u, 2.0f, 0.5f, 2.0f, 0.5f);
    EXPECT_NEAR (y[0], 1.0f, 1e-5f);
    EXPECT_NEAR (y[1], 0.25f, 1e-5f); // the same gain, 0.5, on both
    EXPECT_NEAR (u.getCeilingGain (0), u.getCeilingGain (1), 1e-7f);
}

TEST (BlockLevelingUnit, DeadbandAndHoldKeepTheTarget)
{
    BlockLevelingUnit u;
    prepareBlockUnit (u);
    u.crestComp = 0.0f;
    u.deadbandDb = 6.0f; // the crest ratio of a steady square is 1: always inside
    u.holdMs = 1.0f; // 48 samples
    u.updateDerivedValues();
    ASSERT_EQ (u.holdSamples, 48);

    // While the hold counter runs, the target stays at 0 dB; then it is taken.
    int firstMove = -1;
    for (int n = 0; n < 200 && firstMove < 0; ++n)
    {
        const auto sign = (n & 1) ? 1.0f : -1.0f;
        runBlockUnit (u, 0.4f * sign, 0.4f * sign, 0.1f * sign, 0.1f * sign);
        if (u.getTargetGainDb() != 0.0f)
            firstMove = n;
    }
    // Hop 12: the first analysis takes the block values, then 48/12 = 4 held analyses.
    EXPECT_GE (firstMove, 12 * 5 - 1);
    EXPECT_LE (firstMove, 12 * 6);
}

TEST (BlockLevelingUnit, ReturnsAtOnceWhenNotPreparedOrAPointerIsMissing)
{
    BlockLevelingUnit u;
    float r = 0.5f, s = 0.5f, o = 7.0f;
    const float* ref[2] = { &r, &r };
    const float* sig[2] = { &s, &s };
    float* out[2] = { &o, nullptr };
    u.process (ref, sig, out);
    EXPECT_EQ (o, 7.0f);

    prepareBlockUnit (u);
    u.process (ref, sig, out);
    EXPECT_EQ (o, 7.0f);

    // One channel in use needs only the first pointers.
    u.setNumChannels (1);
    u.process (ref, sig, out);
    EXPECT_NEAR (o, 0.5f, 1e-6f);
}
