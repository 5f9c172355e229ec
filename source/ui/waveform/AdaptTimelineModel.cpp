/*
 * Turns a stream of state records into a ring of history points, a bounded event list and the
 * flags that open, engage and fold the timeline. Records enter singly through pushDspState or in
 * batches through pushDspStates; takeRecord updates the held sample, flags and events, then
 * countRecord counts towards the next point. Engagement hands the history to onSnapshot, and the
 * delayed fold afterwards empties it. History, counters and events change under historyLock, while
 * flags and the held sample do not and so belong to one thread. Callbacks run with the lock
 * released, so they can take it themselves.
 */
#include "ui/waveform/AdaptTimelineModel.h"

#include "analysis/DspStateFields.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/AnalysisPulse.h"
#include "ui/waveform/AdaptTimelineTexts.h"

#include <cmath>

namespace F = DspStateFields;

AdaptTimelineModel::AdaptTimelineModel (juce::AudioProcessorValueTreeState& p, Clock c)
    : parameters (p), clock (std::move (c))
{
    // An id the parameter tree does not know gives a null pointer, which is why both are tested
    // before they are loaded.
    levelingValue = parameters.getRawParameterValue ("inputLevelingEnabled");
    engagementEvalsValue = parameters.getRawParameterValue ("adaptGrEngagementEvals");
    // All slots are allocated up front, so writing a point never reallocates: 14 floats and one
    // 64-bit counter make 64 bytes a slot, about 15 MB for 240000. Phase starts at 3, the baseline
    // code, because 0 would read as a re-ramp.
    for (int i = 0; i < columnCount; ++i)
        columns[i].assign ((size_t) capacity, i == phaseColumn ? 3.0f : 0.0f);
    counters.assign ((size_t) capacity, 0);
    events.reserve ((size_t) maxEvents + 1);
    // Seeded from the parameter, so that leveling already on is not taken for a switch-on by the
    // first record, which would unfold the timeline.
    flags.inputLevelingCached = levelingValue != nullptr && levelingValue->load() > 0.5f;
    refreshEventLabels();
}

double AdaptTimelineModel::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

juce::String AdaptTimelineModel::localText (const char* const (&table)[7]) const
{
    return pickLocalisedText (table, parameters);
}

int AdaptTimelineModel::engagementRequirement() const
{
    if (engagementEvalsValue == nullptr)
        return 2;
    const auto v = engagementEvalsValue->load();
    // The clamp lets a NaN through and casting that to int is undefined, so non-finite values fall
    // back to 2. Finite ones trace as 2.5 to 3, 0.2 to 1 and 40 to 10.
    if (! std::isfinite (v))
        return 2;
    // Clamped first, then rounded half up: the same as lround and then the clamp, without a
    // library call on every record.
    return (int) (juce::jlimit (1.0f, 10.0f, v) + 0.5f);
}

namespace
{
/** lround of a finite phase code clamped to 0..3. */
int phaseCode (float phase) noexcept
{
    // Halves go up: 0.5 gives 1 and 2.5 gives 3. Minus infinity would give 0, so callers replace a
    // non-finite phase by 3 first.
    return phase < 0.5f ? 0 : phase < 1.5f ? 1 : phase < 2.5f ? 2 : 3;
}
} // namespace

void AdaptTimelineModel::pushDspState (bool hasRecord, const DspStateRecord& record)
{
    // Requirement 0 leaves the parameter read to takeRecord, which needs it only outside an
    // analysis.
    if (hasRecord)
        takeRecord (record, levelingEnabled(), 0);
    countRecord();
}

int AdaptTimelineModel::pushDspStates (const DspStateRecord* records, int count)
{
    // Parameters are read once a batch. A record whose edges, phase and engagement test equal the
    // previous record's, while the flags are at rest for them, changes nothing but the held sample
    // and the point counter: such runs skip the flag work and refresh the held sample at their end.
    const auto leveling = levelingEnabled();
    const auto requirement = engagementRequirement();
    uint32_t restingKey = 0;
    bool resting = false;
    int runStart = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto& r = records[i];
        const auto key = recordKey (r, requirement);
        if (resting && key == restingKey)
        {
            // The counter stands still while folded, as in countRecord. The point is written from
            // the record itself, because the held sample lags behind during a run.
            if (! folded() && ++subSampleCounter >= recordsPerPoint)
                writePoint (r);
            continue;
        }

        // The skipped run must reach the held sample first; otherwise a lane value seen only
        // inside the run would be missing from lastLaneDrive, or would later overwrite a newer
        // one.
        if (runStart < i)
            holdRun (records + runStart, i - runStart);
        const auto skipsBefore = skipRequests;
        takeRecord (r, leveling, requirement);
        countRecord();
        runStart = i + 1;
        // This record is already held and counted and no run is open, so leaving here loses
        // nothing.
        if (skipRequests != skipsBefore)
            return i + 1;
        restingKey = key;
        resting = atRest();
    }

    // A run that reaches the end of the batch is not held yet; without this the next call would
    // start from an old sample.
    if (runStart < count)
        holdRun (records + runStart, count - runStart);
    return count;
}

