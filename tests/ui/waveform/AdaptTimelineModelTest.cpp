/*
 * Tests AdaptTimelineModel without a view: the fixture supplies a parameter tree, a clock moved by
 * hand and callbacks that collect snapshots and count skips. Records go in through pushDspState,
 * 1024 to a history point, and the tests read back the ring, the events, the flags and the
 * evidence. Time matters only for the fold, which comes three seconds after engagement, so tests
 * add to clockMs instead of waiting. The last test feeds one random stream to two models, singly
 * and in batches, and demands equal results bit for bit.
 */
#include "support/BareProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/waveform/AdaptTimelineModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
/** A parameter tree with the few parameters the model reads, and a clock the test moves. */
struct ModelFixture : ::testing::Test
{
    // Members are built in this order and depend on it: the tree refers to the owner, and the
    // model takes the tree and reads clockMs.
    BareProcessor owner;
    juce::AudioProcessorValueTreeState tree { owner, nullptr, "Parameters", makeLayout() };
    double clockMs = 1000.0;
    AdaptTimelineModel model { tree, [this] { return clockMs; } };
    std::vector<EvidenceSnapshot> snapshots;
    int skips = 0;

    // English is loaded before the labels are refreshed because the tests compare event labels and
    // summaries with English text.
    ModelFixture()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        model.refreshEventLabels();
        // Takes ownership of each snapshot, so a test can still examine it after the model has
        // dropped its history.
        model.onSnapshot = [this] (EvidenceSnapshot&& s) { snapshots.push_back (std::move (s)); };
        model.onSkipPendingRecords = [this] { ++skips; };
    }

    // Static because the tree's initialiser calls it while the fixture is still being built. The
    // defaults are part of the tests: leveling is off and the engagement requirement is 2.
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
        // The host interface takes values from 0 to 1, so the plain value is converted by the
        // parameter's own range. The id must be one of makeLayout()'s, as the pointer is used
        // unchecked.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Fills only the fields these tests steer. The engagement count travels in snapshotCounter3
    // and the running analysis in snapshotFlag4; the remaining fields keep their defaults.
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
        // 2048 records make two full history points, so the snapshot taken at engagement has
        // something to hold. The record after them ends the analysis with a count of 10, the
        // highest requirement the model can ask for.
        push (2048, record (2.0f, 0.0f, 0, true));
        push (1, record (3.0f, 1.0f, 10, false));
        ASSERT_TRUE (model.flags.engaged);
    }
};
} // namespace

// Pushes without a record still count towards a point. The first 1023 give none, the next
// completes one, and 1024 more complete the second.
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
    // Starts at 1 because the record above was the first push. The total is exactly capacity + 1
    // points, so the last one overwrites slot 0 and the write index stands at 1.
    for (int64_t i = 1; i < (int64_t) (AdaptTimelineModel::capacity + 1) * AdaptTimelineModel::recordsPerPoint; ++i)
        model.pushDspState (false, {});
    // The point count keeps growing past the capacity; only the write index wraps.
    EXPECT_EQ (model.getPointCount(), AdaptTimelineModel::capacity + 1);
    EXPECT_EQ (model.getWriteIndex(), 1);
    EXPECT_FLOAT_EQ (model.historyValue (AdaptTimelineModel::driveColumn, 0), 4.5f);
    // The % operator keeps the sign in C++, so -1 % capacity would be -1 and index before the
    // ring. wrap() must return a slot from 0 to capacity - 1 even for values more than a whole
    // ring below zero.
    EXPECT_EQ (AdaptTimelineModel::wrap (-1), AdaptTimelineModel::capacity - 1);
    EXPECT_EQ (AdaptTimelineModel::wrap (-AdaptTimelineModel::capacity - 2), AdaptTimelineModel::capacity - 2);
}

