#include "support/BareProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/waveform/AdaptTimelineModel.h"

#include <gtest/gtest.h>

namespace
{
/** A parameter tree with the few parameters the model reads, and a clock the test moves. */
struct ModelFixture : ::testing::Test
{
    BareProcessor owner;
    juce::AudioProcessorValueTreeState tree { owner, nullptr, "Parameters", makeLayout() };
    double clockMs = 1000.0;
    AdaptTimelineModel model { tree, [this] { return clockMs; } };
    std::vector<EvidenceSnapshot> snapshots;
    int skips = 0;

    ModelFixture()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        model.refreshEventLabels();
        model.onSnapshot = [this] (EvidenceSnapshot&& s) { snapshots.push_back (std::move (s)); };
        model.onSkipPendingRecords = [this] { ++skips; };
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "inputLevelingEnabled", 1 }, "leveling", false));
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "adaptGrEngagementEvals", 1 }, "evals", 1, 16, 2));
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "current_language", 1 }, "language", 0, 6, 0));
        return layout;
    }

    void setPlain (const char* id, float value)
    {
        auto* p = tree.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    static DspStateRecord record (float drive, float phase, int engagement = 0, bool analysing = false)
    {
        DspStateRecord r;
        r.adaptiveDriveOffsetDb = drive;
        r.stateCode = phase;
        r.snapshotCounter3 = engagement;
        r.snapshotFlag4 = analysing ? 1 : 0;
        return r;
    }

    void push (int count, const DspStateRecord& r)
    {
        for (int i = 0; i < count; ++i)
            model.pushDspState (true, r);
    }

    /** An analysis that ran and then reached its engagement requirement. */
    void analyseThenEngage()
    {
        push (2048, record (2.0f, 0.0f, 0, true));
        push (1, record (3.0f, 1.0f, 10, false));
        ASSERT_TRUE (model.flags.engaged);
    }
};
} // namespace

TEST_F (ModelFixture, OnePointPerThousandTwentyFourRecords)
{
    struct Case
    {
        int pushes;
        int64_t points;
    };
    for (const auto c : { Case { 1023, 0 }, Case { 1, 1 }, Case { 1024, 2 } })
    {
        // Pushes accumulate across the table: 1023, 1024, 2048.
        for (int i = 0; i < c.pushes; ++i)
            model.pushDspState (false, {});
        EXPECT_EQ (model.getPointCount(), c.points);
    }
}

TEST_F (ModelFixture, HistoryWrapsAndCountsPastCapacity)
{
    // Held values are recorded too: no record is needed for a point.
    model.pushDspState (true, record (4.5f, 1.0f));
    for (int64_t i = 1; i < (int64_t) (AdaptTimelineModel::capacity + 1) * AdaptTimelineModel::recordsPerPoint; ++i)
        model.pushDspState (false, {});
    EXPECT_EQ (model.getPointCount(), AdaptTimelineModel::capacity + 1);
    EXPECT_EQ (model.getWriteIndex(), 1);
    EXPECT_FLOAT_EQ (model.historyValue (AdaptTimelineModel::driveColumn, 0), 4.5f);
    EXPECT_EQ (AdaptTimelineModel::wrap (-1), AdaptTimelineModel::capacity - 1);
    EXPECT_EQ (AdaptTimelineModel::wrap (-AdaptTimelineModel::capacity - 2), AdaptTimelineModel::capacity - 2);
}

TEST_F (ModelFixture, EventsFromEdges)
{
    push (3, record (0.0f, 3.0f)); // first phase: no event
    EXPECT_TRUE (model.getEvents().empty());

    auto hold = record (1.0f, 1.0f);
    hold.rampEndReason = 2;
    push (1, hold);
    auto ramp = record (1.0f, 0.0f);
    push (1, ramp);
    ramp.eventFlags = 1; // peak gate held for several records: one event
    push (5, ramp);
    ramp.snapshotFlag1 = 1;
    ramp.snapshotFlag3 = 1;
    ramp.eventFlags = 3;
    ramp.snapshotCounter1 = 3;
    push (2, ramp);
    auto odd = record (1.0f, 2.6f); // rounds to BASELINE
    push (1, odd);

    const auto& e = model.getEvents();
    ASSERT_EQ (e.size(), 7u);
    struct Expect
    {
        int kind, code;
        const char* label;
    };
    const Expect expected[] = { { 0, 1, "Accel Bend" }, { 0, 0, "Re-ramp" }, { 1, 0, "Peak gate" }, { 2, 0, "Shadow Start" },
        { 2, 1, "Shadow Lane B" }, { 3, 0, "Shadow: Switched" }, { 0, 3, "BASELINE" } };
    for (size_t i = 0; i < e.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (e[i].kind, expected[i].kind);
        EXPECT_EQ (e[i].code, expected[i].code);
        EXPECT_EQ (model.eventLabel (e[i]), juce::String (expected[i].label));
    }

    // A hold without a known reason shows the phase's own label.
    push (1, record (1.0f, 1.0f));
    EXPECT_EQ (model.eventLabel (model.getEvents().back()), juce::String ("HOLD"));
}