bool AdaptTimelineModel::levelingEnabled() const noexcept
{
    return levelingValue != nullptr && levelingValue->load() > 0.5f;
}

// Packs what decides flags and events into eight bits: the phase code in bits 0 and 1, then one
// bit per test. Phase 2 while analysing gives 2 | 4 = 6; phase 3 with only the engagement test met
// gives 3 | 128 = 131. Hold reason and decision code are left out because takeRecord reads them
// only on an edge, which changes the key anyway. Any new input to takeRecord's flags or events has
// to be added here.
uint32_t AdaptTimelineModel::recordKey (const DspStateRecord& r, int requirement) noexcept
{
    const auto phase = F::phase (r);
    return (uint32_t) phaseCode (std::isfinite (phase) ? phase : 3.0f) | (uint32_t) F::analysing (r) << 2
           | (uint32_t) F::shadowStart (r) << 3 | (uint32_t) F::shadowLaneB (r) << 4 | (uint32_t) F::peakGate (r) << 5
           | (uint32_t) F::decisionPresent (r) << 6 | (uint32_t) (F::grEngagementCount (r) >= requirement) << 7;
}

bool AdaptTimelineModel::atRest() const noexcept
{
    // Right after a record: true when one more record of the same key would leave every flag,
    // event and callback as they are. While analysing every flag is set outright; otherwise a
    // snapshot still to be taken or a delayed fold still to come keeps each record's full step.
    if (sample.analysing)
        return true;
    // Without a sink no snapshot can ever be taken, so its absence must not keep every record on
    // the slow path.
    const auto snapshotDue = flags.engaged && ! flags.snapshotCaptured && onSnapshot;
    const auto foldDue = flags.analysisSeen && flags.engaged && ! flags.autoCollapsed;
    return ! snapshotDue && ! foldDue;
}

bool AdaptTimelineModel::folded() const noexcept
{
    // Nothing is recorded while the finished timeline stays folded.
    return flags.collapsed && flags.engaged && ! sample.analysing && ! flags.userExpanded;
}

// Leaves lastLaneDrive alone; takeRecord and holdRun maintain it, as it depends on earlier records
// too.
void AdaptTimelineModel::holdSample (const DspStateRecord& record) noexcept
{
    sample.drive = F::drive (record);
    sample.phase = F::phase (record);
    sample.sampleCounter = F::sampleCounter (record);
    for (int i = 0; i < 6; ++i)
    {
        sample.laneDrive[i] = F::laneDrive (record, i);
        sample.laneAccel[i] = F::laneAccel (record, i);
    }
    sample.shadowStart = F::shadowStart (record);
    sample.laneBWaiting = F::laneBWaiting (record);
    sample.shadowLaneB = F::shadowLaneB (record);
    sample.grEngagementCount = F::grEngagementCount (record);
    sample.rewindStatus = F::rewindStatus (record);
    sample.analysing = F::analysing (record);
}

// Needs at least one record. Each lane is searched from the newest record back to the first value
// above the threshold, with the same result as stepping forwards: 0.3, 0, -0.2, 0 keeps -0.2. With
// no such value the earlier one stays.
void AdaptTimelineModel::holdRun (const DspStateRecord* run, int count) noexcept
{
    holdSample (run[count - 1]);
    for (int k = 0; k < 5; ++k)
        for (int i = count - 1; i >= 0; --i)
            if (const auto v = F::laneDrive (run[i], k + 1); std::abs (v) > 0.0001f)
            {
                sample.lastLaneDrive[k] = v;
                break;
            }
}

