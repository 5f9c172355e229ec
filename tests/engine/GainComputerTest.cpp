/*
 * Checks the multiband gain computer in two ways. The first tests compare its tone weights, drive
 * reduction curve, band thresholds, stage times and band combination with values worked out from
 * the equations. The later ones hold its faster forms (pairs, fours, runs, narrow and wide
 * vectors) to the one-frame or one-side form, bit for bit. The rigs put a GainComputer on
 * one-frame buffers and crossovers that keep state between calls, so both sides of a comparison
 * must see the same calls in the same order.
 */
#include "engine/GainComputer.h"
#include "engine/DriveReductionFormulas.h"
#include "engine/GainMath.h"
#include "support/LimiterReference.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
// The gain computer is built from the three members above it, so they have to stay declared before
// it.
struct GainComputerRig
{
    std::array<MultibandCrossover, 4> crossovers;
    juce::AudioBuffer<float> input { 2, 1 };
    BandBuffers bands;
    GainComputer gc { crossovers, input, bands };
    EngineSettings settings;

    GainComputerRig()
    {
        // One frame of two channels is enough, as run() hands over a single frame at a time.
        for (auto& b : bands.bands)
            b.setSize (2, 1);
        for (auto& c : crossovers)
            c.prepare (48000.0, 512);
    }

    // The frame is new on each call, but the crossovers and the band mode carry on, so successive
    // calls form one continuous signal.
    GainComputerFrame run (float l, float r, float thresholdGain, float driveGain, float tb = 0.48f, int type = 0,
        bool formula = false, float scale = 0.0f)
    {
        GainComputerFrame f;
        const float pair[2] = { l, r };
        gc.prepareGainComputer (f, pair, thresholdGain, driveGain, tb, type, formula, scale, settings);
        return f;
    }
};

} // namespace

TEST (GainComputer, ToneBandWeightsFollowTheTableAndJumpOnTheNegativeSide)
{
    // Adding 0.05 over and over gathers rounding error, so the sweep cannot be relied on to land
    // exactly on a row edge. The edges get their own checks below.
    for (float tb = -1.5f; tb <= 1.5f; tb += 0.05f)
    {
        const auto got = GainComputer::toneBandWeights (tb);
        const auto want = LimiterReference::ReferenceBands::toneWeights (tb);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (got[i], want[i], 1e-5f) << "tb " << tb << " band " << i;
    }

    // -0.3 exactly is the middle negative row with f = 0: all ones; just above it is not.
    EXPECT_EQ (GainComputer::toneBandWeights (-0.3f), (std::array<float, 4> { 1, 1, 1, 1 }));
    // Moving up from -0.3 by only 0.0001 takes band 1 from 1 to about 1.42, so this side must not
    // be smoothed into a continuous curve.
    EXPECT_NEAR (GainComputer::toneBandWeights (-0.2999f)[1], 1.42f, 1e-3f);
    // The positive side joins up: 0.3 and 0.6 from both rows agree.
    EXPECT_NEAR (GainComputer::toneBandWeights (0.3f)[1], 2.2f, 1e-5f);
    EXPECT_NEAR (GainComputer::toneBandWeights (0.30001f)[1], 2.2f, 1e-4f);
    // Clamped to [0.1, 3].
    EXPECT_EQ (GainComputer::toneBandWeights (1.5f)[3], 3.0f);
    // Both ends are compared exactly, as a clamped result is the limit itself rather than a
    // computed value.
    EXPECT_EQ (GainComputer::toneBandWeights (-3.0f)[3], 0.1f);
}

