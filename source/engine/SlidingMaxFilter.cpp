#include "engine/SlidingMaxFilter.h"
#include "core/ProcessorFeatures.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
    #include <immintrin.h>
#endif

#if defined(__SSE2__)
namespace
{
// Suffix maxima of seg[i - 3 … i] against the maximum carried down from above i, stored at
// suffix[i - 3 … i]: two shifted maxima within the group, then the carried one. The lowest lane
// is what is carried further down.
inline __m128 suffixGroupOfFour (const float* seg, float* suffix, int i, __m128 carried) noexcept
{
    const auto v = _mm_loadu_ps (seg + i - 3);
    auto t = _mm_max_ps (v, _mm_castsi128_ps (_mm_srli_si128 (_mm_castps_si128 (v), 4)));
    t = _mm_max_ps (t, _mm_castsi128_ps (_mm_srli_si128 (_mm_castps_si128 (t), 8)));
    t = _mm_max_ps (t, carried);
    _mm_storeu_ps (suffix + i - 3, t);
    return t;
}
} // namespace
#endif

#if defined(__x86_64__) && defined(__GNUC__)
    #define KORVANE_SLIDING_MAX_AVX2 1
namespace
{
const bool haveAvx2 = processorRunsAvx2();
bool pairWide = haveAvx2;
} // namespace
#endif

namespace
{
// The longest run the doubling form takes at once: its spans live on the stack.
constexpr int longRunChunk = 512;
constexpr int longestSpanWindow = 64;

// The largest power of two not above w (w at least 1).
inline int spanWithin (int w) noexcept
{
    auto p = 1;
    while (2 * p <= w)
        p *= 2;
    return p;
}

inline float magnitudeOf (float x) noexcept
{
    return std::isnan (x) ? 0.0f : std::abs (x);
}

/** y[k] = the largest magnitude (NaN as 0) of x[k … k + window - 1] for every window wholly in
    x[0 … length): the maxima over spans of 1, 2, 4 … samples ending at each position, each pass
    in place from the top down (so it reads only what the pass before wrote, long enough before
    to be in the cache rather than still on its way), then the two spans of the largest power of
    two within the window that cover it, overlapping. Magnitudes are +0 or more and never NaN, so
    every maximum is exact in any grouping. The vector steps store at whole groups of the
    scratch, single values above and below them. length - window + 1 at most longRunChunk. */
void doublingMaxima (const float* x, float* y, int length, int window) noexcept
{
    constexpr int lanes = 4;
    alignas (16) float buf[longRunChunk + longestSpanWindow + 8];
    auto k = length - 1;
    for (; k >= 0 && (k + 1) % lanes != 0; --k)
        buf[k] = magnitudeOf (x[k]);
#if defined(__SSE2__)
    const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto zero = _mm_setzero_ps();
    // maxps gives its second operand for a NaN: 0.
    for (; k >= lanes - 1; k -= lanes)
        _mm_store_ps (buf + k - 3, _mm_max_ps (_mm_and_ps (_mm_loadu_ps (x + k - 3), magnitudeBits), zero));
#endif
    for (; k >= 0; --k)
        buf[k] = magnitudeOf (x[k]);

    const auto span = spanWithin (window);
    for (int shift = 1; shift < span; shift *= 2)
    {
        k = length - 1;
        for (; k >= shift && (k + 1) % lanes != 0; --k)
            buf[k] = std::max (buf[k], buf[k - shift]);
#if defined(__SSE2__)
        for (; k - 3 >= shift; k -= lanes)
            _mm_store_ps (buf + k - 3, _mm_max_ps (_mm_load_ps (buf + k - 3), _mm_loadu_ps (buf + k - 3 - shift)));
#endif
        for (; k >= shift; --k)
            buf[k] = std::max (buf[k], buf[k - shift]);
    }

    const auto apart = window - span;
    const auto first = window - 1;
    k = length - 1;
    for (; k >= first && (k + 1) % lanes != 0; --k)
        y[k - first] = std::max (buf[k], buf[k - apart]);
#if defined(__SSE2__)
    for (; k - 3 >= first; k -= lanes)
        _mm_storeu_ps (y + k - 3 - first, _mm_max_ps (_mm_load_ps (buf + k - 3), _mm_loadu_ps (buf + k - 3 - apart)));
#endif
    for (; k >= first; --k)
        y[k - first] = std::max (buf[k], buf[k - apart]);
}
} // namespace

