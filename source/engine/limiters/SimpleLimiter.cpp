#include "engine/limiters/SimpleLimiter.h"
#include "engine/limiters/SimpleLimiterBlock.h"

#include "engine/GainMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace
{
double smooth (double& s, double r, double attackCoef, double releaseCoef) noexcept
{
    const auto alpha = s < r ? releaseCoef : attackCoef;
    s = (1.0 - alpha) * r + alpha * s;
    if (! std::isfinite (s))
        s = 0.0;
    return s;
}

void linkGains (float& l, float& r, float s) noexcept
{
    if (s > 0.0f)
    {
        const auto m = std::min (l, r);
        l = l * (1.0f - s) + s * m;
        r = r * (1.0f - s) + s * m;
    }
}

// The smoother of both sides over a stretch: s = (1 − α)·r + α·s, α the release coefficient
// while s < r, else the attack one, a value that is not finite becoming 0. Both sides run in
// one register, both products formed before the choice so the comparison stays off the chain
// from one frame to the next, and unguarded: only where some value was not finite does the
// stretch run again through the guarded step.
void smoothReductions (double& sL, double& sR, const double* wantedL, const double* wantedR, double* outL, double* outR,
    int count, double attackCoef, double releaseCoef) noexcept
{
#if defined(__SSE2__)
    {
        const auto a = _mm_set1_pd (attackCoef), r = _mm_set1_pd (releaseCoef);
        const auto keepA = _mm_set1_pd (1.0 - attackCoef), keepR = _mm_set1_pd (1.0 - releaseCoef);
        const auto magnitudeBits = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffll));
        const auto largest = _mm_set1_pd (std::numeric_limits<double>::max());
        auto state = _mm_setr_pd (sL, sR);
        auto finite = _mm_castsi128_pd (_mm_set1_epi32 (-1));
        for (int i = 0; i < count; ++i)
        {
            const auto wanted = _mm_setr_pd (wantedL[i], wantedR[i]);
            const auto releasing = _mm_cmplt_pd (state, wanted);
            const auto attacked = _mm_add_pd (_mm_mul_pd (keepA, wanted), _mm_mul_pd (a, state));
            const auto released = _mm_add_pd (_mm_mul_pd (keepR, wanted), _mm_mul_pd (r, state));
            state = _mm_or_pd (_mm_and_pd (releasing, released), _mm_andnot_pd (releasing, attacked));
            finite = _mm_and_pd (finite, _mm_cmple_pd (_mm_and_pd (state, magnitudeBits), largest));
            _mm_storel_pd (outL + i, state);
            _mm_storeh_pd (outR + i, state);
        }
        if (_mm_movemask_pd (finite) == 3)
        {
            sL = _mm_cvtsd_f64 (state);
            sR = _mm_cvtsd_f64 (_mm_unpackhi_pd (state, state));
            return;
        }
    }
#endif
    for (int i = 0; i < count; ++i)
    {
        outL[i] = smooth (sL, wantedL[i], attackCoef, releaseCoef);
        outR[i] = smooth (sR, wantedR[i], attackCoef, releaseCoef);
    }
}

#if defined(__SSE2__)
// 2^(j/64), j = 0 … 63, each the double nearest the exact value.
alignas (16) constexpr double powersOfTwo64[64] = {
    0x1.0000000000000p+0, 0x1.02c9a3e778061p+0, 0x1.059b0d3158574p+0, 0x1.0874518759bc8p+0,
    0x1.0b5586cf9890fp+0, 0x1.0e3ec32d3d1a2p+0, 0x1.11301d0125b51p+0, 0x1.1429aaea92de0p+0,
    0x1.172b83c7d517bp+0, 0x1.1a35beb6fcb75p+0, 0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0, 0x1.29e9df51fdee1p+0, 0x1.2d285a6e4030bp+0,
    0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0, 0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0,
    0x1.3dea64c123422p+0, 0x1.4160a21f72e2ap+0, 0x1.44e086061892dp+0, 0x1.486a2b5c13cd0p+0,
    0x1.4bfdad5362a27p+0, 0x1.4f9b2769d2ca7p+0, 0x1.5342b569d4f82p+0, 0x1.56f4736b527dap+0,
    0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0, 0x1.6247eb03a5585p+0, 0x1.6623882552225p+0,
    0x1.6a09e667f3bcdp+0, 0x1.6dfb23c651a2fp+0, 0x1.71f75e8ec5f74p+0, 0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0, 0x1.82589994cce13p+0, 0x1.868d99b4492edp+0,
    0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0, 0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e50p+0,
    0x1.9c49182a3f090p+0, 0x1.a0c667b5de565p+0, 0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0, 0x1.b7f76f2fb5e47p+0, 0x1.bcc1e904bc1d2p+0,
    0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0, 0x1.cb720dcef9069p+0, 0x1.d072d4a07897cp+0,
    0x1.d5818dcfba487p+0, 0x1.da9e603db3285p+0, 0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0, 0x1.f50765b6e4540p+0, 0x1.fa7c1819e90d8p+0,
};