// `requirement` 0: read from the parameter when a record needs it.
void AdaptTimelineModel::takeRecord (const DspStateRecord& record, bool leveling, int requirement)
{
    // Read before holdSample overwrites it, since the start of an analysis shows only in this
    // comparison.
    const auto wasAnalysing = sample.analysing;
    holdSample (record);

    if (sample.analysing && ! wasAnalysing)
        for (auto& v : sample.lastLaneDrive)
            v = 0.0f;
    // Slot k belongs to lane k + 1; lane 0 has no remembered value.
    for (int k = 0; k < 5; ++k)
        if (std::abs (sample.laneDrive[k + 1]) > 0.0001f)
            sample.lastLaneDrive[k] = sample.laneDrive[k + 1];

    setAnalysisPulse (sample.analysing);

    // Only the rising edge unfolds the timeline and drops the user's choices, so a later fold is
    // not undone by the next record.
    if (leveling && ! flags.inputLevelingCached)
    {
        flags.collapsed = flags.userExpanded = flags.userCollapsed = false;
        flags.collapseTimerStartMs = -1.0;
    }
    flags.inputLevelingCached = leveling;

    if (! sample.analysing && sample.grEngagementCount >= (requirement > 0 ? requirement : engagementRequirement()))
    {
        flags.engaged = true;
        // The capture declines while the history is too short; snapshotCaptured then stays false
        // and later records try again.
        if (! flags.snapshotCaptured)
            captureEvidenceSnapshot();
    }

    if (sample.analysing)
    {
        // An analysis rearms what happens once after it: engagement, snapshot, delayed fold and
        // discard. A fold chosen by the user survives.
        flags.analysisSeen = true;
        flags.engaged = flags.autoCollapsed = flags.historyDiscarded = false;
        flags.evidenceShown = flags.snapshotCaptured = false;
        // Every record of an analysis clears the evidence; once it is empty that is a no-op.
        if (onEvidenceCleared && evidenceHeld)
            onEvidenceCleared();
        evidenceHeld = false;
        if (! flags.userCollapsed)
            flags.collapsed = false;
        flags.collapseTimerStartMs = -1.0;
    }
    else if (flags.analysisSeen && flags.engaged)
    {
        // The first engaged record after an analysis starts the clock and later ones only test it.
        // Started at 5000 ms, the fold comes with the first check at 8000 ms or later.
        if (flags.collapseTimerStartMs < 0.0)
            flags.collapseTimerStartMs = now();
        checkDelayedCollapse();
    }
    else
    {
        if (! flags.userCollapsed && flags.userExpanded)
            flags.collapsed = false;
        flags.collapseTimerStartMs = -1.0;
    }

    const auto p = phaseCode (std::isfinite (sample.phase) ? sample.phase : 3.0f);
    // -1 means no phase seen yet, so the first record after construction or a reset gives no phase
    // event. The flags below start false instead, so one already set in that record does give an
    // event.
    if (lastPhase != -1 && p != lastPhase)
    {
        juce::String label;
        // The reason is turned into text now because the event stores a label, not the reason
        // code. An unknown reason leaves the label empty and eventLabel falls back to the hold
        // text.
        if (p == 1)
            if (auto* table = AdaptTimelineTexts::holdReason (F::holdReason (record)))
                label = localText (*table);
        pushEvent (0, p, label, sample.sampleCounter);
    }
    lastPhase = p;
    if (sample.shadowStart && ! lastShadowStart)
        pushEvent (2, 0, {}, sample.sampleCounter);
    if (sample.shadowLaneB && ! lastShadowLaneB)
        pushEvent (2, 1, {}, sample.sampleCounter);
    const auto gate = F::peakGate (record), decided = F::decisionPresent (record);
    if (gate && ! lastPeakGate)
        pushEvent (1, 0, {}, sample.sampleCounter);
    if (decided && ! lastDecision)
        pushEvent (3, 0, localText (AdaptTimelineTexts::decision (F::decision (record))), sample.sampleCounter);
    lastShadowStart = sample.shadowStart;
    lastShadowLaneB = sample.shadowLaneB;
    lastPeakGate = gate;
    lastDecision = decided;
}

void AdaptTimelineModel::countRecord()
{
    if (folded() || ++subSampleCounter < recordsPerPoint)
        return;

    {
        // The lock has to end with this block: the capture below takes the same non-recursive
        // mutex and would deadlock.
        const std::lock_guard<std::mutex> lock (historyLock);
        const auto slot = (size_t) writeIndex;
        columns[driveColumn][slot] = sample.drive;
        columns[phaseColumn][slot] = sample.phase;
        for (int i = 0; i < 6; ++i)
        {
            columns[laneDriveColumn + i][slot] = sample.laneDrive[i];
            columns[laneAccelColumn + i][slot] = sample.laneAccel[i];
        }
        counters[slot] = sample.sampleCounter;
        advancePointLocked();
    }
    if (flags.engaged && ! flags.snapshotCaptured)
        captureEvidenceSnapshot();
}