// Events come from changes between neighbouring records, not from states: a flag that stays set
// gives one event and a flag that drops gives none. Repeated records are pushed to prove this.
TEST_F (ModelFixture, EventsFromEdges)
{
    push (3, record (0.0f, 3.0f)); // first phase: no event
    EXPECT_TRUE (model.getEvents().empty());

    auto hold = record (1.0f, 1.0f);
    // The reason decides the label of a hold: with 2 it reads "Accel Bend", while the last check,
    // without a reason, gets plain "HOLD".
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
    // This one change raises three things at once and gives three events in a fixed order: start,
    // lane B, then the switch. The second push adds nothing.
    push (2, ramp);
    // Also clears the flags set above, yet only the phase makes an event.
    auto odd = record (1.0f, 2.6f); // rounds to BASELINE
    push (1, odd);

    const auto& e = model.getEvents();
    // An ASSERT, since the loop below uses the events' own count to index the expected table.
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

// A stored 16 is used as 10 but stays 16 in the tree. Nine evaluations therefore do not engage the
// model and ten do.
TEST_F (ModelFixture, EngagementRequirementClampsWithoutWritingTheParameter)
{
    setPlain ("adaptGrEngagementEvals", 16.0f);
    EXPECT_EQ (model.engagementRequirement(), 10);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("adaptGrEngagementEvals")->load(), 16.0f);
    push (1, record (1.0f, 1.0f, 9));
    EXPECT_FALSE (model.flags.engaged);
    push (1, record (1.0f, 1.0f, 10));
    EXPECT_TRUE (model.flags.engaged);

    // A tree without the parameter must not be dereferenced blindly: the model falls back to a
    // requirement of 2.
    BareProcessor bare;
    juce::AudioProcessorValueTreeState empty { bare, nullptr, "Parameters", {} };
    AdaptTimelineModel missing { empty };
    EXPECT_EQ (missing.engagementRequirement(), 2);
}

TEST_F (ModelFixture, FoldsThreeSecondsAfterEngagementOnce)
{
    analyseThenEngage();
    EXPECT_FALSE (model.flags.collapsed);
    // At least one snapshot exists before the fold. The count is kept to show that folding does
    // not take another from a history it is about to empty.
    const auto captured = snapshots.size();
    EXPECT_GE (captured, 1u);

    // One millisecond short of three seconds: neither the explicit check nor a further record may
    // fold yet. The next step reaches exactly 3000 ms, which is enough.
    clockMs += 2999.0;
    EXPECT_FALSE (model.checkDelayedCollapse());
    push (1, record (3.0f, 1.0f, 10));
    EXPECT_FALSE (model.flags.collapsed);

    clockMs += 1.0;
    EXPECT_TRUE (model.checkDelayedCollapse());
    EXPECT_TRUE (model.flags.collapsed);
    EXPECT_TRUE (model.flags.autoCollapsed);
    // The fold drops the history and tells the owner once, through onSkipPendingRecords, to skip
    // what is still queued.
    EXPECT_EQ (model.getPointCount(), 0);
    EXPECT_EQ (skips, 1);
    EXPECT_EQ (snapshots.size(), captured) << "the snapshot taken at engagement is kept";

    clockMs += 10000.0;
    EXPECT_FALSE (model.checkDelayedCollapse());
    // The history is already gone, so discarding it again must not report a second skip.
    model.discardHistory();
    EXPECT_EQ (skips, 1);
}

// A folded model stops making points but still follows phase changes, so the event list needs its
// own limit.
TEST_F (ModelFixture, FoldedTimelineRecordsNothingButKeepsEventsBounded)
{
    analyseThenEngage();
    clockMs += 3000.0;
    ASSERT_TRUE (model.checkDelayedCollapse());

    // An unfolded model would make four points from these pushes.
    for (int i = 0; i < 5000; ++i)
        model.pushDspState (false, {});
    EXPECT_EQ (model.getPointCount(), 0);

    // Regression: events made while folded grew the list without bound.
    for (int i = 0; i < 600; ++i)
        push (1, record (1.0f, (float) (i % 2), 10));
    // The 600 phases alternate between 0 and 1, so each push is an edge. The last has i = 599 and
    // thus phase 1: the newest event stays in the list and the old ones go.
    EXPECT_EQ (model.getEvents().size(), (size_t) AdaptTimelineModel::maxEvents);
    EXPECT_EQ (model.getEvents().back().code, 1);
}

