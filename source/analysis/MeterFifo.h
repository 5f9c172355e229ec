#pragma once

#include "analysis/DisplayRecords.h"
#include "analysis/DisplayRing.h"

/** Ring of per-sample input, output and gain values: 65536 records, eight reader slots
    (slots 6 and 7 belong to the metering threads). */
class MeterFifo : public DisplayRing<MeterRecord, 65536, 8>
{
public:
    explicit MeterFifo (RingStorage storage = RingStorage::atConstruction)
        : DisplayRing (maxReaders, {}, storage) {}

    using DisplayRing::push;

    /** Audio thread only. Gains are linear (1 = no reduction). */
    void push (float inputLeft, float inputRight, float outputLeft, float outputRight, float gainLeft, float gainRight) noexcept
    {
        push (MeterRecord { inputLeft, inputRight, outputLeft, outputRight, gainLeft, gainRight });
    }

    /** Reads one record; a torn slot is left for the next attempt. Returns true when one was taken. */
    bool readRecord (int reader, MeterRecord& destination) noexcept
    {
        return readNext (reader, destination, false) == ReadResult::ok;
    }
};