TEST (GainComputer, CurvePointsGiveEndValuesOutsideAndCatmullRomInside)
{
    EngineSettings s; // SIMPLE defaults: (0, .34) (4, -.21) (6, -.38) (11, -.41) (16, .12) (20, .23)
    // These copy the defaults of type 1 and must follow them if the defaults change.
    const float y[6] = { 0.34f, -0.21f, -0.38f, -0.41f, 0.12f, 0.23f };

    EXPECT_EQ (GainComputer::curvePointReduction (s, 1, -100.0f), 0.34f);
    EXPECT_EQ (GainComputer::curvePointReduction (s, 1, 0.0f), 0.34f);
    EXPECT_EQ (GainComputer::curvePointReduction (s, 1, 25.0f), 0.23f);
    EXPECT_NEAR (GainComputer::curvePointReduction (s, 1, 6.0f), -0.38f, 1e-6f);

    // Segment 2 (6 to 11 dB) at t = 0.4, neighbours y1 and y4.
    const float t = 0.4f, p0 = y[1], p1 = y[2], p2 = y[3], p3 = y[4];
    const auto cr = 0.5f * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t + (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
    EXPECT_NEAR (GainComputer::curvePointReduction (s, 1, 8.0f), cr, 1e-6f);

    // First segment: the missing neighbour repeats the end point.
    const auto first = GainComputer::catmullRom (y[0], y[0], y[1], y[2], 0.5f);
    // Drive 2 is halfway from 0 to 4, so t is 0.5 and the result about 0.076.
    EXPECT_NEAR (GainComputer::curvePointReduction (s, 1, 2.0f), first, 1e-6f);

    // Drives out of order: the first segment that contains the drive is used.
    s.simplePoint1Drive.store (12.0f);
    // The drives now run 0, 12, 4, 11 and so on. A drive of 6 lies in 0 to 12 and also in 4 to 11;
    // the first wins, with t = 6 / 12 = 0.5.
    s.simplePoint2Drive.store (4.0f);
    EXPECT_NEAR (GainComputer::curvePointReduction (s, 1, 6.0f), GainComputer::catmullRom (y[0], y[0], y[1], y[2], 0.5f), 1e-6f);

    // Unknown types read the YSRA PASS1 points.
    EXPECT_EQ (GainComputer::curvePointReduction (s, 9, 0.0f), 0.24f);
}

TEST (GainComputer, PublishedThresholdsFollowDriveReductionAndBandShares)
{
    GainComputerRig rig;
    EXPECT_EQ (rig.gc.getBandThresholds(), (std::array<float, 4> { 1, 1, 1, 1 })); // until the first sample

    // The threshold passed in is already lowered by the drive: -3 dB and -8 dB multiply to -11 dB.
    const auto drive = GainMath::dbToGain (8.0f), threshold = GainMath::dbToGain (-3.0f) * GainMath::dbToGain (-8.0f);
    GainComputerFrame f;
    // Sides of different frequency and level run long enough to put signal into the bands. Only
    // the last frame is checked in detail.
    for (int n = 0; n < 64; ++n)
        f = rig.run (std::sin (0.3f * (float) n), 0.5f * std::cos (0.07f * (float) n), threshold, drive, 0.48f, 0);

    const auto g = GainComputer::curvePointReduction (rig.settings, 0, GainMath::gainToDb (drive));
    // The reduction is a share taken off the drive, with 0.001 as the floor because the threshold
    // is divided by this value.
    const auto bandDrive = std::max (0.001f, (1.0f - g) * drive);
    const auto w = GainComputer::toneBandWeights (0.48f);

    float sum = 0;
    for (size_t b = 0; b < 4; ++b)
    {
        const auto l = f.bandSamples[2 * b], r = f.bandSamples[2 * b + 1];
        // The band level is the RMS of the two sides, held at 1e-6 or above, so the sum used as a
        // divisor below is never zero.
        EXPECT_NEAR (f.bandLevels[b], std::max (1e-6f, std::sqrt ((l * l + r * r) * 0.5f)), 1e-7f);
        sum += f.bandLevels[b];
    }
    EXPECT_NEAR (f.bandLevelSum, sum, 1e-6f);

    for (size_t b = 0; b < 4; ++b)
    {
        // A band's share of the level moves its threshold between 0.8 and 1.2 times the base; with
        // four equal bands each share is 0.25 and the factor 0.9. The tolerance is relative, as
        // thresholds differ widely in size.
        const auto expected = threshold / bandDrive * 0.98f * w[b] * (0.8f + 0.4f * f.bandLevels[b] / sum);
        EXPECT_NEAR (f.bandThresholds[b], expected, 1e-6f * expected) << b;
        EXPECT_EQ (rig.gc.getBandThresholds()[b], f.bandThresholds[b]);
        EXPECT_EQ (f.toneWeights[b], w[b]);
    }

    const auto& readout = rig.gc.getReadout();
    EXPECT_TRUE (readout.valid.load());
    EXPECT_EQ (readout.curveType.load(), 0);
    EXPECT_NEAR (readout.driveDb.load(), 8.0f, 1e-5f);
    // Exact equality works because g was computed from the same drive gain, converted back to dB
    // in the same way.
    EXPECT_EQ (readout.reduction.load(), g);
    EXPECT_FALSE (readout.usesFormula.load());
}

TEST (GainComputer, DriveExtremesAndTheFormulaPath)
{
    GainComputerRig rig;

    // Drive gain 0 reads as -100 dB: point 0's reduction.
    rig.run (0.1f, 0.1f, 1.0f, 0.0f, 0.0f, 2);
    // -100 dB lies below the first point, so the curve gives its end value, 0.78 for type 2.
    EXPECT_EQ (rig.gc.getReadout().driveDb.load(), -100.0f);
    EXPECT_EQ (rig.gc.getReadout().reduction.load(), 0.78f);
    EXPECT_EQ (rig.gc.getState().bandDrive[0], 0.001f); // (1 - 0.78)·0 held at 0.001

    // A reduction of 1 or more leaves the minimum band drive.
    rig.settings.enhancedPoint5Reduction.store (1.4f);
    // 20 dB is a drive gain of 10, so a reduction of 1.4 would give (1 - 1.4) · 10 = -4. A
    // negative band drive would turn the threshold negative, hence the floor.
    rig.run (0.1f, 0.1f, 0.5f, GainMath::dbToGain (20.0f), 0.0f, 3, false, 2.0f);
    EXPECT_EQ (rig.gc.getState().bandDrive[2], 0.001f);
    // The expected value is 650, which explains the wide tolerance.
    EXPECT_NEAR (rig.gc.getState().bandRatio[2], 0.5f / 0.001f * 1.3f, 1e-2f);

    // The formula replaces the points.
    rig.run (0.1f, 0.1f, 1.0f, GainMath::dbToGain (12.0f), 0.0f, 1, true);
    EXPECT_TRUE (rig.gc.getReadout().usesFormula.load());
    EXPECT_NEAR (rig.gc.getReadout().reduction.load(), DriveReductionFormulas::simpleReductionFormula (12.0f), 1e-5f);
}

TEST (GainComputer, BandModeRunsOneTwoTwoThenStaysThree)
{
    // One rig serves the whole sequence, as the mode advances with each frame it is given.
    GainComputerRig rig;
    EXPECT_EQ (rig.gc.getBandMode(), 0);
    const int expected[] = { 1, 2, 2, 3, 3, 3 };
    for (const auto mode : expected)
    {
        rig.run (0.2f, 0.2f, 1.0f, 1.0f);
        EXPECT_EQ (rig.gc.getBandMode(), mode);
    }
}

TEST (GainComputer, StageTimingsPerBand)
{
    EngineSettings s;
    StageTimings t;

    // Scaling off: every band gets the given times.
    GainComputer::computeStageTimings (t, 0.5f, 40.0f, 0.7f, 0.9f, s, 48000.0);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (t.bandScale[i], 1.0f);
        EXPECT_EQ (t.attackMs[i], 0.5f);
        EXPECT_EQ (t.releaseMs[i], 40.0f);
        // 0.5 ms at 48 kHz is 24 samples, so the attack coefficient is exp (-1 / 24), about 0.959.
        EXPECT_NEAR (t.attackCoef[i], std::exp (-1000.0f / (48000.0f * 0.5f)), 1e-7f);
        EXPECT_NEAR (t.releaseCoef[i], std::exp (-1000.0f / (48000.0f * 40.0f)), 1e-7f);
    }

    s.attackReleaseScaleNew.store (true);
    // Attack follows the band scale fully and release only by half, so the two can be told apart
    // in the checks below.
    s.freq_attack_scale.store (1.0f);
    s.freq_release_scale.store (0.5f);

    // Frequency response 0: scale 1 for every band.
    GainComputer::computeStageTimings (t, 0.5f, 40.0f, 1.0f, 0.0f, s, 48000.0);
    EXPECT_EQ (t.bandScale, (std::array<float, 4> { 1, 1, 1, 1 }));

    // Full response and balance: scale 1 + k + m per band.
    GainComputer::computeStageTimings (t, 0.5f, 40.0f, 1.0f, 1.0f, s, 48000.0);
    const float scales[4] = { 0.55f, 0.85f, 1.15f, 1.45f };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (t.bandScale[i], scales[i], 1e-6f);
        // Times are divided by the scale, so higher bands get faster. Band 3 at 1.45 has an attack
        // of 0.5 / 1.45 = 0.345 ms and a release of 40 / 1.225 = 32.7 ms.
        EXPECT_NEAR (t.attackMs[i], 0.5f / ((scales[i] - 1.0f) * 1.0f + 1.0f), 1e-6f);
        EXPECT_NEAR (t.releaseMs[i], 40.0f / ((scales[i] - 1.0f) * 0.5f + 1.0f), 1e-4f);
    }

    // A time of 0 gives coefficient 0.
    GainComputer::computeStageTimings (t, 0.0f, 40.0f, 0.0f, 0.0f, s, 48000.0);
    // The coefficient formula divides by the time, so 0 needs its own answer: coefficient 0, which
    // means no smoothing.
    EXPECT_EQ (t.attackCoef[0], 0.0f);
    EXPECT_GT (t.releaseCoef[0], 0.0f);
}

