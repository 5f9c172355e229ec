// The multiband detector steps against plain forms of the same arithmetic: the eight-channel
// ring step against the channel-by-channel one, the YSRA PASS1 multiband pass with and without
// the block's filter pointers, and the SIMPLE shortcuts (quiet bands, the gain without the
// power) against the full curve and the power.
#include "engine/GainMath.h"
#include "engine/LimiterChain.h"
#include "engine/limiters/DetectorRingOps.h"
#include "engine/limiters/SimpleLimiterBlock.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <cstring>
#include <random>

namespace
{
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

/** A prepared engine and chain, so the rings, pool and stage states have their real shapes. */
struct PreparedChain
{
    std::unique_ptr<LimiterEngine> engine = std::make_unique<LimiterEngine>();
    std::unique_ptr<LimiterChain> chain = std::make_unique<LimiterChain> (*engine);
    EngineSettings settings;

    PreparedChain()
    {
        settings.tone.store (true);
        chain->prepare (48000.0, 512, 2, settings);
    }

    std::array<SlidingMaxFilter*, 8> filters (const LimiterEngine::DetectorRing& ring)
    {
        std::array<SlidingMaxFilter*, 8> f {};
        for (int k = 0; k < 8; ++k)
            f[(size_t) k] = engine->slidingMaxPool.findFilter (ring.owner(), k);
        return f;
    }
};
} // namespace

TEST (DetectorRingOps, EightChannelStepMatchesTheChannelByChannelSteps)
{
    PreparedChain a, b;
    auto& ringA = a.engine->simpleBandLookahead1;
    auto& ringB = b.engine->simpleBandLookahead1;
    auto filtersA = a.filters (ringA);
    auto filtersB = b.filters (ringB);
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> level (0.0f, 1.0f);

    const auto compare = [&] (int la, int frames, const char* what)
    {
        for (int n = 0; n < frames; ++n)
        {
            float magnitudes[8], viaEight[8], viaOne[8];
            for (auto& m : magnitudes)
                m = level (rng);
            if (n == 5)
                magnitudes[3] = std::numeric_limits<float>::quiet_NaN();

            ASSERT_TRUE (DetectorRingOps::writeAndWindowMax8 (ringA, filtersA.data(), magnitudes, la, la + 1, viaEight));
            for (int k = 0; k < 8; ++k)
            {
                DetectorRingOps::delayedIndex (ringB, k, la);
                viaOne[k] = DetectorRingOps::writeAndWindowMax (ringB, filtersB[(size_t) k], k, magnitudes[k], la + 1);
            }
            for (int k = 0; k < 8; ++k)
                ASSERT_TRUE (sameBits (viaEight[k], viaOne[k])) << what << " lookahead " << la << " frame " << n << " channel " << k;
            ASSERT_EQ (ringA.writePos, ringB.writePos);
            ASSERT_EQ (ringA.readPos, ringB.readPos);
        }
    };

    // Windows change (refills from the ring), one lookahead runs past the ring's length.
    for (const auto la : { 14, 14, 3, 40, 1, 0, 100000 })
        compare (la, 300, "filters");

    // A channel without a filter scans the ring, as the single step does.
    filtersA[6] = filtersB[6] = nullptr;
    compare (10, 50, "one channel unfiltered");
}

// Guards against the eight-channel step writing anything when the channels stand apart.
TEST (DetectorRingOps, EightChannelStepLeavesChannelsOutOfStepAlone)
{
    PreparedChain p;
    auto& ring = p.engine->simpleBandLookahead1;
    auto filters = p.filters (ring);
    ring.writePos[5] = 7;
    const auto readBefore = ring.readPos;
    float magnitudes[8] = { 1, 1, 1, 1, 1, 1, 1, 1 }, out[8] = {};

    EXPECT_FALSE (DetectorRingOps::writeAndWindowMax8 (ring, filters.data(), magnitudes, 10, 11, out));
    EXPECT_EQ (ring.writePos[0], 0);
    EXPECT_EQ (ring.writePos[5], 7);
    EXPECT_EQ (ring.readPos, readBefore);
    EXPECT_EQ (ring.buffer.getSample (0, 0), 0.0f);

    ring.writePos.fill (ring.buffer.getNumSamples()); // past the end: the single steps restart it
    EXPECT_FALSE (DetectorRingOps::writeAndWindowMax8 (ring, filters.data(), magnitudes, 10, 11, out));
}

