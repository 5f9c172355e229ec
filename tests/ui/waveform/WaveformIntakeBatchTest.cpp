#include "support/AllocationCounter.h"
#include "support/BareProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/waveform/WaveformAdaptTimelineOverlay.h"
#include "ui/waveform/WaveformViewCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

namespace
{
struct BatchTestWaveformFifo : WaveformFifo
{
    using WaveformFifo::getSlot;
};
struct BatchTestStateFifo : DspStateFifo
{
    using DspStateFifo::getSlot;
};

juce::AudioProcessorValueTreeState::ParameterLayout batchTestLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "inputLevelingEnabled", 1 }, "leveling", false));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "adaptGrEngagementEvals", 1 }, "evals", 1, 16, 2));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "current_language", 1 }, "language", 0, 6, 0));
    return layout;
}

/** One view's two rings and timeline overlay. The overlay's clock moves on every read, so a
    delayed fold (and its skip of the rings) can fall on any record of a drain; both sides read it
    equally often, as a batch reads the clock as often as the same records one by one. */
struct ViewSide
{
    explicit ViewSide (juce::AudioProcessorValueTreeState& tree)
        : overlay (tree, {}, [this]
            { return clockMs += 0.5; })
    {
        overlay.setBounds (0, 0, 600, 300);
    }

    std::unique_ptr<BatchTestWaveformFifo> waveform = std::make_unique<BatchTestWaveformFifo>();
    std::unique_ptr<BatchTestStateFifo> state = std::make_unique<BatchTestStateFifo>();
    double clockMs = 1000.0;
    int skips = 0;
    WaveformAdaptTimelineOverlay overlay;
};

double stoppedClock()
{
    return 0.0;
}

/** The view's intake as it was: each state pushed on its own, then its sample; a skip the
    overlay asks for moves both readers and drops the half-built column at once. */
struct PerRecordView : WaveformRingIntake::Sink
{
    explicit PerRecordView (ViewSide& s)
        : side (s)
        , intake (s.waveform.get(), 0, s.state.get(), 0, stoppedClock)
    {
        side.overlay.onSkipPendingRecords = [this]
        {
            ++side.skips;
            if (side.waveform->getNumReady (0) > 0)
                ++skipsWithBacklog;
            intake.skipBacklog();
            history.resetAccumulator();
        };
    }
    ~PerRecordView() override { side.overlay.onSkipPendingRecords = nullptr; }

    void takeState (bool valid, const DspStateRecord& r) override
    {
        side.overlay.pushDspState (valid, r);
        invalidStates += valid ? 0 : 1;
    }
    void takeSample (const WaveformRecord& r) override
    {
        history.addSample (r, -16.0f, [] (const WaveformColumn&) {});
    }
    void startFreshColumn() override { history.resetAccumulator(); }

    int drain (WaveformRingIntake::Limits limits) { return intake.drain (*this, limits); }

    ViewSide& side;
    WaveformRingIntake intake;
    WaveformColumnHistory history { WaveformColumnHistory::Levels::clampedToPlot };
    int skipsWithBacklog = 0, invalidStates = 0;
};

/** The editor's own path: the view core's batched intake into the same kind of overlay. */
struct BatchedView
{
    explicit BatchedView (ViewSide& s)
        : side (s)
    {
        core.setSources (s.waveform.get(), 0, s.state.get(), 0, stoppedClock);
        core.attach (nullptr, nullptr, &s.overlay);
        auto skip = s.overlay.onSkipPendingRecords;
        s.overlay.onSkipPendingRecords = [this, skip]
        {
            ++side.skips;
            skip();
        };
    }

    ViewSide& side;
    WaveformViewCore core { WaveformColumnHistory::Levels::clampedToPlot, false };
};

uint32_t bitsOf (float v)
{
    uint32_t b;
    std::memcpy (&b, &v, sizeof (b));
    return b;
}

void expectSameHistory (const WaveformColumnHistory& x, const WaveformColumnHistory& y, const std::string& where)
{
    ASSERT_EQ (x.getCount(), y.getCount()) << where;
    const auto n = (int) std::min<int64_t> (x.getCount(), 600);
    std::vector<float> xi, xo, xg, yi, yo, yg;
    ASSERT_EQ (x.copyLastAll (n, 0, xi, xo, xg), y.copyLastAll (n, 0, yi, yo, yg)) << where;
    for (size_t i = 0; i < xi.size(); ++i)
    {
        ASSERT_EQ (bitsOf (xi[i]), bitsOf (yi[i])) << where << " column " << i;
        ASSERT_EQ (bitsOf (xo[i]), bitsOf (yo[i])) << where << " column " << i;
        ASSERT_EQ (bitsOf (xg[i]), bitsOf (yg[i])) << where << " column " << i;
    }
}