TEST (GainComputer, BandCombinationMethods)
{
    GainComputerRig rig;
    const float tb = 0.2f, fr = 0.5f, power = 1.5f;
    // The combination reads the weights stored by this call, so it has to come first and be
    // repeated whenever tone, response or power changes.
    rig.gc.updateBandWeights (tb, fr, power, 1);

    // Reference weights from the equations.
    std::array<double, 4> w {};
    double sum = 0;
    for (int i = 0; i < 4; ++i)
    {
        // Base falls evenly from 1.2 to 0.8 over the bands and tilt from 1 to 0.25. After the
        // division by their sum the weights are 0.45, 0.3, 0.175 and 0.075.
        const double base = (1 + tb) + ((1 - tb) - (1 + tb)) * i / 3.0;
        const double tilt = std::max (0.01, 1.0 - fr * power * i / 3.0);
        w[(size_t) i] = base * tilt;
        sum += w[(size_t) i];
    }
    for (auto& x : w)
        x /= sum;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (rig.gc.getState().bandWeights[i], w[i], 1e-6);

    // With these gains lin is 0.77 and sq is 0.6265.
    const float g[4] = { 0.9f, 0.5f, 0.8f, 1.0f };
    double lin = 0, sq = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        lin += w[i] * g[i];
        sq += w[i] * g[i] * g[i];
    }
    const double minimum = 0.5;

    struct Case
    {
        int method;
        float power;
        double expected;
    };
    // The 0.5 in the second row is the power less 1, so power 1 gives the plain minimum and 1.5
    // gives 0.5 + 0.27 · 0.5 · 0.3 = 0.5405. Method 4 comes to about 0.831. The power here is
    // passed to the combination only; the stored weights stay as they are.
    const Case cases[] = {
        { 0, 1.0f, minimum },
        { 0, 1.5f, minimum + (lin - minimum) * 0.5 * 0.3 },
        { 1, 1.5f, lin },
        { 7, 1.5f, lin }, // unknown methods weight linearly
        { 2, 1.5f, std::sqrt (sq) },
        { 3, 1.5f, 0.3 * minimum + 0.7 * lin },
        { 4, 1.5f, std::min (2.0, std::max (0.5, std::sqrt (sq / (lin * lin)))) * lin * 1.05 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (rig.gc.combineBandGains (g, c.method, c.power), c.expected, 1e-6) << "method " << c.method;

    // The method is always stored, and a change from the stored one (0 at first) is marked.
    EXPECT_TRUE (rig.gc.getState().reconstructionMethodChanged);
    rig.gc.updateBandWeights (tb, fr, power, 3);
    EXPECT_EQ (rig.gc.getState().reconstructionMethod, 3);
}

TEST (GainComputer, MinimumCombinationTreatsNonFiniteGainsAsOne)
{
    // NaN counts as 1 and 1.5 is clamped to 1, so 0.7 is the smallest.
    const float a[4] = { NAN, 0.7f, 1.5f, 0.9f };
    EXPECT_EQ (GainComputer::minimumBandGain (a), 0.7f);
    // A negative gain is clamped to 0 rather than passed on, as it would invert the signal.
    const float b[4] = { -0.5f, INFINITY, 1.0f, 1.0f };
    EXPECT_EQ (GainComputer::minimumBandGain (b), 0.0f);
    const float c[4] = { NAN, NAN, 2.0f, INFINITY };
    EXPECT_EQ (GainComputer::minimumBandGain (c), 1.0f);
}

// Guards the one-frame path (taken per block) against drifting from the path through buffers
// of any shape.
TEST (GainComputer, FramePathMatchesTheBufferPathBitForBit)
{
    GainComputerRig oneFrame;
    std::array<MultibandCrossover, 4> crossovers;
    juce::AudioBuffer<float> input { 3, 1 }; // not the engine's stereo shape
    BandBuffers bands;
    for (auto& b : bands.bands)
        b.setSize (3, 1);
    for (auto& c : crossovers)
        c.prepare (48000.0, 512);
    GainComputer viaBuffers { crossovers, input, bands };

    juce::Random rng (5);
    for (int n = 0; n < 3000; ++n)
    {
        // Types switch every 700 frames and come back to 0 at frame 2800, so a type that has been
        // idle is taken up again.
        const auto type = (n / 700) % 4;
        const auto tb = n < 1500 ? 0.48f : -0.35f;
        // The right side falls silent for 20 frames in each 300, which takes it through exact
        // zeros while the left carries on.
        const auto l = rng.nextFloat() * 2.0f - 1.0f, r = n % 300 < 20 ? 0.0f : rng.nextFloat() - 0.5f;
        const auto a = oneFrame.run (l, r, 0.5f, 1.4f, tb, type);
        GainComputerFrame b;
        const float pair[2] = { l, r };
        // Both computers use the same settings object, so only the buffer shape can make a
        // difference.
        viaBuffers.prepareGainComputer (b, pair, 0.5f, 1.4f, tb, type, false, 0.0f, oneFrame.settings);

        ASSERT_EQ (a.bandSamples, b.bandSamples) << n;
        ASSERT_EQ (a.bandLevels, b.bandLevels) << n;
        ASSERT_EQ (a.bandLevelSum, b.bandLevelSum) << n;
        ASSERT_EQ (a.bandThresholds, b.bandThresholds) << n;
        ASSERT_EQ (a.toneWeights, b.toneWeights) << n;
        ASSERT_EQ (oneFrame.gc.getBandThresholds(), viaBuffers.getBandThresholds()) << n;
        // Band samples are stored as left and right in turn, so 2k + 1 is the right side of band
        // k. It must also be left in the band buffer.
        for (size_t k = 0; k < 4; ++k)
            ASSERT_EQ (oneFrame.bands.bands[k].getSample (1, 0), b.bandSamples[2 * k + 1]) << n;
    }
}

// Guards the two-side and four-frame combinations the engine uses (and the runs of fours in both
// widths) against drifting from the one-side form.
TEST (GainComputer, PairCombinationMatchesTheOneSideFormBitForBit)
{
    GainComputerRig rig;
    std::mt19937 rng (4);
    std::uniform_real_distribution<float> gain (-0.2f, 1.3f);
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), -0.0f, 0.0f, 1.0f, 1e-40f };

    // A tone balance past 1 gives a negative weight (and negative squares to take roots of).
    for (const auto tb : { 0.48f, -0.7f, 1.6f })
        for (const auto power : { 1.0f, 0.4f, 2.5f })
        {
            rig.gc.updateBandWeights (tb, 0.3f, power, 1);
            // -1 and 5 lie outside the known methods and must be handled alike by all forms.
            for (int method = -1; method <= 5; ++method)
                for (int n = 0; n < 400; n += 4)
                {
                    // Four frames of eight gains, with band b of a side at 2b + side.
                    float gains[4][8];
                    for (auto& frame : gains)
                        for (auto& x : frame)
                            x = rng() % 6 == 0 ? specials[rng() % 7] : gain (rng);

                    // Results are ordered side first, then frame, the reverse of the input.
                    float quad[2][4];
                    rig.gc.combineClampedBandGainQuad (gains, method, power, quad[0], quad[1]);
                    for (const auto wide : { false, true })
                    {
                        const WideVectors::Scope width (wide, { WideVectors::Pass::bandGains });
                        float run[2][4];
                        rig.gc.combineClampedBandGainRun (gains, 4, method, power, run[0], run[1]);
                        ASSERT_EQ (std::memcmp (run, quad, sizeof (run)), 0)
                            << "run, wide " << wide << ", method " << method << " power " << power << " tone " << tb;
                    }
                    for (int f = 0; f < 4; ++f)
                    {
                        float pair[2];
                        rig.gc.combineClampedBandGainPairs (gains[f], method, power, pair);
                        for (int side = 0; side < 2; ++side)
                        {
                            float bands[4];
                            for (int b = 0; b < 4; ++b)
                            {
                                // The one-side form gets gains already made finite and clamped
                                // here, because the pair, four and run forms do that step
                                // themselves. A gain that is not finite means no reduction, so it
                                // becomes 1.
                                const auto x = gains[f][2 * b + side];
                                bands[b] = std::isfinite (x) ? std::clamp (x, 0.0f, 1.0f) : 1.0f;
                            }
                            const auto one = rig.gc.combineBandGains (bands, method, power);
                            // Comparing bytes accepts equal NaNs and rejects a zero of the other
                            // sign.
                            ASSERT_EQ (std::memcmp (&one, &pair[side], sizeof (float)), 0)
                                << "method " << method << " power " << power << " side " << side << ": " << one << " vs " << pair[side];
                            ASSERT_EQ (std::memcmp (&one, &quad[side][f], sizeof (float)), 0)
                                << "four frames, method " << method << " power " << power << " side " << side << ": " << one
                                << " vs " << quad[side][f];
                        }
                    }
                }
        }
}

