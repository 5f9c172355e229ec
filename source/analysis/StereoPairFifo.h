#pragma once

#include "analysis/DisplayRecords.h"
#include "analysis/DisplayRing.h"

/** Ring of processed output pairs for the stereo-field and spectrum displays: 8192 pairs and
    up to seven reader slots (each instance is built with the number its readers need). */
class StereoPairFifo : public DisplayRing<StereoPair, 8192, 7>
{
public:
    explicit StereoPairFifo (int numReaderSlots = maxReaders, RingStorage storage = RingStorage::atConstruction)
        : DisplayRing (numReaderSlots, {}, storage) {}

    using DisplayRing::push;

    /** Audio thread only. */
    void push (float left, float right) noexcept { push (StereoPair { left, right }); }
};

/** The name the display components use for the same ring. */
using PolarPairFifo = StereoPairFifo;
