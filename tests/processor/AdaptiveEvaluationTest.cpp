/*
 * Drives a processor block by block with test noise and checks how the evidence its shadow
 * processors gather becomes a drive offset in decibels. A request is taken at the end of a block,
 * the shadows run as one lane or three, and finalising turns their evidence into a mean, an offset
 * and a stamp. Tests follow this through the processor's atomics, where a non-zero stamp means
 * finished and phase 5 means the lanes are complete. A parameter change needs another processed
 * block before its effect shows. The message thread prepares the shadows, so some tests pump
 * messages and others hold pumping back.
 */
#include "AdaptiveEvaluationSupport.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/MessagePump.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace AdaptiveTest;
using namespace TestHelpers;

TEST (AdaptiveEvaluation, ThirtySecondsOfSteppedPinkNoiseSettleOnAPositiveOffsetInBothLaneModes)
{
    for (const auto mode : { 0, 1 })
    {
        SCOPED_TRACE (mode == 0 ? "single lane" : "three lanes");
        LevelingRun run (mode);
        std::set<int> phases;
        auto finishedAt = (int64_t) -1;
        // The callback returns false on purpose: it only watches, so the run goes its full length
        // and a second evaluation would have time to show up.
        run.runUntil ([&]
            {
            phases.insert (run.p->adaptivePhase.load());
            if (finishedAt < 0 && run.p->adaptiveFinalisedStamp.load() != 0)
                finishedAt = run.processed;
            return false; });

        EXPECT_GT (run.p->adaptiveDriveOffsetDb.load(), 0.0f);
        // The 0.0001 above 12 dB leaves room for float rounding.
        EXPECT_LE (run.p->adaptiveDriveOffsetDb.load(), 12.0001f);
        EXPECT_GT (finishedAt, 0) << "the evaluation finished";
        EXPECT_FALSE (run.p->isAdaptiveEvaluationBusy());
        EXPECT_TRUE (run.p->adaptiveShadowReady.load()) << "and is not requested again";
        // Still 1 after the whole run: a repeated evaluation would have raised the counter.
        EXPECT_EQ (run.p->getShadowProcessor (0)->runCounter.load(), 1u);
        // Phase 5 exists only with three lanes. A single lane stays in phase 0 throughout, so
        // there the stamp is the sign of completion.
        if (mode == 1)
            EXPECT_TRUE (phases.count (5) == 1) << "the lanes end complete";
        else
            EXPECT_EQ (phases, std::set<int> { 0 });

        EvidenceCurves curve;
        ASSERT_TRUE (run.p->readEvidenceCurve (curve));
        EXPECT_NE (curve.runNumber, 0u);
    }
}

TEST (AdaptiveEvaluation, WithLevelingOffOrRenderingOfflineNoShadowRuns)
{
    for (const auto offline : { false, true })
    {
        SCOPED_TRACE (offline ? "offline" : "leveling off");
        // The second argument switches leveling on, so each pass has just one reason for idle
        // shadows: first leveling off in real time, then leveling on but rendering offline.
        LevelingRun run (1, offline);
        run.p->setNonRealtime (offline);
        run.runUntil ([]
            { return false; },
            3.0);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (run.p->getShadowProcessor (i)->getRunSamplePosition(), 0u) << i;
            EXPECT_EQ (run.p->getShadowProcessor (i)->getHistory (0).count, 0) << i;
        }
        EXPECT_EQ (run.p->adaptiveDriveOffsetDb.load(), 0.0f);
    }
}

