#include "../../processor/AdaptiveEvaluationSupport.h"
#include "TimelineTestHost.h"
#include "ui/waveform/AdaptTimelineGeometry.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
/** What a timeline showed over a whole leveling run, fed at the views' pace (after each block). */
struct RunWatch
{
    AdaptiveTest::LevelingRun& run;
    TimelineTestHost& host;
    bool opened = false, pulsed = false, engaged = false, lanesShown = false, holdReasonShown = false;
    std::set<juce::String> labels;
    std::set<int> phases;

    bool step()
    {
        host.clockMs = (double) run.processed / AdaptiveTest::rate * 1000.0;
        host.drain();
        const auto& m = host.overlay.getModel();
        opened = opened || ! m.flags.collapsed;
        pulsed = pulsed || m.isPulseActive();
        engaged = engaged || m.flags.engaged;
        for (const auto v : m.current().laneDrive)
            lanesShown = lanesShown || v > 0.01f;
        phases.insert (AdaptTimelineGeometry::phaseCode (m.current().phase));
        for (const auto& e : m.getEvents())
        {
            labels.insert (m.eventLabel (e));
            holdReasonShown = holdReasonShown || (e.kind == 0 && e.code == 1 && e.label.isNotEmpty());
        }
        return m.flags.autoCollapsed;
    }
};
} // namespace

TEST (AdaptTimelineRun, SlowRunOpensPulsesAndRecordsItsLanesAndEvents)
{
    AdaptiveTest::LevelingRun run (1);
    YSRALimiterAudioProcessor::DisplayConsumer consumer (*run.p);
    TimelineTestHost host (*run.p, 1000, 720);
    RunWatch watch { run, host };

    // Until the three lanes are complete and the last records have been drained.
    ASSERT_TRUE (run.runUntil ([&]
        {
        watch.step();
        return run.p->adaptivePhase.load() == 5; },
        60.0));
    for (int b = 0; b < 8; ++b)
    {
        run.processBlock();
        watch.step();
    }

    EXPECT_TRUE (watch.opened);
    EXPECT_TRUE (watch.pulsed);
    EXPECT_TRUE (watch.lanesShown);
    for (const auto* label : { "Shadow Start", "Shadow Lane B", "Shadow: Switched" })
        EXPECT_EQ (watch.labels.count (label), 1u) << label;
    EXPECT_GE (watch.phases.size(), 2u) << "phase changes";
}

TEST (AdaptTimelineRun, SlowRunEngagesAndFoldsWithItsEvidenceKept)
{
    // Regression: the trace's engagement count fell to 0 when the three-lane run handed over to
    // lane C and when it reset its shadows at the end, so the slow timeline never engaged or folded.
    AdaptiveTest::LevelingRun run (1);
    YSRALimiterAudioProcessor::DisplayConsumer consumer (*run.p);
    TimelineTestHost host (*run.p);
    RunWatch watch { run, host };
    double engagedAtMs = -1.0;
    ASSERT_TRUE (run.runUntil ([&]
        {
        const auto done = watch.step();
        if (engagedAtMs < 0.0 && host.overlay.getModel().flags.engaged)
            engagedAtMs = host.clockMs;
        return done; },
        90.0));
    EXPECT_EQ (run.p->adaptivePhase.load(), 5) << "the three-lane run finished first";
    EXPECT_GE (host.clockMs - engagedAtMs, 3000.0) << "folded 3000 ms after engaging";
    EXPECT_LT (host.clockMs - engagedAtMs, 3000.0 + 2.0 * AdaptiveTest::blockSize / AdaptiveTest::rate * 1000.0);
    EXPECT_TRUE (host.overlay.getModel().flags.collapsed);
    EXPECT_TRUE (host.overlay.getEvidenceView().hasSnapshotShown()) << "the evidence outlives the fold";
    EXPECT_EQ (host.overlay.getModel().getPointCount(), 0);
    EXPECT_EQ (host.skips, 1);
}

TEST (AdaptTimelineRun, FastRunEngagesAndFoldsWithARealHoldReason)
{
    // Regression: the trace read the processor's own analysers, never fed, so the hold reason was
    // always empty and the engagement count stayed 0 in fast mode: the timeline never folded.
    AdaptiveTest::LevelingRun run (0);
    YSRALimiterAudioProcessor::DisplayConsumer consumer (*run.p);
    TimelineTestHost host (*run.p);
    RunWatch watch { run, host };
    double engagedAtMs = -1.0;
    ASSERT_TRUE (run.runUntil ([&]
        {
        const auto done = watch.step();
        if (engagedAtMs < 0.0 && host.overlay.getModel().flags.engaged)
            engagedAtMs = host.clockMs;
        return done; },
        60.0));
    EXPECT_TRUE (watch.engaged);
    EXPECT_TRUE (watch.opened);
    EXPECT_TRUE (watch.holdReasonShown);
    EXPECT_GE (host.clockMs - engagedAtMs, 3000.0) << "folded 3000 ms after engaging";
    EXPECT_LT (host.clockMs - engagedAtMs, 3000.0 + 2.0 * AdaptiveTest::blockSize / AdaptiveTest::rate * 1000.0);
    EXPECT_TRUE (host.overlay.getEvidenceView().hasSnapshotShown()) << "the evidence outlives the fold";
    EXPECT_EQ (host.overlay.getModel().getPointCount(), 0);
    EXPECT_EQ (host.skips, 1);
}

TEST (AdaptTimelineRun, ResetButtonRaisesTheRequestTheNextBlockTakes)
{
    AdaptiveTest::LevelingRun run (1);
    TimelineTestHost host (*run.p);
    run.processBlock();
    ASSERT_FALSE (run.p->isInputLevelingResetRequested());
    host.overlay.getResetButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (run.p->isInputLevelingResetRequested());
    run.processBlock();
    EXPECT_FALSE (run.p->isInputLevelingResetRequested());
}