#if defined(__x86_64__) && defined(__GNUC__)
namespace
{
// The maxima over spans of `span` values ending at each position of b[0 … length) into
// m[0 … length rounded up to eight), b readable and 0 for eight values below 0 and up to there:
// spans of 2 and 4 by shifted loads, then each doubling against the groups of eight before it,
// carried in registers, so that one pass does what doublingMaxima does in several.
template <int span>
__attribute__ ((target ("avx2"), always_inline)) inline void spanMaximaWide (const float* b, float* m, int length) noexcept
{
    const auto zero = _mm256_setzero_ps();
    auto before4 = zero, before8 = zero, before16a = zero, before16b = zero;
    __m256 before32[4] = { zero, zero, zero, zero };
    for (int i = 0, g = 0; i < length; i += 8, ++g)
    {
        auto t = _mm256_max_ps (_mm256_load_ps (b + i), _mm256_loadu_ps (b + i - 1));
        if constexpr (span >= 4)
            t = _mm256_max_ps (t, _mm256_max_ps (_mm256_loadu_ps (b + i - 2), _mm256_loadu_ps (b + i - 3)));
        if constexpr (span >= 8)
        {
            // The group's own spans of four against those four values lower.
            const auto lower = _mm256_permute2f128_ps (before4, t, 0x21);
            before4 = t;
            t = _mm256_max_ps (t, lower);
        }
        if constexpr (span >= 16)
        {
            const auto own = t;
            t = _mm256_max_ps (t, before8);
            before8 = own;
        }
        if constexpr (span >= 32)
        {
            const auto own = t;
            t = _mm256_max_ps (t, before16b);
            before16b = before16a;
            before16a = own;
        }
        if constexpr (span >= 64)
        {
            const auto own = t;
            t = _mm256_max_ps (t, before32[g & 3]);
            before32[g & 3] = own;
        }
        _mm256_store_ps (m + i, t);
    }
}

// doublingMaxima eight values to a register, the doublings in one pass.
__attribute__ ((target ("avx2"))) void doublingMaximaWide (const float* x, float* y, int length, int window) noexcept
{
    constexpr int room = longRunChunk + longestSpanWindow + 16;
    alignas (32) float magnitudes[8 + room];
    alignas (32) float spans[room];
    auto* b = magnitudes + 8;
    const auto magnitudeBits = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const auto zero = _mm256_setzero_ps();
    _mm256_store_ps (magnitudes, zero);
    auto k = 0;
    // maxps gives its second operand for a NaN: 0.
    for (; k + 8 <= length; k += 8)
        _mm256_store_ps (b + k, _mm256_max_ps (_mm256_and_ps (_mm256_loadu_ps (x + k), magnitudeBits), zero));
    for (; k < length; ++k)
        b[k] = magnitudeOf (x[k]);
    _mm256_storeu_ps (b + length, zero);

    const auto span = spanWithin (window);
    switch (span)
    {
        case 2: spanMaximaWide<2> (b, spans, length); break;
        case 4: spanMaximaWide<4> (b, spans, length); break;
        case 8: spanMaximaWide<8> (b, spans, length); break;
        case 16: spanMaximaWide<16> (b, spans, length); break;
        case 32: spanMaximaWide<32> (b, spans, length); break;
        default: spanMaximaWide<64> (b, spans, length); break;
    }

    const auto apart = window - span;
    const auto first = window - 1;
    k = first;
    for (; k + 8 <= length; k += 8)
        _mm256_storeu_ps (y + k - first, _mm256_max_ps (_mm256_loadu_ps (spans + k), _mm256_loadu_ps (spans + k - apart)));
    for (; k < length; ++k)
        y[k - first] = std::max (spans[k], spans[k - apart]);
}
} // namespace
#endif

bool SlidingMaxFilter::useWideVectors (bool wanted) noexcept
{
#if defined(KORVANE_SLIDING_MAX_AVX2)
    pairWide = wanted && haveAvx2;
    return pairWide;
#else
    (void) wanted;
    return false;
#endif
}

SlidingMaxFilter::SlidingMaxFilter (const SlidingMaxFilter& other) = default;
SlidingMaxFilter& SlidingMaxFilter::operator= (const SlidingMaxFilter& other) = default;

void SlidingMaxFilter::prepare (int length)
{
    maxLength = std::max (1, length);
    window = maxLength;
    suffixMax.assign ((size_t) maxLength + 1, 0.0f);
    segment.assign ((size_t) maxLength, 0.0f);
    restart();
}

void SlidingMaxFilter::setLength (int length)
{
    if (! isPrepared())
    {
        prepare (length);
        return;
    }

    window = length <= 0 ? 1 : std::min (length, maxLength);
    restart();
}

void SlidingMaxFilter::clear() noexcept
{
    std::fill (segment.begin(), segment.end(), 0.0f);
    restart();
}

