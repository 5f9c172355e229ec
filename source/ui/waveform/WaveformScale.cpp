/*
 * Converts a range position from 0 to 9 into a floor in dB and back, linearly between table steps,
 * so the wheel can scale the dB span and still return a position.
 */
#include "ui/waveform/WaveformScale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Must fall strictly: floorDbToYRange divides by the gap between neighbours.
constexpr std::array<float, 10> floors { -8.0f, -12.0f, -16.0f, -20.0f, -24.0f, -30.0f, -36.0f, -42.0f, -50.0f, -60.0f };
}

namespace WaveformScale
{
float yRangeToFloorDb (float position) noexcept
{
    const auto v = std::isfinite (position) ? std::clamp (position, 0.0f, 9.0f) : 2.0f;
    const auto i = (int) v;
    const auto next = std::min (i + 1, 9);
    return floors[(size_t) i] + (floors[(size_t) next] - floors[(size_t) i]) * (v - (float) i);
}

float floorDbToYRange (float db) noexcept
{
    // Negated so that NaN also gives 0.
    if (! (db < floors.front()))
        return 0.0f;
    if (db <= floors.back())
        return 9.0f;

    // For example, -27 dB lies between -24 and -30: 4 + 3 / 6 = 4.5.
    for (size_t i = 0; i + 1 < floors.size(); ++i)
        if (db <= floors[i] && db >= floors[i + 1])
            return (float) i + (floors[i] - db) / (floors[i] - floors[i + 1]);
    return 9.0f;
}

float yForDb (float db, float floorDb, float plotHeight) noexcept
{
    // Not clamped: a level below floorDb lands beneath the plot.
    return (float) plotTop + plotHeight * (topDb - db) / (topDb - floorDb);
}

float wheelPosition (float position, float deltaY) noexcept
{
    const auto span = topDb - yRangeToFloorDb (position);
    // A positive deltaY narrows the span, about 10% per unit.
    const auto newSpan = std::clamp (span * std::exp (-0.1f * deltaY), minWheelSpanDb, maxWheelSpanDb);
    return std::clamp (floorDbToYRange (topDb - newSpan), 0.0f, 9.0f);
}
} // namespace WaveformScale
