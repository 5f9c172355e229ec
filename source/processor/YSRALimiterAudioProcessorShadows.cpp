/*
 * Runs up to three shadow limiters on copies of a block's input and turns their analysis figures
 * into the adaptive drive offset. planShadows picks the shadows and copies the input,
 * armShadowsInOwnChain may let them begin inside the main chain, and runShadows finishes them in
 * order and hands each summary to its follow method. Those methods move adaptivePhase from 1
 * (first shadow) through 2 (second) and 3 (third) to 5 (done), with 0 outside that sequence.
 * Arming must come before the main chain runs and adaptiveEpilogue before runShadows, because
 * shadowsBegunInOwnChain carries state between them.
 */
#include "processor/YSRALimiterAudioProcessor.h"
#include "processor/ShadowMeterSharing.h"
#include "processor/ShadowParity.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// One switch for the whole process. While it is off, shadowMayRunInStep refuses and
// armShadowsInOwnChain installs no hook, so the shadows' blocks run one after the other. Relaxed
// order is enough because the flag guards no other data.
std::atomic<bool> meterSharingAllowed { true };

// Packs the chosen results to the front of the lane, so a lane index is not a summary index. With
// { 0, 3, 5 }, lane.results[1] holds s.results[3] and lane.results[2] holds s.results[5]. The list
// must not be longer than lane.results.
void copyLane (AdaptiveLaneFigures::Lane& lane, const ShadowAnalysisSummary& s, std::initializer_list<int> resultIndexes) noexcept
{
    lane.offsetDb.store (s.offsetDb);
    size_t k = 0;
    for (const auto i : resultIndexes)
        lane.results[k++].store (s.results[(size_t) i]);
    // A finished run reads as full progress, whatever fraction the analyser last reported.
    lane.progress.store (s.finished ? 1.0f : s.progress);
    lane.auxValue.store (s.auxValue);
    lane.auxLevelDb.store (s.auxLevelDb);
    lane.stage.store (s.stage);
}

// jlimit lets a NaN through, hence the test before it. A weight that is not finite becomes 0 and
// drops its figure from the mean; 2.5 becomes 2 and -1 becomes 0.
float clampWeight (float w) noexcept
{
    return std::isfinite (w) ? juce::jlimit (0.0f, 2.0f, w) : 0.0f;
}
} // namespace

void ShadowMeterSharing::allow (bool allowed) noexcept
{
    meterSharingAllowed.store (allowed, std::memory_order_relaxed);
}

bool ShadowMeterSharing::isAllowed() noexcept
{
    return meterSharingAllowed.load (std::memory_order_relaxed);
}

//==============================================================================
void YSRALimiterAudioProcessor::takeAdaptiveRequests (const EngineSettings&) noexcept
{
    if (CheapAtomics::takeFlag (adaptiveGainResetRequested))
        resetAdaptiveGainState();
    if (CheapAtomics::takeFlag (shadowSettleRequested) && ! suppressShadowLifecycle && shadowLifecycle.startSettlingAll)
        shadowLifecycle.startSettlingAll();
}

// Compares a generation number per shadow with the block's, so unchanged settings cost no push. It
// serves each live shadow, also those that do not run in this block, so one that starts later
// already has current settings waiting.
void YSRALimiterAudioProcessor::pushSettingsToShadows (const EngineSettings& s) noexcept
{
    // A shadow's settings change only when the block's do, so a record goes in only then, or
    // when the shadow's ring was emptied and nothing waits for it.
    for (size_t i = 0; i < shadowProcessors.size(); ++i)
    {
        auto* fifo = shadowSettingsFifos[i];
        auto* shadow = liveShadow ((int) i);
        if (fifo == nullptr || shadow == nullptr)
            continue;
        const auto stale = shadowPushedGeneration[i] != blockSettingsGeneration;
        if (! stale && (shadow->hasReceivedSettings() || ! fifo->isEmpty()))
            continue;
        // The shadow takes only the newest of what waits, so a full ring makes room for it.
        if (! fifo->push (s))
        {
            fifo->clear();
            fifo->push (s);
        }
        // Noted only after a push. A shadow that was absent was skipped above, keeps its old
        // number and so still counts as stale if the settings have changed by the time it appears.
        shadowPushedGeneration[i] = blockSettingsGeneration;
    }
}

