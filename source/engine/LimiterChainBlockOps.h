#pragma once

#include "core/FrameCopy.h"
#include "engine/LimiterChain.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

/** Block-at-a-time steps the limiter chain's passes share. Audio thread; allocate nothing. */
namespace LimiterChainBlockOps
{
// The block's input into channel c of an input-copy ring of `len` frames, from its write index
// on, wrapping at the length; the index ends one past the last frame written. Every reader
// takes channel c, so channels c + 2, which the rings keep room for, are left unwritten.
inline void writeBlockToRing (LimiterEngine::InputCopyRing& ring, const std::array<float*, 4>& channels, int len,
    const float* const* in, int inputChannels, int n) noexcept
{
    if (ring.writeIndex >= len || ring.writeIndex < 0)
        ring.writeIndex = 0;
    for (int done = 0; done < n;)
    {
        const auto count = std::min (n - done, len - ring.writeIndex);
        for (int c = 0; c < inputChannels; ++c)
            FrameCopy::copy (channels[(size_t) c] + ring.writeIndex, in[c] + done, count);
        done += count;
        ring.writeIndex += count;
        if (ring.writeIndex >= len)
            ring.writeIndex = 0;
    }
}

// Output of one channel from the delayed input copy (read from `readStart` on, wrapping at
// `len`) and the block's gains, in the per-frame order of the products.
inline void writeDelayedOutput (float* out, const float* delayed, const float* gain, int n, int readStart, int len,
    const LimiterChain::BlockValues& v, float headroom) noexcept
{
    const auto inputGain = v.delayedInputGain, driveGain = v.delayedDriveGain, outputGain = v.outputGain;
    for (int done = 0, pos = readStart; done < n;)
    {
        const auto count = std::min (n - done, len - pos);
        for (int j = 0; j < count; ++j)
            out[done + j] = outputGain * (delayed[pos + j] * inputGain * gain[done + j] * driveGain * headroom);
        done += count;
        pos = pos + count == len ? 0 : pos + count;
    }
}
// The gain that puts a delayed sample of `level` (after input gain and drive) on the ceiling.
// A type that already lands on the ceiling may round a hair over it: a sample within 1e-5 of
// it (under 0.0001 dB) keeps its gain bit for bit.
inline float ceilingCap (float gain, float level, float ceiling) noexcept
{
    return level * gain > ceiling * 1.00001f ? ceiling / level : gain;
}

// The gains of a block capped so that no delayed sample (read from `readStart`, wrapping at
// `len`, times `scale` for the input gain and drive it plays with) leaves above `ceiling`.
// Samples under it keep their gains bit for bit.
inline void capBlockGains (float* gain, const float* delayed, int n, int readStart, int len, float scale, float ceiling) noexcept
{
    for (int done = 0, pos = readStart; done < n;)
    {
        const auto count = std::min (n - done, len - pos);
        auto j = 0;
#if defined(__SSE2__)
        // Four at a time and without a branch: whether a sample reaches the ceiling follows the
        // signal, so a branch on it is mispredicted often. The same operations as ceilingCap.
        {
            const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            const auto scales = _mm_set1_ps (scale), ceilings = _mm_set1_ps (ceiling);
            const auto limits = _mm_set1_ps (ceiling * 1.00001f);
            for (; j + 4 <= count; j += 4)
            {
                const auto level = _mm_mul_ps (_mm_and_ps (_mm_loadu_ps (delayed + pos + j), magnitudeBits), scales);
                const auto g = _mm_loadu_ps (gain + done + j);
                const auto over = _mm_cmpgt_ps (_mm_mul_ps (level, g), limits);
                if (_mm_movemask_ps (over) != 0)
                    _mm_storeu_ps (gain + done + j, _mm_or_ps (_mm_and_ps (over, _mm_div_ps (ceilings, level)), _mm_andnot_ps (over, g)));
            }
        }
#endif
        for (; j < count; ++j)
            gain[done + j] = ceilingCap (gain[done + j], std::abs (delayed[pos + j]) * scale, ceiling);
        done += count;
        pos = pos + count == len ? 0 : pos + count;
    }
}
} // namespace LimiterChainBlockOps
