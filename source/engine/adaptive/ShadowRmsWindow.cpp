#include "engine/adaptive/ShadowRmsWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float loudest = 16.0f;
} // namespace

void ShadowRmsWindow::prepare (double sampleRate)
{
    const auto l = std::isfinite (sampleRate) ? std::lround (std::clamp (sampleRate, 0.0, 1.0e7) * 0.3) : 0L;
    length = std::max (1, (int) l);
    if (samples.size() < (size_t) length * 4)
        samples.resize ((size_t) length * 4);
    clear();
}

void ShadowRmsWindow::clear() noexcept
{
    // The samples go with the sums: a sum cleared over old samples would go negative as they leave.
    std::fill (samples.begin(), samples.end(), 0.0f);
    sums = {};
    index = 0;
    filled = false;
}

void ShadowRmsWindow::push (float a, float b, float c, float d) noexcept
{
    const float in[4][1] = { { a }, { b }, { c }, { d } };
    pushBlock (in[0], in[1], in[2], in[3], 1);
}

namespace
{
#if defined(__GNUC__) && defined(__x86_64__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
    // A wider-vector copy for processors that have one; no fused multiply-add, so both copies
    // give bit-identical results.
    #define KORVANE_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
    #define KORVANE_VECTOR_CLONES
#endif

using Quad = float __attribute__ ((vector_size (16)));
using Four = double __attribute__ ((vector_size (32))); // input left, right, output left, right
using Mask = int __attribute__ ((vector_size (16)));

struct WindowRun
{
    float* ring;
    int length;
    int index;
    double sums[4];
};

// Per channel and frame: sum += x² − old², squares in double, in frame order; the four
// channels of a frame sit side by side, so one vector carries them.
KORVANE_VECTOR_CLONES void pushFrames (WindowRun& run, const float* inLeft, const float* inRight, const float* outLeft,
    const float* outRight, int frames) noexcept
{
    constexpr auto largest = std::numeric_limits<float>::max();
    constexpr Quad limit { largest, largest, largest, largest };
    constexpr Quad loud { loudest, loudest, loudest, loudest };
    constexpr Mask magnitudeBits { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };

    auto* ring = run.ring;
    const auto length = run.length;
    auto index = run.index;
    Four sums { run.sums[0], run.sums[1], run.sums[2], run.sums[3] };
    const auto held = [&] (Quad x)
    {
        const Quad magnitude = (Quad) ((Mask) x & magnitudeBits);
        const Quad finite = (Quad) ((Mask) x & (magnitude <= limit)); // NaN and infinity as 0
        // Held within +24 dBFS: the sums are running ones, and the squares of a huge burst
        // would swamp the rounding of everything added beside them, biasing every reading
        // long after the burst has left.
        return finite < -loud ? -loud : (loud < finite ? loud : finite);
    };
    const auto add = [&] (Quad h, Quad old)
    {
        const Four x = __builtin_convertvector(h, Four), o = __builtin_convertvector(old, Four);
        sums += x * x - o * o;
    };
    int i = 0;
    while (i < frames)
    {
        if (i + 4 <= frames && index + 4 <= length)
        {
            // Four frames: each channel's four samples held at once, then turned into frames.
            Quad a, b, c, d;
            std::memcpy (&a, inLeft + i, sizeof (a));
            std::memcpy (&b, inRight + i, sizeof (b));
            std::memcpy (&c, outLeft + i, sizeof (c));
            std::memcpy (&d, outRight + i, sizeof (d));
            a = held (a);
            b = held (b);
            c = held (c);
            d = held (d);
            const Quad ab0 = __builtin_shuffle (a, b, Mask { 0, 4, 1, 5 }), ab1 = __builtin_shuffle (a, b, Mask { 2, 6, 3, 7 });
            const Quad cd0 = __builtin_shuffle (c, d, Mask { 0, 4, 1, 5 }), cd1 = __builtin_shuffle (c, d, Mask { 2, 6, 3, 7 });
            const Quad f[4] = { __builtin_shuffle (ab0, cd0, Mask { 0, 1, 4, 5 }), __builtin_shuffle (ab0, cd0, Mask { 2, 3, 6, 7 }),
                __builtin_shuffle (ab1, cd1, Mask { 0, 1, 4, 5 }), __builtin_shuffle (ab1, cd1, Mask { 2, 3, 6, 7 }) };
            auto* slot = ring + (size_t) index * 4;
            Quad old[4];
            std::memcpy (old, slot, sizeof (old));
            std::memcpy (slot, f, sizeof (f));
            for (int k = 0; k < 4; ++k)
                add (f[k], old[k]);
            index += 4;
            if (index == length)
                index = 0;
            i += 4;
            continue;
        }

        const Quad h = held (Quad { inLeft[i], inRight[i], outLeft[i], outRight[i] });
        auto* slot = ring + (size_t) index * 4;
        Quad old;
        std::memcpy (&old, slot, sizeof (old));
        std::memcpy (slot, &h, sizeof (h));
        add (h, old);
        if (++index == length)
            index = 0;
        ++i;
    }
    run.index = index;
    for (int k = 0; k < 4; ++k)
        run.sums[k] = sums[k];
}
} // namespace

void ShadowRmsWindow::pushBlock (const float* inLeft, const float* inRight, const float* outLeft, const float* outRight,
    int frames) noexcept
{
    if (length <= 0 || samples.size() < (size_t) length * 4 || frames <= 0)
        return;

    WindowRun run { samples.data(), length, index, { sums[0][0], sums[0][1], sums[1][0], sums[1][1] } };
    pushFrames (run, inLeft, inRight, outLeft, outRight, frames);
    index = run.index;
    sums[0] = Pair { run.sums[0], run.sums[1] };
    sums[1] = Pair { run.sums[2], run.sums[3] };
    filled = true;
}

float ShadowRmsWindow::levelDb (int channel) const noexcept
{
    if (length <= 0 || channel < 0 || channel > 3)
        return -100.0f;
    const auto m = std::max (0.0, sums[(size_t) (channel >> 1)][channel & 1] / (double) length);
    const auto r = std::sqrt (m);
    return r > 1.0e-6 ? (float) (20.0 * std::log10 (r)) : -100.0f;
}