// Makes no snapshot attempt, unlike countRecord, because a resting run has none due.
void AdaptTimelineModel::writePoint (const DspStateRecord& record)
{
    const std::lock_guard<std::mutex> lock (historyLock);
    const auto slot = (size_t) writeIndex;
    columns[driveColumn][slot] = F::drive (record);
    columns[phaseColumn][slot] = F::phase (record);
    for (int i = 0; i < 6; ++i)
    {
        columns[laneDriveColumn + i][slot] = F::laneDrive (record, i);
        columns[laneAccelColumn + i][slot] = F::laneAccel (record, i);
    }
    counters[slot] = F::sampleCounter (record);
    advancePointLocked();
}

// The caller holds historyLock. pointCount keeps growing while writeIndex wraps: after 240002
// points the index is 2, which is also the slot of the oldest point kept.
void AdaptTimelineModel::advancePointLocked() noexcept
{
    writeIndex = (writeIndex + 1) % capacity;
    ++pointCount;
    subSampleCounter -= recordsPerPoint;
    if ((int) events.size() > maxEvents)
        events.erase (events.begin(), events.end() - maxEvents);
}

void AdaptTimelineModel::pushEvent (int32_t kind, int32_t code, juce::String label, uint64_t sampleCounter)
{
    const std::lock_guard<std::mutex> lock (historyLock);
    // Events also arrive while the folded timeline records no point: the list stays bounded.
    if ((int) events.size() >= maxEvents)
        events.erase (events.begin());
    // pointCount counts finished points, so the event carries the index of the point still being
    // filled.
    events.push_back ({ pointCount, kind, code, std::move (label), sampleCounter, true });
}

bool AdaptTimelineModel::isCollapsePending() const noexcept
{
    return flags.analysisSeen && flags.engaged && ! sample.analysing && ! flags.autoCollapsed
           && flags.collapseTimerStartMs >= 0.0;
}

bool AdaptTimelineModel::checkDelayedCollapse()
{
    // Folds at most once per analysis, as autoCollapsed ends the pending state until an analysing
    // record or a reset clears it.
    if (! isCollapsePending() || now() - flags.collapseTimerStartMs < collapseDelayMs)
        return false;
    flags.collapsed = true;
    flags.userExpanded = flags.userCollapsed = flags.advancedShown = false;
    flags.autoCollapsed = true;
    // Last chance for the evidence, since discardHistory empties what the snapshot copies.
    if (! flags.snapshotCaptured)
        captureEvidenceSnapshot();
    discardHistory();
    return true;
}

void AdaptTimelineModel::discardHistory()
{
    if (flags.historyDiscarded)
        return;
    skipPendingRecords();
    {
        const std::lock_guard<std::mutex> lock (historyLock);
        // Resetting the counts is enough here: the snapshot goes by pointCount, so old column
        // values are out of reach until overwritten.
        writeIndex = 0;
        pointCount = 0;
        ++historyEpoch;
        subSampleCounter = 0;
        events.clear();
    }
    flags.historyDiscarded = true;
}

void AdaptTimelineModel::clearCurrent()
{
    // The rewind status outlives the reset; the other held values return to their defaults.
    const auto rewind = sample.rewindStatus;
    sample = {};
    sample.phase = 3.0f;
    sample.rewindStatus = rewind;
}

void AdaptTimelineModel::skipPendingRecords()
{
    // Counted even without a callback, because pushDspStates compares this number to notice that
    // it must stop.
    ++skipRequests;
    if (onSkipPendingRecords)
        onSkipPendingRecords();
}

void AdaptTimelineModel::resetTimeline()
{
    skipPendingRecords();
    {
        const std::lock_guard<std::mutex> lock (historyLock);
        for (int i = 0; i < columnCount; ++i)
            std::fill (columns[i].begin(), columns[i].end(), i == phaseColumn ? 3.0f : 0.0f);
        std::fill (counters.begin(), counters.end(), 0);
        events.clear();
        writeIndex = 0;
        pointCount = 0;
        ++historyEpoch;
        subSampleCounter = 0;
    }
    clearCurrent();
    lastPhase = -1;
    lastShadowStart = lastShadowLaneB = lastPeakGate = lastDecision = false;
    // overlayEnabled outlives the reset. Leveling is cached at its present value, so the next
    // record sees no switch-on and the default folded state holds.
    const auto enabled = flags.overlayEnabled;
    flags = {};
    flags.overlayEnabled = enabled;
    flags.inputLevelingCached = levelingEnabled();
    setAnalysisPulse (false);
    if (onEvidenceCleared)
        onEvidenceCleared();
    evidenceHeld = false;
}

