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
constexpr int ahead = 128; // frames of the ring fetched ahead of the wide forms' steps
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
    // order are those of pushFrames, and nothing fuses a multiply into an add. The ring keeps
    // held magnitudes: only their squares are ever read back.
    #define KORVANE_AVX2 __attribute__ ((target ("avx2,no-fma"), always_inline)) inline

KORVANE_AVX2 __m128 heldAvx2 (__m128 x) noexcept
{
    const auto magnitude = _mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
    const auto finite = _mm_cmple_ps (magnitude, _mm_set1_ps (std::numeric_limits<float>::max()));
    return _mm_and_ps (_mm_min_ps (magnitude, _mm_set1_ps (loudest)), finite); // pushFrames' held range
}

KORVANE_AVX2 __m256 heldAvx2 (__m256 x) noexcept
{
    const auto magnitude = _mm256_and_ps (x, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    const auto finite = _mm256_cmp_ps (magnitude, _mm256_set1_ps (std::numeric_limits<float>::max()), _CMP_LE_OQ);
    return _mm256_and_ps (_mm256_min_ps (magnitude, _mm256_set1_ps (loudest)), finite);
}

KORVANE_AVX2 __m256d squaresAvx2 (__m128 h) noexcept
{
    const auto x = _mm256_cvtps_pd (h);
    return _mm256_mul_pd (x, x);
}

KORVANE_AVX2 void addAvx2 (__m256d& sums, __m128 h, float* slot) noexcept
{
    const auto old = squaresAvx2 (_mm_loadu_ps (slot));
    _mm_storeu_ps (slot, h);
    sums = _mm256_add_pd (sums, _mm256_sub_pd (squaresAvx2 (h), old));
}

// Eight frames of held channels a..d: transposed within each half, so register k holds frames k
// and k + 4; their squares are added in frame order.
KORVANE_AVX2 void eightFramesAvx2 (__m256d& sums, float* slot, __m256 a, __m256 b, __m256 c, __m256 d) noexcept
{
    _mm_prefetch ((const char*) (slot + ahead * 4), _MM_HINT_T0);
    _mm_prefetch ((const char*) (slot + ahead * 4 + 16), _MM_HINT_T0);
    const auto ab0 = _mm256_unpacklo_ps (a, b), ab1 = _mm256_unpackhi_ps (a, b);
    const auto cd0 = _mm256_unpacklo_ps (c, d), cd1 = _mm256_unpackhi_ps (c, d);
    const __m256 f[4] = { _mm256_shuffle_ps (ab0, cd0, 0x44), _mm256_shuffle_ps (ab0, cd0, 0xee),
        _mm256_shuffle_ps (ab1, cd1, 0x44), _mm256_shuffle_ps (ab1, cd1, 0xee) };
    for (int k = 0; k < 4; ++k)
        addAvx2 (sums, _mm256_castps256_ps128 (f[k]), slot + 4 * k);
    for (int k = 0; k < 4; ++k)
        addAvx2 (sums, _mm256_extractf128_ps (f[k], 1), slot + 16 + 4 * k);
}

KORVANE_AVX2 void fourFramesAvx2 (__m256d& sums, float* slot, __m128 a, __m128 b, __m128 c, __m128 d) noexcept
{
    _MM_TRANSPOSE4_PS (a, b, c, d); // now a frame each
    addAvx2 (sums, a, slot);
    addAvx2 (sums, b, slot + 4);
    addAvx2 (sums, c, slot + 8);
    addAvx2 (sums, d, slot + 12);
}

// The ring's frames this call reaches first: three rings and the rest of a processor's state
// need not all stay in the cache between calls.
KORVANE_AVX2 void prefetchAvx2 (const float* ring, int length, int index, int frames) noexcept
{
    const auto reached = std::min ({ frames, length - index, ahead });
    for (int f = 0; f < reached; f += 4)
        _mm_prefetch ((const char*) (ring + (size_t) (index + f) * 4), _MM_HINT_T0);
}

// Fewer than eight frames, four and then one at a time.
KORVANE_AVX2 void fewFramesAvx2 (__m256d& sums, float* slot, const float* a, const float* b, const float* c,
    const float* d, int frames) noexcept
{
    int i = 0;
    if (frames >= 4)
    {
        fourFramesAvx2 (sums, slot, heldAvx2 (_mm_loadu_ps (a)), heldAvx2 (_mm_loadu_ps (b)), heldAvx2 (_mm_loadu_ps (c)),
            heldAvx2 (_mm_loadu_ps (d)));
        i = 4;
    }
    for (; i < frames; ++i)
        addAvx2 (sums, heldAvx2 (_mm_setr_ps (a[i], b[i], c[i], d[i])), slot + 4 * i);
}

// Calls of fewer than eight frames one frame at a time, without the longer calls' set-up.
__attribute__ ((target ("avx2,no-fma"), noinline)) void pushFewFramesAvx2 (WindowRun& run, const float* inLeft,
    const float* inRight, const float* outLeft, const float* outRight, int frames) noexcept
{
    auto index = run.index;
    auto sums = _mm256_loadu_pd (run.sums);
    for (int i = 0; i < frames; ++i)
    {
        addAvx2 (sums, heldAvx2 (_mm_setr_ps (inLeft[i], inRight[i], outLeft[i], outRight[i])),
            run.ring + (size_t) index * 4);
        if (++index == run.length)
            index = 0;
    }
    run.index = index;
    _mm256_storeu_pd (run.sums, sums);
}

__attribute__ ((target ("avx2,no-fma"))) void pushFramesAvx2 (WindowRun& run, const float* inLeft, const float* inRight,
    const float* outLeft, const float* outRight, int frames) noexcept
{
    auto* const ring = run.ring;
    const auto length = run.length;
    auto index = run.index;
    auto sums = _mm256_loadu_pd (run.sums);
    if (frames >= 16) // a few frames cost less than fetching their ring ahead
        prefetchAvx2 (ring, length, index, frames);
    for (int i = 0; i < frames;)
    {
        // Up to the call's end or the ring's, whichever comes first.
        const auto n = std::min (frames - i, length - index);
        for (const auto end = i + (n & ~7); i < end; i += 8, index += 8)
            eightFramesAvx2 (sums, ring + (size_t) index * 4, heldAvx2 (_mm256_loadu_ps (inLeft + i)),
                heldAvx2 (_mm256_loadu_ps (inRight + i)), heldAvx2 (_mm256_loadu_ps (outLeft + i)),
                heldAvx2 (_mm256_loadu_ps (outRight + i)));
        fewFramesAvx2 (sums, ring + (size_t) index * 4, inLeft + i, inRight + i, outLeft + i, outRight + i, n & 7);
        i += n & 7;
        index += n & 7;
        if (index == length)
            index = 0;
    }
    run.index = index;
    _mm256_storeu_pd (run.sums, sums);
}

    #define KORVANE_AVX512 \
        __attribute__ ((target ("avx2,avx512f,avx512vl,avx512dq"), optimize ("fp-contract=off"), always_inline)) inline

// heldAvx2 in two steps: NaN and infinity to 0 (the rest kept), then the magnitude within loudest.
KORVANE_AVX512 __m256 heldAvx512 (__m256 x) noexcept
{
    // One response per class, lowest first: quiet and signalling NaN, 0, 1, -inf, +inf, negative, positive.
    constexpr int zeroNonFinite = 0x11881188;
    const auto finite = _mm256_fixupimm_ps (x, x, _mm256_set1_epi32 (zeroNonFinite), 0);
    return _mm256_range_ps (finite, _mm256_set1_ps (loudest), 0x0a); // smaller magnitude, sign cleared
}

// pushFramesAvx2 with heldAvx512: a copy, since one template cannot be compiled for two targets.
__attribute__ ((target ("avx2,avx512f,avx512vl,avx512dq"), optimize ("fp-contract=off"))) void pushFramesAvx512 (
    WindowRun& run, const float* inLeft, const float* inRight, const float* outLeft, const float* outRight,
    int frames) noexcept
{
    auto* const ring = run.ring;
    const auto length = run.length;
    auto index = run.index;
    auto sums = _mm256_loadu_pd (run.sums);
    if (frames >= 16) // a few frames cost less than fetching their ring ahead
        prefetchAvx2 (ring, length, index, frames);
    for (int i = 0; i < frames;)
    {
        const auto n = std::min (frames - i, length - index);
        for (const auto end = i + (n & ~7); i < end; i += 8, index += 8)
            eightFramesAvx2 (sums, ring + (size_t) index * 4, heldAvx512 (_mm256_loadu_ps (inLeft + i)),
                heldAvx512 (_mm256_loadu_ps (inRight + i)), heldAvx512 (_mm256_loadu_ps (outLeft + i)),
                heldAvx512 (_mm256_loadu_ps (outRight + i)));
        fewFramesAvx2 (sums, ring + (size_t) index * 4, inLeft + i, inRight + i, outLeft + i, outRight + i, n & 7);
        i += n & 7;
        index += n & 7;
        if (index == length)
            index = 0;
    }
    run.index = index;
    _mm256_storeu_pd (run.sums, sums);
}

    #undef KORVANE_AVX512
    #undef KORVANE_AVX2

const bool windowHasAvx2 = processorRunsAvx2();
const bool windowHasAvx512 = windowHasAvx2 && processorRunsAvx512Vl() && __builtin_cpu_supports ("avx512dq") != 0;
bool windowWide = windowHasAvx2;
bool windowWidest = windowHasAvx512;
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

bool ShadowRmsWindow::useAvx512 (bool wanted) noexcept
{
#if KORVANE_AVX2_WINDOW
    windowWidest = wanted && windowHasAvx512;
    return windowWidest;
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
        (frames < 8 ? pushFewFramesAvx2 : windowWidest ? pushFramesAvx512 : pushFramesAvx2) (run, inLeft, inRight,
            outLeft, outRight, frames);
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