/** e^x of both lanes for x in [-70, 0], within 5e-16 of the exact value: x = (64m + j)·ln 2/64 + r
    with |r| ≤ ln 2/128, e^x = 2^m · 2^(j/64) · e^r, e^r by its series to the 5th power. */
inline __m128d expBothLanes (__m128d x) noexcept
{
    const auto n = _mm_cvtpd_epi32 (_mm_mul_pd (x, _mm_set1_pd (92.332482616893658071)));
    const auto nd = _mm_cvtepi32_pd (n);
    // ln 2/64 in two parts, the first with trailing zero bits so n times it is exact.
    auto r = _mm_sub_pd (x, _mm_mul_pd (nd, _mm_set1_pd (0x1.62e42fefa4000p-7)));
    r = _mm_sub_pd (r, _mm_mul_pd (nd, _mm_set1_pd (-0x1.8432a1b0e2634p-49)));

    const auto r2 = _mm_mul_pd (r, r);
    const auto low = _mm_add_pd (_mm_set1_pd (1.0), r);
    const auto mid = _mm_add_pd (_mm_set1_pd (1.0 / 2.0), _mm_mul_pd (_mm_set1_pd (1.0 / 6.0), r));
    const auto high = _mm_add_pd (_mm_set1_pd (1.0 / 24.0), _mm_mul_pd (_mm_set1_pd (1.0 / 120.0), r));
    const auto p = _mm_add_pd (low, _mm_mul_pd (r2, _mm_add_pd (mid, _mm_mul_pd (r2, high))));

    const auto j = _mm_and_si128 (n, _mm_set1_epi32 (63));
    const auto m = _mm_srai_epi32 (n, 6);
    const auto t = _mm_setr_pd (powersOfTwo64[_mm_cvtsi128_si32 (j)], powersOfTwo64[_mm_cvtsi128_si32 (_mm_shuffle_epi32 (j, 1))]);
    const auto biased = _mm_add_epi32 (m, _mm_set1_epi32 (1023));
    const auto scale = _mm_castsi128_pd (_mm_slli_epi64 (_mm_unpacklo_epi32 (biased, _mm_setzero_si128()), 52));
    return _mm_mul_pd (_mm_mul_pd (t, p), scale);
}
#endif

} // namespace

