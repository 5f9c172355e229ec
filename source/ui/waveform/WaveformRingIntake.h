#pragma once

#include "analysis/DspStateFifo.h"
#include "analysis/WaveformFifo.h"

#include <array>
#include <cstdint>
#include <functional>

/** Reads a waveform view's two display rings in step: one state record per waveform record,
    the two always of the same sample.

    The feed writes a sample's waveform record before its state record, so a waveform record is
    taken only once the state ring has a record ready for it; a state record of another sample
    (a torn read moved past, a reader put out of step) makes both readers start again at the
    rings' write indexes. A waveform record whose sample index does not follow the previous one
    means the writer lapped the reader (a view left unread for more than a ring's length): the
    slots then mix old and new audio, so both readers skip to the write indexes and the view
    starts a fresh column. One thread (the view's) per reader pair.
*/
class WaveformRingIntake
{
public:
    /** What the intake hands over, in order: for each sample its state (when the view has a
        state ring), then the sample itself. */
    struct Sink
    {
        virtual ~Sink() = default;
        virtual void takeState (bool valid, const DspStateRecord& record) = 0;
        virtual void takeSample (const WaveformRecord& record) = 0;
        /** Both readers were moved to the write indexes: drop the half-built column. */
        virtual void startFreshColumn() = 0;

        /** A sink that answers true is handed runs of valid records through takeRecords. */
        virtual bool takesBatches() const noexcept { return false; }
        /** The valid states and the samples of `count` consecutive records, taken as takeState
            (true, state) then takeSample for each in turn. Returns the records taken, at least one:
            fewer when taking one made the intake skip its backlog (the rest were that backlog). */
        virtual int takeRecords (const DspStateRecord* states, const WaveformRecord* samples, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                takeState (true, states[i]);
                takeSample (samples[i]);
            }
            return count;
        }
    };

    struct Limits
    {
        int maxRecords = 8192;
        double maxMilliseconds = 3.0;
    };

    using Clock = std::function<double()>;

    /** Either ring may be null (no intake of it). */
    WaveformRingIntake (WaveformFifo* waveform, int waveformReader, DspStateFifo* state, int stateReader, Clock clock = {});

    /** Both readers move to the write indexes (the backlog is old audio). */
    void skipBacklog();

    /** Reads what is ready within the limits; returns the samples taken. */
    int drain (Sink& sink, Limits limits);
    int drain (Sink& sink) { return drain (sink, Limits {}); }

    int getWaveformReader() const noexcept { return waveformReader; }
    int getStateReader() const noexcept { return stateReader; }
    /** Times the readers were found lapped, and out of step, since construction. */
    int64_t getLapCount() const noexcept { return laps; }
    int64_t getResyncCount() const noexcept { return resyncs; }

    /** Valid records handed to a batching sink at once, at most. */
    static constexpr int batchCapacity = 256;

private:
    bool takeMatchingState (uint64_t sampleIndex, bool& valid, DspStateRecord& record);
    int drainInBatches (Sink& sink, Limits limits);
    bool flushBatch (Sink& sink, int& taken);

    WaveformFifo* waveform;
    DspStateFifo* state;
    int waveformReader, stateReader;
    Clock clock;
    bool hasPrevious = false;
    uint64_t previousIndex = 0;
    DspStateRecord heldState;
    int64_t laps = 0, resyncs = 0;
    uint64_t skips = 0; // backlog skips, also those the sink asks for while taking a record
    // Read but not yet handed over; kept here so that a tick allocates nothing.
    std::array<DspStateRecord, batchCapacity> batchStates;
    std::array<WaveformRecord, batchCapacity> batchSamples;
    int batchCount = 0;
};
