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

#if defined(__SSE2__)
/** smooth()'s step for both sides at once, in one register, without its reset of a state that is
    not finite: `finite` keeps whether every state so far was, for the caller to fall back. */
struct PairSmoother
{
    PairSmoother (double attackCoef, double releaseCoef) noexcept
        : a (_mm_set1_pd (attackCoef))
        , r (_mm_set1_pd (releaseCoef))
        , keepA (_mm_set1_pd (1.0 - attackCoef))
        , keepR (_mm_set1_pd (1.0 - releaseCoef))
    {
    }

    __m128d step (__m128d state, __m128d wanted, __m128d& finite) const noexcept
    {
        const auto releasing = _mm_cmplt_pd (state, wanted);
        const auto attacked = _mm_add_pd (_mm_mul_pd (keepA, wanted), _mm_mul_pd (a, state));
        const auto released = _mm_add_pd (_mm_mul_pd (keepR, wanted), _mm_mul_pd (r, state));
        state = _mm_or_pd (_mm_and_pd (releasing, released), _mm_andnot_pd (releasing, attacked));
        finite = _mm_and_pd (finite, _mm_cmple_pd (_mm_and_pd (state, magnitudeBits), largest));
        return state;
    }

    __m128d a, r, keepA, keepR;
    __m128d magnitudeBits = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffll));
    __m128d largest = _mm_set1_pd (std::numeric_limits<double>::max());
};
#endif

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
        const PairSmoother smoother (attackCoef, releaseCoef);
        auto state = _mm_setr_pd (sL, sR);
        auto finite = _mm_castsi128_pd (_mm_set1_epi32 (-1));
        for (int i = 0; i < count; ++i)
        {
            state = smoother.step (state, _mm_setr_pd (wantedL[i], wantedR[i]), finite);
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

#if defined(__SSE2__)
namespace
{
// The gains of two reductions in one register (frames i and i + 1 of a side, or both sides of
// a frame) into out[0], out[1]; returns the lanes left to the power (bit 0, bit 1), whose out
// entries are to be overwritten. |s| below 2.5e-7 gives exactly 1, as in the one-value form.
// The exponent s·(ln 10/20) is one product: two roundings where s/20·ln 10 has three, so the
// exponential lies at least as near the exact power as the bound below assumes.
inline int reductionGainPair (__m128d s, float* out0, float* out1) noexcept
{
    const auto magnitudeBits = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffll));
    const auto tiny = _mm_cmplt_pd (_mm_and_pd (s, magnitudeBits), _mm_set1_pd (2.5e-7));
    const auto x = _mm_mul_pd (s, _mm_set1_pd (0.11512925464970228420));
    const auto inRange = _mm_and_pd (_mm_cmpge_pd (x, _mm_set1_pd (-69.0)), _mm_cmple_pd (x, _mm_setzero_pd()));
    const auto y = expBothLanes (_mm_and_pd (inRange, x));

    // The float nearest y is the one nearest the exact power unless y lies within 1024 ulps
    // (of y's double) of a point halfway between floats, i.e. the 29 bits the float leaves off
    // lie that near 2^28: y is within about 150 of them of the exact value (the rounded
    // product adds at most 2·69·2^-53, the exponential 4 ulps), the power within one, so
    // outside that band both round to the same float.
    const auto offBits = _mm_sub_epi32 (_mm_and_si128 (_mm_castpd_si128 (y), _mm_setr_epi32 (0x1fffffff, 0, 0x1fffffff, 0)),
        _mm_setr_epi32 (0x10000000, 0, 0x10000000, 0));
    const auto near = _mm_and_si128 (_mm_cmpgt_epi32 (offBits, _mm_set1_epi32 (-1025)), _mm_cmplt_epi32 (offBits, _mm_set1_epi32 (1025)));
    const auto nearBoth = _mm_castsi128_pd (_mm_shuffle_epi32 (near, _MM_SHUFFLE (2, 2, 0, 0)));
    const auto decided = _mm_andnot_pd (nearBoth, inRange);

    const auto tinyFloats = _mm_shuffle_ps (_mm_castpd_ps (tiny), _mm_castpd_ps (tiny), _MM_SHUFFLE (2, 0, 2, 0));
    const auto g = _mm_or_ps (_mm_and_ps (tinyFloats, _mm_set1_ps (1.0f)), _mm_andnot_ps (tinyFloats, _mm_cvtpd_ps (y)));
    _mm_store_ss (out0, g);
    _mm_store_ss (out1, _mm_shuffle_ps (g, g, _MM_SHUFFLE (1, 1, 1, 1)));
    return _mm_movemask_pd (_mm_andnot_pd (_mm_or_pd (tiny, decided), _mm_castsi128_pd (_mm_set1_epi32 (-1))));
}

