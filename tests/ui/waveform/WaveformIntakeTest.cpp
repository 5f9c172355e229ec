#include "ui/waveform/WaveformColumnHistory.h"
#include "ui/waveform/WaveformRingIntake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace
{
/** Rings whose slots a test can leave half-written, as a writer caught mid-record does. */
struct TornableWaveformFifo : WaveformFifo
{
    using WaveformFifo::getSlot;
};
struct TornableStateFifo : DspStateFifo
{
    using DspStateFifo::getSlot;
};

/** Folds what the intake hands over into a history, as a view does, and keeps the states. */
struct HistorySink : WaveformRingIntake::Sink
{
    explicit HistorySink (WaveformColumnHistory::Levels levels) : history (levels) {}

    void takeState (bool valid, const DspStateRecord& r) override { states.push_back ({ valid, r.sampleIndex, r.rampAmountDb }); }
    void takeSample (const WaveformRecord& r) override
    {
        samples.push_back (r.sampleIndex);
        history.addSample (r, -16.0f, [this] (const WaveformColumn&) { ++columnsSeen; });
    }
    void startFreshColumn() override
    {
        ++freshStarts;
        history.resetAccumulator();
    }

    struct State
    {
        bool valid;
        uint64_t sampleIndex;
        float marker;
    };

    WaveformColumnHistory history;
    std::vector<State> states;
    std::vector<uint64_t> samples;
    int columnsSeen = 0, freshStarts = 0;
};

/** One processor's pair of rings with a writer that writes each sample's two records in the
    feed's order, and the records it wrote, for the brute-force side. */
struct RingPair
{
    std::unique_ptr<TornableWaveformFifo> waveform = std::make_unique<TornableWaveformFifo>();
    std::unique_ptr<TornableStateFifo> state = std::make_unique<TornableStateFifo>();
    std::mt19937 random { 1234 };
    uint64_t nextIndex = 1000;
    std::vector<WaveformRecord> written;

    WaveformRecord makeRecord()
    {
        std::uniform_real_distribution<float> level (-1.5f, 1.5f), gain (0.05f, 1.2f);
        std::uniform_int_distribution<int> silent (0, 40);
        WaveformRecord r { level (random), level (random), level (random), level (random), gain (random), gain (random), nextIndex++ };
        if (silent (random) == 0)
            r.inputLeft = r.inputRight = 0.0f;
        if (silent (random) == 0)
            r.outputLeft = r.outputRight = 0.0f;
        return r;
    }

    void writeSamples (int count, bool keep = true)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto r = makeRecord();
            waveform->push (r);
            DspStateRecord s;
            s.rampAmountDb = (float) (r.sampleIndex % 997);
            state->push (s, 3.0f, r.sampleIndex);
            if (keep)
                written.push_back (r);
        }
    }
};

/** A clock that never moves: the tests count records, not time (a loaded machine would end a
    timed tick early). */
double frozenClock()
{
    return 0.0;
}

double bruteLevelDb (double l, double r, bool clamped)
{
    const auto mean = (std::abs (l) + std::abs (r)) / 2.0;
    if (clamped)
        return mean > 0.0 ? std::clamp (20.0 * std::log10 (mean), -16.0, 2.0) : -16.0;
    return mean > 0.0 ? 20.0 * std::log10 (mean) : -1.0e9;
}

/** The columns the records make, computed the plain way: max of levels, min of gain in dB,
    every 1024 records from `first`; a silent unclamped column starts from -100 dB. */
std::vector<WaveformColumn> bruteColumns (const std::vector<WaveformRecord>& records, size_t first, bool clamped)
{
    std::vector<WaveformColumn> columns;
    for (size_t start = first; start + 1024 <= records.size(); start += 1024)
    {
        double in = -100.0, out = -100.0, gr = 0.0;
        for (size_t i = start; i < start + 1024; ++i)
        {
            const auto& r = records[i];
            in = std::max (in, bruteLevelDb (r.inputLeft, r.inputRight, clamped));
            out = std::max (out, bruteLevelDb (r.outputLeft, r.outputRight, clamped));
            const auto g = (double) std::min (r.gainLeft, r.gainRight);
            if (g > 0.0 && g < 1.0)
                gr = std::min (gr, 20.0 * std::log10 (g));
        }
        columns.push_back ({ (float) in, (float) out, (float) gr });
    }
    return columns;
}

