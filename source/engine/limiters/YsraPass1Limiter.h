#pragma once

#include "engine/GainComputer.h"
#include "engine/LimiterEngine.h"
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

    /** A full-band pass over one pair (limiter 1 with the multiband detector off, or limiter 2). */
    static void processFullBandType0 (LimiterStageResult& result, const float pair[2], float threshold,
        float attackMs, float releaseMs, std::array<WindowedPeakHold, 2>& peakHolds, const Context& context) noexcept;
};
