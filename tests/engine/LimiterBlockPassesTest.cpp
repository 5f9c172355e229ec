// The block forms of the STANDARD and ENHANCED passes against their per-frame forms, on two
// engines prepared alike: every gain bit for bit, over hostile input (NaN, infinities, denormals,
// huge values), odd run lengths and a lookahead change in the middle. The output exactness check
// covers them through the processor too, but there ENHANCED's bands never beat the full-band
// guard, so their gains would go unseen.
#include "engine/LimiterChain.h"
#include "engine/LimiterChainBlockOps.h"
#include "engine/limiters/EnhancedLimiterBlock.h"
#include "engine/limiters/SimpleLimiterBlock.h"
#include "engine/limiters/StandardLimiterBlock.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace
{
constexpr double fs = 48000.0;

struct Engine
{
    LimiterEngine engine;
    LimiterChain chain { engine };
    EngineSettings settings;

    explicit Engine (int type)
    {
        settings.typeLimiter1Slot1.store (type);
        settings.tone.store (true);
        chain.prepare (fs, 512, 2, settings);
    }
};

float hostileSample (std::mt19937& rng, int i)
{
    std::uniform_real_distribution<float> uniform (-1.5f, 1.5f);
    auto x = uniform (rng);
    if (i % 211 == 17)
        x = std::numeric_limits<float>::quiet_NaN();
    else if (i % 307 == 40)
        x = (i / 307) % 2 == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    else if (i % 401 < 30)
        x *= 1.0e-39f;
    else if (i % 503 == 9)
        x = 3.0e30f;
    return x;
}

bool sameBits (float a, float b)
{
    uint32_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}

// Run lengths that cross the block functions' internal runs and the rings' ends.
constexpr int runs[] = { 1, 7, 128, 129, 300, 2, 511, 64, 33 };

/** STANDARD's and ENHANCED's passes in one of their forms for a scope: 0 with AVX-512's
    registers, 1 with AVX2's alone, 2 narrow (the wider forms fall back to the next where the
    processor lacks them); back to the default after. */
class StandardPassForm
{
public:
    explicit StandardPassForm (int form) noexcept
        : width (form < 2, { WideVectors::Pass::standardLimiter, WideVectors::Pass::enhancedLimiter })
    {
        StandardLimiterBlock::useAvx512 (form == 0);
        EnhancedLimiterBlock::useAvx512 (form == 0);
    }
    ~StandardPassForm()
    {
        StandardLimiterBlock::useAvx512 (true);
        EnhancedLimiterBlock::useAvx512 (true);
    }

    static const char* name (int form) noexcept { return form == 0 ? "AVX-512" : (form == 1 ? "AVX2" : "narrow"); }

private:
    WideVectors::Scope width;
};
} // namespace

TEST (LimiterBlockPasses, StandardAndEnhancedBandsMatchTheirPerFramePasses)
{
    for (int form = 0; form < 3; ++form)
    for (const int type : { 2, 3 })
        for (const bool scaled : { false, true })
        {
            SCOPED_TRACE ((type == 2 ? "STANDARD" : "ENHANCED") + std::string (scaled ? ", scaled times, " : ", ")
                + StandardPassForm::name (form));
            const StandardPassForm chosen (form);
            Engine a (type), b (type);
            StageTimings timings;
            for (int k = 0; k < 4; ++k)
            {
                timings.attackMs[(size_t) k] = 0.5f + (float) k;
                timings.releaseMs[(size_t) k] = 30.0f + 20.0f * (float) k;
            }

            std::mt19937 rng (5u + (unsigned) type);
            int frame = 0;
            for (size_t r = 0; r < std::size (runs) * 3; ++r)
            {
                const auto count = runs[r % std::size (runs)];
                const auto lookahead = r < std::size (runs) ? 58 : 31; // a change half way
                StandardLimiter::Settings standard;
                standard.lookahead = lookahead;
                standard.link = r % 2 == 0 ? 0.0f : 0.6f;
                standard.autoAttack = standard.autoRelease = r % 3 == 0;
                standard.autoEnvMode = (int) (r % 2);
                standard.crestCoef = 0.999f;
                EnhancedLimiter::Settings enhanced;
                enhanced.lookahead = lookahead;
                enhanced.link = standard.link;
                enhanced.maxLength = 40;
                enhanced.holdSamples = 14;
                enhanced.averageSize = 30;
                enhanced.averageWeight = 0.45f;

                for (int start = 0; start < count; start += StandardLimiterBlock::maxBandFrames)
                {
                    const auto n = std::min (StandardLimiterBlock::maxBandFrames, count - start);
                    float samples[StandardLimiterBlock::maxBandFrames][8], thresholds[StandardLimiterBlock::maxBandFrames][4];
                    float blockGains[StandardLimiterBlock::maxBandFrames][8];
                    for (int i = 0; i < n; ++i, ++frame)
                    {
                        for (int k = 0; k < 8; ++k)
                            samples[i][k] = hostileSample (rng, frame * 8 + k);
                        for (int k = 0; k < 4; ++k)
                            thresholds[i][k] = frame % 97 == 3 ? 0.0f : 0.3f + 0.1f * (float) k + 0.01f * (float) (frame % 13);
                    }

                    if (type == 2)
                        StandardLimiterBlock::processBands (blockGains, samples, thresholds, n, a.engine.standardBandRing1,
                            a.engine.slidingMaxPool, a.chain.standardBandState1, a.engine.standardBandWarmup1, timings, scaled,
                            a.engine.standardBandPeakHolds1, standard, fs);
                    else
                        EnhancedLimiterBlock::processBands (blockGains, samples, thresholds, n, timings, scaled,
                            { a.engine.enhancedBandRing1, a.engine.enhancedMultiband1, a.engine.slidingMaxPool,
                                a.chain.enhancedBandState1, a.engine.enhancedBandWarmup1 },
                            enhanced, fs);

                    for (int i = 0; i < n; ++i)
                    {
                        GainComputerFrame f;
                        std::copy (samples[i], samples[i] + 8, f.bandSamples.begin());
                        const std::array<float, 4> t { thresholds[i][0], thresholds[i][1], thresholds[i][2], thresholds[i][3] };
                        LimiterStageResult result;
                        if (type == 2)
                            StandardLimiter::processLimiter1Type2 (result, f, t, b.engine.standardBandRing1, b.engine.slidingMaxPool,
                                b.chain.standardBandState1, b.engine.standardBandWarmup1, timings, scaled,
                                b.engine.standardBandPeakHolds1, standard, fs);
                        else
                            EnhancedLimiter::processLimiter1Type3 (result, f, t, timings, scaled,
                                { b.engine.enhancedBandRing1, b.engine.enhancedMultiband1, b.engine.slidingMaxPool,
                                    b.chain.enhancedBandState1, b.engine.enhancedBandWarmup1 },
                                enhanced, fs);
                        for (int k = 0; k < 8; ++k)
                            ASSERT_TRUE (sameBits (blockGains[i][k], result.gains[(size_t) k]))
                                << "frame " << (frame - n + i) << " channel " << k << ": " << blockGains[i][k] << " against "
                                << result.gains[(size_t) k];
                    }
                }
            }
        }
}