TEST (YsraPass1Multiband, BlockFilterPointersGiveThePoolPathsGains)
{
    // The pass with the block's filter pointers (eight channels in one step) and with none
    // (each channel through the pool) over hold warm-up, plain mode, link and a detector
    // low-pass, for both time-scaling modes.
    for (const auto scaled : { false, true })
    {
        PreparedChain a, b;
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> sample (-1.5f, 1.5f), share (0.3f, 1.2f);

        StageTimings timings;
        GainComputer::computeStageTimings (timings, 0.5f, 30.0f, 0.4f, 0.6f, a.settings, 48000.0);
        for (auto* p : { &a, &b })
        {
            p->chain->ysraPass1State1.setDetectorLowPass (48000.0, 9000.0f, 6.0f);
            p->chain->ysraPass1State1.setBandEnvelopeTimes (48000.0, timings, scaled);
        }
        auto filtersA = a.filters (a.engine->ysraPass1BandRing1);

        for (int n = 0; n < 2000; ++n)
        {
            GainComputerFrame frame;
            for (auto& x : frame.bandSamples)
                x = sample (rng);
            const std::array<float, 4> thresholds { 0.6f * share (rng), 0.8f * share (rng), 0.7f * share (rng), 0.5f * share (rng) };
            const auto lookahead = n < 1200 ? 33 : 57;
            const auto link = n < 800 ? 0.0f : 0.6f;
            const auto maxFilter = n >= 1500;

            LimiterStageResult ra, rb;
            const YsraPass1Limiter::Context ca { a.engine->ysraPass1BandRing1, a.engine->slidingMaxPool, a.chain->ysraPass1State1,
                a.engine->ysraPass1Warmup1, 48000.0, lookahead, link, maxFilter, false, filtersA.data(), true };
            const YsraPass1Limiter::Context cb { b.engine->ysraPass1BandRing1, b.engine->slidingMaxPool, b.chain->ysraPass1State1,
                b.engine->ysraPass1Warmup1, 48000.0, lookahead, link, maxFilter, false, nullptr, true };
            YsraPass1Limiter::processLimiter1Type0 (ra, frame, thresholds, timings, scaled, a.engine->ysraPass1BandPeakHolds1, ca);
            YsraPass1Limiter::processLimiter1Type0 (rb, frame, thresholds, timings, scaled, b.engine->ysraPass1BandPeakHolds1, cb);

            for (size_t k = 0; k < 8; ++k)
            {
                ASSERT_TRUE (sameBits (ra.gains[k], rb.gains[k])) << "scaled " << scaled << " frame " << n << " channel " << k;
                ASSERT_TRUE (sameBits (a.chain->ysraPass1State1.levels[k], b.chain->ysraPass1State1.levels[k]));
            }
            ASSERT_EQ (a.engine->ysraPass1BandRing1.writePos, b.engine->ysraPass1BandRing1.writePos);
            ASSERT_EQ (a.engine->ysraPass1BandRing1.readPos, b.engine->ysraPass1BandRing1.readPos);
        }
        EXPECT_EQ (a.engine->ysraPass1Warmup1, 16);
    }
}

