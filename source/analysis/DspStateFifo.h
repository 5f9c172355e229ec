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

    /** The state code of an adaptive-gain stage (0 baseline, 1 ramp, 2 hold, -1 none): 0 for
        the ramp, 1 for the hold, 3 for anything else. */
    static int stateCodeForStage (int stage) noexcept { return stage == 1 ? 0 : (stage == 2 ? 1 : 3); }

    /** The same by the stage's name: 0 "RAMP", 1 "HOLD", 3 anything else. */
    static float stateCodeFor (const juce::String& stateName) noexcept
    {
        return (float) stateCodeForStage (stateName == "RAMP" ? 1 : (stateName == "HOLD" ? 2 : -1));
    }
};

/** The name the processor's adaptive trace uses for the same ring. */
using AdaptiveTraceFifo = DspStateFifo;