void SlidingMaxFilter::forget() noexcept
{
    const auto read = std::min (suffixMax.size(), (size_t) std::max (0, window) + 1);
    std::fill (suffixMax.begin(), suffixMax.begin() + (std::ptrdiff_t) read, 0.0f);
    position = 0;
    runningMax = 0.0f;
}

void SlidingMaxFilter::scale (float factor) noexcept
{
    for (auto& v : segment)
        v *= factor;
    for (auto& v : suffixMax)
        v *= factor;
    runningMax *= factor;
}

void SlidingMaxFilter::restart() noexcept
{
    // Only the first window + 1 suffix entries are read; zero means "nothing pushed yet".
    std::fill (suffixMax.begin(), suffixMax.end(), 0.0f);
    position = 0;
    runningMax = 0.0f;
}

void SlidingMaxFilter::takeWindow (const float* magnitudes) noexcept
{
    // A whole segment of them: the next window values read its suffix maxima, and nothing older.
    if (maxLength <= 0)
        return;
    std::copy (magnitudes, magnitudes + window, segment.begin());
    completeSegment();
}

void SlidingMaxFilter::processBlockLong (const float* in, float* out, int count) noexcept
{
    // out may be in: every value is read before its place is written. Every later maximum
    // depends on the last window values alone; the chunks go from the top down, each reading
    // its values before it writes its maxima, which lie above what the chunks below read; the
    // first window - 1 maxima reach into what was pushed before and go through the segments.
    static_assert (longRunWindowLimit == longestSpanWindow, "the spans' scratch holds the longest window");
    float newest[longRunWindowLimit];
    const auto* last = in + count - window;
    for (int j = 0; j < window; ++j)
        newest[j] = magnitudeOf (last[j]);

    const auto first = window - 1;
#if defined(KORVANE_SLIDING_MAX_AVX2)
    const auto wide = pairWide;
#endif
    for (auto e = count; e > first;)
    {
        const auto s = std::max (first, e - longRunChunk);
#if defined(KORVANE_SLIDING_MAX_AVX2)
        if (wide)
            doublingMaximaWide (in + s - first, out + s, e - s + first, window);
        else
#endif
            doublingMaxima (in + s - first, out + s, e - s + first, window);
        e = s;
    }
    processBlock (in, out, first);

    std::copy (newest, newest + window, segment.begin());
#if defined(KORVANE_SLIDING_MAX_AVX2)
    if (wide)
    {
        completeSegmentWide();
        return;
    }
#endif
    completeSegment();
}

void SlidingMaxFilter::completeSegment() noexcept
{
    auto* seg = segment.data();
    auto* suffix = suffixMax.data();
    suffix[window] = 0.0f;
    auto m = 0.0f;
    auto i = window - 1;
#if defined(__SSE2__)
    // From the end down to whole groups of four, then a group at a time: the maxima within a
    // group from its top by two shifted maxima, then against the one carried down. Every
    // magnitude is +0 or more and a maximum is exact whatever the grouping.
    for (; i >= 0 && (i + 1) % 4 != 0; --i)
    {
        m = std::max (m, seg[i]);
        suffix[i] = m;
    }
    auto carried = _mm_set1_ps (m);
    for (; i >= 3; i -= 4)
    {
        const auto t = suffixGroupOfFour (seg, suffix, i, carried);
        carried = _mm_shuffle_ps (t, t, _MM_SHUFFLE (0, 0, 0, 0));
    }
    m = _mm_cvtss_f32 (carried);
#endif
    for (; i >= 0; --i)
    {
        m = std::max (m, seg[i]);
        suffix[i] = m;
    }
    position = 0;
    runningMax = 0.0f;
}