TEST (LimiterBlockPasses, StandardAndEnhancedFullBandMatchTheirPerFramePasses)
{
    for (const int type : { 2, 3 })
        for (int form = 0; form < 3; ++form)
        {
            SCOPED_TRACE (std::string (type == 2 ? "STANDARD, " : "ENHANCED, ") + StandardPassForm::name (form));
            const StandardPassForm chosen (form);
            Engine a (type), b (type);
            std::mt19937 rng (9u + (unsigned) type);
            int frame = 0;
            for (size_t r = 0; r < std::size (runs) * 4; ++r)
            {
                const auto n = runs[r % std::size (runs)];
                const auto lookahead = r < std::size (runs) ? 58 : 31;
                const auto inputGain = r % 2 == 0 ? 1.0f : 3.5f;
                StandardLimiter::Settings standard;
                standard.lookahead = lookahead;
                standard.link = r % 2 == 0 ? 0.0f : 0.6f;
                standard.autoAttack = standard.autoRelease = r % 3 == 0;
                standard.autoEnvMode = (int) (r % 2);
                standard.crestCoef = 0.999f;
                // Hold mode (a shadow's, or a settling's) on some runs: the peak holds' values
                // take the window maxima's place.
                standard.holdMode = r % 4 == 1;
                EnhancedLimiter::Settings enhanced;
                enhanced.holdMode = standard.holdMode;
                enhanced.lookahead = lookahead;
                enhanced.link = standard.link;
                enhanced.maxLength = 40;
                enhanced.holdSamples = 14;
                // Now and then no average, one of a single frame, or one longer than the block
                // pass's runs.
                enhanced.averageSize = r % 7 == 3 ? 0 : (r % 7 == 5 ? 1 : (r % 11 == 4 ? 200 : 30));
                enhanced.averageWeight = 0.45f;

                // Every third run is clean, so the unguarded steps keep their frames; in the others
                // a guard acts somewhere and the frames go through the guarded steps.
                const auto clean = r % 3 == 2;
                std::vector<float> left ((size_t) n), right ((size_t) n), gainsL ((size_t) n), gainsR ((size_t) n);
                std::uniform_real_distribution<float> noise (-1.5f, 1.5f);
                for (int i = 0; i < n; ++i, ++frame)
                {
                    left[(size_t) i] = clean ? noise (rng) : hostileSample (rng, 2 * frame);
                    right[(size_t) i] = clean ? noise (rng) : hostileSample (rng, 2 * frame + 1);
                }
                const auto threshold = 0.5f;
                if (type == 2)
                    StandardLimiterBlock::processFullBand (gainsL.data(), gainsR.data(), left.data(), right.data(), inputGain, n, threshold,
                        1.0f, 50.0f, a.engine.standardRing1, a.engine.slidingMaxPool, a.chain.standardState1, a.engine.standardWarmup1,
                        a.engine.standardPeakHolds1, standard, fs);
                else
                    EnhancedLimiterBlock::processFullBand (gainsL.data(), gainsR.data(), left.data(), right.data(), inputGain, n, threshold,
                        1.0f, 50.0f,
                        { a.engine.enhancedRing1, a.engine.enhancedFullBand1, a.engine.slidingMaxPool, a.chain.enhancedState1,
                            a.engine.enhancedWarmup1 },
                        enhanced, fs);

                for (int i = 0; i < n; ++i)
                {
                    const float pair[2] = { inputGain * left[(size_t) i], inputGain * right[(size_t) i] };
                    LimiterStageResult result;
                    if (type == 2)
                        StandardLimiter::processFullBandType2 (result, pair, threshold, 1.0f, 50.0f, b.engine.standardRing1,
                            b.engine.slidingMaxPool, b.chain.standardState1, b.engine.standardWarmup1, b.engine.standardPeakHolds1,
                            standard, fs);
                    else
                        EnhancedLimiter::processFullBandType3 (result, pair, threshold, 1.0f, 50.0f,
                            { b.engine.enhancedRing1, b.engine.enhancedFullBand1, b.engine.slidingMaxPool, b.chain.enhancedState1,
                                b.engine.enhancedWarmup1 },
                            enhanced, fs);
                    ASSERT_TRUE (sameBits (gainsL[(size_t) i], result.gains[0]) && sameBits (gainsR[(size_t) i], result.gains[1]))
                        << "frame " << (frame - n + i) << ": " << gainsL[(size_t) i] << ", " << gainsR[(size_t) i] << " against "
                        << result.gains[0] << ", " << result.gains[1];
                }
            }
    }
}

