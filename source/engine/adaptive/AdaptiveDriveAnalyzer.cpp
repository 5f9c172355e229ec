/*
 * Raises a drive offset in small steps and decides when to stop, from one evaluation of levels,
 * peak and gain reduction at a time. updateLoudnessTrend skips quiet input, estimates how the
 * output-minus-input level responds to drive, then runs the current phase; in the ramp that is
 * rampStep, which moves the offset or ends in enterHold. The slope divides by the step of the
 * previous ramp move, so the trend is updated before the ramp moves again. clearTrend wipes the
 * trend at engagement and again on hold.
 */
#include "engine/adaptive/AdaptiveDriveAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace
{
// The ramp lands on the maximum within this, so rounding never costs one more tiny step.
constexpr float driveTolerance = 1.0e-4f;
// Evaluations after engagement before the trend is trusted for holding.
constexpr int trendEvaluations = 16;
constexpr int dropArmCount = 6;
} // namespace

// 100 ms at 44100 Hz gives 4410 samples. The cap keeps the cast within int, and a rate that is not
// positive leaves the previous window in place.
void AdaptiveDriveAnalyzer::recomputeWindow() noexcept
{
    if (sampleRate > 0.0)
    {
        const auto w = (double) intervalMs * sampleRate / 1000.0;
        windowSamples = std::isfinite (w) && w > 0.0 ? (int) std::min (w, 1.0e9) : 0;
    }
}

// Leaves sustainedDropEvent alone, so entering hold does not lose an armed drop that has not been
// taken yet.
void AdaptiveDriveAnalyzer::clearTrend() noexcept
{
    velocity = previousVelocity = acceleration = 0.0f;
    settleCounter = 0;
    dropCounter = 0;
    dropArmed = dropHold = false;
    dropMagnitude = dropTarget = 0.0f;
    dropHoldCounter = 0;
    minimumAcceleration = 0.0f;
}

void AdaptiveDriveAnalyzer::reset() noexcept
{
    phase = baseline;
    holdReason = noHold;
    driveOffsetDb = 0.0f;
    lastDifference = 0.0f;
    step = 0.05f;
    clearTrend();
    seenSignal = false;
    rampHoldEvaluations = baselineEvaluations = baselinePeaks = 0;
    sampleCounter = 0;
    baselineDone = peakGateHit = peakGateEvent = false;
    engaged = false;
    engagementCounter = evaluationsSinceEngagement = 0;
    lastGainReductionDb = 0.0f;
    sustainedDropEvent = false;
    recomputeWindow();
}

void AdaptiveDriveAnalyzer::setSampleRate (double rate) noexcept
{
    sampleRate = rate;
    recomputeWindow();
}

void AdaptiveDriveAnalyzer::configure (const EvidenceParameters& p) noexcept
{
    intervalMs = p.evalIntervalMs;
    recomputeWindow();
    rampRateDbPerSecond = p.rampRateDbSec;
    velocityFloor = p.velocityFloor;
    accelThreshold = p.accelThreshold;
    maxDriveDb = p.maxDriveDb;
    peakThreshold = p.peakThreshold;
    peakGateEnabled = p.peakGateMode != 0;
    baselineMs = p.baselineMs;
    engagementDb = p.engagementDb;
    engagementCount = std::max (1, (int) p.engagementEvals);
    settleCount = std::max (1, (int) p.settleCount);
    // The finite check comes first because clamp would pass a NaN through.
    dropFraction = std::clamp (std::isfinite (p.dropFraction) ? p.dropFraction : 0.0f, 0.0f, 1.0f);
    holdMode = p.holdMode;
}

// Call it after reset, which would put the phase back to baseline.
void AdaptiveDriveAnalyzer::startInRamp() noexcept
{
    phase = ramp;
    baselineDone = true;
}

bool AdaptiveDriveAnalyzer::takePeakGateEvent() noexcept
{
    const auto e = peakGateEvent;
    peakGateEvent = false;
    return e;
}

bool AdaptiveDriveAnalyzer::takeSustainedDropEvent() noexcept
{
    const auto e = sustainedDropEvent;
    sustainedDropEvent = false;
    return e;
}