void SlidingMaxFilter::processBlockPair (SlidingMaxFilter& a, SlidingMaxFilter& b, const float* inA, const float* inB, float* outA,
    float* outB, int count) noexcept
{
    if (a.maxLength <= 0 || b.maxLength <= 0 || a.window != b.window || a.position != b.position)
    {
        a.processBlock (inA, outA, count);
        b.processBlock (inB, outB, count);
        return;
    }

    if (a.takesLongRun (count))
    {
        a.processBlockLong (inA, outA, count);
        b.processBlockLong (inB, outB, count);
        return;
    }

#if defined(KORVANE_SLIDING_MAX_AVX2)
    if (pairWide)
    {
        processBlockPairWide (a, b, inA, inB, outA, outB, count);
        return;
    }
#endif

    const auto window = a.window;
    for (int i = 0; i < count;)
    {
        // As processBlock, each filter's values through its own steps, the two side by side.
        const auto j0 = a.position;
        const auto run = std::min (count - i, window - j0);
        auto* segA = a.segment.data() + j0;
        auto* segB = b.segment.data() + j0;
        const auto* suffixA = a.suffixMax.data() + j0 + 1;
        const auto* suffixB = b.suffixMax.data() + j0 + 1;
        const auto* xA = inA + i;
        const auto* xB = inB + i;
        auto* yA = outA + i;
        auto* yB = outB + i;
        auto mA = a.runningMax, mB = b.runningMax;
        auto j = 0;
#if defined(__SSE2__)
        if (run >= 4)
        {
            const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            auto carriedA = _mm_set1_ps (mA), carriedB = _mm_set1_ps (mB);
            for (; j + 4 <= run; j += 4)
            {
                const auto rawA = _mm_loadu_ps (xA + j), rawB = _mm_loadu_ps (xB + j);
                const auto vA = _mm_and_ps (_mm_and_ps (rawA, magnitudeBits), _mm_cmpord_ps (rawA, rawA)); // NaN -> 0
                const auto vB = _mm_and_ps (_mm_and_ps (rawB, magnitudeBits), _mm_cmpord_ps (rawB, rawB));
                _mm_storeu_ps (segA + j, vA);
                _mm_storeu_ps (segB + j, vB);
                auto tA = _mm_max_ps (vA, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (vA), 4)));
                auto tB = _mm_max_ps (vB, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (vB), 4)));
                tA = _mm_max_ps (tA, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (tA), 8)));
                tB = _mm_max_ps (tB, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (tB), 8)));
                tA = _mm_max_ps (tA, carriedA);
                tB = _mm_max_ps (tB, carriedB);
                _mm_storeu_ps (yA + j, _mm_max_ps (tA, _mm_loadu_ps (suffixA + j)));
                _mm_storeu_ps (yB + j, _mm_max_ps (tB, _mm_loadu_ps (suffixB + j)));
                carriedA = _mm_shuffle_ps (tA, tA, _MM_SHUFFLE (3, 3, 3, 3));
                carriedB = _mm_shuffle_ps (tB, tB, _MM_SHUFFLE (3, 3, 3, 3));
            }
            mA = _mm_cvtss_f32 (carriedA);
            mB = _mm_cvtss_f32 (carriedB);
        }
#endif
        for (; j < run; ++j)
        {
            const auto vA = std::isnan (xA[j]) ? 0.0f : std::abs (xA[j]);
            const auto vB = std::isnan (xB[j]) ? 0.0f : std::abs (xB[j]);
            segA[j] = vA;
            segB[j] = vB;
            mA = std::max (mA, vA);
            mB = std::max (mB, vB);
            yA[j] = std::max (mA, suffixA[j]);
            yB[j] = std::max (mB, suffixB[j]);
        }
        a.runningMax = mA;
        b.runningMax = mB;
        i += run;

        if (j0 + run < window)
            a.position = b.position = j0 + run;
        else
        {
            a.completeSegment();
            b.completeSegment();
        }
    }
}