void expectHistoryHolds (const WaveformColumnHistory& history, const std::vector<WaveformColumn>& expected)
{
    ASSERT_EQ (history.getCount(), (int64_t) expected.size());
    std::vector<float> in, out, gr;
    ASSERT_EQ (history.copyLastAll ((int) expected.size(), 0, in, out, gr), (int) expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_NEAR (in[i], expected[i].inputDb, 1.0e-3) << "column " << i;
        ASSERT_NEAR (out[i], expected[i].outputDb, 1.0e-3) << "column " << i;
        ASSERT_NEAR (gr[i], expected[i].gainReductionDb, 1.0e-3) << "column " << i;
    }
}
} // namespace

TEST (WaveformIntake, ColumnsMatchBruteForceAcrossTheRingsWrapForBothLevelRules)
{
    for (const auto levels : { WaveformColumnHistory::Levels::clampedToPlot, WaveformColumnHistory::Levels::unclamped })
    {
        RingPair rings;
        // Start just before the write index wraps, with a backlog the intake must skip.
        rings.writeSamples (260000, false);
        WaveformRingIntake intake (rings.waveform.get(), 2, rings.state.get(), 0, frozenClock);
        HistorySink sink (levels);

        std::uniform_int_distribution<int> chunk (1, 6000), limit (1, 8192);
        while (rings.written.size() < 150000)
        {
            rings.writeSamples (chunk (rings.random));
            intake.drain (sink, { limit (rings.random), 1000.0 });
        }
        while (intake.drain (sink, { 8192, 1000.0 }) > 0)
        {
        }

        ASSERT_EQ (sink.samples.size(), rings.written.size());
        EXPECT_EQ (sink.samples.front(), rings.written.front().sampleIndex);
        expectHistoryHolds (sink.history, bruteColumns (rings.written, 0, levels == WaveformColumnHistory::Levels::clampedToPlot));

        // Every sample came with its own state record.
        ASSERT_EQ (sink.states.size(), sink.samples.size());
        for (size_t i = 0; i < sink.states.size(); ++i)
            ASSERT_TRUE (sink.states[i].valid && sink.states[i].sampleIndex == sink.samples[i]) << i;
        EXPECT_EQ (intake.getLapCount(), 0);
        EXPECT_EQ (intake.getResyncCount(), 0);
    }
}

TEST (WaveformIntake, SilenceIsMinus100DbUnclampedAndTheFloorClamped)
{
    for (const auto& [levels, expected] : { std::pair { WaveformColumnHistory::Levels::unclamped, -100.0f }, std::pair { WaveformColumnHistory::Levels::clampedToPlot, -16.0f } })
    {
        WaveformColumnHistory history (levels);
        std::vector<WaveformColumn> got;
        for (uint64_t i = 0; i < 1024; ++i)
            history.addSample (WaveformRecord { 0, 0, 0, 0, 1, 1, i }, -16.0f, [&] (const WaveformColumn& c) { got.push_back (c); });
        ASSERT_EQ (got.size(), 1u);
        EXPECT_EQ (got[0].inputDb, expected);
        EXPECT_EQ (got[0].outputDb, expected);
        EXPECT_EQ (got[0].gainReductionDb, 0.0f);
    }
}

