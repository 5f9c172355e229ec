/*
 * Runs a background thread that gathers evidence records from the shadow processors and turns them
 * into one drive result in dB. Each pass of the loop handles a pending reset, drains the shadows,
 * evaluates if asked, then sleeps. Other threads steer it through atomic flags and read the result
 * from atomics. The evidence store is touched here only by the loop, without a lock, so the stop
 * call joins the thread before returning.
 */
#include "processor/YSRALimiterAudioProcessor.h"

#include <chrono>

void YSRALimiterAudioProcessor::startAdaptiveEvaluationThread()
{
    // Assigning over a joinable std::thread would terminate the program, so a second start does
    // nothing.
    if (adaptiveEvaluationThread.joinable())
        return;
    // Cleared before the thread exists; a flag left from an earlier stop would end the new loop at
    // once.
    stopAdaptiveEvaluation.store (false);
    adaptiveEvaluationThread = std::thread ([this]
        { adaptiveEvaluationLoop(); });
}

void YSRALimiterAudioProcessor::stopAdaptiveEvaluationThread()
{
    {
        // Under the sleep's lock, so the wake-up cannot fall between its check and its wait.
        const std::lock_guard<std::mutex> lock (adaptiveEvaluationWakeLock);
        stopAdaptiveEvaluation.store (true);
    }
    adaptiveEvaluationWake.notify_all();
    if (adaptiveEvaluationThread.joinable())
        adaptiveEvaluationThread.join();
}

void YSRALimiterAudioProcessor::adaptiveEvaluationLoop()
{
    juce::Thread::setCurrentThreadName ("AdaptiveEvaluation");

    // Records of runs before the last reset are dropped, also when the reset's pass comes
    // after their slot was published.
    size_t shadowIndex = 0;
    // The index is captured by reference, so one callback serves every slot. With a floor of 5,
    // run 4 is dropped and run 5 kept.
    auto keep = [this, &shadowIndex] (int count, const EvidenceRecord* records)
    {
        const auto floor = evidenceRunFloor[shadowIndex].load();
        for (int i = 0; i < count; ++i)
            if (records[i].runNumber >= floor)
                adaptiveEvidence.append (1, records + i);
    };

    while (! stopAdaptiveEvaluation.load())
    {
        // Handled before draining, so the clear cannot discard records collected in this same
        // pass.
        if (evidenceResetRequested.exchange (false))
        {
            adaptiveEvidence.clear();
            adaptiveEvaluationRequested.store (false);
        }

        for (shadowIndex = 0; shadowIndex < shadowProcessors.size(); ++shadowIndex)
            if (auto* shadow = shadowProcessors[shadowIndex].get())
                shadow->getSharedState().drain (keep);

        const auto ready = adaptiveFinalisedStamp.load() != 0 && ! adaptiveEvidence.empty();
        // The exchange comes first, so a request is used up even when nothing is ready; it is not
        // kept for later.
        if (adaptiveEvaluationRequested.exchange (false) && ready)
        {
            // The last record's block, with what the user may change after a run from the
            // live settings.
            const auto& live = parameterUpdateManager.liveSettings;
            auto p = adaptiveEvidence.back().parameters;
            // NaN and either infinity give the lower bound, so +infinity becomes 0 here, not the
            // upper limit.
            auto limited = [] (float x, float lo, float hi)
            { return std::isfinite (x) ? juce::jlimit (lo, hi, x) : lo; };
            p.targetPercent = limited (live.adaptTargetPercent.load(), 0.0f, 2.0f);
            p.velocityFloor = live.adaptVelocityFloor.load();
            p.accelThreshold = limited (live.adaptAccelThreshold.load(), 0.0f, 5.0f);
            p.engagementEvals = std::max (1, (int) live.adaptGrEngagementEvals.load());
            p.engagementDb = limited (live.adaptGrEngagementDb.load(), 0.0f, 3.0f);
            p.weightA1Momentary = limited (live.adaptWeightA1Momentary.load(), 0.0f, 2.0f);
            p.weightBRms = limited (live.adaptWeightBRms.load(), 0.0f, 2.0f);
            p.weightBMomentary = limited (live.adaptWeightBMomentary.load(), 0.0f, 2.0f);
            p.weightCRms = limited (live.adaptWeightCRms.load(), 0.0f, 2.0f);
            p.weightCMomentary = limited (live.adaptWeightCMomentary.load(), 0.0f, 2.0f);
            p.holdMode = 0;

            const auto rate = preparedSampleRate.load();
            const auto result = adaptiveEvidence.evaluate (p, rate > 0.0 ? rate : 44100.0);
            evaluationResultDb.store (result.driveDb);
            evaluationResultRun.store (result.runNumber);
            evaluatedEvidenceCount.store ((int64_t) adaptiveEvidence.size());
            evaluationState.store (3);
            // Stored last with release order: a reader that acquires this flag also sees the
            // values stored above.
            evaluationResultReady.store (true, std::memory_order_release);
        }

        const auto busy = adaptiveRestartRequested.load() || adaptiveRunActive.load();
        // With leveling off nothing arrives: an idle instance wakes only a few times a second.
        const auto idleMs = parameterUpdateManager.liveSettings.inputLevelingEnabled.load() ? 50 : 250;
        std::unique_lock<std::mutex> lock (adaptiveEvaluationWakeLock);
        // Only a stop ends the wait early; a new request may wait the full interval, up to 250 ms
        // when idle.
        adaptiveEvaluationWake.wait_for (lock, std::chrono::milliseconds (busy ? 5 : idleMs), [this]
            { return stopAdaptiveEvaluation.load(); });
    }
}