TEST_F (ModelFixture, EngagementRequirementClampsWithoutWritingTheParameter)
{
    setPlain ("adaptGrEngagementEvals", 16.0f);
    EXPECT_EQ (model.engagementRequirement(), 10);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("adaptGrEngagementEvals")->load(), 16.0f);
    push (1, record (1.0f, 1.0f, 9));
    EXPECT_FALSE (model.flags.engaged);
    push (1, record (1.0f, 1.0f, 10));
    EXPECT_TRUE (model.flags.engaged);

    BareProcessor bare;
    juce::AudioProcessorValueTreeState empty { bare, nullptr, "Parameters", {} };
    AdaptTimelineModel missing { empty };
    EXPECT_EQ (missing.engagementRequirement(), 2);
}

TEST_F (ModelFixture, FoldsThreeSecondsAfterEngagementOnce)
{
    analyseThenEngage();
    EXPECT_FALSE (model.flags.collapsed);
    const auto captured = snapshots.size();
    EXPECT_GE (captured, 1u);

    clockMs += 2999.0;
    EXPECT_FALSE (model.checkDelayedCollapse());
    push (1, record (3.0f, 1.0f, 10));
    EXPECT_FALSE (model.flags.collapsed);

    clockMs += 1.0;
    EXPECT_TRUE (model.checkDelayedCollapse());
    EXPECT_TRUE (model.flags.collapsed);
    EXPECT_TRUE (model.flags.autoCollapsed);
    EXPECT_EQ (model.getPointCount(), 0);
    EXPECT_EQ (skips, 1);
    EXPECT_EQ (snapshots.size(), captured) << "the snapshot taken at engagement is kept";

    clockMs += 10000.0;
    EXPECT_FALSE (model.checkDelayedCollapse());
    model.discardHistory();
    EXPECT_EQ (skips, 1);
}

TEST_F (ModelFixture, FoldedTimelineRecordsNothingButKeepsEventsBounded)
{
    analyseThenEngage();
    clockMs += 3000.0;
    ASSERT_TRUE (model.checkDelayedCollapse());

    for (int i = 0; i < 5000; ++i)
        model.pushDspState (false, {});
    EXPECT_EQ (model.getPointCount(), 0);

    // Regression: events made while folded grew the list without bound.
    for (int i = 0; i < 600; ++i)
        push (1, record (1.0f, (float) (i % 2), 10));
    EXPECT_EQ (model.getEvents().size(), (size_t) AdaptTimelineModel::maxEvents);
    EXPECT_EQ (model.getEvents().back().code, 1);
}

TEST_F (ModelFixture, AnalysisClearsEngagementAndTheEvidence)
{
    int cleared = 0;
    model.onEvidenceCleared = [&] { ++cleared; };
    analyseThenEngage();
    push (1, record (1.0f, 0.0f, 0, true));
    EXPECT_FALSE (model.flags.engaged);
    EXPECT_FALSE (model.flags.snapshotCaptured);
    EXPECT_FALSE (model.flags.collapsed);
    EXPECT_GT (cleared, 0);
}

TEST_F (ModelFixture, SnapshotNeedsMoreThanOnePointOrAPendingPart)
{
    model.captureEvidenceSnapshot();
    EXPECT_TRUE (snapshots.empty());
    EXPECT_FALSE (model.flags.snapshotCaptured);

    push (1024, record (1.0f, 0.0f));
    push (1024, record (2.0f, 0.0f));
    push (3, record (5.0f, 1.0f));
    model.captureEvidenceSnapshot();
    ASSERT_EQ (snapshots.size(), 1u);
    const auto& drive = snapshots[0].drive();
    ASSERT_EQ (drive.size(), 3u);
    EXPECT_FLOAT_EQ (drive[0], 1.0f);
    EXPECT_FLOAT_EQ (drive[1], 2.0f);
    EXPECT_FLOAT_EQ (drive[2], 5.0f);
}