// Guards against full-band times being skipped as unchanged after the multiband pass set its
// own: each setting leaves every channel's coefficients at e^(-1/(ms·0.001·fs)) of its times.
TEST (YsraPass1Multiband, FullBandTimesAfterBandTimesAreSetAgain)
{
    auto coefficient = [] (float ms, double fs)
    { return (float) std::exp (-1.0 / ((double) ms * 0.001 * fs)); };
    StageTimings band;
    band.attackMs = { 0.3f, 0.6f, 1.2f, 2.4f };
    band.releaseMs = { 20.0f, 40.0f, 80.0f, 160.0f };

    YsraPass1Limiter::State st;
    auto expectFullBand = [&] (double fs, float attackMs, float releaseMs)
    {
        for (size_t k = 0; k < 8; ++k)
        {
            EXPECT_FLOAT_EQ (st.envelope[k].attackCoef, coefficient (attackMs, fs)) << "channel " << k;
            EXPECT_FLOAT_EQ (st.envelope[k].releaseCoef, coefficient (releaseMs, fs)) << "channel " << k;
        }
    };

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        st.setEnvelopeTimes (48000.0, 1.5f, 60.0f);
        expectFullBand (48000.0, 1.5f, 60.0f);
        st.setEnvelopeTimes (48000.0, 1.5f, 60.0f);
        expectFullBand (48000.0, 1.5f, 60.0f);

        st.setBandEnvelopeTimes (48000.0, band, true);
        for (size_t k = 0; k < 8; ++k)
        {
            EXPECT_FLOAT_EQ (st.envelope[k].attackCoef, coefficient (band.attackMs[k / 2], 48000.0)) << "channel " << k;
            EXPECT_FLOAT_EQ (st.envelope[k].releaseCoef, coefficient (band.releaseMs[k / 2], 48000.0)) << "channel " << k;
        }
    }

    // A changed time or rate after unchanged ones.
    st.setEnvelopeTimes (48000.0, 1.5f, 60.0f);
    st.setEnvelopeTimes (48000.0, 3.0f, 60.0f);
    expectFullBand (48000.0, 3.0f, 60.0f);
    st.setEnvelopeTimes (96000.0, 3.0f, 60.0f);
    expectFullBand (96000.0, 3.0f, 60.0f);
    st.setEnvelopeTimes (96000.0, 3.0f, 25.0f);
    expectFullBand (96000.0, 3.0f, 25.0f);
}

// Guards against band times being skipped as unchanged when a band's time, the scaling or the
// rate moved, or when full-band times were set between: each setting leaves every channel at
// e^(-1/(ms·0.001·fs)) of its band's times (band 0's when not scaled).
TEST (YsraPass1Multiband, BandTimesAreSetAgainWhenAnythingTheyReadMoved)
{
    auto coefficient = [] (float ms, double fs)
    { return (float) std::exp (-1.0 / ((double) ms * 0.001 * fs)); };
    YsraPass1Limiter::State st;
    auto expectBands = [&] (const StageTimings& t, double fs, bool scaled)
    {
        for (size_t k = 0; k < 8; ++k)
        {
            const auto band = scaled ? k / 2 : 0;
            EXPECT_FLOAT_EQ (st.envelope[k].attackCoef, coefficient (t.attackMs[band], fs)) << "channel " << k;
            EXPECT_FLOAT_EQ (st.envelope[k].releaseCoef, coefficient (t.releaseMs[band], fs)) << "channel " << k;
        }
    };

    StageTimings t;
    t.attackMs = { 0.3f, 0.6f, 1.2f, 2.4f };
    t.releaseMs = { 20.0f, 40.0f, 80.0f, 160.0f };
    struct Step
    {
        const char* what;
        std::function<void()> change;
        double fs;
        bool scaled;
    };
    const Step steps[] = {
        { "first", [] {}, 48000.0, true },
        { "unchanged", [] {}, 48000.0, true },
        { "one band's attack", [&]
            { t.attackMs[2] = 5.0f; },
            48000.0, true },
        { "one band's release", [&]
            { t.releaseMs[3] = 300.0f; },
            48000.0, true },
        { "not scaled", [] {}, 48000.0, false },
        { "scaled again", [] {}, 48000.0, true },
        { "rate", [] {}, 96000.0, true },
        { "after full-band times", [&]
            { st.setEnvelopeTimes (96000.0, 1.5f, 60.0f); },
            96000.0, true },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        st.setBandEnvelopeTimes (step.fs, t, step.scaled);
        expectBands (t, step.fs, step.scaled);
    }
}

