#pragma once

#include <algorithm>
#include <cmath>

/** Pieces shared by the two leveling units. */
namespace LevelingMath
{
/** 20·log10 with the argument taken at least 1e-10. */
inline float safeDb (float x) noexcept
{
    return 20.0f * std::log10 (std::max (x, 1e-10f));
}

/** Gain (≤ 1) of the 0.5 dB soft knee that keeps a magnitude under a linear ceiling. */
inline float softKneeCeilingGain (float magnitude, float ceiling) noexcept
{
    const auto level = safeDb (magnitude + 1e-10f);
    const auto ceilingDb = safeDb (ceiling + 1e-10f);
    const auto d = level - ceilingDb;

    float target = level;
    if (std::abs (d) <= 0.25f)
        target = level - (d + 0.25f) * (d + 0.25f);
    else if (d > 0.25f)
        target = ceilingDb;

    return std::min (1.0f, std::pow (10.0f, (target - level) / 20.0f));
}

/** Instant attack, smoothed release: the new ceiling gain from the knee's G and the last one. */
inline float followCeiling (float g, float previous, float release) noexcept
{
    return std::min (g, (1.0f - release) * g + release * previous);
}
} // namespace LevelingMath