// SIMPLE's block form (its smoother two sides at a time, its gains from a vector exponential,
// with and without the wider vectors, with AVX-512's four frames to a step and AVX2's two)
// against the per-frame pass: levels from silence to far over the threshold, the release tail
// where the gain rounds to 1, knees, links and thresholds changing between runs, hostile values.
TEST (LimiterBlockPasses, SimpleFullBandMatchesItsPerFramePass)
{
    struct Widest
    {
        explicit Widest (bool wanted) noexcept { SimpleLimiterBlock::useAvx512 (wanted); }
        ~Widest() { SimpleLimiterBlock::useAvx512 (true); }
    };
    for (const int form : { 0, 1, 2 })
    {
        const auto wide = form < 2;
        const WideVectors::Scope width (wide, { WideVectors::Pass::simpleLimiter });
        const Widest widest (form == 0);
        SimpleLimiter::SmootherState a, b;
        std::mt19937 rng (17);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        int frame = 0;
        for (size_t r = 0; r < std::size (runs) * 6; ++r)
        {
            const auto n = runs[r % std::size (runs)];
            const auto threshold = r % 4 == 3 ? 0.02f : 0.3f + 0.1f * (float) (r % 5);
            const auto knee = r % 3 == 0 ? 0.0f : 6.0f * (float) (r % 3);
            const auto link = r % 2 == 0 ? 0.0f : 0.6f;
            const auto attack = r < 20 ? 0.00002f : 0.0003f;
            const auto release = r % 5 == 0 ? 0.001f : 0.04f;
            // Loud runs, quiet runs (the release tail) and hostile ones.
            const auto loudness = r % 6 == 1 ? 1.0e-4f : (r % 6 == 4 ? 8.0f : 1.5f);
            const auto hostile = r % 7 == 5;

            std::vector<float> levelsL ((size_t) n), levelsR ((size_t) n), gainsL ((size_t) n), gainsR ((size_t) n);
            for (int i = 0; i < n; ++i, ++frame)
            {
                levelsL[(size_t) i] = hostile ? hostileSample (rng, 2 * frame) : loudness * noise (rng);
                // Runs of one held value, as a lookahead maximum gives them.
                levelsR[(size_t) i] = i > 0 && frame % 5 != 0 ? levelsR[(size_t) i - 1]
                                                                : (hostile ? hostileSample (rng, 2 * frame + 1) : loudness * noise (rng));
            }
            SimpleLimiter::processFullBandType1Block (gainsL.data(), gainsR.data(), levelsL.data(), levelsR.data(), n, threshold, knee,
                attack, release, link, a, fs);

            for (int i = 0; i < n; ++i)
            {
                const float levels[2] = { levelsL[(size_t) i], levelsR[(size_t) i] };
                LimiterStageResult result;
                SimpleLimiter::processFullBandType1 (result, levels, threshold, knee, attack, release, link, b, fs);
                ASSERT_TRUE (sameBits (gainsL[(size_t) i], result.gains[0]) && sameBits (gainsR[(size_t) i], result.gains[1]))
                    << "run " << r << " frame " << i << ": " << gainsL[(size_t) i] << ", " << gainsR[(size_t) i] << " against "
                    << result.gains[0] << ", " << result.gains[1];
            }
            for (size_t side = 0; side < 2; ++side)
                ASSERT_EQ (a.reductionDb[side], b.reductionDb[side]) << "run " << r;

            // A change of times marks the coefficients for the next frame, as the chain does.
            if (r == 19 || r % 5 == 4)
                a.coefficientsDirty = b.coefficientsDirty = true;
        }
    }
}

// A level held across blocks while the threshold moves over it: under the threshold the block
// form skips its logarithm, so when the threshold drops below the same level it must not reuse
// what it held for it; levels right at the threshold and just under it, both vector widths.
TEST (LimiterBlockPasses, SimpleFullBandHeldLevelsFollowThresholdsMovingOverThem)
{
    const float thresholds[] = { 0.5f, 0.2f, 0.5f, 0.3f, 0.3f, 0.7f, 0.05f, 1.0f, 0.3f };
    const float levels[] = { 0.3f, 0.3f, 0.3f, 0.3f, std::nextafter (0.3f, 0.0f), 0.3f, 0.3f, 2.0e-17f, 0.29999f };
    for (const bool wide : { true, false })
        for (const float knee : { 0.0f, 4.0f })
            for (const int n : { 1, 3, 64, 300 })
            {
                const WideVectors::Scope width (wide, { WideVectors::Pass::simpleLimiter });
                SimpleLimiter::SmootherState a, b;
                for (size_t blk = 0; blk < std::size (thresholds) * 3; ++blk)
                {
                    const auto threshold = thresholds[blk % std::size (thresholds)];
                    const auto level = levels[(blk / 2) % std::size (levels)];
                    std::vector<float> left ((size_t) n, level), right ((size_t) n, blk % 3 == 0 ? 0.9f : level), gl ((size_t) n), gr ((size_t) n);
                    SimpleLimiter::processFullBandType1Block (gl.data(), gr.data(), left.data(), right.data(), n, threshold, knee, 0.0002f,
                        0.01f, 0.0f, a, 48000.0);
                    for (int i = 0; i < n; ++i)
                    {
                        const float lv[2] = { left[(size_t) i], right[(size_t) i] };
                        LimiterStageResult res;
                        SimpleLimiter::processFullBandType1 (res, lv, threshold, knee, 0.0002f, 0.01f, 0.0f, b, 48000.0);
                        ASSERT_TRUE (sameBits (gl[(size_t) i], res.gains[0]) && sameBits (gr[(size_t) i], res.gains[1]))
                            << "wide " << wide << " knee " << knee << " n " << n << " block " << blk << " frame " << i;
                    }
                    ASSERT_EQ (a.reductionDb[0], b.reductionDb[0]);
                    ASSERT_EQ (a.reductionDb[1], b.reductionDb[1]);
                }
            }
}