// A new analysis makes the earlier result void: the first analysing record takes back the
// engagement and the captured snapshot. The clock has not moved, so no fold interferes.
TEST_F (ModelFixture, AnalysisClearsEngagementAndTheEvidence)
{
    int cleared = 0;
    model.onEvidenceCleared = [&] { ++cleared; };
    analyseThenEngage();
    push (1, record (1.0f, 0.0f, 0, true));
    EXPECT_FALSE (model.flags.engaged);
    EXPECT_FALSE (model.flags.snapshotCaptured);
    EXPECT_FALSE (model.flags.collapsed);
    // Not compared with an exact number, since the first analysis may have reported a clearing as
    // well.
    EXPECT_GT (cleared, 0);
}

TEST_F (ModelFixture, SnapshotNeedsMoreThanOnePointOrAPendingPart)
{
    // With nothing recorded, the call neither delivers a snapshot nor marks one as captured, so a
    // later attempt can still succeed.
    model.captureEvidenceSnapshot();
    EXPECT_TRUE (snapshots.empty());
    EXPECT_FALSE (model.flags.snapshotCaptured);

    push (1024, record (1.0f, 0.0f));
    push (1024, record (2.0f, 0.0f));
    // Three records do not complete a point, but the snapshot must still end on their value: two
    // full points and the pending part make three entries.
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
    // Makes history points at one real record each; the other 1023 pushes repeat the held value.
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
    // Fills up the middle: with the three points before it and the one after, exactly capacity
    // points are written and the next goes to slot 0.
    point (0.0f, capacity - 4);
    point (8.0f, 1); // the last slot of the ring
    point (9.0f, 1); // slot 0
    point (10.0f, 1); // the newest, slot 1
    ASSERT_EQ (model.getPointCount(), capacity + 2);
    // Two points beyond the capacity leave the write index at 2, which is also the slot of the
    // oldest point still kept, the 7.0.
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

// The model starts folded. Switching leveling on opens it by the time the next record has been
// taken.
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
    // An analysis takes precedence over the phase: the record still says phase 1, but the summary
    // reads ANALYZING instead of HOLD.
    push (1, record (2.0f, 1.0f, 0, true));
    EXPECT_TRUE (model.getSummaryText().startsWith ("ANALYZING\n"));

    ASSERT_TRUE (model.isPulseActive());
    // The level rests at 0.5 before the first tick. The ticks then carry it to 1 at the twentieth
    // and down to 0 at the fortieth.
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

    // The analysis goes on in the next record, so only the hidden overlay can have stopped the
    // pulse.
    model.flags.overlayEnabled = false;
    push (1, record (2.0f, 1.0f, 0, true));
    EXPECT_FALSE (model.isPulseActive()) << "a hidden overlay does not pulse";
}

// After a reset the model must look new: no points, no events, folded, and the history filled with
// phase 3. The skip callback runs once, and since the clock never moved, that call cannot come
// from a fold.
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
    // Phase 0 differs from the 3 that the reset left behind. Comparing with that filler would make
    // a false event, so the first real phase is only remembered.
    EXPECT_TRUE (model.getEvents().empty()) << "the first phase after a reset makes no event";
}

namespace
{
/** Two models on one tree and clock, each recording what its callbacks saw. */
struct BatchPair
{
    // One model with a log of its callbacks. The lambdas hold the address of this object, so a
    // Side must stay where it was built.
    struct Side
    {
        // Each reading of the clock also moves it on, so a delayed fold falls within a batch
        // and the two sides agree only when they read it at the same records.
        explicit Side (juce::AudioProcessorValueTreeState& tree, double& clockMs)
            : model (tree, [this, &clockMs] { return clockMs + 0.1 * (double) ++clockReads; })
        {
            model.refreshEventLabels();
            model.onSnapshot = [this] (EvidenceSnapshot&& s) { snapshots.push_back (std::move (s)); };
            model.onSkipPendingRecords = [this] { ++skips; };
            model.onEvidenceCleared = [this] { ++cleared; };
            model.onPulseChanged = [this] { ++pulses; };
        }

        // Declared before the model so that it is already zero if the model reads the clock while
        // being built. Each read adds 0.1 ms: a side that read ten times more would be a
        // millisecond ahead.
        int64_t clockReads = 0;
        AdaptTimelineModel model;
        std::vector<EvidenceSnapshot> snapshots;
        int skips = 0, cleared = 0, pulses = 0;
    };

