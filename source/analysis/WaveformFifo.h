#pragma once

#include "analysis/DisplayRecords.h"
#include "analysis/DisplayRing.h"

/** Ring of meter records stamped with the display sample counter: 262144 records, five reader
    slots (the waveform views use 0 to 2). */
class WaveformFifo : public DisplayRing<WaveformRecord, 262144, 5>
{
public:
    explicit WaveformFifo (RingStorage storage = RingStorage::atConstruction)
        : DisplayRing (maxReaders, {}, storage) {}

    using DisplayRing::push;

    /** Audio thread only. */
    void push (const MeterRecord& m, uint64_t sampleIndex) noexcept
    {
        push (WaveformRecord { m.inputLeft, m.inputRight, m.outputLeft, m.outputRight, m.gainLeft, m.gainRight, sampleIndex });
    }

    /** Reads one record; a torn slot is left and retried next time. True when one was taken. */
    bool readRecord (int reader, WaveformRecord& destination) noexcept
    {
        return readNext (reader, destination, false) == ReadResult::ok;
    }
};
