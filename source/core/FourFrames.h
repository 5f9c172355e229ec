#pragma once

#include <cstring>

/** Four frames of four channels read a channel at a time (one load each) and turned into
    frames: fewer loads and shuffles than gathering every frame's four samples one by one. */
namespace FourFrames
{
using Quad = float __attribute__ ((vector_size (16)));

inline Quad load (const float* p) noexcept
{
    Quad q;
    std::memcpy (&q, p, sizeof (q));
    return q;
}

/** Channels a, b, c and d, four frames each, as four frames of (a, b, c, d), in frame order. */
__attribute__ ((always_inline)) inline void toFrames (Quad a, Quad b, Quad c, Quad d, Quad (&frames)[4]) noexcept
{
    using Mask = int __attribute__ ((vector_size (16)));
    const Quad ab0 = __builtin_shuffle (a, b, Mask { 0, 4, 1, 5 }), ab1 = __builtin_shuffle (a, b, Mask { 2, 6, 3, 7 });
    const Quad cd0 = __builtin_shuffle (c, d, Mask { 0, 4, 1, 5 }), cd1 = __builtin_shuffle (c, d, Mask { 2, 6, 3, 7 });
    frames[0] = __builtin_shuffle (ab0, cd0, Mask { 0, 1, 4, 5 });
    frames[1] = __builtin_shuffle (ab0, cd0, Mask { 2, 3, 6, 7 });
    frames[2] = __builtin_shuffle (ab1, cd1, Mask { 0, 1, 4, 5 });
    frames[3] = __builtin_shuffle (ab1, cd1, Mask { 2, 3, 6, 7 });
}
} // namespace FourFrames
