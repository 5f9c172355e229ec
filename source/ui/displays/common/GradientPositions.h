#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstddef>

/** Where a linear gradient's table is read at each pixel centre: x * ux + y * uy + offset,
    between 0 and top (the table's last index). Ends that coincide read the first entry. */
struct GradientPositions
{
    float top, ux, uy, offset;

    static GradientPositions between (juce::Point<float> start, juce::Point<float> end, size_t tableSize) noexcept
    {
        const auto d = end - start;
        const auto length2 = d.x * d.x + d.y * d.y;
        const auto top = (float) (tableSize - 1);
        const auto ux = length2 > 0.0f ? d.x / length2 * top : 0.0f, uy = length2 > 0.0f ? d.y / length2 * top : 0.0f;
        return { top, ux, uy, -(start.x * ux + start.y * uy) + 0.5f * (ux + uy) + 0.5f };
    }

    /** The table entry at a position, clamped; a gradient with unusable ends gives NaN
        positions, which take the first. */
    static size_t entryAt (float position, float top) noexcept
    {
        return position > 0.0f ? (size_t) std::min (position, top) : 0;
    }
};
