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
}

bool WaveformRingIntake::takeMatchingState (uint64_t sampleIndex, bool& valid)
{
    bool consistent = false;
    DspStateRecord record;
    if (! state->readRecord (stateReader, record, consistent))
        return false;

    // A torn state record was passed over: still in step, only its contents are lost.
    for (int i = 0; consistent && record.sampleIndex < sampleIndex && i < maxCatchUpReads; ++i)
        if (! state->readRecord (stateReader, record, consistent))
            return false;

    if (consistent && record.sampleIndex != sampleIndex)
        return false;

    valid = consistent;
    if (consistent)
        heldState = record;
    return true;
}

int WaveformRingIntake::drain (Sink& sink, Limits limits)
{
    if (waveform == nullptr)
        return 0;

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
            if (! takeMatchingState (record.sampleIndex, valid))
            {
                ++resyncs;
                skipBacklog();
                sink.startFreshColumn();
                continue;
            }
            sink.takeState (valid, heldState);
        }

        sink.takeSample (record);
        hasPrevious = true;
        previousIndex = record.sampleIndex;
        ++taken;
    }

    return taken;
}
