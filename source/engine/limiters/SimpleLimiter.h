#pragma once

#include "engine/GainComputer.h"
#include "engine/limiters/LimiterStageTypes.h"

#include <cmath>
#include <limits>

/** Type 1 ("SIMPLE"): a decibel-domain limiter. A soft-knee static curve gives the wanted
    reduction, a double-precision one-pole smoother with 10 %-90 % rise-time coefficients
    follows it, and the gain is 10^(reduction/20). Also the safety limiter. Audio thread;
    allocates nothing.
*/
struct SimpleLimiter
{
    /** The last value and its levelDb: a lookahead maximum holds one value for many frames,
        so the logarithm only runs when the value changes. */
    struct LevelDbMemo
    {
        float value = std::numeric_limits<float>::quiet_NaN(); // NaN never compares equal
        double db = 0.0;

        double get (float v) noexcept
        {
            if (! (v == value) || std::signbit (v) != std::signbit (value))
            {
                value = v;
                db = levelDb (v);
            }
            return db;
        }
    };

    /** Limiter-1 multiband detector state. */
    struct DetectorState
    {
        std::array<double, 4> attackCoef {}, releaseCoef {};
        std::array<double, 8> reductionDb {};
        std::array<LevelDbMemo, 8> levelMemo {};
        bool initialised = false;
        bool coefficientsDirty = true;
    };

    /** A full-band pass's state (limiter 1, limiter 2 or the safety limiter). */
    struct SmootherState
    {
        double attackCoef = 0.0, releaseCoef = 0.0;
        std::array<double, 2> reductionDb {};
        std::array<LevelDbMemo, 2> levelMemo {};
        float thresholdGain = std::numeric_limits<float>::quiet_NaN();
        double thresholdDb = 0.0;
        bool initialised = false;
        bool coefficientsDirty = true;

        /** Reduction states 0, not initialised, coefficients marked dirty. */
        void reset() noexcept
        {
            reductionDb.fill (0.0);
            initialised = false;
            coefficientsDirty = true;
        }
    };

    /** The soft-knee curve: the wanted reduction in dB (≤ 0) for a level x against threshold
        t with knee width k, all in dB. */
    static double staticCurveReduction (double x, double t, double k) noexcept;

    /** The detector peak below which a band gets no reduction at any threshold gain of at
        least lowestThresholdGain: its level stays under the knee (0 when there is no such
        peak). Margins of 0.01 dB cover the float logarithm and the rounding of the bound. */
    static float quietPeakBound (float lowestThresholdGain, float kneeWidthDb) noexcept;

    /** The gain of a reduction in dB as every SIMPLE pass applies it: exactly
        (float) 10^(s/20) as the double-precision power gives it, mostly without the power. */
    static float reductionGain (double reductionDb) noexcept;

    /** Level in dB of a detector value: 20·log10(max(|v|, 2^-52)); a non-finite value reads
        as silence so it cannot poison the smoother. */
    static double levelDb (float v) noexcept;

    /** Sets the four band coefficients from SIMPLE limiter-1 timings and clears the state. */
    static void updateStageCoefficients (DetectorState& state, const StageTimings& timings, double sampleRate) noexcept;

    static void processLimiter1Type1Detector (LimiterStageResult& result, const float peaks[8], const float thresholdsDb[4],
        float kneeWidthDb, float link, const StageTimings& timings, bool scaledTimes, DetectorState& state,
        double sampleRate) noexcept;

    /** The same for a caller that knows which bands are quiet this frame: both peaks of a quiet
        band lie so far below the knee of any threshold the band can have that the wanted
        reduction is 0, so neither its threshold (its thresholdsDb entry is not read) nor its
        levels are worked out. */
    static void processLimiter1Type1Detector (LimiterStageResult& result, const float peaks[8], const float thresholdsDb[4],
        const bool quietBands[4], float kneeWidthDb, float link, const StageTimings& timings, bool scaledTimes,
        DetectorState& state, double sampleRate) noexcept;

    static void processFullBandType1 (LimiterStageResult& result, const float levels[2], float thresholdGain,
        float kneeWidthDb, float attackSeconds, float releaseSeconds, float link, SmootherState& state,
        double sampleRate) noexcept;

    /** `processFullBandType1` over a block with settings that hold for the whole block: frame i
        takes levels (levelsL[i], levelsR[i]) and gives (gainsL[i], gainsR[i]). A gain array may
        be its level array. */
    static void processFullBandType1Block (float* gainsL, float* gainsR, const float* levelsL, const float* levelsR,
        int numFrames, float thresholdGain, float kneeWidthDb, float attackSeconds, float releaseSeconds, float link,
        SmootherState& state, double sampleRate) noexcept;
};