#if defined(KORVANE_SLIDING_MAX_AVX2)
namespace
{
// Running maxima of eight magnitudes (+0 or more, no NaN) in time order, lane 0 the oldest:
// within each half by two shifted maxima, then the first half's last into the second half.
__attribute__ ((target ("avx2"), always_inline)) inline __m256 prefixMaximaOfEight (__m256 v) noexcept
{
    auto t = _mm256_max_ps (v, _mm256_castsi256_ps (_mm256_slli_si256 (_mm256_castps_si256 (v), 4)));
    t = _mm256_max_ps (t, _mm256_castsi256_ps (_mm256_slli_si256 (_mm256_castps_si256 (t), 8)));
    return _mm256_max_ps (t, _mm256_permutevar8x32_ps (t, _mm256_setr_epi32 (0, 1, 2, 3, 3, 3, 3, 3)));
}

// The same from the newest down: lane k the maximum of lanes k … 7.
__attribute__ ((target ("avx2"), always_inline)) inline __m256 suffixMaximaOfEight (__m256 v) noexcept
{
    auto t = _mm256_max_ps (v, _mm256_castsi256_ps (_mm256_srli_si256 (_mm256_castps_si256 (v), 4)));
    t = _mm256_max_ps (t, _mm256_castsi256_ps (_mm256_srli_si256 (_mm256_castps_si256 (t), 8)));
    return _mm256_max_ps (t, _mm256_permutevar8x32_ps (t, _mm256_setr_epi32 (4, 4, 4, 4, 4, 5, 6, 7)));
}

/** The groups of eight of a segment run [j0, j0 + run) of the eight filters' values x[k][i..]:
    each value's magnitude (NaN as 0) into the segment, the running maximum carried from group to
    group, the output its maximum with the previous segment's suffix. The magnitudes are at least
    0, so the zeros shifted in change no maximum, and a maximum is exact in any order. Returns
    how many values of each it took; `carried` holds the running maxima in and out. */
__attribute__ ((target ("avx2"))) int segmentRunEightWide (const float* const* x, float* const* y, float* const* segments,
    const float* const* suffixes, int i, int j0, int run, float* carried) noexcept
{
    constexpr int n = 8;
    const auto magnitudeBits = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const auto last = _mm256_set1_epi32 (7);
    __m256 m[n];
    for (int k = 0; k < n; ++k)
        m[k] = _mm256_set1_ps (carried[k]);
    int j = 0;
    for (; j + 8 <= run; j += 8)
        for (int k = 0; k < n; ++k)
        {
            const auto raw = _mm256_loadu_ps (x[k] + i + j);
            const auto v = _mm256_and_ps (_mm256_and_ps (raw, magnitudeBits), _mm256_cmp_ps (raw, raw, _CMP_ORD_Q));
            _mm256_storeu_ps (segments[k] + j0 + j, v);
            const auto t = _mm256_max_ps (prefixMaximaOfEight (v), m[k]);
            _mm256_storeu_ps (y[k] + i + j, _mm256_max_ps (t, _mm256_loadu_ps (suffixes[k] + j0 + 1 + j)));
            m[k] = _mm256_permutevar8x32_ps (t, last);
        }
    for (int k = 0; k < n; ++k)
        carried[k] = _mm256_cvtss_f32 (m[k]);
    return j;
}

/** The suffix maxima of the eight filters' segments from position `from` down, eight at a
    time while eight are left; `carried` holds the maxima in and out. Returns the position below
    the last group (at most seven left). */
__attribute__ ((target ("avx2"))) int suffixesEightWide (const float* const* segments, float* const* suffixes, int from,
    float* carried) noexcept
{
    constexpr int n = 8;
    __m256 m[n];
    for (int k = 0; k < n; ++k)
        m[k] = _mm256_set1_ps (carried[k]);
    auto i = from;
    for (; i >= 7; i -= 8)
        for (int k = 0; k < n; ++k)
        {
            const auto t = _mm256_max_ps (suffixMaximaOfEight (_mm256_loadu_ps (segments[k] + i - 7)), m[k]);
            _mm256_storeu_ps (suffixes[k] + i - 7, t);
            m[k] = _mm256_broadcastss_ps (_mm256_castps256_ps128 (t));
        }
    for (int k = 0; k < n; ++k)
        carried[k] = _mm256_cvtss_f32 (m[k]);
    return i;
}

const bool haveMasks = haveAvx2 && processorRunsAvx512Vl();

// One filter's groups of eight of a segment run: the magnitudes (NaN as 0) into the segment, the
// output the running maximum against the previous segment's suffix. The maximum carried from
// group to group takes each group's largest apart from the group's own maxima, so one maximum
// per group is all that waits on the group before. Returns how many values it took.
__attribute__ ((target ("avx2"))) inline int segmentGroupsOfEight (const float* x, float* seg, const float* suffix, float* y, int run,
    float& runningMax) noexcept
{
    const auto magnitudeBits = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const auto last = _mm256_set1_epi32 (7);
    auto carried = _mm256_set1_ps (runningMax);
    auto j = 0;
    for (; j + 8 <= run; j += 8)
    {
        const auto raw = _mm256_loadu_ps (x + j);
        const auto v = _mm256_and_ps (_mm256_and_ps (raw, magnitudeBits), _mm256_cmp_ps (raw, raw, _CMP_ORD_Q));
        _mm256_storeu_ps (seg + j, v);
        const auto t = prefixMaximaOfEight (v);
        _mm256_storeu_ps (y + j, _mm256_max_ps (_mm256_max_ps (t, carried), _mm256_loadu_ps (suffix + j)));
        carried = _mm256_max_ps (carried, _mm256_permutevar8x32_ps (t, last));
    }
    runningMax = _mm256_cvtss_f32 (carried);
    return j;
}

/** segmentRunEightWide over the whole run: its last group of fewer than eight values loads,
    and stores, only the lanes the run has (the others read as 0, which changes no maximum of
    magnitudes, and are never written). */
__attribute__ ((target ("avx2,avx512f,avx512vl"))) void segmentRunEightMasked (const float* const* x, float* const* y,
    float* const* segments, const float* const* suffixes, int i, int j0, int run, float* carried) noexcept
{
    constexpr int n = 8;
    const auto magnitudeBits = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    __m256 m[n];
    for (int k = 0; k < n; ++k)
        m[k] = _mm256_set1_ps (carried[k]);
    int j = 0;
    const auto last = _mm256_set1_epi32 (7);
    for (; j + 8 <= run; j += 8)
        for (int k = 0; k < n; ++k)
        {
            const auto raw = _mm256_loadu_ps (x[k] + i + j);
            const auto v = _mm256_and_ps (_mm256_and_ps (raw, magnitudeBits), _mm256_cmp_ps (raw, raw, _CMP_ORD_Q));
            _mm256_storeu_ps (segments[k] + j0 + j, v);
            const auto t = _mm256_max_ps (prefixMaximaOfEight (v), m[k]);
            _mm256_storeu_ps (y[k] + i + j, _mm256_max_ps (t, _mm256_loadu_ps (suffixes[k] + j0 + 1 + j)));
            m[k] = _mm256_permutevar8x32_ps (t, last);
        }
    if (j < run)
    {
        const auto lanes = (__mmask8) ((1u << (run - j)) - 1u);
        const auto top = _mm256_set1_epi32 (run - j - 1);
        for (int k = 0; k < n; ++k)
        {
            const auto raw = _mm256_maskz_loadu_ps (lanes, x[k] + i + j);
            const auto v = _mm256_and_ps (_mm256_and_ps (raw, magnitudeBits), _mm256_cmp_ps (raw, raw, _CMP_ORD_Q));
            _mm256_mask_storeu_ps (segments[k] + j0 + j, lanes, v);
            const auto t = _mm256_max_ps (prefixMaximaOfEight (v), m[k]);
            _mm256_mask_storeu_ps (y[k] + i + j, lanes, _mm256_max_ps (t, _mm256_maskz_loadu_ps (lanes, suffixes[k] + j0 + 1 + j)));
            m[k] = _mm256_permutevar8x32_ps (t, top);
        }
    }
    for (int k = 0; k < n; ++k)
        carried[k] = _mm256_cvtss_f32 (m[k]);
}

/** suffixesEightWide from `from` down to 0: the lowest group of fewer than eight positions loads
    and stores only those (the lanes above them read as 0). */
__attribute__ ((target ("avx2,avx512f,avx512vl"))) void suffixesEightMasked (const float* const* segments, float* const* suffixes,
    int from) noexcept
{
    constexpr int n = 8;
    __m256 m[n];
    for (int k = 0; k < n; ++k)
        m[k] = _mm256_setzero_ps();
    auto i = from;
    for (; i >= 7; i -= 8)
        for (int k = 0; k < n; ++k)
        {
            const auto t = _mm256_max_ps (suffixMaximaOfEight (_mm256_loadu_ps (segments[k] + i - 7)), m[k]);
            _mm256_storeu_ps (suffixes[k] + i - 7, t);
            m[k] = _mm256_broadcastss_ps (_mm256_castps256_ps128 (t));
        }
    if (i >= 0)
    {
        const auto lanes = (__mmask8) ((1u << (i + 1)) - 1u);
        for (int k = 0; k < n; ++k)
            _mm256_mask_storeu_ps (suffixes[k], lanes, _mm256_max_ps (suffixMaximaOfEight (_mm256_maskz_loadu_ps (lanes, segments[k])), m[k]));
    }
}
} // namespace
#endif

