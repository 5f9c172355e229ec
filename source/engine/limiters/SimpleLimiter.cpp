#include "engine/limiters/SimpleLimiter.h"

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
/** e^x of both lanes for x in [-70, 0], within 2e-15 of the exact value: 2^n · e^r with
    |r| ≤ ln 2 / 2 and e^r by its series to the 12th power. */
inline __m128d expBothLanes (__m128d x) noexcept
{
    const auto n = _mm_cvtpd_epi32 (_mm_mul_pd (x, _mm_set1_pd (1.4426950408889634074)));
    const auto nd = _mm_cvtepi32_pd (n);
    // ln 2 in two parts, the first with trailing zero bits so n times it is exact.
    auto r = _mm_sub_pd (x, _mm_mul_pd (nd, _mm_set1_pd (6.93147180369123816490e-01)));
    r = _mm_sub_pd (r, _mm_mul_pd (nd, _mm_set1_pd (1.90821492927058770002e-10)));

    // The series in Estrin's order: pairs of terms, then pairs of pairs, so the steps of one
    // value do not wait on each other one by one.
    const auto term = [] (double inverseFactorial) { return _mm_set1_pd (inverseFactorial); };
    const auto r2 = _mm_mul_pd (r, r);
    const auto r4 = _mm_mul_pd (r2, r2);
    const auto r8 = _mm_mul_pd (r4, r4);
    const auto a0 = _mm_add_pd (term (1.0), _mm_mul_pd (term (1.0), r));
    const auto a1 = _mm_add_pd (term (1.0 / 2.0), _mm_mul_pd (term (1.0 / 6.0), r));
    const auto a2 = _mm_add_pd (term (1.0 / 24.0), _mm_mul_pd (term (1.0 / 120.0), r));
    const auto a3 = _mm_add_pd (term (1.0 / 720.0), _mm_mul_pd (term (1.0 / 5040.0), r));
    const auto a4 = _mm_add_pd (term (1.0 / 40320.0), _mm_mul_pd (term (1.0 / 362880.0), r));
    const auto a5 = _mm_add_pd (term (1.0 / 3628800.0), _mm_mul_pd (term (1.0 / 39916800.0), r));
    const auto a6 = term (1.0 / 479001600.0);
    const auto b0 = _mm_add_pd (a0, _mm_mul_pd (a1, r2));
    const auto b1 = _mm_add_pd (a2, _mm_mul_pd (a3, r2));
    const auto b2 = _mm_add_pd (a4, _mm_mul_pd (a5, r2));
    const auto d0 = _mm_add_pd (b0, _mm_mul_pd (b1, r4));
    const auto d1 = _mm_add_pd (b2, _mm_mul_pd (a6, r4));
    const auto p = _mm_add_pd (d0, _mm_mul_pd (d1, r8));

    const auto biased = _mm_add_epi32 (n, _mm_set1_epi32 (1023));
    const auto scale = _mm_castsi128_pd (_mm_slli_epi64 (_mm_unpacklo_epi32 (biased, _mm_setzero_si128()), 52));
    return _mm_mul_pd (p, scale);
}
#endif

// reductionGain of every smoothed value of a stretch, two sides at a time where the exponential
// decides; the rest (near a rounding boundary, outside its range, near 0 dB) as reductionGain
// does it, so every gain is the same float.
void reductionGains (const double* sL, const double* sR, float* gainsL, float* gainsR, int count) noexcept
{
    auto i = 0;
#if defined(__SSE2__)
    const auto magnitudeBits = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffll));
    const auto tinyBelow = _mm_set1_pd (2.5e-7);
    const auto lowest = _mm_set1_pd (-30.0), zero = _mm_setzero_pd();
    const auto twenty = _mm_set1_pd (20.0), ln10 = _mm_set1_pd (2.302585092994045684);
    const auto half = _mm_set1_pd (0.5), relativeMargin = _mm_set1_pd (1e-13);
    const auto oneBit = _mm_set1_epi32 (1);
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
            const auto y = exponentials[j];
            const auto f = _mm_cvtpd_ps (y);
            const auto bits = _mm_castps_si128 (f);
            const auto below = _mm_cvtps_pd (_mm_castsi128_ps (_mm_sub_epi32 (bits, oneBit)));
            const auto above = _mm_cvtps_pd (_mm_castsi128_ps (_mm_add_epi32 (bits, oneBit)));
            const auto fd = _mm_cvtps_pd (f);
            const auto lowBoundary = _mm_mul_pd (half, _mm_add_pd (fd, below));
            const auto highBoundary = _mm_mul_pd (half, _mm_add_pd (fd, above));
            const auto margin = _mm_mul_pd (relativeMargin, y);
            const auto clear = _mm_and_pd (_mm_cmpgt_pd (_mm_sub_pd (y, lowBoundary), margin),
                _mm_cmpgt_pd (_mm_sub_pd (highBoundary, y), margin));
            const auto unity = flags[j] & 3;
            const auto decided = (flags[j] >> 2) & _mm_movemask_pd (clear);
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
} // namespace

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
        reductionGains (smoothL, smoothR, gainsL + start, gainsR + start, count);

        if (link > 0.0f)
            for (int i = start; i < start + count; ++i)
                linkGains (gainsL[i], gainsR[i], link);
    }
    st.reductionDb[0] = sL;
    st.reductionDb[1] = sR;
    st.levelMemo[0] = memoL;
    st.levelMemo[1] = memoR;
}