// Settles which shadows run for the whole block and copies the input for them now, so later
// changes to work do not reach them. The storage behind shadowBlockViews must already hold n
// samples for up to two channels.
YSRALimiterAudioProcessor::ShadowPlan YSRALimiterAudioProcessor::planShadows (const juce::AudioBuffer<float>& work,
    const EngineSettings& s) noexcept
{
    ShadowPlan plan;
    auto* first = liveShadow (0);
    auto* second = liveShadow (1);
    auto* third = liveShadow (2);
    const auto n = work.getNumSamples();
    const auto leveling = s.inputLevelingEnabled.load();

    // A run without the first shadow (none was prepared when it started, as when leveling
    // comes on while playing) starts again once the message thread has prepared them.
    if (leveling && first != nullptr && ! adaptiveRestartRequested.load() && ! adaptiveShadowReady.load())
        adaptiveRestartRequested.store (true);

    const auto threeLane = s.adaptShadowAnalysisMode.load() >= 1;
    auto secondRuns = false, thirdRuns = false;
    if (threeLane)
    {
        if (adaptiveRunActive.load())
        {
            // A positive count is still waiting, 0 is not armed and -1 has run out. With 1000
            // samples left and blocks of 512, the first block leaves 488; the second would go
            // below zero, so it stores -1, restarts the shadow warm and returns true. Later blocks
            // see -1 and return false, so it fires once.
            auto countDown = [n] (std::atomic<int32_t>& samples, YsraLimiterShadowProcessor* shadow)
            {
                const auto left = samples.load();
                if (left <= 0)
                    return false;
                if (left - n > 0)
                {
                    samples.store (left - n);
                    return false;
                }
                samples.store (-1);
                if (shadow != nullptr)
                    shadow->restartAnalysisWarm();
                return true;
            };
            // Marking lane B warm here lets the second shadow run in this same block, through the
            // test below. The third needs no such mark, since its test reads the counter itself.
            if (countDown (lanes.shadowLaneDelaySamples, second))
                lanes.laneBWarm.store (true);
            countDown (lanes.shadowLaneSpanSamples, third);
        }
        secondRuns = second != nullptr && (lanes.laneBWarm.load() || laneBCollecting.load());
        const auto phase = adaptivePhase.load();
        // The third runs only inside a three-lane sequence and once its counter has reached -1. A
        // counter of 0 means that no span was armed and keeps it out.
        thirdRuns = third != nullptr && phase != 0 && phase != 5 && lanes.shadowLaneSpanSamples.load() < 0;
    }
    else if (lanes.laneBWarm.load() || laneBCollecting.load())
        clearThreeLaneState();

    // A bypassed block's engine pass starts no evaluation, so a request alone runs nothing.
    const auto startable = adaptiveRestartRequested.load() && ! s.bypass.load();
    // Nothing runs in an offline render or with leveling off. Otherwise one reason is enough: a
    // restart that can begin now, a run in progress, or another shadow that is due.
    plan.first = first != nullptr && leveling && ! isNonRealtime()
                 && (startable || adaptiveRunActive.load() || secondRuns || thirdRuns);
    // The second and third run only beside the first, and each flag already includes the null
    // test. Code that gets the plan relies on this when it dereferences liveShadow without
    // checking.
    plan.second = plan.first && secondRuns;
    plan.third = plan.first && thirdRuns;

    const bool runs[3] = { plan.first, plan.second, plan.third };
    const auto channels = std::min (work.getNumChannels(), 2);
    for (size_t i = 0; i < 3; ++i)
    {
        if (! runs[i])
            continue;
        float* views[2] {};
        for (int c = 0; c < channels; ++c)
        {
            views[c] = shadowBlockStorage[i].getWritePointer (c);
            std::memcpy (views[c], work.getReadPointer (c), sizeof (float) * (size_t) n);
        }
        shadowBlockViews[i].setDataToReferTo (views, channels, n);
    }

    // The peak is taken once, from the first copy, and serves all the shadows, whose inputs are
    // equal. Without a first shadow the status is reset only when it still holds an earlier
    // comparison or a different leveling state, so idle blocks do not reset it again.
    if (plan.first)
    {
        shadowInputPeak = 0.0f;
        for (int c = 0; c < channels; ++c)
            shadowInputPeak = std::max (shadowInputPeak, shadowBlockViews[0].getMagnitude (c, 0, n));
    }
    else if (adaptiveStatus.valid.load (std::memory_order_relaxed) || adaptiveStatus.comparedValues.load (std::memory_order_relaxed) != 0
             || adaptiveStatus.inputLevelingEnabled.load (std::memory_order_relaxed) != leveling)
        resetAdaptiveStatus (leveling);

    applyEvaluationResult (s);
    pushSettingsToShadows (s);
    return plan;
}

//==============================================================================
bool YSRALimiterAudioProcessor::shadowMayRunInStep (const ShadowPlan& plan, int k) noexcept
{
    // Following the first shadow reaches no other when its figures stay as they are through
    // this block and, as they are, lead to nothing that resets, restarts or begins another
    // shadow's run; following the second reaches none when its figures stay and its run is
    // not finished.
    if (! meterSharingAllowed.load (std::memory_order_relaxed))
        return false;
    // Here k is the shadow that wants to begin beside the one before it: 1 is the second beside
    // the first, 2 the third beside the second.
    if (k == 1)
    {
        auto& first = *liveShadow (0);
        if (! plan.second || first.mayPublishFigures())
            return false;
        const auto summary = first.getAnalysisSummary();
        // These are the figures followFirstShadow acts on: finished can reset the other shadows,
        // handoverReady can begin the second's follow-up run, and the hold stage can begin the
        // third's. Had another shadow already begun its block, such a change would reach it
        // halfway.
        return ! summary.finished && ! summary.handoverReady && summary.stage != AdaptiveDriveAnalyzer::hold;
    }
    auto& second = *liveShadow (1);
    // A finished second can lead followSecondShadow to reset the third, directly or through
    // finaliseAdaptiveEvidence, so the third must then wait.
    return plan.third && ! second.mayPublishFigures() && ! second.getAnalysisSummary().finished;
}

