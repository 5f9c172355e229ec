#pragma once

#include "engine/GainComputer.h"
#include "engine/LimiterEngine.h"
#include "engine/limiters/DetectorRingOps.h"
#include "engine/limiters/LimiterStageTypes.h"

/** Type 0 ("YSRA PASS1"): a lookahead peak limiter. Each detector channel takes the maximum
    of its recent magnitudes over the lookahead, divides it by the threshold, follows it with
    a one-pole attack/release envelope and returns 1/envelope once the envelope exceeds 1.
    Audio thread; allocates nothing.
*/
struct YsraPass1Limiter
{
    /** One slot's carried state; the limiter-1 multiband and full-band passes share it, so
        switching the multiband detector keeps the envelopes. */
    struct State
    {
        std::array<float, 8> levels {};
        std::array<EnvelopeRecord, 8> envelope {};
        std::array<DetectorLowPass, 8> detectorFilters {};
        std::array<CoefficientCache, 8> attackCache {}, releaseCache {};

        /** Levels, envelopes and filter states back to zero (coefficients stay). */
        void reset() noexcept;
        /** All eight detector low-passes at (fs, cutoff, Q from the slope), state zeroed. */
        void setDetectorLowPass (double sampleRate, float cutoffHz, float slope) noexcept;
        /** Envelope coefficients e^(-1/(ms·0.001·fs)) for times above 0. */
        void setEnvelopeTimes (double sampleRate, float attackMs, float releaseMs) noexcept;
        /** The multiband pass's coefficients: band k/2's times when scaled, else band 0's. */
        void setBandEnvelopeTimes (double sampleRate, const StageTimings& timings, bool scaledTimes) noexcept;

        /** The times every coefficient was last set from by setEnvelopeTimes, while no other
            setting came between: the same times again change nothing, and a block sets them
            before it runs. */
        struct SetTimes
        {
            double sampleRate = 0.0;
            float attackMs = 0.0f, releaseMs = 0.0f;
            bool valid = false;
        } envelopeTimes;

        /** The same for the band times setBandEnvelopeTimes last set every coefficient from. */
        struct SetBandTimes
        {
            double sampleRate = 0.0;
            std::array<float, 4> attackMs {}, releaseMs {};
            bool scaled = false;
            bool valid = false;
        } bandEnvelopeTimes;
    };

    /** Everything a pass needs besides its input and threshold. */
    struct Context
    {
        LimiterEngine::DetectorRing& ring;
        SlidingMaxFilterPool& pool;
        State& state;
        int& warmupCount;
        double sampleRate;
        int lookahead; // samples
        float link;
        bool maxFilterOn;
        bool holdMode;
        /** The ring's two sliding maxima, looked up once per block (null: look them up). */
        SlidingMaxFilter* const* filters = nullptr;
        /** The envelope coefficients were set for this block's times already. */
        bool coefficientsPrepared = false;
    };

    /** Limiter 1 over the gain computer's eight band samples; the threshold of channel k is
        band k/2's published threshold. */
    static void processLimiter1Type0 (LimiterStageResult& result, const GainComputerFrame& frame,
        const std::array<float, 4>& bandThresholds, const StageTimings& timings, bool scaledTimes,
        std::array<WindowedPeakHold, 8>& peakHolds, const Context& context) noexcept;

    /** The most frames `processBands` takes in one call. */
    static constexpr int maxBandFrames = 128;

    /** `processLimiter1Type0` over `count` (at most maxBandFrames) frames whose band samples
        and published thresholds were worked out ahead: gains[i] are frame i's eight gains.
        The ring writes, sliding maxima and (in hold mode and the warm-up) peak holds run a
        channel at a time over the frames; the rest stays in frame order, bit for bit. */
    static void processBands (float (*gains)[8], const float (*bandSamples)[8], const float (*bandThresholds)[4], int count,
        const StageTimings& timings, bool scaledTimes, std::array<WindowedPeakHold, 8>& peakHolds, const Context& context) noexcept;