void SlidingMaxFilter::processBlockEightMasked (SlidingMaxFilter* f, const float* const* in, float* const* out, int count) noexcept
{
#if defined(KORVANE_SLIDING_MAX_AVX2)
    if (haveMasks)
    {
        processBlockEightAs<EightSteps::masked> (f, in, out, count);
        return;
    }
#endif
    processBlockEightWide (f, in, out, count);
}

void SlidingMaxFilter::completeSegmentEightMasked (SlidingMaxFilter* f) noexcept
{
#if defined(KORVANE_SLIDING_MAX_AVX2)
    const float* segments[8];
    float* suffixes[8];
    beginSuffixesOfEight (f, segments, suffixes);
    suffixesEightMasked (segments, suffixes, f[0].window - 1);
    startSegmentsOfEight (f);
#else
    completeSegmentEight (f);
#endif
}

void SlidingMaxFilter::processBlockEight (SlidingMaxFilter* f, const float* const* in, float* const* out, int count) noexcept
{
    processBlockEightAs<EightSteps::plain> (f, in, out, count);
}

void SlidingMaxFilter::processBlockEightWide (SlidingMaxFilter* f, const float* const* in, float* const* out, int count) noexcept
{
#if defined(KORVANE_SLIDING_MAX_AVX2)
    if (haveAvx2)
    {
        processBlockEightAs<EightSteps::wide> (f, in, out, count);
        return;
    }
#endif
    processBlockEightAs<EightSteps::plain> (f, in, out, count);
}

