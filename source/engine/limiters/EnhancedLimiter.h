#pragma once

#include "engine/GainComputer.h"
#include "engine/LimiterEngine.h"
#include "engine/limiters/LimiterStageTypes.h"

/** Type 3 ("ENHANCED"): the YSRA PASS1 detector with a hold maximum that, in hold mode,
    keeps each new peak for a set time, and a running average that can only raise the level.
    Rise-time (10 %-90 %) envelope coefficients. Audio thread; allocates nothing.
*/
struct EnhancedLimiter
{
    struct State
    {
        std::array<float, 8> envelope {}, levels {};
        std::array<int, 8> holdCount {};
        // Running-average and hold-maximum ring positions (every channel moves with them).
        int averagePos = 0, holdPos = 0;
        std::array<double, 8> runningSum {};
        std::array<float, 8> heldPeak {};

        /** Attack and release coefficients of one pair of times (one per band), formed
            again only when a time or the rate changes. */
        struct RiseTimes
        {
            float attackMs = -1.0f, releaseMs = -1.0f;
            double sampleRate = -1.0;
            float attack = 0.0f, release = 0.0f;
            CoefficientCache attackCache, releaseCache;
        };
        std::array<RiseTimes, 4> riseTimes {};

        SlidingMaxFilterPool::CachedFilters detectorFilters, holdFilters;

        /** Envelopes, sums, held peaks, counts and positions to zero. */
        void reset() noexcept;

        /** What the ring lengths shape (sums, held peaks, counts and positions) to zero; the
            envelopes carry on, so a length change lets no peak through. */
        void resetRingState() noexcept;
    };

    struct Settings
    {
        float link = 0.0f;
        int lookahead = 1;
        bool holdMode = false;
        int maxLength = 0;
        int holdSamples = 0;
        int averageSize = 0;
        float averageWeight = 0.0f;
    };

    /** The rings and state of one pass. */
    struct Pass
    {
        LimiterEngine::DetectorRing& ring;
        LimiterEngine::EnhancedRings& rings;
        SlidingMaxFilterPool& pool;
        State& state;
        int& warmupCount;
    };

    static void processLimiter1Type3 (LimiterStageResult& result, const GainComputerFrame& frame,
        const std::array<float, 4>& bandThresholds, const StageTimings& timings, bool scaledTimes, const Pass& pass,
        const Settings& settings, double sampleRate) noexcept;

    static void processFullBandType3 (LimiterStageResult& result, const float pair[2], float threshold, float attackMs,
        float releaseMs, const Pass& pass, const Settings& settings, double sampleRate) noexcept;
};