void SimpleLimiterBlock::reductionGains (const double* sL, const double* sR, float* gainsL, float* gainsR, int count) noexcept
{
    auto i = 0;
#if defined(__SSE2__)
    const auto magnitudeBits = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffll));
    const auto tinyBelow = _mm_set1_pd (2.5e-7);
    const auto lowest = _mm_set1_pd (-30.0), zero = _mm_setzero_pd();
    const auto twenty = _mm_set1_pd (20.0), ln10 = _mm_set1_pd (2.302585092994045684);
    const auto droppedBits = _mm_setr_epi32 (0x1fffffff, 0, 0x1fffffff, 0);
    const auto halfway = _mm_setr_epi32 (0x10000000, 0, 0x10000000, 0);
    const auto nearBelow = _mm_set1_epi32 (-1025), nearAbove = _mm_set1_epi32 (1025);
    constexpr int most = 128;
    __m128d exponentials[most];
    int flags[most];
    while (i < count)
    {
        // The exponentials of a run first, in a loop of their own, so those of several frames
        // are under way at once; then the choices.
        const auto run = std::min (most, count - i);
        for (int j = 0; j < run; ++j)
        {
            const auto s = _mm_setr_pd (sL[i + j], sR[i + j]);
            const auto tiny = _mm_cmplt_pd (_mm_and_pd (s, magnitudeBits), tinyBelow);
            const auto q = _mm_div_pd (s, twenty);
            const auto inRange = _mm_and_pd (_mm_cmpge_pd (q, lowest), _mm_cmple_pd (q, zero));
            exponentials[j] = expBothLanes (_mm_and_pd (inRange, _mm_mul_pd (q, ln10)));
            flags[j] = _mm_movemask_pd (tiny) | (_mm_movemask_pd (_mm_andnot_pd (tiny, inRange)) << 2);
        }
        for (int j = 0; j < run; ++j, ++i)
        {
            // The float nearest y is the one nearest the exact power unless y lies within
            // 1024 ulps (of y's double) of a point halfway between floats, i.e. the 29 bits the
            // float leaves off lie that near 2^28: y is within about 150 of them of the
            // exact value (the rounded product adds at most 69·2^-53, the exponential 4 ulps),
            // the power within one, so outside that band both round to the same float.
            const auto y = exponentials[j];
            const auto f = _mm_cvtpd_ps (y);
            const auto offBits = _mm_sub_epi32 (_mm_and_si128 (_mm_castpd_si128 (y), droppedBits), halfway);
            const auto near = _mm_and_si128 (_mm_cmpgt_epi32 (offBits, nearBelow), _mm_cmplt_epi32 (offBits, nearAbove));
            const auto nearMask = _mm_movemask_ps (_mm_castsi128_ps (near));
            const auto clear = ((nearMask & 1) == 0 ? 1 : 0) | ((nearMask & 4) == 0 ? 2 : 0);
            const auto unity = flags[j] & 3;
            const auto decided = (flags[j] >> 2) & clear;
            float g[4];
            _mm_storeu_ps (g, f);
            gainsL[i] = (unity & 1) != 0 ? 1.0f : ((decided & 1) != 0 ? g[0] : SimpleLimiter::reductionGain (sL[i]));
            gainsR[i] = (unity & 2) != 0 ? 1.0f : ((decided & 2) != 0 ? g[1] : SimpleLimiter::reductionGain (sR[i]));
        }
    }
#endif
    for (; i < count; ++i)
    {
        gainsL[i] = SimpleLimiter::reductionGain (sL[i]);
        gainsR[i] = SimpleLimiter::reductionGain (sR[i]);
    }
}

float SimpleLimiter::quietPeakBound (float lowestThresholdGain, float kneeWidthDb) noexcept
{
    // Below the knee the curve gives y = x, a reduction of x - x = 0. The threshold in dB is
    // never below that of the lowest gain (the logarithm and its floor rise with the gain).
    const auto boundDb = (double) GainMath::gainToDb (lowestThresholdGain) - 0.01 - std::abs ((double) kneeWidthDb) / 2.0 - 0.01;
    return boundDb > -300.0 ? (float) std::pow (10.0, boundDb / 20.0) : 0.0f;
}

float SimpleLimiter::reductionGain (double s) noexcept
{
    // For |s| below 2.5e-7 dB, 10^(s/20) lies within 2.9e-8 of 1: nearer to 1 than to either
    // neighbouring float, so it rounds to exactly 1 (a release tail spends many frames there).
    if (std::abs (s) < 2.5e-7)
        return 1.0f;

    const auto q = s / 20.0;
    if (q >= -30.0 && q <= 0.0)
    {
        // e^(q·ln 10) costs far less than the power. It lies within 1.7e-14 of 10^q (the rounded
        // product adds at most |q·ln 10|·2.3e-16, the exponential one ulp), the power within
        // 0.52 ulp. So when no float rounding boundary lies within 1e-13 of it, both round to
        // the same float; near a boundary the power decides, as it always did.
        const auto y = std::exp (q * 2.302585092994045684);
        const auto f = (float) y;
        uint32_t bits;
        std::memcpy (&bits, &f, sizeof (bits));
        const auto neighbour = [] (uint32_t b)
        {
            float x;
            std::memcpy (&x, &b, sizeof (x));
            return (double) x;
        };
        const auto lowBoundary = 0.5 * ((double) f + neighbour (bits - 1));
        const auto highBoundary = 0.5 * ((double) f + neighbour (bits + 1));
        const auto margin = 1e-13 * y;
        if (y - lowBoundary > margin && highBoundary - y > margin)
            return f;
    }
    return (float) std::pow (10.0, q);
}

