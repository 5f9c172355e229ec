#pragma once

#include <cmath>

/** Level and time conversions shared by every engine stage. Pure functions, any thread. */
namespace GainMath
{
/** The floor the engine passes to dbToGain and gainToDb. */
constexpr float engineFloorDb = -100.0f;

/** 10^(db/20) when db lies above the floor, else 0 (so the floor means silence). */
inline float dbToGain (float db, float floorDb = engineFloorDb) noexcept
{
    return db > floorDb ? std::pow (10.0f, 0.05f * db) : 0.0f;
}

/** max(20·log10 gain, floor) for a positive gain, else the floor. */
inline float gainToDb (float gain, float floorDb = engineFloorDb) noexcept
{
    return gain > 0.0f ? std::fmax (20.0f * std::log10 (gain), floorDb) : floorDb;
}

/** One-pole coefficient of a time constant: e^(-1/(t·fs)); 0 for a time of 0 or less. */
inline double timeConstantCoefficient (double seconds, double sampleRate) noexcept
{
    return (seconds > 0.0 && sampleRate > 0.0) ? std::exp (-1.0 / (seconds * sampleRate)) : 0.0;
}

/** One-pole coefficient of a 10 %-90 % rise time: e^(-ln 9/(t·fs)); 0 for a time of 0 or less. */
inline double riseTimeCoefficient (double seconds, double sampleRate) noexcept
{
    return (seconds > 0.0 && sampleRate > 0.0) ? std::exp (-std::log (9.0) / (seconds * sampleRate)) : 0.0;
}

/** Milliseconds as whole samples: max(1, int(ms·fs/1000 + 0.5)), in single precision as the
    engine computes it. */
inline int millisecondsToSamples (float milliseconds, double sampleRate) noexcept
{
    const auto samples = milliseconds * (float) sampleRate / 1000.0f + 0.5f;
    if (! (samples < 2147483520.0f)) // also catches NaN
        return samples > 0.0f ? 2147483520 : 1;
    return samples >= 1.0f ? (int) samples : 1;
}

/** How the curve editor's drive/reduction scale widens the band ratio: 1 + 0.15·w above 0,
    1 + 0.14·w below. */
inline float driveReductionScaleFactor (float w) noexcept
{
    return w >= 0.0f ? 1.0f + 0.15f * w : 1.0f + 0.14f * w;
}
} // namespace GainMath
