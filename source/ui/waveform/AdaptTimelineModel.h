#pragma once

#include "analysis/DisplayRecords.h"
#include "ui/waveform/AdaptTimelineTypes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <mutex>
#include <vector>

/** What the adaptive timeline keeps of the per-sample adaptive state: one history point per 1024
    records, the events derived from the records' edges, and the flags that open, engage and fold
    the timeline by themselves. Message thread only; `historyLock` still guards the history,
    counters and events against the drawing's reads.
*/
class AdaptTimelineModel
{
public:
    static constexpr int capacity = 240000;
    static constexpr int recordsPerPoint = 1024;
    static constexpr int maxEvents = 256;
    static constexpr double collapseDelayMs = 3000.0;
    static constexpr int pulseTicksPerCycle = 40;

    /** Milliseconds from a monotonic clock. */
    using Clock = std::function<double()>;

    /** `parameters` is read for "inputLevelingEnabled", "adaptGrEngagementEvals" and
        "current_language" (a missing one counts as off, 2 and English). An empty clock uses the
        high-resolution millisecond counter. */
    explicit AdaptTimelineModel (juce::AudioProcessorValueTreeState& parameters, Clock clock = {});

    /** The held sample: the last record's values. */
    struct Current
    {
        float drive = 0.0f, phase = 3.0f;
        uint64_t sampleCounter = 0;
        float laneDrive[6] {}, laneAccel[6] {};
        bool shadowStart = false, laneBWaiting = false, shadowLaneB = false, analysing = false;
        int32_t grEngagementCount = 0, rewindStatus = 0;
        float lastLaneDrive[5] {}; // A mom, B RMS, B mom, C RMS, C mom: last value above 0.0001 in magnitude
    };

    struct Flags
    {
        bool analysisSeen = false, engaged = false, autoCollapsed = false, historyDiscarded = false;
        bool evidenceShown = false, snapshotCaptured = false;
        bool collapsed = true, userExpanded = false, userCollapsed = false, advancedShown = false;
        bool inputLevelingCached = false, overlayEnabled = true;
        double collapseTimerStartMs = -1.0;
    };

    //==============================================================================
    /** One waveform record's worth of state; `hasRecord` false repeats the held sample. */
    void pushDspState (bool hasRecord, const DspStateRecord& record);

    /** `count` records, each as by pushDspState (true, record), the parameters read once. Stops
        after a record that asked to skip the pending records (the rest of the batch is that
        backlog); returns the records taken. */
    int pushDspStates (const DspStateRecord* records, int count);

    /** Empties the history, events and flags; the timeline folds. */
    void resetTimeline();

    /** Once per analysis: skips what waits in the rings and empties history and events. */
    void discardHistory();

    /** Hands the recorded history, oldest first, to `onSnapshot`; nothing without a sink or
        with at most one point and nothing pending. */
    void captureEvidenceSnapshot();

    /** The delayed fold once engagement is 3000 ms old; true when it folded now. */
    bool checkDelayedCollapse();

    /** Whether a delayed fold is pending (so its owner keeps a timer going). */
    bool isCollapsePending() const noexcept;

    /** Re-reads the cached event and phase labels from the locale manager. */
    void refreshEventLabels();

    /** "HOLD\n-3.5 dB", or the analysing text on the first line while analysing. */
    juce::String getSummaryText() const;

    /** The text the drawing shows for an event. */
    juce::String eventLabel (const TimelineEvent& event) const;
    /** The cached label of a phase code (rounded, clamped 0..3). */
    juce::String phaseLabel (float phase) const;

    /** Analysing pulse: starts at level 0.5, one cosine cycle per 40 ticks. True when it changed state. */
    bool setAnalysisPulse (bool analysing);
    void tickPulse();
    bool isPulseActive() const noexcept { return pulseActive; }
    float getPulseLevel() const noexcept { return pulseLevel; }

    /** "adaptGrEngagementEvals" rounded and clamped to 1..10 (2 when missing); never written back. */
    int engagementRequirement() const;

    //==============================================================================
    // History access: hold `historyLock` while reading.
    float historyValue (int column, int slot) const noexcept { return columns[(size_t) column][(size_t) slot]; }
    uint64_t historyCounter (int slot) const noexcept { return counters[(size_t) slot]; }
    int getWriteIndex() const noexcept { return writeIndex; }
    int64_t getPointCount() const noexcept { return pointCount; }
    /** Changes whenever the history is emptied, so a kept picture of it can tell. */
    uint32_t getHistoryEpoch() const noexcept { return historyEpoch; }
    int getSubSampleCounter() const noexcept { return subSampleCounter; }
    const std::vector<TimelineEvent>& getEvents() const noexcept { return events; }

    /** Column numbers: 0 drive, 1 phase, 2..7 lane drives, 8..13 lane accelerations. */
    static constexpr int driveColumn = 0, phaseColumn = 1, laneDriveColumn = 2, laneAccelColumn = 8, columnCount = 14;

    /** Slot of a ring position, never negative. */
    static int wrap (int64_t position) noexcept
    {
        const auto m = position % capacity;
        return (int) (m < 0 ? m + capacity : m);
    }

    const Current& current() const noexcept { return sample; }
    Flags flags;
    mutable std::mutex historyLock;

    /** Asked to skip the records waiting in both of the host's rings. */
    std::function<void()> onSkipPendingRecords;
    /** Receives a snapshot; when empty there is no evidence view and nothing is captured. */
    std::function<void (EvidenceSnapshot&&)> onSnapshot;
    /** The evidence view should empty itself. */
    std::function<void()> onEvidenceCleared;
    /** The pulse started or stopped, or its level moved. */
    std::function<void()> onPulseChanged;

private:
    bool levelingEnabled() const noexcept;
    static uint32_t recordKey (const DspStateRecord&, int requirement) noexcept;
    bool atRest() const noexcept;
    bool folded() const noexcept;
    void holdSample (const DspStateRecord&) noexcept;
    void holdRun (const DspStateRecord* run, int count) noexcept;
    void takeRecord (const DspStateRecord&, bool leveling, int requirement);
    void countRecord();
    void writePoint (const DspStateRecord&);
    void advancePointLocked() noexcept;
    void skipPendingRecords();
    void pushEvent (int32_t kind, int32_t code, juce::String label, uint64_t sampleCounter);
    void clearCurrent();
    double now() const;
    juce::String localText (const char* const (&table)[7]) const;

    juce::AudioProcessorValueTreeState& parameters;
    Clock clock;
    std::atomic<float>* levelingValue = nullptr;
    std::atomic<float>* engagementEvalsValue = nullptr;

    std::vector<float> columns[columnCount];
    std::vector<uint64_t> counters;
    int writeIndex = 0;
    int64_t pointCount = 0;
    uint32_t historyEpoch = 0;
    int subSampleCounter = 0;
    int64_t skipRequests = 0;
    std::vector<TimelineEvent> events;

    Current sample;
    int lastPhase = -1;
    bool lastShadowStart = false, lastShadowLaneB = false, lastPeakGate = false, lastDecision = false;

    bool pulseActive = false;
    bool evidenceHeld = false; // a snapshot went to onSnapshot since the evidence was last cleared
    float pulsePhase = 0.0f, pulseLevel = 0.0f;

    juce::String rerampLabel, holdLabel, baselineLabel, monitorLabel, peakGateLabel, shadowStartLabel, shadowLaneBLabel, shadowPrefix;
};