TEST (AdaptiveEvaluation, LanesWarmAtAQuarterAndOneAndAQuarterSecondsThenRunToCompletion)
{
    LevelingRun run (1);
    run.processBlock(); // the request is taken at the end of this block
    ASSERT_TRUE (run.p->adaptiveRunActive.load());
    EXPECT_EQ (run.p->adaptivePhase.load(), 1);
    // Both countdowns are in samples at 48 kHz: 0.25 s is 12000 and 1.25 s is 60000.
    EXPECT_EQ (run.p->lanes.shadowLaneDelaySamples.load(), 12000);
    EXPECT_EQ (run.p->lanes.shadowLaneSpanSamples.load(), 60000);

    // 12000 samples are 23.4 blocks of 512: the 24th block after the start warms lane B.
    for (int b = 0; b < 23; ++b)
        run.processBlock();
    // 23 blocks make 11776 samples, 224 short of 12000; the next block brings 12288.
    EXPECT_FALSE (run.p->lanes.laneBWarm.load());
    run.processBlock();
    EXPECT_TRUE (run.p->lanes.laneBWarm.load());
    // -1 marks a countdown that has run out, which keeps it distinct from one with samples left.
    EXPECT_EQ (run.p->lanes.shadowLaneDelaySamples.load(), -1);

    // 60000 samples: the 118th block.
    for (int b = 24; b < 117; ++b)
        run.processBlock();
    // 24 + 93 = 117 blocks make 59904 samples, 96 short of 60000, so the span must still be open
    // here.
    EXPECT_GT (run.p->lanes.shadowLaneSpanSamples.load(), 0);
    run.processBlock();
    EXPECT_EQ (run.p->lanes.shadowLaneSpanSamples.load(), -1);

    std::set<int> phases;
    const auto complete = run.runUntil ([&]
        {
        // Recorded before the check, so the final phase 5 gets into the set as well. A phase is
        // seen only if it lasts to the point where the callback runs.
        phases.insert (run.p->adaptivePhase.load());
        return run.p->adaptivePhase.load() == 5; });
    ASSERT_TRUE (complete);
    EXPECT_EQ (phases, (std::set<int> { 1, 2, 3, 5 })) << "lane B took over, lane C followed";
    EXPECT_TRUE (run.p->lanes.evidenceAReady.load());
    EXPECT_TRUE (run.p->lanes.evidenceBReady.load());
    EXPECT_TRUE (run.p->lanes.evidenceCReady.load());
    // Finalising leaves state 2, while 3 is the state seen once a re-evaluation has delivered a
    // result; both count as finished.
    EXPECT_EQ (run.p->evaluationState.load() == 2 || run.p->evaluationState.load() == 3, true);
    EXPECT_EQ (run.p->adaptiveFinalisedStamp.load(), run.p->lanes.evidenceCRun.load());

    // The weighted mean of the five values, scaled by the target (1).
    const auto& l = run.p->lanes;
    // The weights are written out and add up to the divisor: 1.0 + 0.7 + 1.0 + 1.5 + 1.0 = 5.2. If
    // the weights used by the run change, both must follow.
    const auto mean = (1.0f * l.evidenceAMomentary.load() + 0.7f * l.evidenceBRms.load() + 1.0f * l.evidenceBMomentary.load()
                          + 1.5f * l.evidenceCRms.load() + 1.0f * l.evidenceCMomentary.load())
                      / 5.2f;
    EXPECT_NEAR (run.p->adaptiveEvidenceMeanDb.load(), mean, 1.0e-4f);
    EXPECT_NEAR (run.p->adaptiveDriveOffsetDb.load(), mean, 1.0e-4f);
    EXPECT_GT (mean, 0.0f);
}