// With no attack or release the smoother follows the curve at once, so the block form's gains
// are the power's floats of reductions the levels pick: a million levels give a few hundred
// lanes next to a float rounding boundary, where only the power decides, in both vector widths.
TEST (LimiterBlockPasses, SimpleFullBandGainsNearRoundingBoundariesAreThePowers)
{
    std::mt19937 rng (23);
    std::uniform_real_distribution<float> over (1.0f, 3000.0f);
    constexpr int n = 1 << 20;
    std::vector<float> levelsL (n), levelsR (n), gainsL (n), gainsR (n);
    for (int i = 0; i < n; ++i)
    {
        levelsL[(size_t) i] = over (rng);
        levelsR[(size_t) i] = over (rng);
    }
    for (const bool wide : { true, false })
    {
        const WideVectors::Scope width (wide, { WideVectors::Pass::simpleLimiter });
        SimpleLimiter::SmootherState state;
        for (int start = 0; start < n; start += 4096)
            SimpleLimiter::processFullBandType1Block (gainsL.data() + start, gainsR.data() + start, levelsL.data() + start,
                levelsR.data() + start, 4096, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, state, 48000.0);
        auto nearBoundary = 0;
        for (int i = 0; i < n; ++i)
        {
            // t = 0 dB: the wanted reduction, and so the state, is -levelDb.
            const auto sL = -SimpleLimiter::levelDb (levelsL[(size_t) i]), sR = -SimpleLimiter::levelDb (levelsR[(size_t) i]);
            const auto gL = std::pow (10.0, sL / 20.0), gR = std::pow (10.0, sR / 20.0);
            ASSERT_TRUE (sameBits (gainsL[(size_t) i], (float) gL)) << "wide " << wide << " frame " << i;
            ASSERT_TRUE (sameBits (gainsR[(size_t) i], (float) gR)) << "wide " << wide << " frame " << i;
            for (const auto g : { gL, gR })
            {
                const auto f = (float) g;
                const auto below = 0.5 * ((double) f + (double) std::nextafter (f, 0.0f));
                const auto above = 0.5 * ((double) f + (double) std::nextafter (f, 2.0f));
                nearBoundary += std::min (g - below, above - g) < 1.0e-11 * g ? 1 : 0;
            }
        }
        EXPECT_GT (nearBoundary, 100) << "wide " << wide;
    }
}

// The pairwise gains against the one-value form and the power itself, over the working range,
// far outside it, next to 0 dB and right at float rounding boundaries (where only the power can
// decide), the two sides of a pair drawn from different places.
TEST (LimiterBlockPasses, SimpleReductionGainsOfPairsAreThePowerRoundedToFloat)
{
    std::mt19937_64 rng (11);
    std::vector<double> reductions { 0.0, -0.0, 1e-300, -2.4999e-7, -2.5e-7, -2.6e-7, 2.6e-7, -1e-3, -6.0, -20.0, -600.0,
        -601.0, -5000.0, 3.0, 40.0, -599.99, -600.01 };
    std::uniform_real_distribution<double> working (-60.0, 0.0), wide (-900.0, 10.0), tiny (-1e-5, 1e-5);
    for (int i = 0; i < 200000; ++i)
        reductions.insert (reductions.end(), { working (rng), wide (rng), tiny (rng) });
    for (int i = 0; i < 100000; ++i)
    {
        const auto f = std::ldexp (1.0f + (float) (rng() % 8388608) / 8388608.0f, -(int) (rng() % 100));
        const auto midpoint = 0.5 * ((double) f + (double) std::nextafter (f, 2.0f));
        const auto s = 20.0 * std::log10 (midpoint);
        reductions.insert (reductions.end(), { s, std::nextafter (s, 0.0), std::nextafter (s, -1e9) });
    }
    std::vector<double> other (reductions.size());
    for (size_t i = 0; i < other.size(); ++i)
        other[i] = reductions[(i * 7919 + 13) % reductions.size()];

    // Odd counts, so the stretch ends and the one-pair remainder run too.
    std::vector<float> gainsL (reductions.size()), gainsR (reductions.size());
    for (size_t start = 0; start < reductions.size();)
    {
        const auto n = std::min<size_t> (1 + start % 301, reductions.size() - start);
        SimpleLimiterBlock::reductionGains (reductions.data() + start, other.data() + start, gainsL.data() + start,
            gainsR.data() + start, (int) n);
        start += n;
    }
    for (size_t i = 0; i < reductions.size(); ++i)
    {
        ASSERT_TRUE (sameBits (gainsL[i], SimpleLimiter::reductionGain (reductions[i]))) << reductions[i];
        ASSERT_TRUE (sameBits (gainsL[i], (float) std::pow (10.0, reductions[i] / 20.0))) << reductions[i];
        ASSERT_TRUE (sameBits (gainsR[i], SimpleLimiter::reductionGain (other[i]))) << other[i];
    }
}

// The logarithm of SIMPLE's levels by its table and series must be the library's, bit for bit:
// for every float of [0.5, 2) (all that its part from the table and series depends on), and
// through the level in dB at every exponent, both signs, the floor of 2^-52 and the values
// that are not finite, in runs of odd lengths; with the wider vectors and without.
TEST (LimiterBlockPasses, SimpleLevelLogarithmsAreTheLibrarysForEveryMantissa)
{
    for (const bool wide : { true, false })
    {
        const WideVectors::Scope width (wide, { WideVectors::Pass::simpleLimiter });
        uint32_t from, to;
        const auto half = 0.5f, two = 2.0f;
        std::memcpy (&from, &half, sizeof (from));
        std::memcpy (&to, &two, sizeof (to));
        std::vector<float> x (4096);
        std::vector<double> logs (4096);
        for (auto u = from; u < to; u += 4096)
        {
            const auto n = (int) std::min<uint32_t> (4096, to - u);
            for (int i = 0; i < n; ++i)
            {
                const auto bits = u + (uint32_t) i;
                std::memcpy (&x[(size_t) i], &bits, sizeof (float));
            }
            SimpleLimiterBlock::naturalLogs (x.data(), logs.data(), n);
            for (int i = 0; i < n; ++i)
            {
                const auto expected = std::log ((double) x[(size_t) i]);
                ASSERT_EQ (std::memcmp (&logs[(size_t) i], &expected, sizeof (double)), 0) << x[(size_t) i] << ", wide " << wide;
            }
        }

        std::mt19937 rng (5);
        std::vector<float> levels { 0.0f, -0.0f, 1.0f, -1.0f, 2.0f, 0.5f, std::ldexp (1.0f, -52), std::nextafter (std::ldexp (1.0f, -52), 0.0f),
            std::nextafter (std::ldexp (1.0f, -52), 1.0f), std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
            std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
            std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN() };
        for (uint32_t exponent = 0; exponent < 255; ++exponent)
            for (int i = 0; i < 2048; ++i)
            {
                const auto mantissa = i == 0 ? 0u : i == 1 ? 0x7fffffu : (uint32_t) (rng() & 0x7fffffu);
                const auto bits = (uint32_t) (i & 1) << 31 | exponent << 23 | mantissa;
                float v;
                std::memcpy (&v, &bits, sizeof (v));
                levels.push_back (v);
            }
        std::vector<double> db (levels.size());
        for (size_t start = 0; start < levels.size();)
        {
            const auto n = std::min<size_t> (1 + start % 127, levels.size() - start);
            SimpleLimiterBlock::levelsDb (levels.data() + start, db.data() + start, (int) n);
            start += n;
        }
        for (size_t i = 0; i < levels.size(); ++i)
        {
            const auto expected = SimpleLimiter::levelDb (levels[i]);
            ASSERT_EQ (std::memcmp (&db[i], &expected, sizeof (double)), 0) << levels[i] << ", wide " << wide;
        }
    }
}