// smoothReductions and the gains of its results in one loop: the exponentials of a frame are
// worked out while the smoother's chain from frame to frame waits on its latency. False (the
// states untouched) when some state was not finite: the caller runs the guarded steps.
bool smoothToGains (double& sL, double& sR, const double* wantedL, const double* wantedR, float* gainsL, float* gainsR,
    int count, double attackCoef, double releaseCoef) noexcept
{
    const PairSmoother smoother (attackCoef, releaseCoef);
    auto state = _mm_setr_pd (sL, sR);
    auto finite = _mm_castsi128_pd (_mm_set1_epi32 (-1));
    for (int i = 0; i < count; ++i)
    {
        state = smoother.step (state, _mm_setr_pd (wantedL[i], wantedR[i]), finite);
        const auto left = reductionGainPair (state, gainsL + i, gainsR + i);
        if (left != 0)
        {
            double s[2];
            _mm_storeu_pd (s, state);
            if ((left & 1) != 0)
                gainsL[i] = SimpleLimiter::reductionGain (s[0]);
            if ((left & 2) != 0)
                gainsR[i] = SimpleLimiter::reductionGain (s[1]);
        }
    }
    if (_mm_movemask_pd (finite) != 3)
        return false;
    sL = _mm_cvtsd_f64 (state);
    sR = _mm_cvtsd_f64 (_mm_unpackhi_pd (state, state));
    return true;
}
} // namespace
#endif