// Guards against the band combination leaving [0, 1]: "Minimum" with a power below 1 gave a
// negative gain (the polarity inverted) and method 4 boosted by 0.42 dB when nothing limited.
TEST (GainComputer, CombinedGainStaysWithinZeroAndOne)
{
    GainComputerRig rig;
    const float quietLow[4] = { 0.1f, 1.0f, 1.0f, 1.0f };
    const float unlimited[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    rig.gc.updateBandWeights (0.48f, 0.3f, 0.2f, 0);
    // By the method 0 formula used above, the weighted mean is about 0.66 and the result 0.1 +
    // 0.56 · (0.2 - 1) · 0.3, about -0.034. It has to come back as exactly 0.
    EXPECT_EQ (rig.gc.combineBandGains (quietLow, 0, 0.2f), 0.0f);
    rig.gc.updateBandWeights (0.48f, 0.3f, 1.0f, 4);
    // With all gains at 1 the formula gives its makeup factor of 1.05, which must be held at 1.
    EXPECT_EQ (rig.gc.combineBandGains (unlimited, 4, 1.0f), 1.0f);

    std::mt19937 rng (9);
    std::uniform_real_distribution<float> gain (0.0f, 1.0f);
    for (const auto power : { 0.0f, 0.2f, 1.0f, 2.0f })
    {
        // At power 2 the tilt 1 - 0.9 · 2 · i / 3 is negative for the two upper bands, so this
        // also runs with weights at their floor of 0.01.
        rig.gc.updateBandWeights (-0.6f, 0.9f, power, 1);
        for (int method = 0; method <= 4; ++method)
            for (int n = 0; n < 300; ++n)
            {
                float gains[8];
                // Every third round leaves all gains at 1, the case where a boost would show.
                for (auto& x : gains)
                    x = n % 3 == 0 ? 1.0f : gain (rng);
                float pair[2];
                rig.gc.combineClampedBandGainPairs (gains, method, power, pair);
                for (const auto g : pair)
                {
                    ASSERT_GE (g, 0.0f) << "method " << method << " power " << power;
                    ASSERT_LE (g, 1.0f) << "method " << method << " power " << power;
                }
            }
    }
}

namespace
{
/** A gain computer on the engine's one-frame stereo buffers at a rate. */
struct SplitRunRig
{
    std::array<MultibandCrossover, 4> crossovers;
    juce::AudioBuffer<float> input { 2, 1 };
    BandBuffers bands;
    GainComputer gc { crossovers, input, bands };
    EngineSettings settings;

    // Crossover coefficients depend on the rate, so it is a parameter here, unlike in
    // GainComputerRig.
    explicit SplitRunRig (double rate)
    {
        for (auto& b : bands.bands)
            b.setSize (2, 1);
        for (auto& c : crossovers)
            c.prepare (rate, 512);
    }
};

bool sameBitsOf (const float* a, const float* b, size_t n)
{
    return std::memcmp (a, b, sizeof (float) * n) == 0;
}

/** Band samples: the same bits, except that a NaN may come out with the other sign (which of two
    NaN operands an operation passes on is the compiler's choice of operand order). Only input
    the processor never passes on (NaN, infinity, past ±1e6) can make the filters' memory NaN. */
bool sameBandBits (const float* a, const float* b, size_t n)
{
    // Samples are compared one at a time, so a NaN on both sides is forgiven only at its own
    // place; a NaN on one side alone still fails.
    for (size_t k = 0; k < n; ++k)
        if (! (std::isnan (a[k]) && std::isnan (b[k])) && ! sameBitsOf (a + k, b + k, 1))
            return false;
    return true;
}

float splitRunSample (std::mt19937& rng, bool hostile)
{
    // Each special value comes up about once in 251 samples. When hostile is off, picks 2 to 4
    // fall through to an ordinary level. 2.0e-39 is subnormal as a float.
    const auto pick = std::uniform_int_distribution<int> (0, 250) (rng);
    if (pick == 0)
        return 2.0e-39f;
    if (pick == 1)
        return 0.0f;
    if (hostile && pick == 2)
        return std::numeric_limits<float>::quiet_NaN();
    if (hostile && pick == 3)
        return std::numeric_limits<float>::infinity();
    if (hostile && pick == 4)
        return -1.0e38f;
    return std::uniform_real_distribution<float> (-1.2f, 1.2f) (rng);
}
} // namespace

// Guards the split runs (crossover and band thresholds a run at a time, in both widths) against
// drifting from the one-frame path: every frame's bands, thresholds and mode, and what the last
// frame leaves behind, across run lengths, type switches, drive and tone changes, resets,
// rates and hostile input.
TEST (GainComputer, SplitRunsMatchTheFramePathBitForBit)
{
    for (const auto rate : { 48000.0, 44102.0, 192000.0 })
        for (const auto form : { 0, 1, 2 }) // narrow, AVX2, AVX-512's masked form (each where the processor runs it)
        {
            const auto wide = form > 0;
            // Form 0 turns both passes off, form 1 only the masked one, and form 2 turns both on.
            // The scopes are local, so they end with each form.
            const WideVectors::Scope width (wide, { WideVectors::Pass::crossover });
            const WideVectors::Scope masks (form == 2, { WideVectors::Pass::crossoverMasked });
            // Two rigs with the same start: one takes whole runs and the other single frames. The
            // seed is the same for each rate and form, so all of them see the same input.
            SplitRunRig runs (rate), frames (rate);
            std::mt19937 rng (31);
            constexpr int most = 128;
            float inL[most], inR[most], samples[most][8], thresholds[most][4];
            int modes[most];
            // The first 15 runs use these lengths, which sit around powers of two and start with
            // three single frames while the band mode is still advancing. Later lengths are
            // random.
            const int sizes[] = { 1, 1, 1, 2, 3, 4, 5, 7, 8, 11, 16, 63, 64, 127, 128 };
            for (int run = 0; run < 160; ++run)
            {
                // Hostile input is kept for the last 20 runs, since a NaN in the filters' memory
                // could hide differences in the runs after it.
                const auto hostile = run >= 140;
                const auto count = run < 15 ? sizes[run] : std::uniform_int_distribution<int> (1, most) (rng);
                // The type changes every 25 runs and returns to 0 at run 100, so crossovers are
                // also picked up again after a pause.
                const auto type = (run / 25) % 4;
                const auto tone = run % 7 < 3 ? 0.48f : -0.35f;
                const auto drive = 1.0f + 0.05f * (float) (run % 11);
                const auto gain = run % 5 == 0 ? 1.0f : 0.8f;
                // Run 90 uses type 3. Both rigs get the call on that crossover, between two runs.
                if (run == 90)
                    for (auto* rig : { &runs, &frames })
                        rig->crossovers[(size_t) type].raiseStatesDirty();
                if (run == 60)
                    for (auto* rig : { &runs, &frames })
                        for (auto& c : rig->crossovers)
                            c.setFrequencies (230.0f, 1100.0f, 5200.0f);
                for (int i = 0; i < count; ++i)
                {
                    inL[i] = splitRunSample (rng, hostile);
                    inR[i] = splitRunSample (rng, hostile);
                }

                GainComputerFrame last;
                // Drive, tone and type are set once per run for both rigs, before any frame is
                // prepared.
                for (auto* rig : { &runs, &frames })
                    rig->gc.prepareBlock (0.5f, drive, tone, type, false, 0.0f, rig->settings);
                // The run form is given the raw input and the gain, while the frame form below
                // gets pairs that are already multiplied. The scaling must therefore round alike
                // in both.
                runs.gc.prepareFrames (last, inL, inR, gain, count, type, samples, thresholds, modes);

                GainComputerFrame want;
                for (int i = 0; i < count; ++i)
                {
                    const float pair[2] = { gain * inL[i], gain * inR[i] };
                    // want is overwritten by each frame, so after the loop it holds the last one,
                    // which is what the run form must leave in last.
                    frames.gc.prepareFrame (want, pair, type);
                    const auto where = ::testing::Message() << "rate " << rate << " form " << form << " run " << run << " frame " << i;
                    ASSERT_TRUE (sameBandBits (samples[i], want.bandSamples.data(), 8)) << where;
                    ASSERT_TRUE (sameBitsOf (thresholds[i], want.bandThresholds.data(), 4))
                        << where << ": " << thresholds[i][0] << " against " << want.bandThresholds[0];
                    // The mode is read right after each frame, as the gain computer keeps only the
                    // current one; the run form reports one per frame.
                    ASSERT_EQ (modes[i], frames.gc.getBandMode()) << where;
                }
                const auto where = ::testing::Message() << "rate " << rate << " form " << form << " run " << run;
                ASSERT_TRUE (sameBandBits (last.bandSamples.data(), want.bandSamples.data(), 8)) << where;
                ASSERT_TRUE (sameBitsOf (last.bandLevels.data(), want.bandLevels.data(), 4)) << where;
                ASSERT_TRUE (sameBitsOf (&last.bandLevelSum, &want.bandLevelSum, 1)) << where;
                ASSERT_TRUE (sameBitsOf (last.bandThresholds.data(), want.bandThresholds.data(), 4)) << where;
                ASSERT_EQ (last.toneWeights, want.toneWeights) << where;
                // The remaining checks cover state that outlives the run: published thresholds,
                // band buffers and the input buffer. Later runs start from it.
                ASSERT_TRUE (sameBitsOf (runs.gc.getBandThresholds().data(), frames.gc.getBandThresholds().data(), 4)) << where;
                for (size_t b = 0; b < 4; ++b)
                    for (int c = 0; c < 2; ++c)
                        ASSERT_TRUE (sameBandBits (runs.bands.bands[b].getReadPointer (c), frames.bands.bands[b].getReadPointer (c), 1))
                            << where << " band " << b;
                ASSERT_TRUE (sameBitsOf (runs.input.getReadPointer (1), frames.input.getReadPointer (1), 1)) << where;
            }
        }
}

// Guards long runs of settled frames (as a 4,096-frame block gives them) against drifting from
// the four-frame form in either width: fours that need the library's root between fours that do
// not, every method, hostile gains.
TEST (GainComputer, LongCombinationRunsMatchTheFourFrameForm)
{
    GainComputerRig rig;
    std::mt19937 rng (8);
    std::uniform_real_distribution<float> gain (-0.2f, 1.3f);
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), -0.0f, 0.0f, 1.0f, 1e-40f, std::numeric_limits<float>::max() };
    constexpr int most = 1024;
    std::vector<std::array<float, 8>> frames (most);
    for (const auto tb : { 0.48f, 1.6f, -0.7f })
        // Powers that are not finite or huge make the combination itself NaN or infinite: its
        // clamp must pass a NaN in every form.
        for (const auto power : { 1.0f, 0.4f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f })
            for (int method = -1; method <= 5; ++method)
            {
                // The weights are rebuilt for each power and method, so powers that are not finite
                // reach the stored weights as well as the combination.
                rig.gc.updateBandWeights (tb, 0.3f, power, 1);
                for (auto& frame : frames)
                    for (auto& x : frame)
                        x = rng() % 5 == 0 ? specials[rng() % std::size (specials)] : gain (rng);
                // The combination takes rows of eight floats, and the vector stores its arrays of
                // eight one after another.
                const auto* rows = reinterpret_cast<const float (*)[8]> (frames.data());
                // Each count is a multiple of four, as the four-frame form requires. 12 and 1020
                // are not multiples of eight, so a form that takes eight frames at a time has four
                // left at the end.
                for (const int count : { 8, 12, 64, 1020, most })
                {
                    std::vector<float> quadL ((size_t) count), quadR ((size_t) count);
                    // The expected values are built four frames at a time, outside the width scope
                    // below, and serve both widths.
                    for (int i = 0; i < count; i += 4)
                        rig.gc.combineClampedBandGainQuad (rows + i, method, power, quadL.data() + i, quadR.data() + i);
                    for (const auto wide : { false, true })
                    {
                        const WideVectors::Scope width (wide, { WideVectors::Pass::bandGains });
                        // Fresh vectors for each width keep results of the narrow form from
                        // standing in for frames the wide form did not write.
                        std::vector<float> runL ((size_t) count), runR ((size_t) count);
                        rig.gc.combineClampedBandGainRun (rows, count, method, power, runL.data(), runR.data());
                        ASSERT_EQ (std::memcmp (runL.data(), quadL.data(), sizeof (float) * (size_t) count), 0)
                            << "wide " << wide << " method " << method << " power " << power << " tone " << tb << " count " << count;
                        ASSERT_EQ (std::memcmp (runR.data(), quadR.data(), sizeof (float) * (size_t) count), 0)
                            << "wide " << wide << " method " << method << " power " << power << " tone " << tb << " count " << count;
                    }
                }
            }
}
