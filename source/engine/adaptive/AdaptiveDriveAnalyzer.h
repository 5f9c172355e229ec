#pragma once

#include "engine/adaptive/EvidenceRecord.h"

#include <cstdint>

/** The adaptive drive's state machine, one evaluation at a time: BASELINE watches the signal,
    RAMP raises the drive offset step by step while it follows the limiter's loudness trend,
    HOLD keeps the offset it settled on.

    Plain data; one thread at a time (a shadow's audio pass, or the evaluation thread's replay
    on analysers of its own). Allocates nothing.
*/
class AdaptiveDriveAnalyzer
{
public:
    enum Phase : int32_t
    {
        baseline = 0,
        ramp = 1,
        hold = 2
    };

    enum HoldReason : int32_t
    {
        noHold = 0,
        settled = 1,
        dropSubsided = 2,
        maximumDrive = 3
    };

    /** Clears every state value (phase BASELINE, drive 0, step 0.05) and recomputes the window. */
    void reset() noexcept;

    /** Stores the rate and recomputes the window in samples. */
    void setSampleRate (double rate) noexcept;

    /** Takes the analysis settings of a parameter block. */
    void configure (const EvidenceParameters& parameters) noexcept;

    /** Starts straight in RAMP with the baseline marked done (a follow-up lane). */
    void startInRamp() noexcept;

    /** One evaluation: input and output level (dB), the peak driven into the chain (linear)
        and the gain reduction (dB, positive). */
    void updateLoudnessTrend (float inputLevelDb, float outputLevelDb, float peak, float gainReductionDb) noexcept;

    /** The peak-gate event flag, cleared by reading it. */
    bool takePeakGateEvent() noexcept;
    /** Whether a sustained drop was armed since the last call. */
    bool takeSustainedDropEvent() noexcept;

    // Settings.
    float intervalMs = 100.0f;
    int windowSamples = 4410;
    double sampleRate = 44100.0;
    float rampRateDbPerSecond = 0.5f;
    float velocityFloor = 0.05f;
    float accelThreshold = 1.7f;
    float maxDriveDb = 12.0f;
    float peakThreshold = 1.0f;
    bool peakGateEnabled = true;
    float baselineMs = 5000.0f;
    float engagementDb = 0.1f;
    int engagementCount = 3;
    int settleCount = 3;
    float dropFraction = 0.3f;
    int holdMode = 0;

    // State.
    int32_t phase = baseline;
    int32_t holdReason = noHold;
    float driveOffsetDb = 0.0f;
    float lastDifference = 0.0f;
    float velocity = 0.0f, previousVelocity = 0.0f, acceleration = 0.0f;
    float step = 0.05f;
    float minimumAcceleration = 0.0f;
    int dropCounter = 0;
    bool dropArmed = false, dropHold = false;
    float dropMagnitude = 0.0f, dropTarget = 0.0f;
    int dropHoldCounter = 0;
    bool seenSignal = false;
    int32_t rampHoldEvaluations = 0;
    int32_t baselineEvaluations = 0;
    int32_t baselinePeaks = 0;
    int sampleCounter = 0;
    bool baselineDone = false, peakGateHit = false, peakGateEvent = false;
    bool engaged = false;
    int engagementCounter = 0, evaluationsSinceEngagement = 0, settleCounter = 0;
    float lastGainReductionDb = 0.0f;
    bool sustainedDropEvent = false;

private:
    void recomputeWindow() noexcept;
    void rampStep (float peak, float difference) noexcept;
    void enterHold (int32_t reason) noexcept;
    void clearTrend() noexcept;
};
