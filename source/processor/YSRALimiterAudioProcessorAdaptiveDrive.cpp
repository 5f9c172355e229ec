#include "processor/YSRALimiterAudioProcessor.h"

#include <cmath>
#include <limits>

namespace
{
float clampedTarget (const EngineSettings& s) noexcept
{
    const auto t = s.adaptTargetPercent.load();
    return std::isfinite (t) ? juce::jlimit (0.0f, 2.0f, t) : 0.0f;
}
} // namespace

bool YSRALimiterAudioProcessor::isAdaptiveEvaluationBusy() const noexcept
{
    const auto phase = adaptivePhase.load (std::memory_order_relaxed);
    return (phase != 0 && phase != 5) || adaptiveRunActive.load (std::memory_order_relaxed)
           || laneBCollecting.load (std::memory_order_relaxed);
}

//==============================================================================
void YSRALimiterAudioProcessor::createShadowProcessors()
{
    for (auto& s : shadowProcessors)
        s = std::make_unique<YsraLimiterShadowProcessor>();
    setShadowLifecycleTargets (shadowProcessors[0].get(), shadowProcessors[1].get(), shadowProcessors[2].get());
    for (size_t i = 0; i < shadowProcessors.size(); ++i)
        shadowSettingsFifos[i] = shadowProcessors[i]->getSettingsFifo();
}

void YSRALimiterAudioProcessor::destroyShadowProcessors()
{
    // The evaluation thread drains the shadows' slots: it is joined before they go.
    stopAdaptiveEvaluationThread();
    clearShadowLifecycleTargets();
    shadowSettingsFifos.fill (nullptr);
    for (int i = 2; i >= 0; --i)
        shadowProcessors[(size_t) i].reset();
}

void YSRALimiterAudioProcessor::setShadowLifecycleTargets (YsraLimiterShadowProcessor* first,
    YsraLimiterShadowProcessor* second, YsraLimiterShadowProcessor* third)
{
    if (first == nullptr)
    {
        clearShadowLifecycleTargets();
        return;
    }

    const std::array<YsraLimiterShadowProcessor*, 3> all { first, second, third };
    // Until they are prepared (input leveling first on) no hook but preparation reaches them.
    const auto* prepared = &shadowsPrepared;
    auto each = [all, prepared] (auto&& call)
    {
        if (! prepared->load (std::memory_order_acquire))
            return;
        for (auto* s : all)
            if (s != nullptr)
                call (*s);
    };
    auto everyShadow = [all] (auto&& call)
    {
        for (auto* s : all)
            if (s != nullptr)
                call (*s);
    };

    ShadowLifecycleTargets t;
    // Preparation is what makes them usable, so it alone reaches unprepared shadows.
    t.prepareAll = [everyShadow] (double fs, int block)
    { everyShadow ([&] (YsraLimiterShadowProcessor& s)
          { s.prepareToPlay (fs, block); }); };
    t.resetEngineAll = [each] (bool keep, bool full)
    { each ([&] (YsraLimiterShadowProcessor& s)
          { s.resetEngine (keep, full); }); };
    t.applyResetLevelAll = [each] (bool keep, int level)
    { each ([&] (YsraLimiterShadowProcessor& s)
          { s.applyResetLevel (keep, level); }); };
    t.resetInputLevelingAll = [each]
    { each ([] (YsraLimiterShadowProcessor& s)
          { s.resetInputLevelingState(); }); };
    t.startSettlingAll = [each]
    { each ([] (YsraLimiterShadowProcessor& s)
          { s.startSettling(); }); };
    t.restartFirstNewRun = [first, prepared]
    {
        if (prepared->load (std::memory_order_acquire))
            first->restartAnalysisNewRun();
    };
    t.resetAnalysisAll = [each]
    { each ([] (YsraLimiterShadowProcessor& s)
          { s.resetAnalysis(); }); };
    shadowLifecycle = std::move (t);
}

void YSRALimiterAudioProcessor::clearShadowLifecycleTargets()
{
    shadowLifecycle = ShadowLifecycleTargets {};
}