double SimpleLimiter::staticCurveReduction (double x, double t, double k) noexcept
{
    const auto over = x - t;
    auto y = 2.0 * over > k ? t : x;
    if (k != 0.0 && 2.0 * std::abs (over) <= k)
        y = x - (over + k / 2.0) * (over + k / 2.0) / (2.0 * k);
    return y - x;
}

double SimpleLimiter::levelDb (float v) noexcept
{
    if (! std::isfinite (v))
        return 20.0 * std::log10 (std::ldexp (1.0, -52));
    return 20.0 * std::log10 (std::max ((double) std::abs (v), std::ldexp (1.0, -52)));
}

void SimpleLimiter::updateStageCoefficients (DetectorState& st, const StageTimings& timings, double fs) noexcept
{
    for (size_t i = 0; i < 4; ++i)
    {
        st.attackCoef[i] = GainMath::riseTimeCoefficient (timings.attackMs[i] / 1000.0, fs);
        st.releaseCoef[i] = GainMath::riseTimeCoefficient (timings.releaseMs[i] / 1000.0, fs);
    }
    st.reductionDb.fill (0.0);
    st.initialised = false;
    st.coefficientsDirty = true;
}

void SimpleLimiter::processLimiter1Type1Detector (LimiterStageResult& result, const float peaks[8], const float thresholdsDb[4],
    float kneeWidthDb, float link, const StageTimings& timings, bool scaledTimes, DetectorState& st, double fs) noexcept
{
    const bool noQuietBands[4] = {};
    processLimiter1Type1Detector (result, peaks, thresholdsDb, noQuietBands, kneeWidthDb, link, timings, scaledTimes, st, fs);
}

void SimpleLimiter::processLimiter1Type1Detector (LimiterStageResult& result, const float peaks[8], const float thresholdsDb[4],
    const bool quietBands[4], float kneeWidthDb, float link, const StageTimings& timings, bool scaledTimes, DetectorState& st,
    double fs) noexcept
{
    if (! st.initialised)
    {
        st.initialised = true;
        st.coefficientsDirty = true;
    }

    if (st.coefficientsDirty)
    {
        st.coefficientsDirty = false;
        for (size_t i = 0; i < 4; ++i)
        {
            const auto band = scaledTimes ? i : 0;
            st.attackCoef[i] = GainMath::riseTimeCoefficient (timings.attackMs[band] / 1000.0, fs);
            st.releaseCoef[i] = GainMath::riseTimeCoefficient (timings.releaseMs[band] / 1000.0, fs);
        }
    }

    // Both channels of a band side by side: the smoother's arithmetic lane by lane.
    using Doubles = double __attribute__ ((vector_size (16)));
    for (size_t i = 0; i < 4; ++i)
    {
        const auto k = 2 * i;
        // A quiet band's curve gives y = x, so the wanted reduction is x - x = +0.
        Doubles r { 0.0, 0.0 };
        if (! quietBands[i])
            r = Doubles { staticCurveReduction (st.levelMemo[k].get (peaks[k]), thresholdsDb[i], kneeWidthDb),
                staticCurveReduction (st.levelMemo[k + 1].get (peaks[k + 1]), thresholdsDb[i], kneeWidthDb) };

        Doubles s;
        std::memcpy (&s, st.reductionDb.data() + k, sizeof (s));
        const Doubles attack { st.attackCoef[i], st.attackCoef[i] }, release { st.releaseCoef[i], st.releaseCoef[i] };
        const auto alpha = s < r ? release : attack;
        s = (1.0 - alpha) * r + alpha * s;
        s = (s == s) & (s - s == 0.0) ? s : Doubles { 0.0, 0.0 }; // not finite: 0
        std::memcpy (st.reductionDb.data() + k, &s, sizeof (s));

        result.gains[k] = reductionGain (s[0]);
        result.gains[k + 1] = reductionGain (s[1]);
    }

    for (size_t b = 0; b < 4; ++b)
        linkGains (result.gains[2 * b], result.gains[2 * b + 1], link);
}