TEST (SimpleMultibandDetector, ReductionGainIsThePowerRoundedToFloat)
{
    std::mt19937_64 rng (3);
    std::vector<double> reductions { 0.0, -0.0, 1e-300, -2.4999e-7, -2.5e-7, -2.6e-7, 2.6e-7, -1e-3, -6.0, -20.0, -600.0,
        -601.0, -5000.0, 3.0, 40.0 };

    // Spread over the working range …
    std::uniform_real_distribution<double> working (-60.0, 0.0), wide (-900.0, 10.0), tiny (-1e-5, 1e-5);
    for (int i = 0; i < 300000; ++i)
        reductions.insert (reductions.end(), { working (rng), wide (rng), tiny (rng) });

    // … and right at float rounding boundaries, where only the power can decide.
    for (int i = 0; i < 100000; ++i)
    {
        const auto f = std::ldexp (1.0f + (float) (rng() % 8388608) / 8388608.0f, -(int) (rng() % 60));
        const auto midpoint = 0.5 * ((double) f + (double) std::nextafter (f, 2.0f));
        const auto s = 20.0 * std::log10 (midpoint);
        reductions.insert (reductions.end(), { s, std::nextafter (s, 0.0), std::nextafter (s, -1e9) });
    }

    for (const auto s : reductions)
        ASSERT_TRUE (sameBits (SimpleLimiter::reductionGain (s), (float) std::pow (10.0, s / 20.0))) << s;
}