void expectSameTimeline (const ViewSide& a, const ViewSide& b, const std::string& where)
{
    const auto &x = a.overlay.getModel(), &y = b.overlay.getModel();
    ASSERT_EQ (x.getPointCount(), y.getPointCount()) << where;
    ASSERT_EQ (x.getWriteIndex(), y.getWriteIndex()) << where;
    ASSERT_EQ (x.getSubSampleCounter(), y.getSubSampleCounter()) << where;
    ASSERT_EQ (x.getHistoryEpoch(), y.getHistoryEpoch()) << where;
    const auto points = (int) std::min<int64_t> (x.getPointCount(), 300);
    for (int p = 1; p <= points; ++p)
    {
        const auto slot = AdaptTimelineModel::wrap ((int64_t) x.getWriteIndex() - p);
        for (int c = 0; c < AdaptTimelineModel::columnCount; ++c)
            ASSERT_EQ (bitsOf (x.historyValue (c, slot)), bitsOf (y.historyValue (c, slot))) << where << " point " << p << " column " << c;
        ASSERT_EQ (x.historyCounter (slot), y.historyCounter (slot)) << where << " point " << p;
    }

    ASSERT_EQ (x.getEvents().size(), y.getEvents().size()) << where;
    for (size_t i = 0; i < x.getEvents().size(); ++i)
    {
        const auto &ex = x.getEvents()[i], &ey = y.getEvents()[i];
        EXPECT_EQ (ex.pointIndex, ey.pointIndex) << where << " event " << i;
        EXPECT_EQ (ex.kind, ey.kind) << where << " event " << i;
        EXPECT_EQ (ex.code, ey.code) << where << " event " << i;
        EXPECT_EQ (ex.label, ey.label) << where << " event " << i;
        EXPECT_EQ (ex.sampleCounter, ey.sampleCounter) << where << " event " << i;
    }

    const auto &cx = x.current(), &cy = y.current();
    EXPECT_EQ (bitsOf (cx.drive), bitsOf (cy.drive)) << where;
    EXPECT_EQ (bitsOf (cx.phase), bitsOf (cy.phase)) << where;
    EXPECT_EQ (cx.sampleCounter, cy.sampleCounter) << where;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (bitsOf (cx.laneDrive[i]), bitsOf (cy.laneDrive[i])) << where << " lane " << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (bitsOf (cx.lastLaneDrive[i]), bitsOf (cy.lastLaneDrive[i])) << where << " lane " << i;
    EXPECT_EQ (cx.analysing, cy.analysing) << where;
    EXPECT_EQ (cx.grEngagementCount, cy.grEngagementCount) << where;

    const auto &fx = x.flags, &fy = y.flags;
    const bool bx[] = { fx.analysisSeen, fx.engaged, fx.autoCollapsed, fx.historyDiscarded, fx.evidenceShown, fx.snapshotCaptured,
        fx.collapsed, fx.userExpanded, fx.userCollapsed, fx.inputLevelingCached };
    const bool by[] = { fy.analysisSeen, fy.engaged, fy.autoCollapsed, fy.historyDiscarded, fy.evidenceShown, fy.snapshotCaptured,
        fy.collapsed, fy.userExpanded, fy.userCollapsed, fy.inputLevelingCached };
    for (size_t i = 0; i < std::size (bx); ++i)
        EXPECT_EQ (bx[i], by[i]) << where << " flag " << i;
    EXPECT_EQ (fx.collapseTimerStartMs, fy.collapseTimerStartMs) << where;
    EXPECT_EQ (x.isPulseActive(), y.isPulseActive()) << where;
    EXPECT_EQ (a.skips, b.skips) << where;
    EXPECT_EQ (a.clockMs, b.clockMs) << where;
}

/** Writes the same samples, state records and faults into several views' rings. */
struct StreamWriter
{
    std::vector<ViewSide*> sides;
    juce::Random random { 9173 };
    uint64_t nextIndex = 40000;
    DspStateRecord state;
    int drops = 0;

    struct Stage
    {
        bool analysing;
        int engagement;
        float phaseChangeChance, flagChance;
    };