void YSRALimiterAudioProcessor::prepareShadowsLocked()
{
    if (shadowLifecycle.prepareAll)
        shadowLifecycle.prepareAll (shadowPreparationRate, shadowPreparationBlock);
    // Publishes the prepared shadows: the audio thread's acquire sees them whole.
    shadowsPrepared.store (true, std::memory_order_release);
}

bool YSRALimiterAudioProcessor::isInputLevelingParameterOn() const noexcept
{
    // The parameter itself: the live settings follow it only once a block has run.
    const auto* leveling = parameters.getRawParameterValue ("inputLevelingEnabled");
    return leveling != nullptr && leveling->load() > 0.5f;
}

void YSRALimiterAudioProcessor::prepareShadowsWhenLevelingStarts()
{
    // Message thread. The shadows' engines (about 10 MB each) are made only once input
    // leveling is used; until then the audio thread leaves them alone.
    if (shadowsPrepared.load (std::memory_order_acquire) || ! isInputLevelingParameterOn())
        return;

    // The shape is read under the lock, so a prepareToPlay on a host thread meanwhile is
    // either seen whole or prepares the shadows itself.
    const std::lock_guard<std::mutex> lock (shadowPreparationLock);
    if (shadowsPrepared.load (std::memory_order_relaxed) || shadowPreparationRate <= 0.0 || shadowPreparationBlock < 1)
        return;
    prepareShadowsLocked();
}

//==============================================================================
void YSRALimiterAudioProcessor::requestAdaptiveRestart() noexcept
{
    if (auto* leveling = parameters.getRawParameterValue ("inputLevelingEnabled"); leveling != nullptr && leveling->load() > 0.5f)
        adaptiveRestartRequested.store (true);
}

void YSRALimiterAudioProcessor::raiseEvidenceFloors() noexcept
{
    for (size_t i = 0; i < shadowProcessors.size(); ++i)
        if (auto* s = shadowProcessors[i].get())
            evidenceRunFloor[i].store (s->runCounter.load() + 1);
}

void YSRALimiterAudioProcessor::clearEvaluationResult() noexcept
{
    evaluationResultReady.store (false);
    evaluationResultDb.store (0.0f);
    evaluationResultRun.store (0);
    evaluatedEvidenceCount.store (0);
    evidenceResetRequested.store (true);
}

void YSRALimiterAudioProcessor::clearShadowSettingsFifos() noexcept
{
    // Only the rings of prepared shadows: an unprepared one's belongs to the thread that
    // prepares it, and its preparation empties it.
    for (size_t i = 0; i < shadowSettingsFifos.size(); ++i)
        if (auto* fifo = shadowSettingsFifos[i]; fifo != nullptr && liveShadow ((int) i) != nullptr)
            fifo->clear();
    // An emptied ring is filled again by the next block whatever its settings.
    shadowPushedGeneration.fill (0);
}

void YSRALimiterAudioProcessor::resetAdaptiveStatus (bool enabled) noexcept
{
    auto& r = adaptiveStatus;
    r.inputLevelingEnabled.store (enabled);
    r.valid.store (false);
    r.validCopy.store (false);
    r.comparisonCount.store (0);
    r.timeMs.store (0);
    for (auto* f : { &r.shadowInputPeak, &r.mainOutputPeak, &r.shadowOutputPeak, &r.maxDifference, &r.rmsDifference })
        f->store (0.0f);
    r.comparedValues.store (0);
}

void YSRALimiterAudioProcessor::setShadowRunModes (int first, int others) noexcept
{
    for (size_t i = 0; i < shadowProcessors.size(); ++i)
        if (auto* s = shadowProcessors[i].get())
            s->runMode.store (i == 0 ? first : others);
}