void SimpleLimiter::processFullBandType1 (LimiterStageResult& result, const float levels[2], float thresholdGain,
    float kneeWidthDb, float attackSeconds, float releaseSeconds, float link, SmootherState& st, double fs) noexcept
{
    if (! st.initialised)
    {
        st.initialised = true;
        st.coefficientsDirty = true;
    }

    if (st.coefficientsDirty)
    {
        st.coefficientsDirty = false;
        st.attackCoef = GainMath::riseTimeCoefficient (attackSeconds, fs);
        st.releaseCoef = GainMath::riseTimeCoefficient (releaseSeconds, fs);
    }

    // The threshold only changes between blocks.
    if (! (thresholdGain == st.thresholdGain))
    {
        st.thresholdGain = thresholdGain;
        st.thresholdDb = 20.0 * std::log10 ((double) thresholdGain);
    }
    const auto t = st.thresholdDb;
    for (int side = 0; side < 2; ++side)
    {
        const auto r = staticCurveReduction (st.levelMemo[(size_t) side].get (levels[side]), t, kneeWidthDb);
        const auto s = smooth (st.reductionDb[(size_t) side], r, st.attackCoef, st.releaseCoef);
        result.gains[(size_t) side] = reductionGain (s);
    }

    linkGains (result.gains[0], result.gains[1], link);
}

void SimpleLimiter::processFullBandType1Block (float* gainsL, float* gainsR, const float* levelsL, const float* levelsR,
    int n, float thresholdGain, float kneeWidthDb, float attackSeconds, float releaseSeconds, float link, SmootherState& st,
    double fs) noexcept
{
    if (n < 1)
        return;

    // The first frame settles the coefficients and the threshold for the block; the rest run a
    // stretch at a time in steps: the levels in dB (the logarithm only where a level changed),
    // the wanted reductions, the smoother, the gains, the link.
    LimiterStageResult first;
    const float firstLevels[2] = { levelsL[0], levelsR[0] };
    processFullBandType1 (first, firstLevels, thresholdGain, kneeWidthDb, attackSeconds, releaseSeconds, link, st, fs);
    gainsL[0] = first.gains[0];
    gainsR[0] = first.gains[1];

    const auto t = st.thresholdDb;
    const auto k = (double) kneeWidthDb;
    const auto attack = st.attackCoef, release = st.releaseCoef;
    auto sL = st.reductionDb[0], sR = st.reductionDb[1];
    auto memoL = st.levelMemo[0], memoR = st.levelMemo[1];
    constexpr int stretch = 128;
    double wantedL[stretch], wantedR[stretch], smoothL[stretch], smoothR[stretch];

    for (int start = 1; start < n; start += stretch)
    {
        const auto count = std::min (stretch, n - start);
        for (int i = 0; i < count; ++i)
        {
            wantedL[i] = memoL.get (levelsL[start + i]);
            wantedR[i] = memoR.get (levelsR[start + i]);
        }
        for (int i = 0; i < count; ++i)
        {
            wantedL[i] = staticCurveReduction (wantedL[i], t, k);
            wantedR[i] = staticCurveReduction (wantedR[i], t, k);
        }

        smoothReductions (sL, sR, wantedL, wantedR, smoothL, smoothR, count, attack, release);
        SimpleLimiterBlock::reductionGains (smoothL, smoothR, gainsL + start, gainsR + start, count);

        if (link > 0.0f)
            for (int i = start; i < start + count; ++i)
                linkGains (gainsL[i], gainsR[i], link);
    }
    st.reductionDb[0] = sL;
    st.reductionDb[1] = sR;
    st.levelMemo[0] = memoL;
    st.levelMemo[1] = memoR;
}