TEST (WaveformIntake, AWaveformRecordWaitsForTheStateRecordOfItsSample)
{
    // Guards against a reader that takes a waveform record while the writer stands between the
    // sample's two records, and so stays one state record behind for good.
    RingPair rings;
    WaveformRingIntake intake (rings.waveform.get(), 2, rings.state.get(), 0, frozenClock);
    HistorySink sink (WaveformColumnHistory::Levels::unclamped);

    rings.writeSamples (10);
    const auto half = rings.makeRecord();
    rings.waveform->push (half);
    EXPECT_EQ (intake.drain (sink), 10);
    EXPECT_EQ (intake.drain (sink), 0);

    DspStateRecord s;
    rings.state->push (s, 3.0f, half.sampleIndex);
    rings.writeSamples (5);
    EXPECT_EQ (intake.drain (sink), 6);
    ASSERT_EQ (sink.states.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (sink.states[i].sampleIndex, sink.samples[i]);
    EXPECT_EQ (intake.getResyncCount(), 0);
}

TEST (WaveformIntake, ReadersOutOfStepStartAgainTogether)
{
    RingPair rings;
    WaveformRingIntake intake (rings.waveform.get(), 2, rings.state.get(), 0, frozenClock);
    HistorySink sink (WaveformColumnHistory::Levels::unclamped);

    // State one behind (its reader was left where a skip found the writer between records):
    // it catches up by reading on, nothing is lost.
    const auto first = rings.makeRecord();
    DspStateRecord s;
    rings.state->push (s, 3.0f, first.sampleIndex - 1);
    rings.waveform->push (first);
    rings.state->push (s, 3.0f, first.sampleIndex);
    rings.writeSamples (3);
    EXPECT_EQ (intake.drain (sink), 4);
    EXPECT_EQ (intake.getResyncCount(), 0);

    // State ahead: both restart at the write indexes with a fresh column.
    rings.writeSamples (2000);
    DspStateRecord extra;
    bool ok = false;
    ASSERT_TRUE (rings.state->readRecord (0, extra, ok));
    EXPECT_EQ (intake.drain (sink), 0);
    EXPECT_EQ (intake.getResyncCount(), 1);
    EXPECT_EQ (sink.freshStarts, 1);
    EXPECT_EQ (rings.waveform->getNumReady (2), 0);
    EXPECT_EQ (rings.state->getNumReady (0), 0);

    const auto resumeAt = rings.written.size();
    rings.writeSamples (3000);
    EXPECT_EQ (intake.drain (sink), 3000);
    for (size_t i = 0; i < sink.states.size(); ++i)
        ASSERT_EQ (sink.states[i].sampleIndex, sink.samples[i]);

    // The columns after the restart are those of the audio after it, none mixed with before.
    expectHistoryHolds (sink.history, bruteColumns (rings.written, resumeAt, false));
}

TEST (WaveformIntake, ATornStateRecordIsHandedOnAsInvalidAndTheReadersStayInStep)
{
    RingPair rings;
    WaveformRingIntake intake (rings.waveform.get(), 2, rings.state.get(), 0, frozenClock);
    HistorySink sink (WaveformColumnHistory::Levels::unclamped);

    rings.writeSamples (3);
    rings.state->getSlot (rings.state->getWriteIndex() - 2).beginWrite();
    EXPECT_EQ (intake.drain (sink), 3);
    ASSERT_EQ (sink.states.size(), 3u);
    EXPECT_TRUE (sink.states[0].valid);
    EXPECT_FALSE (sink.states[1].valid);
    EXPECT_EQ (sink.states[1].sampleIndex, sink.samples[0]) << "the last good record is held";
    EXPECT_TRUE (sink.states[2].valid);
    EXPECT_EQ (sink.states[2].sampleIndex, sink.samples[2]);
    EXPECT_EQ (intake.getResyncCount(), 0);
}

TEST (WaveformIntake, ATornWaveformRecordEndsTheTickAndIsReadNextTime)
{
    RingPair rings;
    WaveformRingIntake intake (rings.waveform.get(), 2, rings.state.get(), 0, frozenClock);
    HistorySink sink (WaveformColumnHistory::Levels::unclamped);

    rings.writeSamples (4);
    auto& slot = rings.waveform->getSlot (rings.waveform->getWriteIndex() - 2);
    slot.beginWrite();
    EXPECT_EQ (intake.drain (sink), 2);
    slot.endWrite();
    EXPECT_EQ (intake.drain (sink), 2);
    ASSERT_EQ (sink.samples.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (sink.samples[i], rings.written[i].sampleIndex);
}

TEST (WaveformIntake, ALappedReaderSkipsToNowAndStartsAFreshColumn)
{
    // Guards against a reader left over a ring's length (paused, hidden) reading the slots the
    // writer overwrote as if they were in order.
    for (const int away : { 262144, 262144 + 1, 262144 + 5000, 2 * 262144 + 77 })
    {
        RingPair rings;
        WaveformRingIntake intake (rings.waveform.get(), 2, rings.state.get(), 0, frozenClock);
        HistorySink sink (WaveformColumnHistory::Levels::unclamped);

        rings.writeSamples (1500);
        intake.drain (sink);
        ASSERT_EQ (sink.history.getCount(), 1);

        rings.writeSamples (away, false);
        rings.written.clear();
        rings.writeSamples (1); // the writer is past the reader once more
        intake.drain (sink);
        EXPECT_EQ (intake.getLapCount(), 1) << away;
        EXPECT_EQ (sink.freshStarts, 1);

        rings.written.clear();
        rings.writeSamples (5000);
        intake.drain (sink);
        const auto fresh = bruteColumns (rings.written, 0, false);
        ASSERT_EQ (sink.history.getCount(), 1 + (int64_t) fresh.size()) << away;
        std::vector<float> out;
        sink.history.copyLast (WaveformColumnHistory::Trace::output, (int) fresh.size(), 0, out);
        for (size_t i = 0; i < fresh.size(); ++i)
            EXPECT_NEAR (out[i], fresh[i].outputDb, 1.0e-3);
    }
}

TEST (WaveformIntake, ConstructionAndSkipBacklogLeaveOldAudioUnread)
{
    RingPair rings;
    rings.writeSamples (5000, false);
    WaveformRingIntake intake (rings.waveform.get(), 1, rings.state.get(), 1, frozenClock);
    HistorySink sink (WaveformColumnHistory::Levels::unclamped);
    EXPECT_EQ (intake.drain (sink), 0);

    rings.writeSamples (700, false);
    intake.skipBacklog();
    rings.writeSamples (3);
    EXPECT_EQ (intake.drain (sink), 3);
    EXPECT_EQ (sink.samples.front(), rings.written.front().sampleIndex);
}

TEST (WaveformIntake, LimitsEndATickAndTheRestFollowsNextTick)
{
    RingPair rings;
    double now = 0.0, perLook = 0.0;
    WaveformRingIntake intake (rings.waveform.get(), 2, rings.state.get(), 0, [&] { return now += perLook; });
    HistorySink sink (WaveformColumnHistory::Levels::unclamped);

    rings.writeSamples (20000);
    EXPECT_EQ (intake.drain (sink), 8192);
    // 0.01 ms a look at the clock: the time budget ends the tick first.
    perLook = 0.01;
    EXPECT_NEAR (intake.drain (sink, { 8192, 1.0 }), 100, 1);
    perLook = 0.0;
    while (intake.drain (sink) > 0)
    {
    }
    EXPECT_EQ (sink.samples.size(), 20000u);
}

TEST (WaveformIntake, WithoutAStateRingOnlyWaveformRecordsAreRead)
{
    RingPair rings;
    WaveformRingIntake intake (rings.waveform.get(), 0, nullptr, 0, frozenClock);
    HistorySink sink (WaveformColumnHistory::Levels::unclamped);
    rings.writeSamples (2048);
    EXPECT_EQ (intake.drain (sink), 2048);
    EXPECT_TRUE (sink.states.empty());
    EXPECT_EQ (sink.history.getCount(), 2);
}

TEST (WaveformColumnHistory, CopiesTheColumnsThatEndAnOffsetBeforeTheNewestAcrossTheWrap)
{
    WaveformColumnHistory history (WaveformColumnHistory::Levels::unclamped);
    const int total = WaveformColumnHistory::capacity + 1234;
    for (int i = 0; i < total; ++i)
        history.appendColumn ({ (float) i, (float) -i, 0.0f });

    std::vector<float> in;
    ASSERT_EQ (history.copyLast (WaveformColumnHistory::Trace::input, 3000, 500, in), 3000);
    EXPECT_EQ (in.front(), (float) (total - 500 - 3000));
    EXPECT_EQ (in.back(), (float) (total - 501));

    // More than the ring holds: only what is still there.
    EXPECT_EQ (history.copyLast (WaveformColumnHistory::Trace::input, WaveformColumnHistory::capacity, 100, in), WaveformColumnHistory::capacity - 100);
    EXPECT_EQ (in.front(), (float) (total - WaveformColumnHistory::capacity));
    EXPECT_EQ (history.copyLast (WaveformColumnHistory::Trace::input, 10, WaveformColumnHistory::capacity + 5, in), 0);

    history.clear (-16.0f);
    EXPECT_EQ (history.getCount(), 0);
    EXPECT_EQ (history.copyLast (WaveformColumnHistory::Trace::output, 10, 0, in), 0);
}

namespace
{
/** A sink that skips the intake's backlog while taking the state of one chosen sample, as a
    view does when its timeline folds; one record at a time or in batches. */
struct SkippingSink : HistorySink
{
    SkippingSink (WaveformRingIntake& i, bool batches) : HistorySink (WaveformColumnHistory::Levels::unclamped), intake (i), inBatches (batches) {}

    void takeState (bool valid, const DspStateRecord& r) override
    {
        HistorySink::takeState (valid, r);
        if (r.sampleIndex == skipAt)
            intake.skipBacklog();
    }
    bool takesBatches() const noexcept override { return inBatches; }
    int takeRecords (const DspStateRecord* states, const WaveformRecord* samples, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            takeState (true, states[i]);
            takeSample (samples[i]);
            if (states[i].sampleIndex == skipAt)
                return i + 1;
        }
        return count;
    }

    WaveformRingIntake& intake;
    bool inBatches;
    uint64_t skipAt = 0;
};
} // namespace

TEST (WaveformIntake, AfterASkipItsSinkAskedForTheNextTickTakesWhatCameSinceWithoutALap)
{
    for (const auto batches : { false, true })
    {
        SCOPED_TRACE (batches ? "in batches" : "one record at a time");
        RingPair rings;
        WaveformRingIntake intake (rings.waveform.get(), 2, rings.state.get(), 0, frozenClock);
        SkippingSink sink (intake, batches);

        rings.writeSamples (100);
        sink.skipAt = rings.written[40].sampleIndex;
        EXPECT_EQ (intake.drain (sink), 41); // the asking record is taken, the 59 after it skipped
        EXPECT_EQ (sink.samples.back(), sink.skipAt);

        // What arrives next follows the skip, not the asking record: no lap, nothing lost.
        rings.writeSamples (50);
        EXPECT_EQ (intake.drain (sink), 50);
        EXPECT_EQ (intake.getLapCount(), 0);
        ASSERT_EQ (sink.samples.size(), 91u);
        EXPECT_EQ (sink.samples.back(), rings.written.back().sampleIndex);

        // A skip on the last record waiting, then more.
        sink.skipAt = rings.written.back().sampleIndex + 30;
        rings.writeSamples (30);
        EXPECT_EQ (intake.drain (sink), 30);
        rings.writeSamples (20);
        EXPECT_EQ (intake.drain (sink), 20);
        EXPECT_EQ (intake.getLapCount(), 0);
        EXPECT_EQ (sink.samples.back(), rings.written.back().sampleIndex);
    }
}