    void nextState (const Stage& stage)
    {
        auto& r = state;
        if (random.nextFloat() < stage.phaseChangeChance)
            r.stateCode = random.nextInt (8) == 0 ? std::numeric_limits<float>::quiet_NaN() : (float) random.nextInt (4) + 0.3f * random.nextFloat();
        r.rampEndReason = random.nextInt (4);
        if (random.nextFloat() < stage.flagChance)
            r.eventFlags = random.nextInt (4);
        if (random.nextFloat() < stage.flagChance)
            r.snapshotFlag1 = (uint8_t) random.nextInt (2);
        if (random.nextFloat() < stage.flagChance)
            r.snapshotFlag3 = (uint8_t) random.nextInt (2);
        if (random.nextFloat() < stage.flagChance)
            r.snapshotCounter1 = random.nextInt (4);
        r.snapshotFlag4 = stage.analysing ? 1 : 0;
        r.snapshotCounter3 = stage.engagement > 0 && random.nextFloat() < 0.998f ? stage.engagement : 0;
        // A block's records share a drive; now and then a new block.
        if (random.nextInt (64) == 0)
            r.adaptiveDriveOffsetDb = 6.0f * random.nextFloat();
        for (int lane = 0; lane < 12; ++lane)
            if (random.nextInt (200) == 0)
                r.snapshotValues[lane] = random.nextBool() ? 0.00005f : random.nextFloat() - 0.5f;
    }

    /** The input rises sample by sample, so a column's input level is that of its last sample:
        a sample handed over in the wrong column or order shows. */
    WaveformRecord nextSample()
    {
        const auto rising = 0.2f + 0.8f * (float) (nextIndex % 65536) / 65536.0f;
        const auto level = random.nextFloat() * 1.6f - 0.8f;
        return { rising, rising, 0.7f * level, level, 0.4f + 0.6f * random.nextFloat(), 1.0f, nextIndex };
    }

    /** `count` samples, each its waveform record then its state record (the feed's order);
        `dropStateOf` leaves out the state record of that one (the state ring runs ahead). */
    void write (int count, const Stage& stage, int dropStateOf = -1)
    {
        for (int i = 0; i < count; ++i, ++nextIndex)
        {
            nextState (stage);
            const auto sample = nextSample();
            auto s = state;
            s.sampleIndex = nextIndex;
            for (auto* side : sides)
            {
                side->waveform->push (sample);
                if (i != dropStateOf)
                    side->state->push (s);
            }
            if (i == dropStateOf)
                ++drops;
        }
    }

    /** A state record of an older sample first (the state reader one behind): read past. */
    void writeStaleState()
    {
        auto s = state;
        s.sampleIndex = nextIndex - 1;
        for (auto* side : sides)
            side->state->push (s);
    }

    /** The writer jumps ahead as when it lapped the reader. */
    void jump (uint64_t by) { nextIndex += by; }

    /** The state record `back` from the newest is caught half-written. */
    void tearState (int back)
    {
        for (auto* side : sides)
            side->state->getSlot (side->state->getWriteIndex() - back).beginWrite();
    }
    void tearWaveform (int back, bool torn)
    {
        for (auto* side : sides)
        {
            auto& slot = side->waveform->getSlot (side->waveform->getWriteIndex() - back);
            torn ? slot.beginWrite() : slot.endWrite();
        }
    }
};

/** A sink that batches and allocates nothing, for the intake's own allocations. */
struct CountingBatchSink : WaveformRingIntake::Sink
{
    void takeState (bool, const DspStateRecord&) override { ++single; }
    void takeSample (const WaveformRecord&) override { ++samples; }
    void startFreshColumn() override {}
    bool takesBatches() const noexcept override { return true; }
    int takeRecords (const DspStateRecord*, const WaveformRecord*, int count) override
    {
        ++batches;
        samples += count;
        return count;
    }
    int single = 0, samples = 0, batches = 0;
};
} // namespace

