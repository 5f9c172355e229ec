#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/** Twelve published meter figures, in the order of MeterBlock::Level. */
using MeterLevels = std::array<float, 12>;

/** The levels one metering thread publishes, read by the meter panels from their timers.

    Every figure is an atomic with relaxed access: a reader may see two consecutive
    publications mixed, which the panels accept, but never a torn float.
*/
struct MeterBlock
{
    enum Level
    {
        peakInputLeft,
        peakInputRight,
        rmsInputLeft,
        rmsInputRight,
        peakOutputLeft,
        peakOutputRight,
        rmsOutputLeft,
        rmsOutputRight,
        gainReductionPeakLeft,
        gainReductionPeakRight,
        gainReductionMeanLeft,
        gainReductionMeanRight,
        numLevels
    };

    static constexpr float floorDb = -100.0f;

    /** Levels at -100 dBFS and gain reductions at 0, as before the first publication. */
    static constexpr MeterLevels initialLevels()
    {
        return { floorDb, floorDb, floorDb, floorDb, floorDb, floorDb, floorDb, floorDb, 0.0f, 0.0f, 0.0f, 0.0f };
    }

    MeterBlock() noexcept
    {
        const auto initial = initialLevels();
        for (size_t i = 0; i < initial.size(); ++i)
            levels[i].store (initial[i], std::memory_order_relaxed);
    }

    /** Any thread. */
    float get (Level level) const noexcept { return levels[(size_t) level].load (std::memory_order_relaxed); }

    /** Any thread. */
    MeterLevels getAll() const noexcept
    {
        MeterLevels out {};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = levels[i].load (std::memory_order_relaxed);
        return out;
    }

    /** The block's metering thread only: the twelve values, then the time stamp, then fresh. */
    void publish (const MeterLevels& values, int64_t ticks) noexcept
    {
        for (size_t i = 0; i < values.size(); ++i)
            levels[i].store (values[i], std::memory_order_relaxed);
        timestamp.store (ticks, std::memory_order_relaxed);
        fresh.store (true, std::memory_order_release);
    }

    std::array<std::atomic<float>, numLevels> levels;
    std::atomic<bool> fresh { false }; ///< set by every publication, cleared by the hub's prepare and shutdown
    std::atomic<int64_t> timestamp { 0 }; ///< high-resolution ticks of the last publication
};

/** The hub's shared display state: the block of the metering thread on meter reader slot 6,
    then the block of the one on slot 7. */
struct DisplayState
{
    std::array<MeterBlock, 2> blocks;

    void clearFreshFlags() noexcept
    {
        for (auto& b : blocks)
            b.fresh.store (false, std::memory_order_release);
    }
};