namespace
{
/** Two engines' full-band state at any rate, prepared alike. */
struct FullBandEngine
{
    LimiterEngine engine;
    LimiterChain chain { engine };
    EngineSettings settings;

    FullBandEngine (int type, double rate)
    {
        settings.typeLimiter1Slot1.store (type);
        settings.tone.store (false);
        chain.prepare (rate, 4100, 2, settings);
    }
};

/** Sets or clears flush-to-zero and denormals-are-zero for a scope. */
struct FlushFlags
{
    const unsigned int previous = _mm_getcsr();
    explicit FlushFlags (bool on) { _mm_setcsr (on ? (previous | 0x8040u) : (previous & ~0x8040u)); }
    ~FlushFlags() { _mm_setcsr (previous); }
};
} // namespace

// The full-band block forms against their per-frame forms away from the other tests' ground: at
// 22.05 and 192 kHz, with the flush-to-zero and denormals-are-zero flags set (as the processor
// sets them) and clear, over zero, one-frame, 1-17-frame and 4,096+-frame runs, a long silence of
// subnormals, a full-scale step, thresholds of 0, subnormal and NaN, lookahead beyond the ring,
// and lookahead, link, hold mode, automatic times and averaging changing between runs.
TEST (LimiterBlockPasses, FullBandPassesMatchAtOtherRatesFlushModesAndRunLengths)
{
    for (int form = 0; form < 3; ++form)
    for (const bool ftz : { true, false })
        for (const double rate : { 22050.0, 192000.0 })
            for (const int type : { 2, 3 })
            {
                SCOPED_TRACE (StandardPassForm::name (form));
                const StandardPassForm chosen (form);
                const FlushFlags flags (ftz);
                FullBandEngine a (type, rate), b (type, rate);
                std::mt19937 rng (3);
                std::uniform_real_distribution<float> u (-1.2f, 1.2f);
                const int lookaheads[] = { 1, 2, 31, 58, 300, 960, 5000, 7 };
                int frame = 0;
                for (int blk = 0; blk < 1500; ++blk)
                {
                    int n = blk % 40 == 39 ? 4096 : (blk % 40 == 38 ? 4097 : (blk % 23 == 5 ? 0 : 1 + blk % 17));
                    if (blk > 200 && blk < 260)
                        n = 4096; // long silence
                    StandardLimiter::Settings st;
                    st.lookahead = lookaheads[(blk / 3) % 8];
                    st.link = (float) ((blk / 5) % 4) * 0.4f;
                    st.autoAttack = st.autoRelease = (blk / 7) % 5 == 0;
                    st.autoEnvMode = (blk / 11) % 2;
                    // Crest trackers that take every square whole, nearly none of it (a
                    // subnormal coefficient, flushed or not), or half.
                    const float crestCoefs[] = { 0.999f, 1.0f, 1.0e-45f, 0.5f };
                    st.crestCoef = crestCoefs[(blk / 43) % 4];
                    st.holdMode = (blk / 13) % 6 == 1;
                    EnhancedLimiter::Settings en;
                    en.holdMode = st.holdMode;
                    en.lookahead = st.lookahead;
                    en.link = st.link;
                    en.maxLength = (blk / 17) % 3 == 0 ? 40 : 400;
                    en.holdSamples = 14;
                    en.averageSize = (blk / 19) % 3 == 0 ? 0 : 30;
                    en.averageWeight = 0.45f;
                    const float thresholds[] = { 0.5f, 1.0f, 1.0e-20f, 0.0f, 3.0f, 1.0e-39f };
                    const auto threshold = thresholds[(blk / 9) % 6];
                    // Times of 0 keep the coefficients; releases far shorter than the smoother's
                    // settling make its output undershoot below 0 when a peak ends.
                    const float releases[] = { 500.0f, 50.0f, 0.01f, 0.0f };
                    const auto attack = (blk / 29) % 3 == 0 ? 0.0f : ((blk / 29) % 3 == 1 ? 0.01f : 1.0f);
                    const auto release = releases[(blk / 31) % 4];
                    const auto inputGain = (blk / 37) % 3 == 0 ? 1.0e20f : 1.0f;
                    // A smoother output below 0 clears the smoother's coefficients until they are
                    // set again: set them on both every run, so it keeps running.
                    for (auto* e : { &a, &b })
                        StandardLimiter::configureSmoothers (e->chain.standardState1, nullptr, rate,
                            StandardLimiter::smootherCutoffHz ((float) (blk % 3) * 0.4f), 64, 48, 2);
                    std::vector<float> l ((size_t) n + 1), r ((size_t) n + 1), gl ((size_t) n + 1), gr ((size_t) n + 1);
                    for (int i = 0; i < n; ++i, ++frame)
                    {
                        float x = u (rng), y = u (rng);
                        if (blk > 200 && blk < 260)
                        {
                            x = (i % 3 == 0) ? 1.0e-41f : -1.0e-45f;
                            y = 0.0f;
                        }
                        else if (blk == 260)
                        {
                            x = y = 1.0f;
                        }
                        if (frame % 1013 == 7)
                            x = std::numeric_limits<float>::quiet_NaN();
                        if (frame % 1511 == 9)
                            y = std::numeric_limits<float>::infinity();
                        if (frame % 2017 == 3)
                            x = -std::numeric_limits<float>::infinity();
                        if (frame % 997 == 100)
                            x = y = 1.0e30f;
                        // Squares at the top of the range: the crest peak's decay can overflow
                        // where its mean does not.
                        if (frame % 733 == 11)
                            x = y = 1.8446743e19f;
                        if (frame % 739 == 12)
                            x = 1.3e19f;
                        l[(size_t) i] = x;
                        r[(size_t) i] = y;
                    }
                    if (type == 2)
                        StandardLimiterBlock::processFullBand (gl.data(), gr.data(), l.data(), r.data(), inputGain, n, threshold, attack, release,
                            a.engine.standardRing1, a.engine.slidingMaxPool, a.chain.standardState1, a.engine.standardWarmup1, a.engine.standardPeakHolds1, st, rate);
                    else
                        EnhancedLimiterBlock::processFullBand (gl.data(), gr.data(), l.data(), r.data(), inputGain, n, threshold, attack, release,
                            { a.engine.enhancedRing1, a.engine.enhancedFullBand1, a.engine.slidingMaxPool, a.chain.enhancedState1, a.engine.enhancedWarmup1 }, en, rate);
                    for (int i = 0; i < n; ++i)
                    {
                        const float pair[2] = { inputGain * l[(size_t) i], inputGain * r[(size_t) i] };
                        LimiterStageResult res;
                        if (type == 2)
                            StandardLimiter::processFullBandType2 (res, pair, threshold, attack, release, b.engine.standardRing1, b.engine.slidingMaxPool,
                                b.chain.standardState1, b.engine.standardWarmup1, b.engine.standardPeakHolds1, st, rate);
                        else
                            EnhancedLimiter::processFullBandType3 (res, pair, threshold, attack, release,
                                { b.engine.enhancedRing1, b.engine.enhancedFullBand1, b.engine.slidingMaxPool, b.chain.enhancedState1, b.engine.enhancedWarmup1 }, en, rate);
                        ASSERT_TRUE (sameBits (gl[(size_t) i], res.gains[0]) && sameBits (gr[(size_t) i], res.gains[1]))
                            << "ftz " << ftz << " rate " << rate << " type " << type << " block " << blk << " frame " << i << " n " << n << ": " << gl[(size_t) i] << "," << gr[(size_t) i]
                            << " vs " << res.gains[0] << "," << res.gains[1] << " hold " << st.holdMode << " la " << st.lookahead;
                    }
                }
            }
}