// Guards against a snapshot taken after the history wrapped coming out of order: the oldest
// point the ring still holds comes first, the newest last.
TEST_F (ModelFixture, SnapshotAcrossTheWrapRunsOldestFirst)
{
    auto point = [this] (float drive, int64_t count)
    {
        for (int64_t k = 0; k < count; ++k)
        {
            model.pushDspState (true, record (drive, 0.0f));
            for (int i = 1; i < AdaptTimelineModel::recordsPerPoint; ++i)
                model.pushDspState (false, {});
        }
    };
    const auto capacity = (int64_t) AdaptTimelineModel::capacity;
    point (1.0f, 2); // points 0 and 1: overwritten by the wrap
    point (7.0f, 1); // point 2: the oldest kept
    point (0.0f, capacity - 4);
    point (8.0f, 1); // the last slot of the ring
    point (9.0f, 1); // slot 0
    point (10.0f, 1); // the newest, slot 1
    ASSERT_EQ (model.getPointCount(), capacity + 2);
    ASSERT_EQ (model.getWriteIndex(), 2);

    model.captureEvidenceSnapshot();
    ASSERT_EQ (snapshots.size(), 1u);
    const auto& drive = snapshots[0].drive();
    ASSERT_EQ ((int64_t) drive.size(), capacity);
    EXPECT_FLOAT_EQ (drive.front(), 7.0f);
    EXPECT_FLOAT_EQ (drive[1], 0.0f);
    EXPECT_FLOAT_EQ (drive[drive.size() - 3], 8.0f);
    EXPECT_FLOAT_EQ (drive[drive.size() - 2], 9.0f);
    EXPECT_FLOAT_EQ (drive.back(), 10.0f);
}

TEST_F (ModelFixture, LevelingSwitchedOnOpensTheTimeline)
{
    EXPECT_TRUE (model.flags.collapsed);
    setPlain ("inputLevelingEnabled", 1.0f);
    push (1, record (0.0f, 3.0f));
    EXPECT_FALSE (model.flags.collapsed);
}

TEST_F (ModelFixture, SummaryAndPulse)
{
    push (1, record (-3.54f, 1.0f));
    EXPECT_EQ (model.getSummaryText(), juce::String ("HOLD\n-3.5 dB"));
    push (1, record (2.0f, 1.0f, 0, true));
    EXPECT_TRUE (model.getSummaryText().startsWith ("ANALYZING\n"));

    ASSERT_TRUE (model.isPulseActive());
    EXPECT_FLOAT_EQ (model.getPulseLevel(), 0.5f);
    float highest = 0.0f;
    for (int i = 1; i <= AdaptTimelineModel::pulseTicksPerCycle; ++i)
    {
        model.tickPulse();
        highest = std::max (highest, model.getPulseLevel());
        if (i == 20)
            EXPECT_NEAR (model.getPulseLevel(), 1.0f, 1.0e-5f);
    }
    EXPECT_NEAR (model.getPulseLevel(), 0.0f, 1.0e-5f) << "one cycle in forty ticks";
    EXPECT_NEAR (highest, 1.0f, 1.0e-5f);

    model.flags.overlayEnabled = false;
    push (1, record (2.0f, 1.0f, 0, true));
    EXPECT_FALSE (model.isPulseActive()) << "a hidden overlay does not pulse";
}

TEST_F (ModelFixture, ResetEmptiesAndFolds)
{
    analyseThenEngage();
    push (2048, record (1.0f, 0.0f, 10));
    model.resetTimeline();
    EXPECT_EQ (model.getPointCount(), 0);
    EXPECT_TRUE (model.getEvents().empty());
    EXPECT_TRUE (model.flags.collapsed);
    EXPECT_FALSE (model.flags.engaged);
    EXPECT_FLOAT_EQ (model.historyValue (AdaptTimelineModel::phaseColumn, 5), 3.0f);
    EXPECT_FLOAT_EQ (model.current().phase, 3.0f);
    EXPECT_EQ (skips, 1);
    push (1, record (1.0f, 0.0f));
    EXPECT_TRUE (model.getEvents().empty()) << "the first phase after a reset makes no event";
}