    /** Hold mode's part of `processBands`: detected[k] becomes channel k's held peaks over the
        frames, as the per-frame pass's peak holds give them; ringStepped says the ring was
        written over them already. */
    static void heldBandPeaks (float (*detected)[maxBandFrames], const float (*bandSamples)[8], int count, bool scaledTimes,
        bool ringStepped, std::array<WindowedPeakHold, 8>& peakHolds, const Context& context) noexcept;

    /** A full-band pass over one pair (limiter 1 with the multiband detector off, or limiter 2). */
    static void processFullBandType0 (LimiterStageResult& result, const float pair[2], float threshold,
        float attackMs, float releaseMs, std::array<WindowedPeakHold, 2>& peakHolds, const Context& context) noexcept;
};

/** The per-channel steps both passes share; inline so the full-band pass compiles into its caller. */
namespace YsraPass1Detail
{
inline float guardLevel (float level) noexcept
{
    return (std::isfinite (level) && level >= 0.0f) ? level : 0.0f;
}

inline float lowPassLevel (DetectorLowPass& filter, float level) noexcept
{
    const auto y = filter.process (level);
    if (! std::isfinite (y))
    {
        filter.resetState();
        return 0.0f;
    }
    return y < 0.0f ? 0.0f : y;
}

inline void linkPair (float& l, float& r, float s) noexcept
{
    if (s > 0.0f)
    {
        const auto nl = std::max (l, s * r);
        const auto nr = std::max (r, s * l);
        l = nl;
        r = nr;
    }
}

inline float envelopeGain (EnvelopeRecord& e, float level) noexcept
{
    const auto c = level > e.value ? e.attackCoef : e.releaseCoef;
    e.value = level + (e.value - level) * c;
    return (! std::isfinite (e.value) || e.value <= 1.0f) ? 1.0f : 1.0f / e.value;
}

inline void setCoefficients (YsraPass1Limiter::State& st, int k, double fs, float attackMs, float releaseMs) noexcept
{
    st.envelopeTimes.valid = false;
    st.bandEnvelopeTimes.valid = false;
    auto& e = st.envelope[(size_t) k];
    st.attackCache[(size_t) k].get (attackMs, fs, 1.0f, e.attackCoef);
    st.releaseCache[(size_t) k].get (releaseMs, fs, 1.0f, e.releaseCoef);
}
} // namespace YsraPass1Detail

// Inline: runs once per frame on the default full-band path.
inline void YsraPass1Limiter::processFullBandType0 (LimiterStageResult& result, const float pair[2], float threshold,
    float attackMs, float releaseMs, std::array<WindowedPeakHold, 2>& peakHolds, const Context& cx) noexcept
{
    using namespace YsraPass1Detail;
    auto& st = cx.state;
    const auto hold = cx.holdMode || cx.warmupCount < 16;
    const auto inverseThreshold = 1.0f / threshold;

    for (int k = 0; k < 2; ++k)
    {
        const auto a = std::abs (pair[k]);
        DetectorRingOps::delayedIndex (cx.ring, k, cx.lookahead);

        const auto windowMax = cx.filters != nullptr
                                   ? DetectorRingOps::writeAndWindowMax (cx.ring, cx.filters[k], k, a, cx.lookahead)
                                   : DetectorRingOps::writeAndWindowMax (cx.ring, cx.pool, k, a, cx.lookahead);
        auto level = (hold ? peakHolds[(size_t) k].push (a) : windowMax) * inverseThreshold;

        level = guardLevel (level);
        if (cx.maxFilterOn)
            level = lowPassLevel (st.detectorFilters[(size_t) k], level);
        st.levels[(size_t) k] = level;
    }

    auto l = st.levels[0];
    auto r = st.levels[1];
    linkPair (l, r, cx.link);

    if (! cx.coefficientsPrepared)
    {
        setCoefficients (st, 0, cx.sampleRate, attackMs, releaseMs);
        setCoefficients (st, 1, cx.sampleRate, attackMs, releaseMs);
    }
    result.gains[0] = envelopeGain (st.envelope[0], l);
    result.gains[1] = envelopeGain (st.envelope[1], r);

    if (! cx.holdMode && cx.warmupCount < 16)
        ++cx.warmupCount;
}