// Returns how many shadows began beside the first: 0 for none, 1 for the second, 2 for the second
// and third. A leading run is passed only from the main chain's hook; runShadows passes null.
int YSRALimiterAudioProcessor::beginShadowBlocks (const ShadowPlan& plan, LimiterChain::EnvelopeRun* leading) noexcept
{
    // Every shadow's block is a copy of the same input, whose peak was taken once. The first
    // copies it for itself; a shadow begun beside it reads the first's copy, one begun after
    // it the copy of a shadow that runs after it, untouched until then.
    const auto* thirdCopy = plan.third ? &shadowBlockViews[2] : nullptr;
    auto& first = *liveShadow (0);
    if (! plan.second && leading == nullptr)
    {
        first.beginBlockWithPeak (shadowBlockViews[0], shadowInputPeak, thirdCopy);
        return 0;
    }
    // The callback has no captures, so its context travels as a void pointer. This object lives on
    // the stack and is valid only until the call below returns.
    struct Asking
    {
        YSRALimiterAudioProcessor& processor;
        const ShadowPlan& plan;
    } asking { *this, plan };
    // Without the second, the count passed below is 0, so a planned third is not offered here and
    // runShadows processes it on its own.
    YsraLimiterShadowProcessor* const others[2] { plan.second ? liveShadow (1) : nullptr, plan.third ? liveShadow (2) : nullptr };
    juce::AudioBuffer<float>* const buffers[2] { &shadowBlockViews[1], &shadowBlockViews[2] };
    return first.beginBlocksWithPeak (shadowBlockViews[0], shadowInputPeak, others, buffers, plan.second ? (plan.third ? 2 : 1) : 0,
        thirdCopy, [] (void* c, int k) noexcept
        {
            auto& a = *static_cast<Asking*> (c);
            return a.processor.shadowMayRunInStep (a.plan, k);
        },
        &asking, leading);
}

// Clears the previous block's state first, so an old hook cannot stay installed when this block
// arms nothing. The plan is kept by pointer and must outlive the main chain's run, until
// runShadows drops it.
void YSRALimiterAudioProcessor::armShadowsInOwnChain (const ShadowPlan& plan) noexcept
{
    // The shadows' chains may begin inside the processor's own, all their envelopes in one run,
    // when nothing from there to their turn reaches a shadow: no run restart waits for the
    // engine's epilogue (one raised later waits for the next block).
    shadowsBegunInOwnChain = -1;
    ownChainShadowPlan = nullptr;
    limiterChain.setEnvelopeHook ({});
    if (! plan.first || ! meterSharingAllowed.load (std::memory_order_relaxed) || adaptiveRestartRequested.load())
        return;
    ownChainShadowPlan = &plan;
    limiterChain.setEnvelopeHook ({ [] (void* c, LimiterChain::EnvelopeRun& run) noexcept
        { return static_cast<YSRALimiterAudioProcessor*> (c)->beginShadowBlocksInOwnChain (run); },
        this });
}

