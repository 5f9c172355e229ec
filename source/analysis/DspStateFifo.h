#pragma once

#include "analysis/DisplayRecords.h"
#include "analysis/DisplayRing.h"

#include <juce_core/juce_core.h>

/** Ring of the adaptive-gain state per sample: 262144 records, four reader slots. */
class DspStateFifo : public DisplayRing<DspStateRecord, 262144, 4>
{
public:
    explicit DspStateFifo (RingStorage storage = RingStorage::atConstruction)
        : DisplayRing (maxReaders, {}, storage) {}

    using DisplayRing::push;

    /** Audio thread only: writes the block's snapshot with this sample's state code and index.
        The snapshot's own stateCode and sampleIndex fields are ignored. */
    void push (const DspStateRecord& blockSnapshot, float stateCode, uint64_t sampleIndex) noexcept
    {
        auto record = blockSnapshot;
        record.stateCode = stateCode;
        record.sampleIndex = sampleIndex;
        push (record);
    }

    /** Returns true whenever a record was waiting (the index then moves on by one, also past a
        torn record); `ok` tells whether the copy is consistent. */
    bool readRecord (int reader, DspStateRecord& destination, bool& ok) noexcept
    {
        const auto result = readNext (reader, destination, true);
        ok = result == ReadResult::ok;
        return result != ReadResult::empty;
    }

    /** The state code of an adaptive-gain state name: 0 "RAMP", 1 "HOLD", 3 anything else. */
    static float stateCodeFor (const juce::String& stateName) noexcept
    {
        if (stateName == "RAMP")
            return 0.0f;
        if (stateName == "HOLD")
            return 1.0f;
        return 3.0f;
    }
};

/** The name the processor's adaptive trace uses for the same ring. */
using AdaptiveTraceFifo = DspStateFifo;
