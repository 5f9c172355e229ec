#pragma once

#include "analysis/LoudnessFigures.h"

#include <array>
#include <atomic>

/** The twelve level readouts the meter panels show: the input side's six, then the output
    side's six, each in the order momentary, short-term, integrated (LUFS), range (LU), true
    peak left and right (dBTP).

    Written by the audio thread once per block and reset from the message thread; every value
    is an atomic, so a reader may see two blocks mixed but never a torn float.
*/
struct MeterReadouts
{
    static constexpr int numValues = 12;
    static constexpr int valuesPerSide = 6;
    static constexpr float floorDb = -100.0f;

    MeterReadouts() noexcept { reset(); }

    /** −100 everywhere except the two ranges, which read 0. Any thread. */
    void reset() noexcept
    {
        storeSide (0, floorDb);
        storeSide (1, floorDb);
    }

    /** A side (0 input, 1 output) from the analysis figures. Audio thread. */
    void storeSide (int side, const LoudnessFigures& f) noexcept
    {
        auto* v = values.data() + side * valuesPerSide;
        v[0].store (f.momentaryLufs, std::memory_order_relaxed);
        v[1].store (f.shortTermLufs, std::memory_order_relaxed);
        v[2].store (f.integratedLufs, std::memory_order_relaxed);
        v[3].store (f.loudnessRangeLu, std::memory_order_relaxed);
        v[4].store (f.truePeakLeftDb, std::memory_order_relaxed);
        v[5].store (f.truePeakRightDb, std::memory_order_relaxed);
    }

    /** A side that only has a momentary reading (the light meters): the rest at reset values. */
    void storeSide (int side, float momentaryLufs) noexcept
    {
        LoudnessFigures f;
        f.momentaryLufs = momentaryLufs;
        storeSide (side, f);
    }

    /** Any thread. */
    float get (int index) const noexcept { return values[(size_t) index].load (std::memory_order_relaxed); }

    /** Any thread. */
    std::array<float, numValues> getAll() const noexcept
    {
        std::array<float, numValues> out {};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = values[i].load (std::memory_order_relaxed);
        return out;
    }

private:
    std::array<std::atomic<float>, numValues> values;
};