bool YSRALimiterAudioProcessor::beginShadowBlocksInOwnChain (LimiterChain::EnvelopeRun& run) noexcept
{
    // Begins the shadows at most once per block: after the first call the count is 0 or more, and
    // a further call of the hook changes nothing.
    if (shadowsBegunInOwnChain >= 0 || ownChainShadowPlan == nullptr)
        return false;
    // A separate load and store loses no count as long as a single thread writes this counter.
    ownChainShadowBlocks.store (ownChainShadowBlocks.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    shadowsBegunInOwnChain = beginShadowBlocks (*ownChainShadowPlan, &run);
    return run.formed;
}

void YSRALimiterAudioProcessor::runShadows (const ShadowPlan& plan, const juce::AudioBuffer<float>& mainOutput,
    const EngineSettings& s) noexcept
{
    // (Without shadows nothing armed the processor's chain: the common block returns at once.)
    if (! plan.first)
        return;
    // Takes the count and puts back -1, the mark for not begun. A count of 0 still means that the
    // first shadow has begun, so only a negative value makes the line below begin it here.
    const auto begunInOwnChain = std::exchange (shadowsBegunInOwnChain, -1);
    ownChainShadowPlan = nullptr;

    // The shadows' blocks run side by side (their chains in step, the first two's meters in
    // one pass) where following the ones before cannot reach them; else the old order.
    auto& first = *liveShadow (0);
    const auto begun = begunInOwnChain >= 0 ? begunInOwnChain : beginShadowBlocks (plan, nullptr);
    auto thirdBegun = begun > 1;
    if (begun > 0)
    {
        sharedMeterBlocks.store (sharedMeterBlocks.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (begun > 1)
            thirdInStepBlocks.store (thirdInStepBlocks.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        auto& second = *liveShadow (1);
        // The shared metering comes before either block is finished. The first is then finished
        // and followed ahead of the second, which is harmless here because shadowMayRunInStep
        // ruled out the results that would disturb the second.
        YsraLimiterShadowProcessor::measureBlocks (first, second);
        first.finishBlock();
        if (adaptiveShadowReady.load())
            followFirstShadow (first.getAnalysisSummary(), s);
        second.finishBlock();
        if (laneBCollecting.load())
            followSecondShadow (second.getAnalysisSummary(), s);
    }
    else
    {
        // In this order the first is finished and followed before the second begins, so a
        // handover, reset or follow-up run it causes takes effect before the second processes this
        // same block.
        first.finishBlock();
        if (adaptiveShadowReady.load())
            followFirstShadow (first.getAnalysisSummary(), s);

        if (plan.second)
        {
            // The third may still begin beside the second, their meters in one pass. Begun
            // after the second's part, it copies its own input: its block is its buffer.
            auto& second = *liveShadow (1);
            struct Asking
            {
                YSRALimiterAudioProcessor& processor;
                const ShadowPlan& plan;
            } asking { *this, plan };
            YsraLimiterShadowProcessor* const others[1] { plan.third ? liveShadow (2) : nullptr };
            juce::AudioBuffer<float>* const buffers[1] { &shadowBlockViews[2] };
            thirdBegun = second.beginBlocksWithPeak (shadowBlockViews[1], shadowInputPeak, others, buffers, plan.third ? 1 : 0, nullptr,
                             [] (void* c, int) noexcept
                             {
                                 // The index is fixed at 2, whatever the callback is given,
                                 // because the only candidate here is the third shadow following
                                 // the second.
                                 auto& a = *static_cast<Asking*> (c);
                                 return a.processor.shadowMayRunInStep (a.plan, 2);
                             },
                             &asking)
                         > 0;
            if (thirdBegun)
            {
                thirdInStepBlocks.store (thirdInStepBlocks.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
                YsraLimiterShadowProcessor::measureBlocks (second, *liveShadow (2));
            }
            second.finishBlock();
            if (laneBCollecting.load())
                followSecondShadow (second.getAnalysisSummary(), s);
        }
    }

    if (plan.third)
    {
        auto& third = *liveShadow (2);
        if (thirdBegun)
            third.finishBlock();
        else
            third.processBlockWithPeak (shadowBlockViews[2], shadowInputPeak);
        // Read again because following the first or second may have changed the phase within this
        // block. In an earlier phase the third runs along and its figures are ignored; after
        // finalising, phase 5 ignores them too.
        if (adaptivePhase.load() == 3)
            followThirdShadow (third.getAnalysisSummary(), s);
    }

    publishParity (mainOutput, shadowBlockViews[0], shadowInputPeak, s.inputLevelingEnabled.load());
}

// Has two regimes. With the analysis mode below 1 or in phase 0, this shadow alone sets the
// offset. Otherwise it drives phases 1 and 2 and supplies lane A's evidence.
void YSRALimiterAudioProcessor::followFirstShadow (const ShadowAnalysisSummary& s, const EngineSettings& settings) noexcept
{
    auto& laneA = lanes.laneA;
    copyLane (laneA, s, { 0, 2, 3, 4, 5 });
    adaptiveDriveOffsetCopy.store (s.offsetDb);

    const auto offset = adaptiveDriveOffsetDb.load();
    const auto phase = adaptivePhase.load();

    if (settings.adaptShadowAnalysisMode.load() < 1 || phase == 0)
    {
        adaptiveRunActive.store (s.active);
        auto moved = false;
        // During a run the offset only rises: at 3 dB a figure of 2.5 is passed over and 3.5 is
        // taken. Only the finished result below may lower it.
        if (s.active && s.offsetDb > offset)
        {
            adaptiveDriveOffsetDb.store (s.offsetDb);
            lanes.displayEvent.store (1);
            moved = true;
        }
        if (! s.finished && s.active && ! moved && ! lanes.commitPending.load())
            lanes.displayEvent.store (1);

        if (s.finished)
        {
            // A summary can stay finished for many blocks, so the stamp makes each run's result
            // count once. Run number 0 is not taken as a result.
            if (s.runNumber != 0 && s.runNumber != adaptiveFinalisedStamp.load())
            {
                adaptiveDriveOffsetDb.store (s.offsetDb);
                adaptiveEvidenceMeanDb.store (s.offsetDb);
                takeCurveFrom (0, s.runNumber);
                adaptiveFinalisedStamp.store (s.runNumber);
                ownAnalysers[0].reset();
                lanes.commitPending.store (true);
            }
            adaptiveRunActive.store (false);
            laneA.progress.store (1.0f);
            lanes.displayEvent.store (3);
            if (! laneBCollecting.load())
            {
                lanes.laneBWarm.store (false);
                for (int i = 1; i < 3; ++i)
                    if (auto* shadow = liveShadow (i))
                        shadow->resetAnalysis();
            }
        }
        return;
    }

    // Lane A can finish while the second or third is still at work. Its evidence is recorded once,
    // and finalising does nothing until the other two are ready.
    if ((phase == 2 || phase == 3) && ! lanes.evidenceAReady.load() && s.finished)
    {
        recordEvidenceLaneA (s.offsetDb, s.results[0], s.runNumber);
        finaliseAdaptiveEvidence (settings);
    }

    if (phase == 1)
    {
        auto* second = liveShadow (1);
        // Needs a second shadow that is warm and not yet collecting. If that never comes about,
        // lane A runs to its end and the finished branch below closes the sequence on its figures
        // alone, going straight to phase 5.
        if (s.handoverReady && second != nullptr && lanes.laneBWarm.load() && ! laneBCollecting.load())
        {
            // Lane B takes over from the peak-gate event, ramping at once.
            lanes.laneAHandoverOffsetDb.store (s.offsetDb);
            if (s.offsetDb > offset)
                adaptiveDriveOffsetDb.store (s.offsetDb);
            second->beginFollowUpRun (2);
            lanes.laneBWarm.store (false);
            // planShadows runs the second when it is warm or collecting, so swapping one flag for
            // the other keeps it running without a gap.
            laneBCollecting.store (true);
            lanes.laneB.clear();
            lanes.laneB.stage.store (1);
            adaptiveRunActive.store (true);
            lanes.displayEvent.store (1);
            adaptivePhase.store (2);
        }
        else if (s.active && s.offsetDb > offset)
        {
            adaptiveDriveOffsetDb.store (s.offsetDb);
            lanes.displayEvent.store (1);
        }
        else if (s.finished)
        {
            recordEvidenceLaneA (s.offsetDb, s.results[0], s.runNumber);
            adaptiveDriveOffsetDb.store (s.offsetDb);
            adaptiveEvidenceMeanDb.store (s.offsetDb);
            takeCurveFrom (0, s.runNumber);
            adaptiveFinalisedStamp.store (s.runNumber);
            adaptiveRunActive.store (false);
            laneA.progress.store (1.0f);
            lanes.displayEvent.store (3);
            lanes.commitPending.store (true);
            adaptivePhase.store (5);
            lanes.laneBWarm.store (false);
            for (int i = 1; i < 3; ++i)
                if (auto* shadow = liveShadow (i))
                    shadow->resetAnalysis();
        }
    }
    else if (phase == 2)
    {
        // When the first reaches hold, the third's pass begins and the phase becomes 3. If there
        // is no third shadow the phase stays 2, and this is tried again on each block that still
        // reports hold.
        if (s.stage == AdaptiveDriveAnalyzer::hold)
            startEvidenceLaneC();
        else if (s.active)
            lanes.displayEvent.store (1);
    }
}

// In phase 0 the second's result stands alone and ends the whole run. In the other phases it is
// one of three pieces of evidence, though its offset is used at once.
void YSRALimiterAudioProcessor::followSecondShadow (const ShadowAnalysisSummary& s, const EngineSettings& settings) noexcept
{
    auto& laneB = lanes.laneB;
    copyLane (laneB, s, { 0, 3, 5 });
    const auto offset = adaptiveDriveOffsetDb.load();

    if (adaptivePhase.load() == 0)
    {
        if (! s.finished)
        {
            if (s.active)
                lanes.displayEvent.store (1);
            return;
        }
        adaptiveDriveOffsetDb.store (s.offsetDb);
        adaptiveEvidenceMeanDb.store (s.offsetDb);
        adaptiveDriveOffsetCopy.store (s.offsetDb);
        takeCurveFrom (1, s.runNumber);
        adaptiveFinalisedStamp.store (s.runNumber);
        for (int i = 0; i < 3; ++i)
            if (auto* shadow = liveShadow (i))
                shadow->resetAnalysis();
        // Drops a waiting restart, so the epilogue does not begin a new run over the result just
        // taken.
        adaptiveRestartRequested.store (false);
        adaptiveRunActive.store (false);
        adaptiveShadowReady.store (true);
        lanes.laneBWarm.store (false);
        laneBCollecting.store (false);
        lanes.laneA.progress.store (1.0f);
        laneB.progress.store (1.0f);
        lanes.laneA.stage.store (s.stage);
        laneB.stage.store (s.stage);
        lanes.displayEvent.store (3);
        lanes.commitPending.store (true);
        return;
    }

    if (! s.finished)
    {
        if (s.active && s.stage != AdaptiveDriveAnalyzer::hold && s.offsetDb > offset)
        {
            adaptiveDriveOffsetDb.store (s.offsetDb);
            // Only the first rise raises an event and a commit; later rises move the offset alone.
            // The mark stays set until clearThreeLaneState clears it.
            if (! lanes.laneBPeakNoted.exchange (true))
            {
                lanes.displayEvent.store (3);
                lanes.commitPending.store (true);
            }
        }
        return;
    }

    // Skips a result already recorded, since the finished summary may be seen again. Run number 0
    // cannot be told apart from an earlier one and is let through.
    if (s.runNumber != 0 && s.runNumber == lanes.evidenceBRun.load())
        return;

    lanes.evidenceBRms.store (s.offsetDb);
    lanes.evidenceBMomentary.store (s.results[0]);
    lanes.evidenceBRun.store (s.runNumber);
    lanes.evidenceBReady.store (true);
    takeCurveFrom (1, s.runNumber);
    // The finished figure replaces the offset even when it is lower. If the evidence from lanes A
    // and C is already in, the call at the end replaces it again with the weighted mean.
    adaptiveDriveOffsetDb.store (s.offsetDb);
    adaptiveEvidenceMeanDb.store (s.offsetDb);
    laneB.offsetDb.store (s.offsetDb);
    adaptiveFinalisedStamp.store (s.runNumber);
    laneB.progress.store (1.0f);
    lanes.laneBWarm.store (false);
    laneBCollecting.store (false);
    lanes.displayEvent.store (3);
    lanes.commitPending.store (true);
    finaliseAdaptiveEvidence (settings);
}

void YSRALimiterAudioProcessor::followThirdShadow (const ShadowAnalysisSummary& s, const EngineSettings& settings) noexcept
{
    copyLane (lanes.laneC, s, { 0, 3, 5 });
    // Lane A shows the third's figures as well. The third is followed last in the block, so this
    // overwrites what followFirstShadow stored there.
    copyLane (lanes.laneA, s, { 0, 2, 3, 4, 5 });
    adaptiveDriveOffsetCopy.store (s.offsetDb);

    if (s.finished && (s.runNumber == 0 || s.runNumber != lanes.evidenceCRun.load()))
    {
        lanes.evidenceCRms.store (s.offsetDb);
        lanes.evidenceCMomentary.store (s.results[0]);
        lanes.evidenceCRun.store (s.runNumber);
        lanes.evidenceCReady.store (true);
        takeCurveFrom (2, s.runNumber);
        adaptiveRunActive.store (false);
        lanes.laneA.progress.store (1.0f);
        finaliseAdaptiveEvidence (settings);
    }
    else if (s.active && ! lanes.commitPending.load())
        lanes.displayEvent.store (1);
}

//==============================================================================
void YSRALimiterAudioProcessor::takeCurveFrom (int shadow, uint64_t runNumber) noexcept
{
    // The curve is built in the working copy and handed over by publish once complete. If the
    // shadow is missing, an empty curve carrying the run number goes out, not the previous run's
    // curve.
    auto& curve = evidenceCurve.working();
    curve.clear();
    curve.runNumber = runNumber;
    if (auto* s = getShadowProcessor (shadow))
        curve.accumulate (s->getHistory (0));
    evidenceCurve.publish();
}

void YSRALimiterAudioProcessor::recordEvidenceLaneA (float offsetDb, float momentaryDb, uint64_t runNumber) noexcept
{
    if (runNumber != 0 && runNumber == lanes.evidenceARun.load())
        return;
    lanes.laneAEvidenceOffsetDb.store (offsetDb);
    lanes.evidenceAMomentary.store (momentaryDb);
    lanes.evidenceARun.store (runNumber);
    lanes.evidenceAReady.store (true);
    takeCurveFrom (0, runNumber);
}

void YSRALimiterAudioProcessor::startEvidenceLaneC() noexcept
{
    auto* third = liveShadow (2);
    if (third == nullptr)
        return;

    third->runMode.store (-1);
    third->beginFollowUpRun (3);
    adaptiveRunActive.store (true);
    // Only the copy returns to zero for the new pass; adaptiveDriveOffsetDb keeps its value, so
    // the drive does not drop while the third collects.
    adaptiveDriveOffsetCopy.store (0.0f);
    lanes.laneA.clear();
    lanes.laneC.clear();
    lanes.displayEvent.store (1);
    adaptivePhase.store (3);
}

// Forms the final offset from five figures once all three lanes have evidence; lane A adds only
// its momentary figure, not its offset. With equal weights and figures of 4, 6, 5, 6 and 4 dB the
// mean is 25 / 5 = 5 dB, and a target of 0.8 gives 4 dB.
bool YSRALimiterAudioProcessor::finaliseAdaptiveEvidence (const EngineSettings& s) noexcept
{
    if (adaptivePhase.load() == 5 || ! lanes.evidenceAReady.load() || ! lanes.evidenceBReady.load() || ! lanes.evidenceCReady.load())
        return false;

    const float w[5] = { clampWeight (s.adaptWeightA1Momentary.load()), clampWeight (s.adaptWeightBRms.load()),
        clampWeight (s.adaptWeightBMomentary.load()), clampWeight (s.adaptWeightCRms.load()), clampWeight (s.adaptWeightCMomentary.load()) };
    const float e[5] = { lanes.evidenceAMomentary.load(), lanes.evidenceBRms.load(), lanes.evidenceBMomentary.load(),
        lanes.evidenceCRms.load(), lanes.evidenceCMomentary.load() };
    float sum = 0.0f, weighted = 0.0f;
    for (int i = 0; i < 5; ++i)
    {
        sum += w[i];
        weighted += w[i] * e[i];
    }
    // The floor prevents a division by zero: with all weights at 0 the mean is 0.
    const auto mean = weighted / std::max (sum, 1.0e-4f);
    const auto target = s.adaptTargetPercent.load();
    // The target works as a factor from 0 to 2, so 1 keeps the mean as it is. A value that is not
    // finite gives an offset of 0.
    const auto offset = (std::isfinite (target) ? juce::jlimit (0.0f, 2.0f, target) : 0.0f) * mean;

    adaptiveDriveOffsetDb.store (offset);
    adaptiveDriveOffsetCopy.store (offset);
    adaptiveEvidenceMeanDb.store (mean);
    const auto run = lanes.evidenceCRun.load();
    // The lanes may finish in any order, so the curve is stamped again with lane C's run to match
    // adaptiveFinalisedStamp below.
    evidenceCurve.working().runNumber = run;
    evidenceCurve.publish();
    lanes.laneA.progress.store (1.0f);
    adaptiveRunActive.store (false);
    lanes.laneA.stage.store (2);
    lanes.displayEvent.store (3);
    lanes.commitPending.store (true);
    adaptiveFinalisedStamp.store (run);
    // Phase 5 makes the test at the top fail, so the mean is formed once per sequence.
    adaptivePhase.store (5);
    evaluationState.store (2);
    setShadowRunModes (-1, -1);
    for (int i = 0; i < 3; ++i)
        if (auto* shadow = liveShadow (i))
            shadow->resetAnalysis();
    adaptiveRestartRequested.store (false);
    lanes.laneBWarm.store (false);
    laneBCollecting.store (false);
    lanes.laneB.progress.store (1.0f);
    adaptiveShadowReady.store (true);
    return true;
}

// Returns to phase 0 and drops the evidence, the curve and the second and third shadows' analysis.
// The first shadow and adaptiveDriveOffsetDb are left alone, so the drive does not jump here.
void YSRALimiterAudioProcessor::clearThreeLaneState() noexcept
{
    lanes.laneB.clear();
    lanes.laneC.clear();
    lanes.clearEvidence();
    lanes.laneBWarm.store (false);
    lanes.laneBPeakNoted.store (false);
    // Zero means not armed. A value of -1 would count as run out and let the third run as soon as
    // a phase begins.
    lanes.shadowLaneDelaySamples.store (0);
    lanes.shadowLaneSpanSamples.store (0);
    laneBCollecting.store (false);
    adaptivePhase.store (0);
    adaptiveEvidenceMeanDb.store (0.0f);
    evaluationState.store (0);
    evidenceCurve.working().clear();
    evidenceCurve.publish();
    setShadowRunModes (-1, -1);
    for (int i = 1; i < 3; ++i)
        if (auto* shadow = liveShadow (i))
            shadow->resetAnalysis();
}

void YSRALimiterAudioProcessor::publishParity (const juce::AudioBuffer<float>& w, const juce::AudioBuffer<float>& shadow,
    float inputPeak, bool enabled) noexcept
{
    const auto channels = std::min (w.getNumChannels(), shadow.getNumChannels());
    const auto frames = std::min (w.getNumSamples(), shadow.getNumSamples());
    ShadowParity parity;
    parity.laneSquares = true;
    for (int c = 0; c < channels; ++c)
        parity.add (w.getReadPointer (c), shadow.getReadPointer (c), frames);
    const auto maxDifference = parity.maxDifference, mainPeak = parity.firstPeak, shadowPeak = parity.secondPeak;
    const auto count = channels * frames;
    // The first shadow must exist, which runShadows ensures by returning early without it. Until
    // it has received settings its output is not comparable, so the differences are published as 0
    // and the comparison count stands still.
    const auto valid = liveShadow (0)->hasReceivedSettings();
    auto rms = 0.0f;
    if (valid && count > 0 && ! parity.rmsFromLanes (count, rms))
    {
        // When the lane sums cannot settle the rms, a second pass adds up the squares in order.
        // Two channels of 512 frames make a count of 1024, so squares totalling 10.24 give sqrt
        // (0.01) = 0.1.
        ShadowParity inOrder;
        for (int c = 0; c < channels; ++c)
            inOrder.add (w.getReadPointer (c), shadow.getReadPointer (c), frames);
        rms = (float) std::sqrt (inOrder.squares / count);
    }

    auto& r = adaptiveStatus;
    r.inputLevelingEnabled.store (enabled);
    r.valid.store (valid);
    r.validCopy.store (valid);
    r.shadowInputPeak.store (inputPeak);
    r.mainOutputPeak.store (mainPeak);
    r.shadowOutputPeak.store (shadowPeak);
    r.maxDifference.store (valid ? maxDifference : 0.0f);
    r.rmsDifference.store (rms);
    r.comparedValues.store (count);
    r.timeMs.store (juce::Time::getMillisecondCounter());
    if (valid)
        r.comparisonCount.fetch_add (1);
}

//==============================================================================
void YSRALimiterAudioProcessor::adaptiveEpilogue (const EngineSettings& s) noexcept
{
    // Runs after the main chain and before runShadows, while shadowsBegunInOwnChain still tells
    // whether the shadows have begun. The plain load ahead of the exchange spares blocks without a
    // request the atomic write. With leveling off, a leftover request or run is cleared instead.
    if (s.inputLevelingEnabled.load())
    {
        // Shadows begun inside the processor's own chain take a request raised since for the
        // next block, as one raised after this point.
        if (shadowsBegunInOwnChain < 0 && adaptiveRestartRequested.load() && adaptiveRestartRequested.exchange (false))
            startAdaptiveRun (s.adaptShadowAnalysisMode.load() >= 1);
    }
    else if (adaptiveRestartRequested.load() || adaptiveRunActive.load())
        resetAdaptiveGainState();
}

// Not a pure read: it takes the pending commit and raises the traced engagement count, so a second
// call for the same block would miss the commit.
DspStateRecord YSRALimiterAudioProcessor::adaptiveTraceSnapshot() noexcept
{
    DspStateRecord r;
    const auto& own = ownAnalysers[0];
    r.adaptiveDriveOffsetDb = adaptiveDriveOffsetDb.load();
    r.trendVelocityPerSecond = own.velocity;
    r.rampAmountDb = own.driveOffsetDb;

    // The indexes follow copyLane's packing. Lane A's results[2] and results[1] of lanes B and C
    // all come from summary result 3; lane A's results[4] and results[2] of the other two come
    // from result 5.
    auto& v = r.snapshotValues;
    v[0] = adaptiveDriveOffsetCopy.load();
    v[1] = lanes.laneA.results[0].load();
    v[2] = lanes.laneB.offsetDb.load();
    v[3] = lanes.laneB.results[0].load();
    v[4] = lanes.laneC.offsetDb.load();
    v[5] = lanes.laneC.results[0].load();
    v[6] = lanes.laneA.results[2].load();
    v[7] = lanes.laneA.results[4].load();
    v[8] = lanes.laneB.results[1].load();
    v[9] = lanes.laneB.results[2].load();
    v[10] = lanes.laneC.results[1].load();
    v[11] = lanes.laneC.results[2].load();
    const auto phase = adaptivePhase.load();
    // From phase 3 on, lane A can hold the third shadow's figures, which v[4] and v[5] already
    // carry, so lane A's entries are blanked.
    if (blockSettings.adaptShadowAnalysisMode.load() > 0 && phase > 2)
        v[0] = v[1] = v[6] = v[7] = 0.0f;

    // The shadow whose first analyser drives the run: lane B's while it collects, lane C's in
    // its pass, else lane A's. The shadows run on this thread, around this snapshot: their
    // analysers change only after it.
    const auto* driving = liveShadow (laneBCollecting.load() ? 1 : (phase == 3 ? 2 : 0));
    const auto* analyser = driving != nullptr ? &driving->getAnalyser (0) : nullptr;
    const auto committed = lanes.commitPending.load() && lanes.commitPending.exchange (false);
    // Bit 0 tells of the peak gate and bit 1 of a commit, so 3 means both.
    r.eventFlags = (analyser != nullptr && analyser->peakGateHit ? 1 : 0) | (committed ? 2 : 0);
    r.snapshotCounter1 = lanes.displayEvent.load();
    r.rampEndReason = analyser != nullptr ? analyser->holdReason : 0;
    const auto state = evaluationState.load();
    r.snapshotCounter2 = state == 1 ? 2 : (state == 2 || state == 3 ? 4 : 0);
    r.snapshotFlag1 = adaptiveRunActive.load() ? 1 : 0;
    r.snapshotFlag2 = lanes.laneBWarm.load() ? 1 : 0;
    r.snapshotFlag3 = laneBCollecting.load() ? 1 : 0;
    const auto busy = isAdaptiveEvaluationBusy();
    // Keeps the highest count seen, so the traced value does not fall when another shadow begins
    // to drive: after 7 from one analyser, a 2 from the next still reports 7.
    if (analyser != nullptr && analyser->engagementCounter > lanes.tracedEngagementCount.load())
        lanes.tracedEngagementCount.store (analyser->engagementCounter);
    r.snapshotCounter3 = lanes.tracedEngagementCount.load();
    r.snapshotFlag4 = busy ? 1 : 0;
    return r;
}