TEST (SimpleMultibandDetector, QuietBandsGiveTheGainsOfTheFullCurve)
{
    // Two detectors fed alike, one told which bands are quiet (both peaks under the bound of
    // the band's lowest threshold), one working every band out. Thresholds vary from frame to
    // frame above that lowest value, peaks sit on both sides of the bound, the knee varies.
    std::mt19937 rng (9);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    StageTimings timings;
    EngineSettings settings;
    GainComputer::computeStageTimings (timings, 0.02f, 40.0f, 0.48f, 0.3f, settings, 48000.0);

    for (const auto knee : { 0.0f, 6.0f, 24.0f, -3.0f })
    {
        SimpleLimiter::DetectorState told, full;
        for (auto* st : { &told, &full })
            SimpleLimiter::updateStageCoefficients (*st, timings, 48000.0);

        const std::array<float, 4> lowest { 0.05f, 0.4f, 1.1f, 0.0f };
        std::array<float, 4> bound {};
        for (size_t b = 0; b < 4; ++b)
            bound[b] = SimpleLimiter::quietPeakBound (lowest[b], knee);
        EXPECT_GT (bound[1], 0.0f);

        int quietFrames = 0;
        for (int n = 0; n < 20000; ++n)
        {
            float peaks[8], thresholdsDb[4];
            bool quiet[4];
            for (size_t b = 0; b < 4; ++b)
            {
                const auto threshold = n % 7 == 0 ? lowest[b] : lowest[b] * (1.0f + 0.5f * unit (rng));
                thresholdsDb[b] = GainMath::gainToDb (threshold);
                for (size_t side = 0; side < 2; ++side)
                {
                    // Mostly near the bound, sometimes far above or below it, sometimes 0 or negative.
                    const auto near = bound[b] * (1.0f + (unit (rng) - 0.5f) * 2e-6f);
                    const auto choice = rng() % 5;
                    peaks[2 * b + side] = choice == 0   ? bound[b] * 4.0f * unit (rng)
                                          : choice == 1 ? 0.0f
                                          : choice == 2 ? -near
                                                        : near;
                }
                quiet[b] = std::abs (peaks[2 * b]) < bound[b] && std::abs (peaks[2 * b + 1]) < bound[b];
                quietFrames += quiet[b] ? 1 : 0;
            }

            LimiterStageResult rt, rf;
            float thresholdsForTold[4];
            for (size_t b = 0; b < 4; ++b)
                thresholdsForTold[b] = quiet[b] ? std::numeric_limits<float>::quiet_NaN() : thresholdsDb[b]; // not read
            SimpleLimiter::processLimiter1Type1Detector (rt, peaks, thresholdsForTold, quiet, knee, 0.3f, timings, true, told, 48000.0);
            SimpleLimiter::processLimiter1Type1Detector (rf, peaks, thresholdsDb, knee, 0.3f, timings, true, full, 48000.0);
            for (size_t k = 0; k < 8; ++k)
            {
                ASSERT_TRUE (sameBits (rt.gains[k], rf.gains[k])) << "knee " << knee << " frame " << n << " channel " << k;
                ASSERT_EQ (told.reductionDb[k], full.reductionDb[k]);
            }
        }
        EXPECT_GT (quietFrames, 1000); // the shortcut was really taken
    }

    // No peak is quiet under a threshold whose bound falls to the level floor.
    EXPECT_EQ (SimpleLimiter::quietPeakBound (1.0f, 700.0f), 0.0f);
    EXPECT_EQ (SimpleLimiter::quietPeakBound (1.0f, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (SimpleMultibandDetector, MatchesThePlainDetectorEquationsBitForBit)
{
    // In both vector widths the gains take (the narrower alone where the processor has no wider).
    for (const bool wide : { true, false })
    {
        const WideVectors::Scope width (wide, { WideVectors::Pass::simpleLimiter });
        // The detector written out plainly: level in dB, soft-knee curve, one-pole smoother with
        // rise-time coefficients (release while the state is below the wanted reduction), the
        // power for the gain, then the band pair's link.
        std::mt19937 rng (21);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        EngineSettings settings;
        settings.attackReleaseScaleNew.store (true);
        StageTimings timings;
        GainComputer::computeStageTimings (timings, 0.3f, 25.0f, 0.6f, 0.8f, settings, 44100.0);

        for (const auto scaled : { false, true })
            for (const auto knee : { 0.0f, 8.0f })
                for (const auto link : { 0.0f, 0.45f, 1.0f })
                {
                    SimpleLimiter::DetectorState st;
                    SimpleLimiter::updateStageCoefficients (st, timings, 44100.0);
                    std::array<double, 8> state {};

                    for (int n = 0; n < 3000; ++n)
                    {
                        float peaks[8], thresholdsDb[4];
                        for (size_t b = 0; b < 4; ++b)
                            thresholdsDb[b] = -20.0f + 4.0f * (float) b + unit (rng);
                        for (auto& p : peaks)
                            p = (n / 200) % 2 == 0 ? 0.3f * unit (rng) : 1.5f * unit (rng) - 0.2f;

                        LimiterStageResult result;
                        SimpleLimiter::processLimiter1Type1Detector (result, peaks, thresholdsDb, knee, link, timings, scaled, st, 44100.0);

                        float expected[8];
                        for (size_t k = 0; k < 8; ++k)
                        {
                            const auto band = scaled ? k / 2 : 0;
                            const auto attack = std::exp (-std::log (9.0) / (timings.attackMs[band] / 1000.0 * 44100.0));
                            const auto release = std::exp (-std::log (9.0) / (timings.releaseMs[band] / 1000.0 * 44100.0));
                            const auto x = 20.0 * std::log10 (std::max ((double) std::abs (peaks[k]), std::ldexp (1.0, -52)));
                            const double t = thresholdsDb[k / 2], over = x - t, kd = knee;
                            auto y = 2.0 * over > kd ? t : x;
                            if (kd != 0.0 && 2.0 * std::abs (over) <= kd)
                                y = x - (over + kd / 2.0) * (over + kd / 2.0) / (2.0 * kd);
                            const auto r = y - x;
                            const auto alpha = state[k] < r ? release : attack;
                            state[k] = (1.0 - alpha) * r + alpha * state[k];
                            expected[k] = state[k] == 0.0 ? 1.0f : (float) std::pow (10.0, state[k] / 20.0);
                        }
                        for (size_t b = 0; b < 4 && link > 0.0f; ++b)
                        {
                            const auto m = std::min (expected[2 * b], expected[2 * b + 1]);
                            expected[2 * b] = expected[2 * b] * (1.0f - link) + link * m;
                            expected[2 * b + 1] = expected[2 * b + 1] * (1.0f - link) + link * m;
                        }

                        for (size_t k = 0; k < 8; ++k)
                            ASSERT_TRUE (sameBits (result.gains[k], expected[k]))
                                << "scaled " << scaled << " knee " << knee << " link " << link << " frame " << n << " channel " << k
                                << ": " << result.gains[k] << " vs " << expected[k];
                    }
                }
    }
}