    /** A float's bits: a NaN phase must come out as the same NaN. */
    static uint32_t bits (float v)
    {
        // NaN is unequal to itself, so comparing floats directly would fail on matching NaN
        // phases. Copying the bytes avoids that, and also tells 0.0 from -0.0.
        uint32_t b = 0;
        std::memcpy (&b, &v, sizeof (b));
        return b;
    }

    // Sizes are compared with ASSERT before their elements, so a mismatch stops here and does not
    // read past the shorter list. The chunk number in the messages shows where the two sides first
    // parted.
    static void expectSame (const Side& a, const Side& b, int chunk)
    {
        const auto &x = a.model, &y = b.model;
        ASSERT_EQ (x.getPointCount(), y.getPointCount()) << chunk;
        EXPECT_EQ (x.getWriteIndex(), y.getWriteIndex()) << chunk;
        EXPECT_EQ (x.getSubSampleCounter(), y.getSubSampleCounter()) << chunk;
        EXPECT_EQ (x.getHistoryEpoch(), y.getHistoryEpoch()) << chunk;
        // Before the ring has wrapped only the first slots hold points; after that all of them do.
        const auto n = (int) std::min<int64_t> (x.getPointCount(), AdaptTimelineModel::capacity);
        for (int i = 0; i < n; ++i)
        {
            // Walks from the oldest point to the newest. With two points beyond the capacity and
            // the write index at 2, i = 0 gives 2 - capacity, which wraps to slot 2.
            const auto slot = AdaptTimelineModel::wrap ((int64_t) x.getWriteIndex() - n + i);
            ASSERT_EQ (x.historyCounter (slot), y.historyCounter (slot)) << chunk << " point " << i;
            for (int c = 0; c < AdaptTimelineModel::columnCount; ++c)
                ASSERT_EQ (bits (x.historyValue (c, slot)), bits (y.historyValue (c, slot))) << chunk << " point " << i << " column " << c;
        }

        const auto &ex = x.getEvents(), &ey = y.getEvents();
        ASSERT_EQ (ex.size(), ey.size()) << chunk;
        for (size_t i = 0; i < ex.size(); ++i)
        {
            EXPECT_EQ (ex[i].pointIndex, ey[i].pointIndex) << chunk << " event " << i;
            EXPECT_EQ (ex[i].kind, ey[i].kind) << chunk << " event " << i;
            EXPECT_EQ (ex[i].code, ey[i].code) << chunk << " event " << i;
            EXPECT_EQ (ex[i].label, ey[i].label) << chunk << " event " << i;
            EXPECT_EQ (ex[i].sampleCounter, ey[i].sampleCounter) << chunk << " event " << i;
        }

        const auto &cx = x.current(), &cy = y.current();
        EXPECT_EQ (bits (cx.drive), bits (cy.drive)) << chunk;
        EXPECT_EQ (bits (cx.phase), bits (cy.phase)) << chunk;
        EXPECT_EQ (cx.sampleCounter, cy.sampleCounter) << chunk;
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ (bits (cx.laneDrive[i]), bits (cy.laneDrive[i])) << chunk;
            EXPECT_EQ (bits (cx.laneAccel[i]), bits (cy.laneAccel[i])) << chunk;
        }
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (bits (cx.lastLaneDrive[i]), bits (cy.lastLaneDrive[i])) << chunk << " lane " << i;
        EXPECT_EQ (cx.shadowStart, cy.shadowStart) << chunk;
        EXPECT_EQ (cx.laneBWaiting, cy.laneBWaiting) << chunk;
        EXPECT_EQ (cx.shadowLaneB, cy.shadowLaneB) << chunk;
        EXPECT_EQ (cx.analysing, cy.analysing) << chunk;
        EXPECT_EQ (cx.grEngagementCount, cy.grEngagementCount) << chunk;
        EXPECT_EQ (cx.rewindStatus, cy.rewindStatus) << chunk;

