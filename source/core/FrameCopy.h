#pragma once

#include <algorithm>
#include <cstring>

/** Copies of a few frames for the audio thread. A block of 16 frames or fewer copies each of
    its channels several times per call (rings, delay lines, work copies); a library copy per
    run costs more there than the frames, so short runs move four floats at a time inline. */
namespace FrameCopy
{
/** Copies `count` floats; the ranges must not overlap. */
inline void copy (float* destination, const float* source, int count) noexcept
{
    constexpr int inlineUpTo = 32;
    if (count > inlineUpTo)
    {
        std::copy (source, source + count, destination);
        return;
    }

    auto i = 0;
    for (; i + 4 <= count; i += 4)
    {
        float four[4];
        std::memcpy (four, source + i, sizeof (four));
        std::memcpy (destination + i, four, sizeof (four));
    }
    for (; i < count; ++i)
        destination[i] = source[i];
}
} // namespace FrameCopy
