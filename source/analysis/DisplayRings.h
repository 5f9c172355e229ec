#pragma once

#include "analysis/DspStateFifo.h"
#include "analysis/MeterFifo.h"
#include "analysis/StereoPairFifo.h"
#include "analysis/WaveformFifo.h"

#include <atomic>
#include <cstdint>

/** The seven display rings of one processor and its display sample counter.

    Built once with the processor and never reset: preparing or releasing leaves contents and
    indexes alone, so readers resume where they stopped. The audio thread is the only writer.
*/
struct DisplayRings
{
    StereoPairFifo vectorscopeFifo { 2 };
    StereoPairFifo spectrumFifo { 5 };
    StereoPairFifo polarSampleFifo { 3 };
    StereoPairFifo polarLevelFifo { 3 };
    MeterFifo meterFifo;
    WaveformFifo waveformFifo;
    DspStateFifo dspStateFifo;

    /** Sample index of the next published sample; taken once per sample, never reset. */
    std::atomic<uint64_t> displaySampleCounter { 0 };
};