// The same for SIMPLE, with smoother states left subnormal, right at 0 dB's rounding to 1 and at
// the far end of the exponential's range, and negative and wide knees.
TEST (LimiterBlockPasses, SimpleFullBandMatchesAtOtherRatesFlushModesAndRunLengths)
{
    for (const bool wide : { true, false })
    {
        const WideVectors::Scope width (wide, { WideVectors::Pass::simpleLimiter });
        for (const bool ftz : { true, false })
            for (const double rate : { 22050.0, 192000.0 })
            {
                const FlushFlags flags (ftz);
                SimpleLimiter::SmootherState a, b;
                std::mt19937 rng (5);
                std::uniform_real_distribution<float> u (-1.2f, 1.2f);
                int frame = 0;
                for (int blk = 0; blk < 2500; ++blk)
                {
                    int n = blk % 40 == 39 ? 4096 : (blk % 40 == 38 ? 4097 : (blk % 23 == 5 ? 0 : 1 + blk % 17));
                    const float thresholds[] = { 0.5f, 1.0f, 1.0e-20f, 0.0f, 3.0f, 1.0e-39f, std::numeric_limits<float>::quiet_NaN() };
                    const auto threshold = thresholds[(blk / 9) % 7];
                    const float knees[] = { 0.0f, 6.0f, -3.0f, 40.0f };
                    const auto knee = knees[(blk / 5) % 4];
                    const auto link = (float) ((blk / 7) % 4) * 0.4f;
                    const auto attack = (blk / 29) % 3 == 0 ? 0.0f : 0.0002f, release = (blk / 31) % 4 == 0 ? 5.0f : 0.05f;
                    if (blk % 50 == 20)
                    {
                        a.reductionDb = b.reductionDb = { 1.0e-310, -1.0e-320 };
                    }
                    if (blk % 50 == 30)
                    {
                        a.reductionDb = b.reductionDb = { -2.5e-7, -599.99 };
                    }
                    std::vector<float> l ((size_t) n + 1), r ((size_t) n + 1), gl ((size_t) n + 1), gr ((size_t) n + 1);
                    const bool silent = (blk / 60) % 3 == 1;
                    for (int i = 0; i < n; ++i, ++frame)
                    {
                        float x = u (rng), y = i > 0 && frame % 5 ? r[(size_t) i - 1] : u (rng);
                        if (silent)
                        {
                            x = 1.0e-41f;
                            y = -1.0e-45f;
                        }
                        if (frame % 1013 == 7)
                            x = std::numeric_limits<float>::quiet_NaN();
                        if (frame % 1511 == 9)
                            y = std::numeric_limits<float>::infinity();
                        if (frame % 997 == 100)
                            x = y = 1.0e30f;
                        l[(size_t) i] = x;
                        r[(size_t) i] = y;
                    }
                    SimpleLimiter::processFullBandType1Block (gl.data(), gr.data(), l.data(), r.data(), n, threshold, knee, attack, release, link, a, rate);
                    for (int i = 0; i < n; ++i)
                    {
                        const float lv[2] = { l[(size_t) i], r[(size_t) i] };
                        LimiterStageResult res;
                        SimpleLimiter::processFullBandType1 (res, lv, threshold, knee, attack, release, link, b, rate);
                        ASSERT_TRUE (sameBits (gl[(size_t) i], res.gains[0]) && sameBits (gr[(size_t) i], res.gains[1]))
                            << "ftz " << ftz << " rate " << rate << " block " << blk << " frame " << i << ": " << gl[(size_t) i] << "," << gr[(size_t) i]
                            << " vs " << res.gains[0] << "," << res.gains[1];
                    }
                    if (blk % 13 == 0)
                        a.coefficientsDirty = b.coefficientsDirty = true;
                }
            }
    }
}