// The editor's batched intake must leave a view exactly as the same rings read one record at a
// time: through analyses, engagement, delayed folds that skip the rings in the middle of a drain,
// laps, out-of-step readers, torn records, the user unfolding, and drain limits of every size.
TEST (WaveformIntakeBatch, TheBatchedViewEqualsTheSameRingsReadOneRecordAtATime)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    BareProcessor owner;
    juce::AudioProcessorValueTreeState tree { owner, nullptr, "Parameters", batchTestLayout() };
    ViewSide referenceSide (tree), batchedSide (tree);
    PerRecordView reference (referenceSide);
    BatchedView batched (batchedSide);
    referenceSide.overlay.localeChanged();
    batchedSide.overlay.localeChanged();

    StreamWriter writer;
    writer.sides = { &referenceSide, &batchedSide };
    juce::Random random (5150);

    using Stage = StreamWriter::Stage;
    const Stage idle { false, 0, 0.001f, 0.002f }, analysing { true, 0, 0.003f, 0.004f }, engaged { false, 10, 0.002f, 0.003f },
        busy { false, 10, 0.05f, 0.05f };
    const Stage* script[] = { &idle, &analysing, &analysing, &engaged, &engaged, &busy, &analysing, &engaged, &busy, &busy,
        &idle, &analysing, &engaged, &engaged, &busy };
    const int limits[] = { 1, 2, 7, 255, 256, 257, 300, 1000, 8192, 1 << 20 };

    auto check = [&] (const std::string& where)
    {
        EXPECT_EQ (reference.intake.getLapCount(), batched.core.getIntake()->getLapCount()) << where;
        EXPECT_EQ (reference.intake.getResyncCount(), batched.core.getIntake()->getResyncCount()) << where;
        EXPECT_EQ (referenceSide.waveform->getNumReady (0), batchedSide.waveform->getNumReady (0)) << where;
        EXPECT_EQ (referenceSide.state->getNumReady (0), batchedSide.state->getNumReady (0)) << where;
        expectSameHistory (reference.history, batched.core.getHistory(), where);
        expectSameTimeline (referenceSide, batchedSide, where);
    };

    int tick = 0;
    int64_t maxPoints = 0;
    size_t maxEvents = 0;
    for (size_t s = 0; s < std::size (script); ++s)
    {
        const auto& stage = *script[s];
        for (int t = 0; t < 12; ++t, ++tick)
        {
            const auto where = "tick " + std::to_string (tick);
            switch (random.nextInt (12))
            {
                case 0:
                    writer.jump (1 + (uint64_t) random.nextInt (5000));
                    break;
                case 1:
                case 2:
                {
                    const auto n = 1 + random.nextInt (600);
                    writer.write (n, stage, random.nextInt (n));
                    break;
                }
                case 3:
                    writer.writeStaleState();
                    break;
                default:
                    break;
            }
            const auto count = random.nextInt (5) == 0 ? random.nextInt (3) : random.nextInt (2600);
            writer.write (count, stage);
            if (count > 4 && random.nextBool())
                for (int torn = 1 + random.nextInt (4); --torn >= 0;)
                    writer.tearState (1 + random.nextInt (count - 1));
            const auto tornWaveform = count > 4 && random.nextInt (6) == 0;
            const auto tornBack = tornWaveform ? 1 + random.nextInt (count - 1) : 0;
            if (tornWaveform)
                writer.tearWaveform (tornBack, true);

            for (int d = 0, drains = 1 + random.nextInt (3); d < drains; ++d)
            {
                const auto limit = limits[random.nextInt ((int) std::size (limits))];
                const auto one = reference.drain ({ limit, 3.0 });
                const auto other = batched.core.drain ({ limit, 3.0 });
                ASSERT_EQ (one, other) << where << " drain " << d << " limit " << limit;
                check (where + " drain " + std::to_string (d));
                maxPoints = std::max (maxPoints, referenceSide.overlay.getModel().getPointCount());
                maxEvents = std::max (maxEvents, referenceSide.overlay.getModel().getEvents().size());
                if (HasFatalFailure())
                    return;
            }
            if (tornWaveform)
                writer.tearWaveform (tornBack, false);

            // Between ticks time passes, and now and then the user or the host acts.
            referenceSide.clockMs += 40.0;
            batchedSide.clockMs += 40.0;
            if (tick == 30)
                tree.getParameter ("inputLevelingEnabled")->setValueNotifyingHost (1.0f);
            if (tick == 70)
                tree.getParameter ("adaptGrEngagementEvals")->setValueNotifyingHost (0.3f);
            if (tick == 110 || tick == 150)
                for (auto* side : { &referenceSide, &batchedSide })
                    side->overlay.expandTimeline();
        }
    }

    // Once a lap longer than the rings: both start again at the write indexes.
    writer.write (262144 + 999, busy);
    ASSERT_EQ (reference.drain ({ 8192, 3.0 }), batched.core.drain ({ 8192, 3.0 }));
    writer.write (3000, busy);
    ASSERT_EQ (reference.drain ({ 1 << 20, 3.0 }), batched.core.drain ({ 1 << 20, 3.0 }));
    check ("after the long lap");

    // A fold on the last record waiting: nothing is dropped and the next records follow on
    // without a lap, so the column that record's sample started goes on filling.
    writer.write (3000, analysing);
    ASSERT_EQ (reference.drain ({ 1 << 20, 3.0 }), batched.core.drain ({ 1 << 20, 3.0 }));
    writer.write (100, engaged);
    ASSERT_EQ (reference.drain ({ 1 << 20, 3.0 }), batched.core.drain ({ 1 << 20, 3.0 }));
    ASSERT_TRUE (referenceSide.overlay.getModel().isCollapsePending());
    for (auto* side : { &referenceSide, &batchedSide })
        side->clockMs = side->overlay.getModel().flags.collapseTimerStartMs + 3000.0 - 99.75; // due on the 200th read
    const auto skipsBefore = referenceSide.skips;
    const auto lapsBefore = reference.intake.getLapCount();
    writer.write (200, engaged);
    ASSERT_EQ (reference.drain ({ 1 << 20, 3.0 }), batched.core.drain ({ 1 << 20, 3.0 }));
    EXPECT_EQ (referenceSide.skips, skipsBefore + 1);
    writer.write (5000, busy);
    ASSERT_EQ (reference.drain ({ 1 << 20, 3.0 }), batched.core.drain ({ 1 << 20, 3.0 }));
    EXPECT_EQ (reference.intake.getLapCount(), lapsBefore);
    check ("after a fold on the last record");

    // A fold in the middle of a batch that ends at a record whose state is missing: that record
    // was part of the skipped backlog, so it is neither a resync nor taken.
    writer.write (3000, analysing);
    ASSERT_EQ (reference.drain ({ 1 << 20, 3.0 }), batched.core.drain ({ 1 << 20, 3.0 }));
    writer.write (100, engaged);
    ASSERT_EQ (reference.drain ({ 1 << 20, 3.0 }), batched.core.drain ({ 1 << 20, 3.0 }));
    ASSERT_TRUE (referenceSide.overlay.getModel().isCollapsePending());
    for (auto* side : { &referenceSide, &batchedSide })
        side->clockMs = side->overlay.getModel().flags.collapseTimerStartMs + 3000.0 - 49.75; // due on the 100th read
    const auto resyncsBefore = reference.intake.getResyncCount();
    writer.write (150, engaged, 120);
    ASSERT_EQ (reference.drain ({ 1 << 20, 3.0 }), batched.core.drain ({ 1 << 20, 3.0 }));
    EXPECT_EQ (referenceSide.skips, skipsBefore + 2);
    EXPECT_EQ (reference.intake.getResyncCount(), resyncsBefore);
    writer.write (2000, busy);
    ASSERT_EQ (reference.drain ({ 1 << 20, 3.0 }), batched.core.drain ({ 1 << 20, 3.0 }));
    check ("after a fold in a batch cut by a missing state");

    // The stream went through what it was meant to.
    EXPECT_GE (reference.skipsWithBacklog, 2) << "folds that dropped records waiting in the rings";
    EXPECT_GE (reference.intake.getLapCount(), 3);
    EXPECT_GE (reference.intake.getResyncCount(), 2);
    EXPECT_GT (reference.invalidStates, 100);
    EXPECT_GT (maxEvents, 10u);
    EXPECT_GT (maxPoints, 2);
    EXPECT_GE (writer.drops, 4);
    EXPECT_GT (reference.history.getCount(), 100);
}