template <SlidingMaxFilter::EightSteps form>
void SlidingMaxFilter::processBlockEightAs (SlidingMaxFilter* f, const float* const* in, float* const* out, int count) noexcept
{
    constexpr int n = 8;
    auto together = true;
    for (int k = 0; k < n; ++k)
        together = together && f[k].maxLength > 0 && f[k].window == f[0].window && f[k].position == f[0].position;
    if (! together)
    {
        for (int k = 0; k < n; ++k)
            f[k].processBlock (in[k], out[k], count);
        return;
    }

    // The runs' and filters' storage in locals: the stores below would otherwise make the
    // compiler load them again for every group.
    const auto window = f[0].window;
    const float* x[n];
    float* y[n];
    float* segments[n];
    const float* suffixes[n];
    for (int k = 0; k < n; ++k)
    {
        x[k] = in[k];
        y[k] = out[k];
        segments[k] = f[k].segment.data();
        suffixes[k] = f[k].suffixMax.data();
    }
    for (int i = 0; i < count;)
    {
        // As processBlock, each filter's values through its own steps, the eight side by side.
        const auto j0 = f[0].position;
        const auto run = std::min (count - i, window - j0);
        auto j = 0;
#if defined(KORVANE_SLIDING_MAX_AVX2)
        if (form == EightSteps::masked || (form == EightSteps::wide && run >= 8))
        {
            float carried[n];
            for (int k = 0; k < n; ++k)
                carried[k] = f[k].runningMax;
            if (form == EightSteps::masked)
            {
                segmentRunEightMasked (x, y, segments, suffixes, i, j0, run, carried);
                j = run;
            }
            else
                j = segmentRunEightWide (x, y, segments, suffixes, i, j0, run, carried);
            for (int k = 0; k < n; ++k)
                f[k].runningMax = carried[k];
        }
#endif
#if defined(__SSE2__)
        if (run - j >= 4)
        {
            const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            __m128 carried[n];
            for (int k = 0; k < n; ++k)
                carried[k] = _mm_set1_ps (f[k].runningMax);
            for (; j + 4 <= run; j += 4)
                for (int k = 0; k < n; ++k)
                {
                    const auto raw = _mm_loadu_ps (x[k] + i + j);
                    const auto v = _mm_and_ps (_mm_and_ps (raw, magnitudeBits), _mm_cmpord_ps (raw, raw)); // NaN -> 0
                    _mm_storeu_ps (segments[k] + j0 + j, v);
                    auto t = _mm_max_ps (v, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (v), 4)));
                    t = _mm_max_ps (t, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (t), 8)));
                    t = _mm_max_ps (t, carried[k]);
                    _mm_storeu_ps (y[k] + i + j, _mm_max_ps (t, _mm_loadu_ps (suffixes[k] + j0 + 1 + j)));
                    carried[k] = _mm_shuffle_ps (t, t, _MM_SHUFFLE (3, 3, 3, 3));
                }
            for (int k = 0; k < n; ++k)
                f[k].runningMax = _mm_cvtss_f32 (carried[k]);
        }
#endif
        for (int k = 0; k < n; ++k)
        {
            auto& filter = f[k];
            auto m = filter.runningMax;
            for (int t = j; t < run; ++t)
            {
                const auto value = x[k][i + t];
                const auto v = std::isnan (value) ? 0.0f : std::abs (value);
                segments[k][j0 + t] = v;
                m = std::max (m, v);
                y[k][i + t] = std::max (m, suffixes[k][j0 + t + 1]);
            }
            filter.runningMax = m;
        }
        i += run;

        if (j0 + run < window)
            for (int k = 0; k < n; ++k)
                f[k].position = j0 + run;
        else if (form == EightSteps::masked)
            completeSegmentEightMasked (f);
        else if (form == EightSteps::wide)
            completeSegmentEightWide (f);
        else
            completeSegmentEight (f);
    }
}

void SlidingMaxFilter::beginSuffixesOfEight (SlidingMaxFilter* f, const float** segments, float** suffixes) noexcept
{
    for (int k = 0; k < 8; ++k)
    {
        segments[k] = f[k].segment.data();
        suffixes[k] = f[k].suffixMax.data();
        suffixes[k][f[k].window] = 0.0f;
    }
}

void SlidingMaxFilter::startSegmentsOfEight (SlidingMaxFilter* f) noexcept
{
    for (int k = 0; k < 8; ++k)
    {
        f[k].position = 0;
        f[k].runningMax = 0.0f;
    }
}