void SimpleLimiterBlock::reductionGains (const double* sL, const double* sR, float* gainsL, float* gainsR, int count) noexcept
{
    auto i = 0;
#if defined(__SSE2__)
    // Two frames of a side per register, straight from the arrays; a lane near a float
    // rounding boundary (rare) goes to the one-value form afterwards.
    for (; i + 2 <= count; i += 2)
    {
        const auto left = reductionGainPair (_mm_loadu_pd (sL + i), gainsL + i, gainsL + i + 1);
        const auto right = reductionGainPair (_mm_loadu_pd (sR + i), gainsR + i, gainsR + i + 1);
        if ((left | right) != 0)
        {
            for (int j = 0; j < 2; ++j)
            {
                if ((left & (1 << j)) != 0)
                    gainsL[i + j] = SimpleLimiter::reductionGain (sL[i + j]);
                if ((right & (1 << j)) != 0)
                    gainsR[i + j] = SimpleLimiter::reductionGain (sR[i + j]);
            }
        }
    }
    if (i < count)
    {
        const auto both = reductionGainPair (_mm_setr_pd (sL[i], sR[i]), gainsL + i, gainsR + i);
        if ((both & 1) != 0)
            gainsL[i] = SimpleLimiter::reductionGain (sL[i]);
        if ((both & 2) != 0)
            gainsR[i] = SimpleLimiter::reductionGain (sR[i]);
        ++i;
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
    double runDbL[stretch + 1], runDbR[stretch + 1];
    int runL[stretch], runR[stretch], firstL[stretch + 1], firstR[stretch + 1];

    for (int start = 1; start < n; start += stretch)
    {
        const auto count = std::min (stretch, n - start);
        // What the memo gives, without a branch on each level: a pass marks where a level
        // differs from the one before (run numbers, and the first frame of each run), the
        // logarithm runs once per run, and a last pass reads each frame's run.
        // The memo's test in the bits: equal with the same sign is the same bits, and a NaN
        // never counts as equal.
        const auto bitsOf = [] (float v)
        {
            uint32_t b;
            std::memcpy (&b, &v, sizeof (b));
            return b;
        };
        const auto changes = [] (uint32_t b, uint32_t before)
        { return (int) ((b != before) | ((b & 0x7fffffffu) > 0x7f800000u)); };
        auto runsL = 0, runsR = 0;
        auto lastL = bitsOf (memoL.value), lastR = bitsOf (memoR.value);
        for (int i = 0; i < count; ++i)
        {
            const auto bL = bitsOf (levelsL[start + i]), bR = bitsOf (levelsR[start + i]);
            firstL[runsL] = i;
            firstR[runsR] = i;
            runsL += changes (bL, lastL);
            runsR += changes (bR, lastR);
            lastL = bL;
            lastR = bR;
            runL[i] = runsL;
            runR[i] = runsR;
        }
        memoL.value = levelsL[start + count - 1];
        memoR.value = levelsR[start + count - 1];
        runDbL[0] = memoL.db;
        runDbR[0] = memoR.db;
        for (int r = 0; r < runsL; ++r)
            runDbL[r + 1] = levelDb (levelsL[start + firstL[r]]);
        for (int r = 0; r < runsR; ++r)
            runDbR[r + 1] = levelDb (levelsR[start + firstR[r]]);
        memoL.db = runDbL[runsL];
        memoR.db = runDbR[runsR];
        auto i = 0;
#if defined(__SSE2__)
        // staticCurveReduction of both sides in one register, the same operations lane by lane.
        {
            const auto tv = _mm_set1_pd (t), kv = _mm_set1_pd (k), two = _mm_set1_pd (2.0);
            const auto halfK = _mm_set1_pd (k / 2.0), twoK = _mm_set1_pd (2.0 * k);
            const auto magnitudeBits = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffll));
            if (k == 0.0)
            {
                // No knee: the curve is the lower of the level and the threshold.
                for (; i < count; ++i)
                {
                    const auto x = _mm_setr_pd (runDbL[runL[i]], runDbR[runR[i]]);
                    const auto above = _mm_cmpgt_pd (_mm_mul_pd (two, _mm_sub_pd (x, tv)), kv);
                    const auto r = _mm_sub_pd (_mm_or_pd (_mm_and_pd (above, tv), _mm_andnot_pd (above, x)), x);
                    _mm_storel_pd (wantedL + i, r);
                    _mm_storeh_pd (wantedR + i, r);
                }
            }
            const auto knee = _mm_castsi128_pd (_mm_set1_epi32 (-1));
            for (; i < count; ++i)
            {
                const auto x = _mm_setr_pd (runDbL[runL[i]], runDbR[runR[i]]);
                const auto over = _mm_sub_pd (x, tv);
                const auto above = _mm_cmpgt_pd (_mm_mul_pd (two, over), kv);
                auto y = _mm_or_pd (_mm_and_pd (above, tv), _mm_andnot_pd (above, x));
                const auto inKnee = _mm_and_pd (knee, _mm_cmple_pd (_mm_mul_pd (two, _mm_and_pd (over, magnitudeBits)), kv));
                const auto d = _mm_add_pd (over, halfK);
                const auto bent = _mm_sub_pd (x, _mm_div_pd (_mm_mul_pd (d, d), twoK));
                y = _mm_or_pd (_mm_and_pd (inKnee, bent), _mm_andnot_pd (inKnee, y));
                const auto r = _mm_sub_pd (y, x);
                _mm_storel_pd (wantedL + i, r);
                _mm_storeh_pd (wantedR + i, r);
            }
        }
#endif
        for (; i < count; ++i)
        {
            wantedL[i] = staticCurveReduction (runDbL[runL[i]], t, k);
            wantedR[i] = staticCurveReduction (runDbR[runR[i]], t, k);
        }

#if defined(__SSE2__)
        if (! smoothToGains (sL, sR, wantedL, wantedR, gainsL + start, gainsR + start, count, attack, release))
#endif
        {
            smoothReductions (sL, sR, wantedL, wantedR, smoothL, smoothR, count, attack, release);
            SimpleLimiterBlock::reductionGains (smoothL, smoothR, gainsL + start, gainsR + start, count);
        }

        if (link > 0.0f)
            for (int i = start; i < start + count; ++i)
                linkGains (gainsL[i], gainsR[i], link);
    }
    st.reductionDb[0] = sL;
    st.reductionDb[1] = sR;
    st.levelMemo[0] = memoL;
    st.levelMemo[1] = memoR;
}
