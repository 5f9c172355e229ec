#pragma once

#include "analysis/DspStateFifo.h"
#include "analysis/MeterFifo.h"
#include "analysis/StereoPairFifo.h"
#include "analysis/WaveformFifo.h"

#include <atomic>
#include <cstdint>

/** The seven display rings of one processor and its display sample counter.

    Built with the processor and never reset: preparing or releasing leaves contents and indexes
    alone, so readers resume where they stopped. The audio thread is the only writer. A
    processor builds them with `RingStorage::onFirstUse`: their storage (about 40 MB) is made by
    the first `allocate()`, when a display first opens, so an instance whose window never opens
    does not pay for it.
*/
struct DisplayRings
{
    /** Who reads which slot of the four stereo-pair rings. Every view has a slot of its own, so
        two views of one kind (a detached window, a column tile, an inspector tile) each get
        every pair. */
    struct Readers
    {
        static constexpr int window = 0; // detached windows (the spectrum window on the spectrum ring)
        static constexpr int spectrogramWindow = 3; // spectrum ring
        static constexpr int background = 1; // spectrum ring: the editor's animated background
        static constexpr int vectorscopeTile = 1;
        static constexpr int polarTile = 2; // polar sample and polar level rings
        static constexpr int spectrumTile = 2;
        static constexpr int spectrogramTile = 4;
        static constexpr int vectorscopeInspector = 2;
        static constexpr int polarInspector = 1;
        static constexpr int spectrumInspector = 5;
        static constexpr int spectrogramInspector = 6;
    };

    explicit DisplayRings (RingStorage storage = RingStorage::atConstruction)
        : vectorscopeFifo (3, storage)
        , spectrumFifo (7, storage)
        , polarSampleFifo (3, storage)
        , polarLevelFifo (3, storage)
        , meterFifo (storage)
        , waveformFifo (storage)
        , dspStateFifo (storage)
    {
    }

    StereoPairFifo vectorscopeFifo;
    StereoPairFifo spectrumFifo;
    StereoPairFifo polarSampleFifo;
    StereoPairFifo polarLevelFifo;
    MeterFifo meterFifo;
    WaveformFifo waveformFifo;
    DspStateFifo dspStateFifo;

    /** Gives every ring its storage (once). Not on the audio thread; before the rings are written. */
    void allocate()
    {
        vectorscopeFifo.allocate();
        spectrumFifo.allocate();
        polarSampleFifo.allocate();
        polarLevelFifo.allocate();
        meterFifo.allocate();
        waveformFifo.allocate();
        dspStateFifo.allocate();
    }

    /** Sample index of the next published sample; taken once per sample, never reset. */
    std::atomic<uint64_t> displaySampleCounter { 0 };
};