void YSRALimiterAudioProcessor::startAdaptiveRun (bool useShadowLanes) noexcept
{
    clearShadowSettingsFifos();

    const auto fs = engine.sampleRate;
    auto& second = ownAnalysers[1];
    second.reset();
    if (fs > 0.0)
        second.setSampleRate (fs);

    adaptiveShadowReady.store (liveShadow (0) != nullptr);
    adaptiveFinalisedStamp.store (0);
    adaptiveEvidenceMeanDb.store (0.0f);

    adaptiveEvaluationRequested.store (false);
    evaluationState.store (1);
    evidenceCurve.working().clear();
    evidenceCurve.publish();
    raiseEvidenceFloors();
    clearEvaluationResult();

    lanes.clear();
    const auto lanesUsed = useShadowLanes && liveShadow (1) != nullptr && liveShadow (2) != nullptr && fs > 0.0;
    lanes.shadowLaneDelaySamples.store (lanesUsed ? (int32_t) std::lround (0.25 * fs) : 0);
    lanes.shadowLaneSpanSamples.store (lanesUsed ? (int32_t) std::lround (1.25 * fs) : 0);
    laneBCollecting.store (false);
    adaptivePhase.store (useShadowLanes ? 1 : 0);
    adaptiveDriveOffsetCopy.store (0.0f);
    adaptiveRunActive.store (true);
    lanes.displayEvent.store (1);

    setShadowRunModes (useShadowLanes ? 2 : -1, -1);

    if (! suppressShadowLifecycle && shadowLifecycle.restartFirstNewRun)
        shadowLifecycle.restartFirstNewRun();
}

void YSRALimiterAudioProcessor::resetAdaptiveGainState() noexcept
{
    clearShadowSettingsFifos();
    ownAnalysers[1].reset();

    adaptiveRestartRequested.store (false);
    adaptiveRunActive.store (false);
    adaptiveShadowReady.store (false);
    adaptiveFinalisedStamp.store (0);
    adaptiveEvidenceMeanDb.store (0.0f);

    adaptiveEvaluationRequested.store (false);
    evaluationState.store (0);
    evidenceCurve.working().clear();
    evidenceCurve.publish();
    raiseEvidenceFloors();
    clearEvaluationResult();

    lanes.clear();
    laneBCollecting.store (false);
    adaptivePhase.store (0);
    adaptiveDriveOffsetCopy.store (0.0f);

    if (! suppressShadowLifecycle && shadowLifecycle.resetAnalysisAll)
        shadowLifecycle.resetAnalysisAll();
    setShadowRunModes (-1, -1);
}

void YSRALimiterAudioProcessor::applyEvaluationResult (const EngineSettings& s) noexcept
{
    if (! evaluationResultReady.load (std::memory_order_relaxed) || ! evaluationResultReady.exchange (false))
        return;
    if (adaptiveFinalisedStamp.load() == 0)
        return;

    auto a = evaluationResultDb.load();
    if (! (a > 0.0f))
        a = adaptiveEvidenceMeanDb.load();

    const auto offset = clampedTarget (s) * a;
    adaptiveDriveOffsetDb.store (offset);
    adaptiveDriveOffsetCopy.store (offset);
    adaptiveEvidenceMeanDb.store (a);
}

void YSRALimiterAudioProcessor::resetInputLeveling() noexcept
{
    const auto on = parameterUpdateManager.liveSettings.inputLevelingEnabled.load();

    for (auto& a : ownAnalysers)
        a.reset();

    const auto wasSuppressed = suppressShadowLifecycle;
    suppressShadowLifecycle = true;
    resetAdaptiveGainState();
    suppressShadowLifecycle = wasSuppressed;

    engine.inputLeveling.reset();
    adaptiveDriveOffsetDb.store (0.0f);
    // A commit whose raised drive is live ends its hand-over here, with the offset.
    if (commitHandoverPending.load()
        && std::abs (parameterUpdateManager.liveSettings.drive.load() - commitHandoverDriveDb.load()) <= 1.0e-4f)
        commitHandoverPending.store (false);

    // The request forms: the workers reset on their own threads and the meters before their
    // next block, so nothing here waits.
    for (auto& worker : analysisWorkers)
        worker.requestReset();
    for (auto& meter : loudnessMeters)
        meter.requestReset();
    limiterChain.clearLevelingReference();
    engine.blockScratch.clear();

    resetAdaptiveStatus (on);

    if (! suppressShadowLifecycle && shadowLifecycle.resetInputLevelingAll)
        shadowLifecycle.resetInputLevelingAll();

    if (on)
        adaptiveRestartRequested.store (true);
}