        const auto &fx = x.flags, &fy = y.flags;
        // Both arrays list the flags in the same order, so a reported flag number is a position in
        // this list. A new flag must be added to both.
        const bool bx[] = { fx.analysisSeen, fx.engaged, fx.autoCollapsed, fx.historyDiscarded, fx.evidenceShown, fx.snapshotCaptured,
            fx.collapsed, fx.userExpanded, fx.userCollapsed, fx.advancedShown, fx.inputLevelingCached, fx.overlayEnabled };
        const bool by[] = { fy.analysisSeen, fy.engaged, fy.autoCollapsed, fy.historyDiscarded, fy.evidenceShown, fy.snapshotCaptured,
            fy.collapsed, fy.userExpanded, fy.userCollapsed, fy.advancedShown, fy.inputLevelingCached, fy.overlayEnabled };
        for (size_t i = 0; i < std::size (bx); ++i)
            EXPECT_EQ (bx[i], by[i]) << chunk << " flag " << i;
        // Compared exactly: the timer start comes from the clock, and the clock depends on the
        // number of reads, so a batch that engages at the wrong record shows up here.
        EXPECT_EQ (fx.collapseTimerStartMs, fy.collapseTimerStartMs) << chunk;
        EXPECT_EQ (x.isPulseActive(), y.isPulseActive()) << chunk;
        EXPECT_EQ (x.isCollapsePending(), y.isCollapsePending()) << chunk;

        ASSERT_EQ (a.snapshots.size(), b.snapshots.size()) << chunk;
        for (size_t s = 0; s < a.snapshots.size(); ++s)
            for (int c = 0; c < EvidenceSnapshot::columnCount; ++c)
            {
                const auto &sa = a.snapshots[s].columns[c], &sb = b.snapshots[s].columns[c];
                ASSERT_EQ (sa.size(), sb.size()) << chunk << " snapshot " << s;
                for (size_t k = 0; k < sa.size(); ++k)
                    ASSERT_EQ (bits (sa[k]), bits (sb[k])) << chunk << " snapshot " << s << " column " << c << " point " << k;
            }
        EXPECT_EQ (a.skips, b.skips) << chunk;
        EXPECT_EQ (a.cleared, b.cleared) << chunk;
        EXPECT_EQ (a.pulses, b.pulses) << chunk;
        // The strictest check of timing: a batch may not save or add a clock reading compared with
        // the single pushes, or later folds would drift apart.
        EXPECT_EQ (a.clockReads, b.clockReads) << chunk;
    }
};
} // namespace

