#include "engine/limiters/SimpleLimiter.h"

#include "engine/GainMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

    // The first frame settles the coefficients and the threshold for the block; the rest keep
    // the smoother and the level memos in registers.
    LimiterStageResult first;
    const float firstLevels[2] = { levelsL[0], levelsR[0] };
    processFullBandType1 (first, firstLevels, thresholdGain, kneeWidthDb, attackSeconds, releaseSeconds, link, st, fs);
    gainsL[0] = first.gains[0];
    gainsR[0] = first.gains[1];

    const auto t = st.thresholdDb;
    const auto attack = st.attackCoef, release = st.releaseCoef;
    auto sL = st.reductionDb[0], sR = st.reductionDb[1];
    auto memoL = st.levelMemo[0], memoR = st.levelMemo[1];
    for (int i = 1; i < n; ++i)
    {
        const auto rL = staticCurveReduction (memoL.get (levelsL[i]), t, kneeWidthDb);
        const auto rR = staticCurveReduction (memoR.get (levelsR[i]), t, kneeWidthDb);
        auto gL = reductionGain (smooth (sL, rL, attack, release));
        auto gR = reductionGain (smooth (sR, rR, attack, release));
        linkGains (gL, gR, link);
        gainsL[i] = gL;
        gainsR[i] = gR;
    }
    st.reductionDb[0] = sL;
    st.reductionDb[1] = sR;
    st.levelMemo[0] = memoL;
    st.levelMemo[1] = memoR;
}
