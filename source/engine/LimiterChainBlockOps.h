#pragma once

#include "core/FrameCopy.h"
#include "engine/LimiterChain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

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
// Four samples at a time, the same operations lane by lane (the sign bit cleared as std::abs
// clears it, the quotient formed for every lane of a group with an over and taken where the cap
// applies): a branch and a division per capped sample cost more than the rest of the multiband
// output assembly.
inline void capBlockGains (float* gain, const float* delayed, int n, int readStart, int len, float scale, float ceiling) noexcept
{
    using Lanes = float __attribute__ ((vector_size (16)));
    using Mask = int32_t __attribute__ ((vector_size (16)));
    const auto limit = ceiling * 1.00001f;
    const Lanes limits { limit, limit, limit, limit }, ceilings { ceiling, ceiling, ceiling, ceiling };
    const Lanes scales { scale, scale, scale, scale };
    const Mask magnitude { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };

    for (int done = 0, pos = readStart; done < n;)
    {
        const auto count = std::min (n - done, len - pos);
        auto* g = gain + done;
        const auto* d = delayed + pos;
        auto j = 0;
        for (; j + 4 <= count; j += 4)
        {
            Lanes x, current;
            std::memcpy (&x, d + j, sizeof (x));
            std::memcpy (&current, g + j, sizeof (current));
            const auto level = (Lanes) ((Mask) x & magnitude) * scales;
            const auto over = level * current > limits;
            // Overs are rare: a group with none keeps its gains and skips the division.
            if ((over[0] | over[1] | over[2] | over[3]) == 0)
                continue;
            const Lanes capped = over ? ceilings / level : current;
            std::memcpy (g + j, &capped, sizeof (capped));
        }
        for (; j < count; ++j)
            g[j] = ceilingCap (g[j], std::abs (d[j]) * scale, ceiling);
        done += count;
        pos = pos + count == len ? 0 : pos + count;
    }
}

// capBlockGains then writeDelayedOutput of one channel, in one pass eight samples to a register
// where the full band's wider vectors are on (the same operations lane by lane); false, nothing
// done, where they are off.
bool capAndWriteDelayedOutputWide (float* out, float* gain, const float* delayed, int n, int readStart, int len, float scale,
    float ceiling, const LimiterChain::BlockValues& v, float headroom) noexcept;

// The cap and the output of both channels: capAndWriteDelayedOutputWide on each where it runs
// and `wide` allows it, else capBlockGains then writeDelayedOutput.
inline void capAndWriteDelayedOutput (float* const* out, float* const* gain, const float* const* delayed, int n, int readStart,
    int len, float scale, float ceiling, const LimiterChain::BlockValues& v, float headroom, bool wide) noexcept
{
    if (wide && capAndWriteDelayedOutputWide (out[0], gain[0], delayed[0], n, readStart, len, scale, ceiling, v, headroom))
    {
        capAndWriteDelayedOutputWide (out[1], gain[1], delayed[1], n, readStart, len, scale, ceiling, v, headroom);
        return;
    }
    for (int c = 0; c < 2; ++c)
        capBlockGains (gain[c], delayed[c], n, readStart, len, scale, ceiling);
    for (int c = 0; c < 2; ++c)
        writeDelayedOutput (out[c], delayed[c], gain[c], n, readStart, len, v, headroom);
}
} // namespace LimiterChainBlockOps