//==============================================================================
bool YSRALimiterAudioProcessor::commitAdaptiveDrive()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return false;

    auto* drive = parameters.getParameter ("drive");
    auto* leveling = parameters.getParameter ("inputLevelingEnabled");
    if (drive == nullptr || leveling == nullptr)
        return false;

    // An offset that is not a number adds nothing rather than poisoning the drive.
    const auto rawOffset = adaptiveDriveOffsetDb.load();
    const auto offset = std::isfinite (rawOffset) ? juce::jmax (rawOffset, 0.0f) : 0.0f;
    const auto current = currentPlainValue (*drive);
    const auto committed = juce::jlimit (0.0f, 20.0f, current + offset);
    const auto changed = std::abs (committed - current) > 0.0001f;
    const auto levelingOn = currentPlainValue (*leveling) > 0.5f;

    // Queued first, the label names the one entry that the writes below fall into.
    if (changed || levelingOn || offset > 0.0001f)
        queueHistoryLabel ("Commit adaptive drive");

    if (changed || levelingOn)
    {
        // The audio thread keeps adding the old offset until a block's settings hold the
        // raised drive, and drops it in that same block: no block plays both, none neither.
        // From then until leveling is off, a run still going adds nothing on top of it.
        const auto& range = drive->getNormalisableRange();
        const auto arriving = changed ? range.snapToLegalValue (juce::jlimit (range.start, range.end, committed)) : current;
        commitHandoverDriveDb.store (arriving);
        commitHandoverFromDb.store (changed ? current : std::numeric_limits<float>::quiet_NaN());
        commitHandoverOffsetDb.store (rawOffset);
        commitHandoverPending.store (true);
        if (changed)
            setParameterPlain ("drive", committed);
    }

    adaptiveDriveOffsetDb.store (0.0f);
    adaptiveDriveOffsetCopy.store (0.0f);
    adaptiveEvidenceMeanDb.store (0.0f);
    adaptiveFinalisedStamp.store (0);

    if (levelingOn)
        setParameterPlain ("inputLevelingEnabled", 0.0f);

    inputLevelingResetRequested.store (true);
    return true;
}

float YSRALimiterAudioProcessor::adaptiveOffsetForBlock (const EngineSettings& s) noexcept
{
    if (commitHandoverPending.load (std::memory_order_acquire))
    {
        const auto drive = s.drive.load();
        const auto raised = commitHandoverDriveDb.load();
        if (std::abs (drive - raised) <= 1.0e-4f)
        {
            // The raised drive carries the offset now. The old pair never plays again, and
            // while leveling is still on, the proposals of a run still going are not added:
            // the commit switches leveling off next.
            commitHandoverFromDb.store (std::numeric_limits<float>::quiet_NaN());
            adaptiveDriveOffsetDb.store (0.0f);
            if (! s.inputLevelingEnabled.load())
                commitHandoverPending.store (false);
            return 0.0f;
        }
        else if (std::abs (drive - commitHandoverFromDb.load()) <= 1.0e-4f)
            return commitHandoverOffsetDb.load(); // not arrived yet: the old pair plays on
        else
            commitHandoverPending.store (false); // the drive moved elsewhere meanwhile
    }
    return adaptiveDriveOffsetDb.load();
}

int YSRALimiterAudioProcessor::getAdaptiveGainStage() const noexcept
{
    if (adaptiveShadowReady.load())
    {
        const auto stage = lanes.laneA.stage.load();
        if (stage >= 0 && stage <= 2)
            return stage;
    }
    const auto phase = ownAnalysers[0].phase;
    return phase >= 0 && phase <= 2 ? phase : -1;
}

const char* YSRALimiterAudioProcessor::getAdaptiveGainStateName() const noexcept
{
    static constexpr const char* names[] = { "BASELINE", "RAMP", "HOLD" };
    const auto stage = getAdaptiveGainStage();
    return stage >= 0 ? names[stage] : "???";
}