TEST (AdaptiveEvaluation, FinalisingClampsWeightsAndTarget)
{
    struct Case
    {
        const char* name;
        float weight; // all five
        float target;
        float expected; // with evidence 1, 2, 3, 4, 5
    };
    // Evidence 1 to 5 with equal weights has the mean 15 / 5 = 3, whatever the common weight. The
    // target then scales it: 3 acts as 2 and gives 6, -1 acts as 0 and gives 0. With all weights
    // zero there is nothing to divide by, and the result must be 0 rather than NaN.
    const Case cases[] = {
        { "defaults", 1.0f, 1.0f, 3.0f },
        { "target above two acts as two", 1.0f, 3.0f, 6.0f },
        { "a negative target gives nothing", 1.0f, -1.0f, 0.0f },
        { "weights above two act as two", 5.0f, 1.0f, 3.0f },
        { "all weights zero", 0.0f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh processor for each case, because an evaluation can be finalised only once.
        auto p = makeProcessor();
        p->prepareToPlay (rate, blockSize);
        EngineSettings s;
        for (auto* w : { &s.adaptWeightA1Momentary, &s.adaptWeightBRms, &s.adaptWeightBMomentary, &s.adaptWeightCRms, &s.adaptWeightCMomentary })
            w->store (c.weight);
        s.adaptTargetPercent.store (c.target);

        auto& l = p->lanes;
        l.evidenceAMomentary.store (1.0f);
        l.evidenceBRms.store (2.0f);
        l.evidenceBMomentary.store (3.0f);
        l.evidenceCRms.store (4.0f);
        l.evidenceCMomentary.store (5.0f);
        l.evidenceCRun.store (42);
        // No audio is processed here: the phase, the evidence and the ready flags are set by hand
        // to the point where only lane C is awaited.
        p->adaptivePhase.store (3);
        l.evidenceAReady.store (true);
        l.evidenceBReady.store (true);
        // The refused call must leave the evaluation open, since the same call has to succeed once
        // lane C is ready.
        EXPECT_FALSE (p->finaliseAdaptiveEvidence (s)) << "lane C missing";
        l.evidenceCReady.store (true);

        ASSERT_TRUE (p->finaliseAdaptiveEvidence (s));
        EXPECT_NEAR (p->adaptiveDriveOffsetDb.load(), c.expected, 1.0e-5f);
        EXPECT_EQ (p->adaptivePhase.load(), 5);
        EXPECT_EQ (p->evaluationState.load(), 2);
        // The stamp is lane C's run number, so the 42 stored above must come back.
        EXPECT_EQ (p->adaptiveFinalisedStamp.load(), 42u);
        EXPECT_TRUE (p->adaptiveShadowReady.load());
        EXPECT_FALSE (p->finaliseAdaptiveEvidence (s)) << "complete once";
    }
}

TEST (AdaptiveEvaluation, SwitchingToOneLaneMidEvaluationClearsLanesBAndC)
{
    LevelingRun run (1);
    // Lane B has to be warm first, otherwise there would be nothing for the switch to clear.
    ASSERT_TRUE (run.runUntil ([&]
        { return run.p->lanes.laneBWarm.load(); },
        2.0));
    setPlain (*run.p, "adaptShadowAnalysisMode", 0.0f);
    run.processBlock();
    EXPECT_FALSE (run.p->lanes.laneBWarm.load());
    EXPECT_EQ (run.p->adaptivePhase.load(), 0);
    EXPECT_FALSE (run.p->getShadowProcessor (1)->getAnalysisSummary().active);

    // Lane A goes on under the single-lane rule and commits by itself.
    ASSERT_TRUE (run.runUntil ([&]
        { return run.p->adaptiveFinalisedStamp.load() != 0; }));
    EXPECT_GT (run.p->adaptiveDriveOffsetDb.load(), 0.0f);
}

// Guards against shadow work done on the thread that changes a parameter: switching input
// leveling off from another thread only asks; the audio thread cancels at its next block.
TEST (AdaptiveEvaluationThreaded, LevelingOffFromAnotherThreadCancelsAtTheNextBlock)
{
    LevelingRun run (1);
    // Waits until the first shadow is well into its run, so that the cancel has live work to stop.
    ASSERT_TRUE (run.runUntil ([&]
        { return run.p->getShadowProcessor (0)->getAnalysisSummary().stage == 1; },
        5.0));
    auto* first = run.p->getShadowProcessor (0);
    const auto position = first->getRunSamplePosition();

    std::thread host ([&]
        { setPlain (*run.p, "inputLevelingEnabled", 0.0f); });
    // No block is processed between the change and the join, so any difference found in the next
    // two checks could only come from the host thread.
    host.join();
    EXPECT_TRUE (first->getAnalysisSummary().active) << "nothing touched the shadow off the audio thread";
    EXPECT_EQ (first->getRunSamplePosition(), position);

    run.processBlock();
    EXPECT_FALSE (first->getAnalysisSummary().active);
    EXPECT_FALSE (run.p->adaptiveRunActive.load());
    // -1 is the mode of a shadow that carries no run.
    EXPECT_EQ (first->runMode.load(), -1);
    EXPECT_FALSE (run.p->isAdaptiveEvaluationBusy());
}

TEST (AdaptiveEvaluationThreaded, ATargetChangedAfterARunIsEvaluatedAndAppliedAtTheNextBlock)
{
    LevelingRun run (0);
    ASSERT_TRUE (run.runUntil ([&]
        { return run.p->adaptiveFinalisedStamp.load() != 0; }));
    const auto mean = run.p->adaptiveEvidenceMeanDb.load();
    ASSERT_GT (mean, 0.0f);

    // The worker first takes the run start's reset (which drops requests made before it).
    TestWait::until ([&]
        { return ! run.p->evidenceResetRequested.load(); });
    setPlain (*run.p, "adaptTargetPercent", 0.5f);
    TestWait::until ([&]
        { return run.p->evaluationResultReady.load(); });
    ASSERT_TRUE (run.p->evaluationResultReady.load());
    EXPECT_EQ (run.p->evaluationState.load(), 3);
    EXPECT_GT (run.p->evaluatedEvidenceCount.load(), 0);
    const auto result = run.p->evaluationResultDb.load();
    // A re-evaluation without a positive result leaves the finished run's mean in force, so the
    // expected values fall back to it.
    const auto base = result > 0.0f ? result : mean;

    run.processBlock();
    EXPECT_FALSE (run.p->evaluationResultReady.load());
    // The target scales the offset and not the stored mean: with a base of 4 dB the offset becomes
    // 2 dB while the mean stays 4.
    EXPECT_NEAR (run.p->adaptiveDriveOffsetDb.load(), 0.5f * base, 1.0e-5f);
    EXPECT_NEAR (run.p->adaptiveEvidenceMeanDb.load(), base, 1.0e-5f);
}

TEST (AdaptiveEvaluationThreaded, AWeightChangedBeforeAnyRunFinalisedEvaluatesNothing)
{
    LevelingRun run (1, false);
    run.runUntil ([]
        { return false; },
        0.5);
    setPlain (*run.p, "adaptWeightBRms", 1.5f);
    // Nothing signals that an evaluation was left out, so the test can only give the worker time
    // to do the wrong thing.
    std::this_thread::sleep_for (std::chrono::milliseconds (150));
    EXPECT_FALSE (run.p->evaluationResultReady.load());
    EXPECT_EQ (run.p->evaluationState.load(), 0);
}

TEST (AdaptiveEvaluation, TheTraceCarriesTheLaneFieldsDuringARun)
{
    LevelingRun run (1);
    YSRALimiterAudioProcessor::DisplayConsumer display (*run.p);
    auto& ring = run.p->getDisplayRings().dspStateFifo;

    // What one block leaves behind; the loop compares it with the trace of the following block.
    struct Seen
    {
        float laneBOffset = 0.0f, copy = 0.0f;
        bool collecting = false;
        int32_t laneBEngagement = 0;
    } after;
    std::vector<DspStateRecord> records (blockSize);
    auto checked = 0;
    // At most 2000 blocks, about 21 s of audio, to find 20 blocks worth checking.
    for (int b = 0; b < 2000 && checked < 20; ++b)
    {
        const auto before = after;
        const auto phase = run.p->adaptivePhase.load();
        // Drops older records, so that what is ready after the block is that block's own trace,
        // one record per sample.
        ring.skipToNewest (0, 0);
        run.processBlock();
        after = { run.p->lanes.laneB.offsetDb.load(), run.p->adaptiveDriveOffsetCopy.load(), run.p->laneBCollecting.load(),
            run.p->getShadowProcessor (1)->getAnalyser (0).engagementCounter };

        // Both values date from before the block, like the trace itself. Using the new ones would
        // fail on the blocks where lane B starts or stops collecting.
        if (! before.collecting || phase != 2)
            continue;
        // The trace of a block shows the lanes as the shadows left them in the block before.
        ASSERT_EQ (ring.getNumReady (0), blockSize);
        ASSERT_TRUE (ring.read (0, records.data(), blockSize));
        const auto& r = records.back();
        EXPECT_EQ (r.snapshotValues[2], before.laneBOffset);
        EXPECT_EQ (r.snapshotValues[0], before.copy);
        EXPECT_EQ (r.snapshotFlag3, 1) << "lane B collecting";
        // Regression: the engagement count came from lane B's RAMP/HOLD evaluations, not from the
        // engagement counter of the analyser that drives the run (lane B's while it collects).
        EXPECT_EQ (r.snapshotCounter3, before.laneBEngagement);
        EXPECT_EQ (r.snapshotCounter2, 2) << "evaluation collecting";
        EXPECT_EQ (r.snapshotFlag4, 1) << "busy";
        EXPECT_EQ (r.stateCode, 0.0f) << "lane A ramps";
        ++checked;
    }
    // Without this the test would pass even if lane B had not collected in a single block.
    EXPECT_EQ (checked, 20);
}

// Guards the idle cost: the shadows' engines are made only once input leveling is used, and
// then by the message thread, never the audio thread.
TEST (AdaptiveEvaluation, ShadowsArePreparedOnlyOnceLevelingComesOn)
{
    LevelingRun run (1, false);
    run.runUntil ([]
        { return false; },
        0.5);
    EXPECT_EQ (run.p->getShadowProcessor (0)->getPreparedBlockSize(), 0);

    setPlain (*run.p, "inputLevelingEnabled", 1.0f);
    // Preparation happens in message callbacks, and this test runs on the message thread, so it
    // must pump for them to be delivered.
    EXPECT_TRUE (pumpMessagesUntil ([&]
        { return run.p->getShadowProcessor (2)->getPreparedBlockSize() > 0; }));
    EXPECT_EQ (run.p->getShadowProcessor (2)->getPreparedBlockSize(), blockSize);
    ASSERT_TRUE (run.runUntil ([&]
        { return run.p->getShadowProcessor (0)->getRunSamplePosition() > 0; },
        1.0));
    EXPECT_TRUE (run.p->adaptiveRunActive.load());
}

// Guards against the audio thread allocating, locking or running unprepared shadows when input
// leveling is switched on while it plays: the shadows start only after the message thread
// prepared them, and switching off and on again needs no second preparation.
TEST (AdaptiveEvaluationThreaded, LevelingSwitchedOnMidStreamStartsTheShadowsOnlyAfterTheMessageThreadPreparedThem)
{
    LevelingRun run (1, false);
    auto& p = *run.p;
    auto* first = p.getShadowProcessor (0);
    // The feed processes blocks on its own thread and counts allocations and locks there; the
    // sizes include empty and one-frame blocks.
    AudioThreadFeed feed (run, { 512, 1, 37, 0, 511, 300 });
    auto& blocks = feed.blocks;

    // Waits for that many further blocks, for up to 2000 x 5 ms = 10 s, and deliberately pumps no
    // messages.
    auto waitForBlocks = [&] (int64_t count)
    {
        const auto target = blocks.load() + count;
        for (int i = 0; i < 2000 && blocks.load() < target; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        return blocks.load() >= target;
    };
    // With pump set the message thread works while waiting; without it only the audio thread can
    // bring the condition about.
    auto waitFor = [] (auto&& condition, bool pump)
    {
        for (int i = 0; i < 2000 && ! condition(); ++i)
            pump ? pumpMessages (5) : std::this_thread::sleep_for (std::chrono::milliseconds (5));
        return condition();
    };

    EXPECT_TRUE (waitForBlocks (50));
    setPlain (p, "inputLevelingEnabled", 1.0f);
    // 200 blocks pass with leveling on and no message delivered, which is what gives the two zero
    // checks below their meaning.
    EXPECT_TRUE (waitForBlocks (200));
    EXPECT_EQ (first->getPreparedBlockSize(), 0) << "the audio thread prepared nothing";
    EXPECT_EQ (first->runCounter.load(), 0u) << "no shadow ran before the message thread prepared it";

    EXPECT_TRUE (waitFor ([&]
        { return p.getShadowProcessor (2)->getPreparedBlockSize() == blockSize; },
        true));
    EXPECT_TRUE (waitFor ([&]
        { return first->runCounter.load() > 0; },
        false))
        << "the shadows start once prepared";

    // Off and on again: the shadows stay prepared, so the audio thread restarts them alone.
    setPlain (p, "inputLevelingEnabled", 0.0f);
    // The audio thread must see leveling off before it comes on again; flipped back at once, the
    // change could fall between two blocks and go unnoticed.
    EXPECT_TRUE (waitForBlocks (20));
    const auto runs = first->runCounter.load();
    setPlain (p, "inputLevelingEnabled", 1.0f);
    EXPECT_TRUE (waitFor ([&]
        { return first->runCounter.load() > runs; },
        false));

    // Stopped before the counters are read, so that the totals cover every block that was fed.
    feed.stop();
    EXPECT_EQ (feed.allocations.load(), 0u);
    EXPECT_EQ (feed.locks.load(), 0u);
}