// A batch must leave the model exactly as the same records pushed one by one: history points,
// events, held sample, flags, snapshots and callbacks, through analyses, engagement, folds, the
// user's unfolding and parameter changes, with runs of like records between the edges.
TEST_F (ModelFixture, ABatchEqualsTheSameRecordsPushedOneByOne)
{
    // Both sides share the tree and the base time, but each counts its own clock reads.
    BatchPair::Side single (tree, clockMs), batched (tree, clockMs);
    juce::Random random (4242);
    uint64_t counter = 1;

    // Each stage: records per chunk, chunks, and how the stream behaves.
    struct Stage
    {
        int records, chunks;
        bool analysing;
        int engagement;
        float phaseChangeChance, flagChance, zeroLaneChance;
    };
    // The stages give 22 chunks, numbered 0 to 21 across the table: the first analysis is 2 to 4,
    // the first engaged stage 5 to 10, the last stage 16 to 21. The chunk numbers tested below
    // rely on this.
    const Stage stages[] = {
        { 3000, 2, false, 0, 0.0005f, 0.001f, 0.3f }, // idle, long runs
        { 5000, 3, true, 0, 0.002f, 0.004f, 0.5f }, // an analysis with phases and events
        { 4000, 6, false, 10, 0.001f, 0.002f, 0.0f }, // engaged: the fold comes after 3 s
        { 2500, 3, false, 10, 0.05f, 0.05f, 1.0f }, // folded, busy edges, lanes at zero
        { 3000, 2, true, 0, 0.0f, 0.0f, 0.1f }, // a second analysis, one long run
        { 3000, 6, false, 7, 0.01f, 0.01f, 0.2f }, // engaged again, folded, unfolded by the user
    };

    // Lives outside the loops, so fields that are not redrawn keep their value from one record to
    // the next. That is what makes the long runs of like records.
    DspStateRecord r;
    r.stateCode = 3.0f;
    int chunkNumber = 0;
    for (const auto& stage : stages)
    {
        for (int chunk = 0; chunk < stage.chunks; ++chunk, ++chunkNumber)
        {
            std::vector<DspStateRecord> records;
            for (int i = 0; i < stage.records; ++i)
            {
                // One change in eight gives a NaN. The others give a whole code from 0 to 3 plus
                // less than 0.3, so the float varies while the rounded phase stays the same.
                if (random.nextFloat() < stage.phaseChangeChance)
                    r.stateCode = random.nextInt (8) == 0 ? std::numeric_limits<float>::quiet_NaN() : (float) random.nextInt (4) + 0.3f * random.nextFloat();
                // Redrawn on each record, edge or not: a batch that labelled a hold with the
                // reason of a neighbouring record would give a different event.
                r.rampEndReason = random.nextInt (4);
                if (random.nextFloat() < stage.flagChance)
                    r.eventFlags = random.nextInt (4);
                if (random.nextFloat() < stage.flagChance)
                    r.snapshotFlag1 = (uint8_t) random.nextInt (2);
                if (random.nextFloat() < stage.flagChance)
                    r.snapshotFlag3 = (uint8_t) random.nextInt (2);
                r.snapshotFlag2 = (uint8_t) random.nextInt (2);
                r.snapshotCounter1 = 1 + random.nextInt (3);
                r.snapshotCounter2 = random.nextInt (5);
                r.snapshotFlag4 = stage.analysing ? 1 : 0;
                // The engagement count crosses the requirement now and then within a stage.
                r.snapshotCounter3 = stage.engagement > 0 && random.nextFloat() < 0.999f ? stage.engagement : 0;
                // The drive changes on each record even inside a run, so a batch cannot treat the
                // run as one repeated record and must still end on the last value.
                r.adaptiveDriveOffsetDb = 6.0f * random.nextFloat();
                r.sampleIndex = counter++;
                // A lane is now and then drawn below 0.00005 and otherwise from -0.5 to 0.5, so
                // values next to zero and clearly nonzero ones follow each other within a run.
                for (int lane = 0; lane < 12; ++lane)
                    r.snapshotValues[lane] = random.nextFloat() < stage.zeroLaneChance ? 0.00005f * random.nextFloat() : random.nextFloat() - 0.5f;
                records.push_back (r);
            }

            // The whole chunk goes to the single side first; the batched side then gets the same
            // stored records.
            for (const auto& each : records)
                single.model.pushDspState (true, each);
            // Batches of 1 to 700 records, cut at the chunk's end, start and stop at arbitrary
            // places within a point or a run. A call may take fewer than offered, so the loop
            // advances by what it reports.
            for (int i = 0; i < (int) records.size();)
            {
                const auto taken = batched.model.pushDspStates (records.data() + i, std::min (1 + random.nextInt (700), (int) records.size() - i));
                // A return of zero would leave i unchanged and the loop would never end.
                ASSERT_GE (taken, 1);
                i += taken;
            }
            BatchPair::expectSame (single, batched, chunkNumber);

            // Between ticks: time passes, and now and then the user or the host acts.
            clockMs += 1000.0;
            // Done after the comparison and between chunks, so both models meet the change at the
            // same record. It lowers the requirement to 5 just before the engaged stage.
            if (chunkNumber == 4)
                setPlain ("adaptGrEngagementEvals", 5.0f);
            if (chunkNumber == 12)
                setPlain ("inputLevelingEnabled", 1.0f);
            // By now the last stage has seen three seconds pass since its start. The user's
            // unfolding is set on both sides, and the two chunks that follow are recorded again.
            if (chunkNumber == 19)
                for (auto* side : { &single, &batched })
                {
                    side->model.flags.collapsed = false;
                    side->model.flags.userExpanded = true;
                }
        }
    }

    // The stream went through what it was meant to: events, a fold, snapshots.
    EXPECT_GE (single.skips, 2);
    // These checks look at the single side only, because expectSame has just found the batched
    // side equal. They guard against a stream that stays too quiet to prove anything.
    EXPECT_FALSE (single.snapshots.empty());
    EXPECT_GT (single.model.getPointCount(), 2) << "the user's unfolding records again";
    EXPECT_FALSE (single.model.getEvents().empty());
    EXPECT_GT (single.cleared, 0);
}