void AdaptiveDriveAnalyzer::updateLoudnessTrend (float a, float b, float peak, float gr) noexcept
{
    lastGainReductionDb = gr;

    if (! std::isfinite (a) || a < -30.0f)
    {
        // Silence after a hold that never saw signal starts the ramp again.
        if (phase == hold && rampHoldEvaluations > 0 && ! seenSignal)
        {
            phase = ramp;
            holdReason = noHold;
            driveOffsetDb = 0.0f;
            step = 0.05f;
            clearTrend();
            rampHoldEvaluations = baselineEvaluations = baselinePeaks = 0;
            engagementCounter = evaluationsSinceEngagement = 0;
            peakGateHit = peakGateEvent = false;
            engaged = false;
        }
        return;
    }

    seenSignal = true;
    // An unusable output level repeats the last difference, so the slope reads 0 and the velocity
    // decays instead of jumping.
    const auto d = std::isfinite (b) ? b - a : lastDifference;

    if (engaged && evaluationsSinceEngagement >= 2 && step > 0.001f)
    {
        // Level change per dB of drive. With a step of 0.05 and a difference 0.02 dB higher, raw
        // is 0.4 and the velocity goes from 0 to 0.12.
        const auto raw = (d - lastDifference) / step;
        velocity = 0.3f * raw + 0.7f * velocity;
        acceleration = velocity - previousVelocity;
        previousVelocity = velocity;
    }
    lastDifference = d;

    if (engaged && evaluationsSinceEngagement >= trendEvaluations)
    {
        // A new low restarts the count. With a threshold of 1.7 and a low of -2, six evaluations
        // above -0.3 arm the drop, not necessarily in a row; a drop fraction of 0.3 then sets the
        // target to 0.6.
        if (minimumAcceleration > acceleration)
        {
            minimumAcceleration = acceleration;
            dropCounter = 0;
        }
        else if (! dropArmed && minimumAcceleration < -accelThreshold && acceleration > minimumAcceleration + accelThreshold)
        {
            if (++dropCounter >= dropArmCount)
            {
                dropArmed = true;
                dropMagnitude = std::abs (minimumAcceleration);
                dropTarget = dropMagnitude * dropFraction;
                dropHold = true;
                dropHoldCounter = 0;
                sustainedDropEvent = true;
            }
        }
    }

    switch (phase)
    {
        case baseline:
        {
            ++baselineEvaluations;
            if (peak >= peakThreshold)
                ++baselinePeaks;

            const auto ratio = intervalMs > 0.0f ? (double) baselineMs / (double) intervalMs : 0.0;
            // 5000 ms at 100 ms asks for 50 evaluations, and skipped quiet ones do not count.
            const auto needed = std::isfinite (ratio) && ratio > 0.0 ? (int32_t) std::min (ratio, 1.0e9) : 0;
            if (baselineEvaluations >= needed)
            {
                baselineDone = true;
                phase = ramp;
                // Of 50 evaluations, 16 must have peaked. Setting peakGateHit as well keeps the
                // ramp from raising the event again while the peak stays high.
                if (peakGateEnabled && (double) baselinePeaks > 0.3 * (double) baselineEvaluations)
                    peakGateHit = peakGateEvent = true;
            }
            break;
        }
        case ramp:
            rampStep (peak, d);
            break;
        default:
            break;
    }
}

void AdaptiveDriveAnalyzer::rampStep (float peak, float d) noexcept
{
    ++rampHoldEvaluations;

    if (! engaged)
    {
        // Engagement needs its evaluations in a row. The test against 0 keeps a zero threshold
        // from engaging without any gain reduction.
        if (lastGainReductionDb > 0.0f && lastGainReductionDb >= engagementDb)
        {
            if (++engagementCounter >= engagementCount)
            {
                engaged = true;
                lastDifference = d;
                evaluationsSinceEngagement = 0;
                clearTrend();
            }
        }
        else
            engagementCounter = 0;
    }
    else
        ++evaluationsSinceEngagement;

    if (peakGateEnabled)
    {
        if (peak >= peakThreshold)
        {
            if (! peakGateHit)
                peakGateHit = peakGateEvent = true;
        }
        else
            peakGateHit = false;
    }

    auto subsided = false, isSettled = false;
    if (engaged && evaluationsSinceEngagement >= trendEvaluations)
    {
        if (dropHold)
        {
            ++dropHoldCounter;
            subsided = dropHoldCounter >= 1 && dropMagnitude > 0.0f && dropTarget >= std::abs (acceleration);
        }

        // No velocity is below a floor of 0, so with that setting hold mode 1 ramps on to the
        // maximum.
        if (std::abs (velocity) < velocityFloor)
            ++settleCounter;
        else
            settleCounter = 0;
        isSettled = settleCounter >= settleCount;
    }

    // Both exits come before the offset moves, so the held drive is the one the previous step
    // reached.
    if (holdMode == 0 && subsided)
    {
        enterHold (dropSubsided);
        return;
    }
    if (holdMode == 1 && isSettled)
    {
        enterHold (settled);
        return;
    }

    step = intervalMs / 1000.0f * rampRateDbPerSecond;
    driveOffsetDb = std::min (maxDriveDb, driveOffsetDb + step);
    if (driveOffsetDb >= maxDriveDb - driveTolerance)
    {
        driveOffsetDb = maxDriveDb;
        enterHold (maximumDrive);
    }
}

void AdaptiveDriveAnalyzer::enterHold (int32_t reason) noexcept
{
    holdReason = reason;
    clearTrend();
    phase = hold;
}
