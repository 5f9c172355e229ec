#include "engine/limiters/YsraPass1Limiter.h"

using namespace YsraPass1Detail;

void YsraPass1Limiter::State::reset() noexcept
{
    levels.fill (0.0f);
    for (auto& e : envelope)
        e.value = 0.0f;
    for (auto& f : detectorFilters)
        f.resetState();
}

void YsraPass1Limiter::State::setDetectorLowPass (double fs, float cutoffHz, float slope) noexcept
{
    const auto q = slope > 0.0f ? 0.7071f + slope / 20.0f : 0.7071f;
    for (auto& f : detectorFilters)
        f.design (fs, cutoffHz, q);
}

void YsraPass1Limiter::State::setEnvelopeTimes (double fs, float attackMs, float releaseMs) noexcept
{
    for (int k = 0; k < 8; ++k)
        setCoefficients (*this, k, fs, attackMs, releaseMs);
}

void YsraPass1Limiter::State::setBandEnvelopeTimes (double fs, const StageTimings& timings, bool scaledTimes) noexcept
{
    for (int k = 0; k < 8; ++k)
    {
        const auto band = scaledTimes ? k / 2 : 0;
        setCoefficients (*this, k, fs, timings.attackMs[(size_t) band], timings.releaseMs[(size_t) band]);
    }
}

void YsraPass1Limiter::processLimiter1Type0 (LimiterStageResult& result, const GainComputerFrame& frame,
    const std::array<float, 4>& bandThresholds, const StageTimings& timings, bool scaledTimes,
    std::array<WindowedPeakHold, 8>& peakHolds, const Context& cx) noexcept
{
    auto& st = cx.state;
    const auto hold = cx.holdMode || cx.warmupCount < 16;

    // One division per band instead of one per channel; the product stays within float
    // rounding of the quotient.
    float inverseThresholds[4];
    for (size_t b = 0; b < 4; ++b)
        inverseThresholds[b] = 1.0f / bandThresholds[b];

    // The block's filter pointers when the caller looked them up, else the pool.
    const auto windowMax = [&cx] (int k, float a)
    {
        return cx.filters != nullptr ? DetectorRingOps::writeAndWindowMax (cx.ring, cx.filters[k], k, a, cx.lookahead)
                                     : DetectorRingOps::writeAndWindowMax (cx.ring, cx.pool, k, a, cx.lookahead);
    };

    for (int k = 0; k < 8; ++k)
    {
        const auto a = std::abs (frame.bandSamples[(size_t) k]);
        const auto inverseThreshold = inverseThresholds[(size_t) (k / 2)];
        DetectorRingOps::delayedIndex (cx.ring, k, cx.lookahead);

        float level;
        if (! hold)
            level = windowMax (k, a) * inverseThreshold;
        else if (! scaledTimes)
            level = peakHolds[(size_t) (k % 2)].push (a) * inverseThreshold;
        else
        {
            windowMax (k, a);
            level = peakHolds[(size_t) k].push (a) * inverseThreshold;
        }

        level = guardLevel (level);
        if (cx.maxFilterOn)
            level = lowPassLevel (st.detectorFilters[(size_t) k], level);
        st.levels[(size_t) k] = level;
    }

    for (int b = 0; b < 4; ++b)
    {
        auto l = st.levels[(size_t) (2 * b)];
        auto r = st.levels[(size_t) (2 * b + 1)];
        linkPair (l, r, cx.link);

        const auto band = scaledTimes ? b : 0;
        for (int side = 0; side < 2; ++side)
        {
            const auto k = 2 * b + side;
            if (! cx.coefficientsPrepared)
                setCoefficients (st, k, cx.sampleRate, timings.attackMs[(size_t) band], timings.releaseMs[(size_t) band]);
            result.gains[(size_t) k] = envelopeGain (st.envelope[(size_t) k], side == 0 ? l : r);
        }
    }

    if (! cx.holdMode && cx.warmupCount < 16)
        ++cx.warmupCount;
}
