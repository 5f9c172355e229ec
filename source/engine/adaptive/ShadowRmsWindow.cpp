#include "engine/adaptive/ShadowRmsWindow.h"
#include "core/FourFrames.h"
#include "core/ProcessorFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
    #include <immintrin.h>
#endif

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
    // Storage past the length may hold an earlier, longer window's samples.
    std::fill (samples.begin(), samples.end(), 0.0f);
    clear();
}

void ShadowRmsWindow::clear() noexcept
{
    // The samples go with the sums: a sum cleared over old samples would go negative as they leave.
    // Written from index 0 on: the frames past the written ones are 0 already.
    const auto used = std::min (samples.size(), (size_t) std::max (0, std::min (written, length)) * 4);
    std::fill (samples.begin(), samples.begin() + (std::ptrdiff_t) used, 0.0f);
    written = 0;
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
    #define KORVANE_AVX2_WINDOW 1
#else
    #define KORVANE_AVX2_WINDOW 0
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
void pushFrames (WindowRun& run, const float* inLeft, const float* inRight, const float* outLeft,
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
            Quad f[4];
            FourFrames::toFrames (held (FourFrames::load (inLeft + i)), held (FourFrames::load (inRight + i)),
                held (FourFrames::load (outLeft + i)), held (FourFrames::load (outRight + i)), f);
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

#if KORVANE_AVX2_WINDOW
    // pushFrames with a frame's four squares in one register: each lane's operations and their
    // order are those of pushFrames, and nothing fuses a multiply into an add.
    #define KORVANE_AVX2 __attribute__ ((target ("avx2"), always_inline)) inline

KORVANE_AVX2 __m128 heldAvx2 (__m128 x) noexcept
{
    const auto limit = _mm_set1_ps (std::numeric_limits<float>::max());
    const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto finite = _mm_and_ps (x, _mm_cmple_ps (_mm_and_ps (x, magnitudeBits), limit));
    return _mm_min_ps (_mm_max_ps (finite, _mm_set1_ps (-loudest)), _mm_set1_ps (loudest)); // pushFrames' held range
}

KORVANE_AVX2 void addAvx2 (__m256d& sums, __m128 h, __m128 old) noexcept
{
    const auto x = _mm256_cvtps_pd (h), o = _mm256_cvtps_pd (old);
    sums = _mm256_add_pd (sums, _mm256_sub_pd (_mm256_mul_pd (x, x), _mm256_mul_pd (o, o)));
}

__attribute__ ((target ("avx2"))) void pushFramesAvx2 (WindowRun& run, const float* inLeft, const float* inRight,
    const float* outLeft, const float* outRight, int frames) noexcept
{
    auto* ring = run.ring;
    const auto length = run.length;
    auto index = run.index;
    auto sums = _mm256_loadu_pd (run.sums);
    int i = 0;
    while (i < frames)
    {
        if (i + 4 <= frames && index + 4 <= length)
        {
            auto a = heldAvx2 (_mm_loadu_ps (inLeft + i));
            auto b = heldAvx2 (_mm_loadu_ps (inRight + i));
            auto c = heldAvx2 (_mm_loadu_ps (outLeft + i));
            auto d = heldAvx2 (_mm_loadu_ps (outRight + i));
            _MM_TRANSPOSE4_PS (a, b, c, d); // now a frame each
            auto* slot = ring + (size_t) index * 4;
            const auto oldA = _mm_loadu_ps (slot), oldB = _mm_loadu_ps (slot + 4);
            const auto oldC = _mm_loadu_ps (slot + 8), oldD = _mm_loadu_ps (slot + 12);
            _mm_storeu_ps (slot, a);
            _mm_storeu_ps (slot + 4, b);
            _mm_storeu_ps (slot + 8, c);
            _mm_storeu_ps (slot + 12, d);
            addAvx2 (sums, a, oldA);
            addAvx2 (sums, b, oldB);
            addAvx2 (sums, c, oldC);
            addAvx2 (sums, d, oldD);
            index += 4;
            if (index == length)
                index = 0;
            i += 4;
            continue;
        }

        const auto h = heldAvx2 (_mm_setr_ps (inLeft[i], inRight[i], outLeft[i], outRight[i]));
        auto* slot = ring + (size_t) index * 4;
        const auto old = _mm_loadu_ps (slot);
        _mm_storeu_ps (slot, h);
        addAvx2 (sums, h, old);
        if (++index == length)
            index = 0;
        ++i;
    }
    run.index = index;
    _mm256_storeu_pd (run.sums, sums);
}

    #undef KORVANE_AVX2

const bool windowHasAvx2 = processorRunsAvx2();
bool windowWide = windowHasAvx2;
#endif
} // namespace

bool ShadowRmsWindow::useWideVectors (bool wanted) noexcept
{
#if KORVANE_AVX2_WINDOW
    windowWide = wanted && windowHasAvx2;
    return windowWide;
#else
    (void) wanted;
    return false;
#endif
}

void ShadowRmsWindow::pushBlock (const float* inLeft, const float* inRight, const float* outLeft, const float* outRight,
    int frames) noexcept
{
    if (length <= 0 || samples.size() < (size_t) length * 4 || frames <= 0)
        return;

    WindowRun run { samples.data(), length, index, { sums[0][0], sums[0][1], sums[1][0], sums[1][1] } };
#if KORVANE_AVX2_WINDOW
    if (windowWide)
        pushFramesAvx2 (run, inLeft, inRight, outLeft, outRight, frames);
    else
#endif
        pushFrames (run, inLeft, inRight, outLeft, outRight, frames);
    index = run.index;
    written = (int) std::min ((int64_t) length, (int64_t) written + frames);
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