void SlidingMaxFilter::completeSegmentEightWide (SlidingMaxFilter* f) noexcept
{
#if defined(KORVANE_SLIDING_MAX_AVX2)
    // As completeSegmentEight, eight positions of a segment at a time once the rest below the
    // window's end leaves a multiple of eight.
    constexpr int n = 8;
    const auto window = f[0].window;
    float m[n] {};
    const float* segments[n];
    float* suffixes[n];
    beginSuffixesOfEight (f, segments, suffixes);
    // Groups of eight down from the end, then one of four, then what is left one at a time.
    auto i = suffixesEightWide (segments, suffixes, window - 1, m);
    if (i >= 3)
    {
        for (int k = 0; k < n; ++k)
            m[k] = _mm_cvtss_f32 (suffixGroupOfFour (segments[k], suffixes[k], i, _mm_set1_ps (m[k])));
        i -= 4;
    }
    for (; i >= 0; --i)
        for (int k = 0; k < n; ++k)
        {
            m[k] = std::max (m[k], segments[k][i]);
            suffixes[k][i] = m[k];
        }
    startSegmentsOfEight (f);
#else
    completeSegmentEight (f);
#endif
}

void SlidingMaxFilter::completeSegmentEight (SlidingMaxFilter* f) noexcept
{
    // As completeSegment on each (all have one window), the eight side by side.
    constexpr int n = 8;
    const auto window = f[0].window;
    float m[n] {};
    const float* segments[n];
    float* suffixes[n];
    beginSuffixesOfEight (f, segments, suffixes);
    auto i = window - 1;
#if defined(__SSE2__)
    for (; i >= 0 && (i + 1) % 4 != 0; --i)
        for (int k = 0; k < n; ++k)
        {
            m[k] = std::max (m[k], segments[k][i]);
            suffixes[k][i] = m[k];
        }
    __m128 carried[n];
    for (int k = 0; k < n; ++k)
        carried[k] = _mm_set1_ps (m[k]);
    for (; i >= 3; i -= 4)
        for (int k = 0; k < n; ++k)
        {
            const auto t = suffixGroupOfFour (segments[k], suffixes[k], i, carried[k]);
            carried[k] = _mm_shuffle_ps (t, t, _MM_SHUFFLE (0, 0, 0, 0));
        }
    for (int k = 0; k < n; ++k)
        m[k] = _mm_cvtss_f32 (carried[k]);
#endif
    for (; i >= 0; --i)
        for (int k = 0; k < n; ++k)
        {
            m[k] = std::max (m[k], segments[k][i]);
            suffixes[k][i] = m[k];
        }
    startSegmentsOfEight (f);
}

#if defined(KORVANE_SLIDING_MAX_AVX2)
__attribute__ ((target ("avx2"))) void SlidingMaxFilter::processBlockPairWide (SlidingMaxFilter& a, SlidingMaxFilter& b,
    const float* inA, const float* inB, float* outA, float* outB, int count) noexcept
{
    const auto window = a.window;
    for (int i = 0; i < count;)
    {
        const auto j0 = a.position;
        const auto run = std::min (count - i, window - j0);
        const float* x[2] = { inA + i, inB + i };
        float* y[2] = { outA + i, outB + i };
        for (int k = 0; k < 2; ++k)
        {
            auto& f = k == 0 ? a : b;
            auto* seg = f.segment.data() + j0;
            const auto* suffix = f.suffixMax.data() + j0 + 1;
            auto m = f.runningMax;
            const auto j = segmentGroupsOfEight (x[k], seg, suffix, y[k], run, m);
            // What is left as processBlock takes it.
            f.runningMax = segmentRun (x[k], seg, suffix, y[k], j, run, m);
        }
        i += run;

        if (j0 + run < window)
            a.position = b.position = j0 + run;
        else
        {
            a.completeSegmentWide();
            b.completeSegmentWide();
        }
    }
}

__attribute__ ((target ("avx2"))) void SlidingMaxFilter::completeSegmentWide() noexcept
{
    // From the end down, eight, then four at a time, then single values: a maximum is exact in
    // any grouping. As in the runs, the maximum carried down takes each group's largest apart.
    auto* seg = segment.data();
    auto* suffix = suffixMax.data();
    suffix[window] = 0.0f;
    auto i = window - 1;
    auto carried = _mm256_setzero_ps();
    for (; i >= 7; i -= 8)
    {
        const auto t = suffixMaximaOfEight (_mm256_loadu_ps (seg + i - 7));
        _mm256_storeu_ps (suffix + i - 7, _mm256_max_ps (t, carried));
        carried = _mm256_max_ps (carried, _mm256_permutevar8x32_ps (t, _mm256_setzero_si256()));
    }
    auto m = _mm256_cvtss_f32 (carried);
    if (i >= 3)
    {
        const auto t = suffixGroupOfFour (seg, suffix, i, _mm_set1_ps (m));
        m = _mm_cvtss_f32 (t);
        i -= 4;
    }
    for (; i >= 0; --i)
    {
        m = std::max (m, seg[i]);
        suffix[i] = m;
    }
    position = 0;
    runningMax = 0.0f;
}
#endif
