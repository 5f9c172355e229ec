/*
 * Turns stored option indices into the numbers the spectrogram works with, each from a small
 * constant table. An index outside its table is handled in one of two ways: clamped to the nearest
 * entry through clampedPick, or answered with a fixed fallback value.
 */
#include "ui/displays/spectrogram/SpectrogramSettings.h"

#include <algorithm>
#include <iterator>

namespace SpectrogramSettings
{
namespace
{
    template <typename T, size_t N>
    T clampedPick (const T (&table)[N], int index) noexcept
    {
        return table[std::clamp (index, 0, (int) N - 1)];
    }
} // namespace

int visibleRowsFor (int index, int capacity) noexcept
{
    static const int rows[] = { 30, 45, 60, 75, 90, 120, 150, 180, 240, 300, 360, 420, 480, 540 };
    const auto r = clampedPick (rows, index);
    // The capacity has the last word: index 13 picks 540 rows, but a ring of 100 gives 100.
    return r < 8 ? 8 : std::min (r, capacity);
}

int slicesFor (int index) noexcept
{
    static const int slices[] = { 40, 60, 80, 100, 120, 160, 200, 240, 280, 320, 360 };
    return clampedPick (slices, index);
}

float fadeFor (int index) noexcept
{
    static const float fades[] = { 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.38f, 0.4f, 0.45f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f };
    return clampedPick (fades, index);
}

float intensityFor (int index) noexcept
{
    static const float values[] = { 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f };
    return clampedPick (values, index);
}

float averagingSecondsFor (int index) noexcept
{
    static const float t[] = { 0.02f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f };
    // The negative result is a marker, not a time, so callers have to test the sign before using
    // it.
    return index >= 0 && index < (int) std::size (t) ? t[index] : -1.0f;
}

float releaseSecondsFor (int index) noexcept
{
    static const float t[] = { 0.01f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.45f, 0.5f };
    return index >= 0 && index < (int) std::size (t) ? t[index] : -1.0f;
}

float floorDbFor (int index) noexcept
{
    static const float floors[] = { -40.0f, -60.0f, -80.0f, -100.0f, -120.0f };
    return index >= 0 && index < (int) std::size (floors) ? floors[index] : -100.0f;
}

int windowTypeFromItemId (int itemId) noexcept
{
    // Id 3 gives 2, the same as the fallback for id 0, which a combo box reports when nothing is
    // selected.
    return itemId >= 1 && itemId <= 8 ? itemId - 1 : 2;
}
} // namespace SpectrogramSettings
