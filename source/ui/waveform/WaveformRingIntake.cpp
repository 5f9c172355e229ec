#include "ui/waveform/WaveformRingIntake.h"

#include <juce_core/juce_core.h>

namespace
{
// A reader one or a few records out of step catches up by reading on; further off, it restarts.
constexpr int maxCatchUpReads = 8;
} // namespace

WaveformRingIntake::WaveformRingIntake (WaveformFifo* w, int wr, DspStateFifo* s, int sr, Clock c)
    : waveform (w)
    , state (s)
    , waveformReader (wr)
    , stateReader (sr)
    , clock (c ? std::move (c) : Clock ([] { return juce::Time::getMillisecondCounterHiRes(); }))
{
    skipBacklog();
}

void WaveformRingIntake::skipBacklog()
{
    if (waveform != nullptr)
        waveform->skipReady (waveformReader);
    if (state != nullptr)
        state->skipReady (stateReader);
    hasPrevious = false;
    ++skips;
}

bool WaveformRingIntake::takeMatchingState (uint64_t sampleIndex, bool& valid, DspStateRecord& record)
{
    bool consistent = false;
    if (! state->readRecord (stateReader, record, consistent))
        return false;

    // A torn state record was passed over: still in step, only its contents are lost.
    for (int i = 0; consistent && record.sampleIndex < sampleIndex && i < maxCatchUpReads; ++i)
        if (! state->readRecord (stateReader, record, consistent))
            return false;

    if (consistent && record.sampleIndex != sampleIndex)
        return false;

    valid = consistent;
    return true;
}

int WaveformRingIntake::drain (Sink& sink, Limits limits)
{
    if (waveform == nullptr)
        return 0;
    if (state != nullptr && sink.takesBatches())
        return drainInBatches (sink, limits);

    const auto start = clock();
    int taken = 0;

    while (taken < limits.maxRecords && clock() - start <= limits.maxMilliseconds)
    {
        if (waveform->getNumReady (waveformReader) == 0)
            break;
        // The writer may stand between this sample's two records: wait for its state.
        if (state != nullptr && state->getNumReady (stateReader) == 0)
            break;

        WaveformRecord record;
        if (! waveform->readRecord (waveformReader, record))
            break; // torn twice: the same slot is tried next tick

        if (hasPrevious && record.sampleIndex != previousIndex + 1)
        {
            ++laps;
            skipBacklog();
            sink.startFreshColumn();
            continue;
        }

        if (state != nullptr)
        {
            bool valid = false;
            DspStateRecord read;
            if (! takeMatchingState (record.sampleIndex, valid, read))
            {
                ++resyncs;
                skipBacklog();
                sink.startFreshColumn();
                continue;
            }
            if (valid)
                heldState = read;
            const auto skipsBefore = skips;
            sink.takeState (valid, heldState);
            if (skips != skipsBefore)
            {
                // The sink skipped the backlog on this record: its sample still counts, but the
                // next record read comes after the skip, not after this one.
                sink.takeSample (record);
                ++taken;
                continue;
            }
        }

        sink.takeSample (record);
        hasPrevious = true;
        previousIndex = record.sampleIndex;
        ++taken;
    }

    return taken;
}

bool WaveformRingIntake::flushBatch (Sink& sink, int& taken)
{
    if (batchCount == 0)
        return true;
    const auto count = batchCount;
    batchCount = 0;
    const auto skipsBefore = skips;
    const auto took = juce::jlimit (1, count, sink.takeRecords (batchStates.data(), batchSamples.data(), count));
    // As one record at a time: the record that made the skip was taken, and the ring has moved
    // on past the ones read after it, so the next record read follows the skip, not that record.
    hasPrevious = skips == skipsBefore;
    previousIndex = batchSamples[(size_t) took - 1].sampleIndex;
    heldState = batchStates[(size_t) took - 1];
    taken -= count - took;
    return took == count && skips == skipsBefore;
}

// The same reading as drain's one record at a time, with runs of valid records handed over
// together. Whatever the sink hears of must follow what it has taken, so the batch goes first
// before a lap, a resync or an invalid state; when the batch was cut short by a skip, the record
// in hand was part of the skipped backlog.
int WaveformRingIntake::drainInBatches (Sink& sink, Limits limits)
{
    const auto start = clock();
    int taken = 0;
    batchCount = 0;

    for (;;)
    {
        const auto more = taken < limits.maxRecords && clock() - start <= limits.maxMilliseconds
                          && waveform->getNumReady (waveformReader) > 0 && state->getNumReady (stateReader) > 0;
        // Read straight into the batch's next place; the batch holds fewer than its capacity here.
        auto& record = batchSamples[(size_t) batchCount];
        if (! more || ! waveform->readRecord (waveformReader, record))
        {
            if (flushBatch (sink, taken))
                break;
            continue;
        }

        if (hasPrevious && record.sampleIndex != previousIndex + 1)
        {
            if (! flushBatch (sink, taken))
                continue;
            ++laps;
            skipBacklog();
            sink.startFreshColumn();
            continue;
        }

        bool valid = false;
        if (! takeMatchingState (record.sampleIndex, valid, batchStates[(size_t) batchCount]))
        {
            if (! flushBatch (sink, taken))
                continue;
            ++resyncs;
            skipBacklog();
            sink.startFreshColumn();
            continue;
        }

        if (valid)
        {
            hasPrevious = true;
            previousIndex = record.sampleIndex;
            ++taken;
            if (++batchCount == batchCapacity)
                flushBatch (sink, taken);
            continue;
        }

        // The held state is the last one taken (the flush leaves it so).
        const auto invalidSample = record;
        if (! flushBatch (sink, taken))
            continue;
        const auto skipsBefore = skips;
        sink.takeState (false, heldState);
        sink.takeSample (invalidSample);
        hasPrevious = skips == skipsBefore;
        previousIndex = invalidSample.sampleIndex;
        ++taken;
    }

    return taken;
}
