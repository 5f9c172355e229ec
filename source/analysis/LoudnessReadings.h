#pragma once

#include "analysis/LoudnessFigures.h"

#include <atomic>

/** Loudness figures of the processor's input and output for the loudness panel.

    Written by the audio thread at the end of a block (and reset from the message thread), read
    by the panel's timer; every field is an atomic so no reader ever sees a torn value.
*/
struct LoudnessReadings
{
    struct Side
    {
        std::atomic<float> momentary { -100.0f };
        std::atomic<float> shortTerm { -100.0f };
        std::atomic<float> integrated { -100.0f };
        std::atomic<float> loudnessRange { 0.0f };
        std::atomic<float> truePeakLeft { -100.0f };
        std::atomic<float> truePeakRight { -100.0f };

        void store (const LoudnessFigures& f) noexcept
        {
            momentary.store (f.momentaryLufs, std::memory_order_relaxed);
            shortTerm.store (f.shortTermLufs, std::memory_order_relaxed);
            integrated.store (f.integratedLufs, std::memory_order_relaxed);
            loudnessRange.store (f.loudnessRangeLu, std::memory_order_relaxed);
            truePeakLeft.store (f.truePeakLeftDb, std::memory_order_relaxed);
            truePeakRight.store (f.truePeakRightDb, std::memory_order_relaxed);
        }

        LoudnessFigures load() const noexcept
        {
            LoudnessFigures f;
            f.momentaryLufs = momentary.load (std::memory_order_relaxed);
            f.shortTermLufs = shortTerm.load (std::memory_order_relaxed);
            f.integratedLufs = integrated.load (std::memory_order_relaxed);
            f.loudnessRangeLu = loudnessRange.load (std::memory_order_relaxed);
            f.truePeakLeftDb = truePeakLeft.load (std::memory_order_relaxed);
            f.truePeakRightDb = truePeakRight.load (std::memory_order_relaxed);
            return f;
        }
    };

    Side input, output;

    /** Every field -100, the two loudness ranges 0. Any thread. */
    void reset() noexcept
    {
        input.store (LoudnessFigures {});
        output.store (LoudnessFigures {});
    }
};