void AdaptTimelineModel::captureEvidenceSnapshot()
{
    if (! onSnapshot)
        return;
    EvidenceSnapshot snapshot;
    {
        const std::lock_guard<std::mutex> lock (historyLock);
        const auto n = (int) std::min<int64_t> (pointCount, capacity);
        const auto pending = subSampleCounter >= 1;
        // A single finished point is not enough by itself, but one with a partial point behind it
        // is.
        if (n <= 1 && ! pending)
            return;
        for (auto& c : snapshot.columns)
            c.reserve ((size_t) n + (pending ? 1 : 0));
        for (int i = 0; i < n; ++i)
        {
            // Walks from oldest to newest. With 5 points in all, the slots are 0 to 4; with a full
            // ring and writeIndex 2, the first position is -239998, which wraps to slot 2.
            const auto slot = (size_t) wrap ((int64_t) writeIndex - n + i);
            for (int c = 0; c < columnCount; ++c)
                snapshot.columns[c].push_back (columns[c][slot]);
        }
        // The unfinished point is represented by the held sample, so the snapshot ends at the
        // latest record.
        if (pending)
        {
            snapshot.columns[driveColumn].push_back (sample.drive);
            snapshot.columns[phaseColumn].push_back (sample.phase);
            for (int i = 0; i < 6; ++i)
            {
                snapshot.columns[laneDriveColumn + i].push_back (sample.laneDrive[i]);
                snapshot.columns[laneAccelColumn + i].push_back (sample.laneAccel[i]);
            }
        }
    }
    evidenceHeld = true;
    onSnapshot (std::move (snapshot));
    // Set only after the handover; the early returns above leave it false so that the capture is
    // tried again.
    flags.snapshotCaptured = true;
}

// Texts already stored in events, hold reasons and decisions, are not changed by this.
void AdaptTimelineModel::refreshEventLabels()
{
    auto& locale = LocaleManager::getInstance();
    rerampLabel = locale.getText ("ramptimeline_event_reramp");
    holdLabel = locale.getText ("ramptimeline_phase_hold");
    baselineLabel = locale.getText ("ramptimeline_phase_baseline");
    monitorLabel = locale.getText ("ramptimeline_event_monitor");
    peakGateLabel = locale.getText ("ramptimeline_event_peak_gate");
    shadowStartLabel = locale.getText ("ramptimeline_event_shadow_start");
    shadowLaneBLabel = locale.getText ("ramptimeline_event_shadow_lane_b");
    shadowPrefix = locale.getText ("ramptimeline_event_shadow_prefix");
}

juce::String AdaptTimelineModel::phaseLabel (float phase) const
{
    // The same clamp as the events': a huge code is BASELINE, not an overflowed RAMP.
    const auto p = phaseCode (std::isfinite (phase) ? phase : 3.0f);
    if (p <= 0)
        return rerampLabel;
    if (p == 1)
        return holdLabel;
    if (p == 2)
        return monitorLabel;
    return baselineLabel;
}

juce::String AdaptTimelineModel::eventLabel (const TimelineEvent& e) const
{
    switch (e.kind)
    {
        case 0:
            if (e.code == 0)
                return rerampLabel;
            // A stored reason wins over the general hold text; empty or "-" counts as no reason.
            if (e.code == 1)
                return e.label.isNotEmpty() && e.label != "-" ? e.label : holdLabel;
            return e.code == 2 ? monitorLabel : baselineLabel;
        case 1: return peakGateLabel;
        case 2: return e.code == 1 ? shadowLaneBLabel : shadowStartLabel;
        case 3: return shadowPrefix + e.label;
        default: return {};
    }
}

juce::String AdaptTimelineModel::getSummaryText() const
{
    // Outside an analysis the first line is the hold text, whatever the phase.
    const auto first = sample.analysing ? localText (AdaptTimelineTexts::analysingSummary) : holdLabel;
    return first + "\n" + juce::String (sample.drive, 1) + " dB";
}

bool AdaptTimelineModel::setAnalysisPulse (bool analysing)
{
    const auto on = analysing && flags.overlayEnabled;
    // takeRecord calls this for each record it handles, so an unchanged state must return before
    // the pulse is restarted or the callback runs.
    if (on == pulseActive)
        return false;
    pulseActive = on;
    pulsePhase = 0.0f;
    pulseLevel = on ? AnalysisPulse::startLevel : 0.0f;
    if (onPulseChanged)
        onPulseChanged();
    return true;
}

void AdaptTimelineModel::tickPulse()
{
    if (! pulseActive)
        return;
    pulseLevel = AnalysisPulse::advance (pulsePhase);
    if (onPulseChanged)
        onPulseChanged();
}