// The block cap against the one-sample cap: delayed samples and gains far under, at, a hair
// over and far over the ceiling, hostile samples and gains, reads that wrap at the ring's end
// at every offset, and counts that leave a remainder after the groups of four.
TEST (LimiterBlockPasses, TheBlockCeilingCapIsTheOneSampleCap)
{
    std::mt19937 rng (23);
    std::uniform_real_distribution<float> gains (0.0f, 1.2f);
    constexpr int len = 97;
    constexpr float ceiling = 0.5f, scale = 1.7f;
    std::vector<float> delayed (len);
    for (int i = 0; i < len; ++i)
        delayed[(size_t) i] = hostileSample (rng, 3 * i);
    // Right on the ceiling and just either side of the tolerance.
    delayed[5] = ceiling / scale;
    delayed[6] = -ceiling * 1.00001f / scale;
    delayed[7] = 0.0f;
    delayed[8] = std::nextafter (ceiling * 1.00001f / scale, 1.0f);

    for (int n : { 1, 3, 4, 5, 31, 64, 96, 97 })
    {
        for (int readStart = 0; readStart < len; readStart += 7)
        {
            std::vector<float> gain ((size_t) n), expected ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                gain[(size_t) i] = i % 29 == 11 ? std::numeric_limits<float>::quiet_NaN() : (i % 13 == 0 ? 1.0f : gains (rng));
                const auto level = std::abs (delayed[(size_t) ((readStart + i) % len)]) * scale;
                expected[(size_t) i] = LimiterChainBlockOps::ceilingCap (gain[(size_t) i], level, ceiling);
            }
            LimiterChainBlockOps::capBlockGains (gain.data(), delayed.data(), n, readStart, len, scale, ceiling);
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (sameBits (gain[(size_t) i], expected[(size_t) i]))
                    << "n " << n << " start " << readStart << " frame " << i << ": " << gain[(size_t) i] << " against "
                    << expected[(size_t) i];
        }
    }
}

namespace
{
// Limiter 1 SIMPLE at -6 dB, full band, run a stretch of the input at a time.
struct SimpleFullBandRun
{
    LimiterEngine engine;
    LimiterChain chain { engine };
    EngineSettings s;
    juce::AudioBuffer<float> block, copy;

    SimpleFullBandRun (double rate, int maxBlock, float lookaheadMs)
        : block (2, maxBlock), copy (2, maxBlock)
    {
        s.typeLimiter1Slot1.store (1);
        s.threshold.store (-6.0f);
        s.lookaheadSimpleLimiter1Slot1.store (lookaheadMs);
        chain.prepare (rate, maxBlock, 2, s);
    }

    // Frames start .. start + n of left and right as one block; its output interleaved into out.
    void process (const std::vector<float>& left, const std::vector<float>& right, int start, int n, std::vector<float>& out)
    {
        block.setSize (2, n, false, false, true);
        block.copyFrom (0, 0, left.data() + start, n);
        block.copyFrom (1, 0, right.data() + start, n);
        copy.makeCopyOf (block, true);
        chain.process (block, copy, s, 0.0f);
        for (int i = 0; i < n; ++i)
        {
            out[(size_t) (2 * (start + i))] = block.getSample (0, i);
            out[(size_t) (2 * (start + i) + 1)] = block.getSample (1, i);
        }
    }
};
} // namespace