TEST (WaveformIntakeBatch, ValidRunsGoOverInBatchesAndInvalidStatesOneByOneWithoutAllocating)
{
    auto waveform = std::make_unique<BatchTestWaveformFifo>();
    auto state = std::make_unique<BatchTestStateFifo>();
    WaveformRingIntake intake (waveform.get(), 0, state.get(), 0, stoppedClock);
    CountingBatchSink sink;

    for (uint64_t i = 0; i < 1000; ++i)
    {
        waveform->push (WaveformRecord { 0.1f, 0.1f, 0.1f, 0.1f, 1.0f, 1.0f, 500 + i });
        DspStateRecord s;
        s.sampleIndex = 500 + i;
        state->push (s);
    }
    state->getSlot (state->getWriteIndex() - 300).beginWrite();

    int taken = 0;
    size_t allocated = 0;
    {
        ScopedAllocationCounter allocations;
        taken = intake.drain (sink);
        allocated = allocations.count();
    }
    EXPECT_EQ (taken, 1000);
    EXPECT_EQ (sink.samples, 1000);
    EXPECT_EQ (sink.single, 1) << "the torn state alone";
    // 700 valid records before the torn one (256, 256, 188) and 299 after (256, 43).
    EXPECT_EQ (sink.batches, 5);
    SKIP_UNLESS_COUNTERS_AVAILABLE();
    EXPECT_EQ (allocated, 0u);
}
