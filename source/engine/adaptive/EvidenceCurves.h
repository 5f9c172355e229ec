#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/** A shadow analyser's drive and acceleration along its run, as the shadow recorded them. */
struct ShadowTrendHistory
{
    static constexpr int capacity = 2048;

    std::array<float, capacity> drive {};
    std::array<float, capacity> acceleration {};
    int32_t count = 0;
    float finalDriveDb = 0.0f;

    /** Appends one point while there is room. */
    void append (float driveDb, float accel) noexcept
    {
        if (count >= capacity)
            return;
        drive[(size_t) count] = driveDb;
        acceleration[(size_t) count] = accel;
        ++count;
    }
};

/** The mean of the drive and acceleration curves of the runs folded in, each resampled to 256
    points, for display. Fixed arrays; allocates nothing. */
struct EvidenceCurves
{
    static constexpr int points = 256;

    uint64_t runNumber = 0;
    int32_t curveCount = 0;
    std::array<float, points> drive {};
    std::array<float, points> acceleration {};
    float meanFinalDriveDb = 0.0f;

    void clear() noexcept;

    /** Folds one run's history into the running means; nothing for an empty history. */
    void accumulate (const ShadowTrendHistory& history) noexcept;
};