// SIMPLE's full band on the chain itself, which takes input as it comes (the processor replaces
// what is not finite before it): long blocks take the lookahead maxima of windows up to 64 frames
// from the line a block at a time, NaN read as 0 as the frame by frame filter reads it, short
// blocks frame by frame. Over hostile input both give the same output bit for bit, in both
// vector widths and at 48 and 192 kHz.
TEST (LimiterBlockPasses, SimpleFullBandLongBlocksMatchShortOnesOverHostileInput)
{
    std::mt19937 rng (29);
    constexpr int frames = 12000;
    std::vector<float> left ((size_t) frames), right ((size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        left[(size_t) i] = hostileSample (rng, 2 * i);
        right[(size_t) i] = i % 977 < 40 ? 0.0f : hostileSample (rng, 2 * i + 1);
    }
    for (const bool wide : { true, false })
        for (const double rate : { 48000.0, 192000.0 })
            for (const float lookaheadMs : { 0.3f, 0.05f, 1.2f })
            {
                SCOPED_TRACE (std::string (wide ? "wide" : "narrow") + ", " + std::to_string (rate) + " Hz, lookahead "
                              + std::to_string (lookaheadMs) + " ms");
                const WideVectors::Scope width (wide);
                std::vector<float> out[2] = { std::vector<float> ((size_t) frames * 2), std::vector<float> ((size_t) frames * 2) };
                const int blockSizes[] = { 1024, 5 };
                for (int k = 0; k < 2; ++k)
                {
                    SimpleFullBandRun run (rate, 1024, lookaheadMs);
                    for (int start = 0; start < frames; start += blockSizes[k])
                        run.process (left, right, start, std::min (blockSizes[k], frames - start), out[k]);
                }
                for (size_t i = 0; i < out[0].size(); ++i)
                    ASSERT_TRUE (sameBits (out[0][i], out[1][i]))
                        << "frame " << i / 2 << " channel " << i % 2 << ": " << out[0][i] << " against " << out[1][i];
            }
}

// SIMPLE's full-band lookahead maxima of blocks right at the size where they come from the ring
// (and one frame short of it), with the window grown and shrunk between blocks, at 192 kHz, the
// ring wrapping and a reset on the way: every output sample as one-frame blocks give it, which
// always take the filter's per-frame rule.
TEST (LimiterBlockPasses, SimpleFullBandBlocksAtTheRingMaximaSizeFollowLookaheadChanges)
{
    constexpr double rate = 192000.0;
    // Windows of 1 (lookahead 0) to 66 frames; the ring's form takes up to 64.
    const int windows[] = { 17, 3, 64, 65, 1, 33, 8, 9, 2, 66, 40, 64, 4, 16 };
    for (const bool wide : { true, false })
    {
        SCOPED_TRACE (wide ? "wide" : "narrow");
        const WideVectors::Scope width (wide);
        std::mt19937 rng (41);
        std::vector<int> sizes, lookaheads;
        int frames = 0;
        for (size_t b = 0; b < std::size (windows) * 8; ++b)
        {
            const auto window = windows[(b / 4) % std::size (windows)];
            // Four blocks a window: at the size, one short of it, past it, one short again; a
            // short block after a long one reads the window the long one left in the filter.
            constexpr int past[] = { 1, 0, 2, 0 };
            const auto n = 2 * window + 15 + past[b % 4];
            sizes.push_back (n);
            lookaheads.push_back (window - 1);
            frames += n;
        }
        std::vector<float> left ((size_t) frames), right ((size_t) frames);
        for (int i = 0; i < frames; ++i)
        {
            left[(size_t) i] = (i / 50) % 4 == 0 ? 0.0f : hostileSample (rng, 2 * i);
            right[(size_t) i] = i % 13 == 0 ? -0.0f : 2.0f * hostileSample (rng, 2 * i + 1);
        }

        std::vector<float> out[2] = { std::vector<float> ((size_t) frames * 2), std::vector<float> ((size_t) frames * 2) };
        for (int k = 0; k < 2; ++k)
        {
            SimpleFullBandRun run (rate, 256, 0.001f);
            int start = 0;
            for (size_t b = 0; b < sizes.size(); ++b)
            {
                // Lookahead m frames: m / rate, placed mid-frame so rounding gives m.
                run.s.lookaheadSimpleLimiter1Slot1.store (lookaheads[b] == 0 ? 0.001f : (float) (1000.0 * lookaheads[b] / rate));
                if (b == sizes.size() / 2)
                    run.chain.resetEngine (run.s, false, true);
                const auto n = k == 0 ? sizes[b] : 1;
                for (int done = 0; done < sizes[b]; done += n)
                    run.process (left, right, start + done, n, out[k]);
                start += sizes[b];
            }
        }
        for (size_t i = 0; i < out[0].size(); ++i)
            ASSERT_TRUE (sameBits (out[0][i], out[1][i]))
                << "frame " << i / 2 << " channel " << i % 2 << ": " << out[0][i] << " against " << out[1][i];
    }
}

// The output's one pass per channel with the wider vectors (every type and multiband share it)
// against the one-sample cap and the per-frame output: reads that wrap at the ring's end, blocks
// around the vector widths, channel pointers at odd offsets as hosts pass them, samples right on
// the ceiling and one step over its tolerance, NaN gains, NaN, infinite, huge and subnormal
// input. Where the processor has no wider vectors there is nothing to hold.
TEST (LimiterBlockPasses, TheWideCapAndOutputAreTheOneSampleCapAndOutput)
{
    const WideVectors::Scope width (true, { WideVectors::Pass::fullBand });
    std::mt19937 rng (31);
    std::uniform_real_distribution<float> gains (0.0f, 1.2f);
    constexpr int len = 101;
    constexpr float ceiling = 0.5f;
    LimiterChain::BlockValues v;
    v.delayedInputGain = 1.25f;
    v.delayedDriveGain = 1.36f;
    v.outputGain = 0.8f;
    const auto scale = v.delayedInputGain * v.delayedDriveGain;
    const auto headroom = LimiterChain::outputHeadroomGain();
    std::vector<float> delayed (len);
    for (int i = 0; i < len; ++i)
        delayed[(size_t) i] = hostileSample (rng, 5 * i);
    for (int i = 40; i < 56; i += 4)
    {
        delayed[(size_t) i] = ceiling / scale;
        delayed[(size_t) i + 1] = -ceiling * 1.00001f / scale;
        delayed[(size_t) i + 2] = std::nextafter (ceiling * 1.00001f / scale, 1.0f);
        delayed[(size_t) i + 3] = -0.0f;
    }

    for (int n : { 1, 7, 8, 9, 15, 16, 17, 33, 100, 101 })
        for (int offset : { 0, 1, 3 })
            for (int readStart = 0; readStart < len; readStart += 9)
            {
                std::vector<float> gainStore ((size_t) (n + 3)), outStore ((size_t) (n + 3), 7.0f), expectedGain ((size_t) n),
                    expectedOut ((size_t) n);
                auto* gain = gainStore.data() + offset;
                auto* out = outStore.data() + offset;
                for (int i = 0; i < n; ++i)
                {
                    gain[i] = i % 23 == 5 ? std::numeric_limits<float>::quiet_NaN() : (i % 11 == 0 ? 1.0f : gains (rng));
                    const auto d = delayed[(size_t) ((readStart + i) % len)];
                    expectedGain[(size_t) i] = LimiterChainBlockOps::ceilingCap (gain[i], std::abs (d) * scale, ceiling);
                    expectedOut[(size_t) i] = v.outputGain * (d * v.delayedInputGain * expectedGain[(size_t) i] * v.delayedDriveGain * headroom);
                }
                if (! LimiterChainBlockOps::capAndWriteDelayedOutputWide (out, gain, delayed.data(), n, readStart, len, scale, ceiling, v,
                        headroom))
                    GTEST_SKIP() << "no wider vectors here";
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_TRUE (sameBits (gain[i], expectedGain[(size_t) i]) && sameBits (out[i], expectedOut[(size_t) i]))
                        << "n " << n << " offset " << offset << " start " << readStart << " frame " << i << ": gain " << gain[i]
                        << " against " << expectedGain[(size_t) i] << ", output " << out[i] << " against " << expectedOut[(size_t) i];
                }
                for (int i = 0; i < (int) outStore.size(); ++i)
                    if (i < offset || i >= offset + n)
                        ASSERT_EQ (outStore[(size_t) i], 7.0f) << "n " << n << " offset " << offset << ": written outside the block";
            }
}
