#pragma once

#include "engine/GainComputer.h"
#include "engine/LimiterEngine.h"
#include "engine/limiters/LimiterStageTypes.h"

/** Type 2 ("STANDARD"): the YSRA PASS1 lookahead detector with an automatic envelope that
    takes its times from the crest factor, a second-order low-pass on each envelope, and a
    gain held to [0, 1]. Audio thread; allocates nothing.
*/
struct StandardLimiter
{
    /** The channels' envelope smoothers, field by field so that the channels run side by
        side: five coefficients (b0, b1, b2, a1, a2) and four state values each. */
    struct Smoothers
    {
        std::array<float, 8> b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
        std::array<float, 8> x1 {}, x2 {}, y1 {}, y2 {};

        /** State values of every channel to zero; coefficients stay. */
        void clearState() noexcept;
    };

    /** One pass's carried values, one array per field and channel. */
    struct State
    {
        std::array<float, 8> envelope {}, attackCoef {}, releaseCoef {};
        std::array<float, 8> levels {};
        std::array<float, 8> peakSquared {}, meanSquared {};
        Smoothers smoothers;
        std::array<CoefficientCache, 8> attackCache {}, releaseCache {};
        // The passes' own caches: the times of up to four bands, and each channel's
        // automatic times (these repeat while a crest factor holds, e.g. in silence).
        std::array<CoefficientCache, 4> bandAttackCache {}, bandReleaseCache {};
        std::array<CoefficientCache, 8> autoAttackCache {}, autoReleaseCache {};
        SlidingMaxFilterPool::CachedFilters detectorFilters;

        /** Envelopes, levels, crest trackers and smoother states to zero. */
        void reset() noexcept;
    };

    struct Settings
    {
        float link = 0.0f;
        int lookahead = 1; // samples
        int autoEnvMode = 0; // 0 current samples, otherwise the delayed magnitudes
        float crestCoef = 0.0f;
        bool autoAttack = false;
        bool autoRelease = false;
        bool holdMode = false;
    };

    /** Cut-off of the envelope smoother for a smooth amount: 15 kHz below 0.005, else
        (1 − amount^0.2)·5000 + 20 Hz. */
    static float smootherCutoffHz (float smoothAmount) noexcept;

    /** Sets `count` smoothers to one low-pass and configures the peak holds with (window, hold).
        The smoothers' running state stays (the state's reset clears it), so configuring again
        mid-stream lets no peak through. */
    static void configureSmoothers (State& state, WindowedPeakHold* peakHolds, double sampleRate, float cutoffHz,
        int window, int hold, int count) noexcept;

    /** Envelope coefficients e^(-1/(ms·0.001·fs)) for one channel (times above 0 only). */
    static void setChannelCoefficients (State& state, int channel, double sampleRate, float attackMs, float releaseMs) noexcept;

    /** Automatic attack 2·attack/crest and release 2·release/crest − attack (at least 0.05 ms). */
    static void autoEnvelopeUpdate (State& state, int channel, float crest, double sampleRate, float attackMs,
        float releaseMs, bool autoAttack, bool autoRelease) noexcept;

    /** Limiter 1 over the gain computer's eight band samples; channel k's threshold is band
        k / 2's published threshold (at least 1e-6). Fills all eight gains. */
    static void processLimiter1Type2 (LimiterStageResult& result, const GainComputerFrame& frame,
        const std::array<float, 4>& bandThresholds, LimiterEngine::DetectorRing& ring, SlidingMaxFilterPool& pool,
        State& state, int& warmupCount, const StageTimings& timings, bool scaledTimes,
        std::array<WindowedPeakHold, 8>& peakHolds, const Settings& settings, double sampleRate) noexcept;

    /** A full-band pass over one pair (limiter 1 with the multiband detector off, or
        limiter 2) with the pass's threshold gain and times. Fills gains 0 and 1; channels 2
        to 7 of the state are never fed and stay at zero. */
    static void processFullBandType2 (LimiterStageResult& result, const float pair[2], float threshold, float attackMs,
        float releaseMs, LimiterEngine::DetectorRing& ring, SlidingMaxFilterPool& pool, State& state, int& warmupCount,
        std::array<WindowedPeakHold, 2>& peakHolds, const Settings& settings, double sampleRate) noexcept;
};
