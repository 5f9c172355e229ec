#include "ui/displays/common/ThinLineRaster.h"
#include "ui/displays/common/GradientPositions.h"
#include "core/ProcessorFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#if defined(__SSE__)
 #include <xmmintrin.h>
#endif

#if defined(__GNUC__) && defined(__x86_64__) && ! defined(__clang__)
 #define KORVANE_THIN_LINE_AVX2 1
#endif

namespace
{
// Larger than any panel; keeps the loop bounds in int range for absurd coordinates.
constexpr float coordinateLimit = 1.0e6f;

// Finite and within the limit (false for NaN, which fails every comparison).
bool usable (juce::Point<float> p) noexcept
{
    return std::abs (p.x) <= coordinateLimit && std::abs (p.y) <= coordinateLimit;
}

// A stroke this wide from anywhere within the limit covers every pixel of any image, and the
// span across it stays in int range: any wider one is drawn as this one.
constexpr float widthLimit = 4.0f * coordinateLimit;

inline bool isZero8 (const std::uint8_t* p) noexcept
{
    std::uint64_t v;
    std::memcpy (&v, p, sizeof (v));
    return v == 0;
}

// floor for values within the coordinate limit: the library's costs a call on the base ISA.
inline int floorToInt (float v) noexcept
{
    const auto i = (int) v;
    return i - (v < (float) i ? 1 : 0);
}

#if defined(KORVANE_THIN_LINE_AVX2)
const bool thinLineHasAvx2 = processorRunsAvx2();
bool thinLineWide = thinLineHasAvx2;
#endif

// The columns of long segments the lists take before they are drawn.
constexpr size_t longColumnBatch = (size_t) 1 << 16;

/** Joins v into a pixel's coverage. The pixel is listed the first time it gains coverage:
    written always, kept only then, so no branch. */
template <ThinLineRaster::Join join>
inline void putCoverage (std::uint8_t* cells, size_t stride, std::uint32_t* list, size_t& count, int x, int y, int v) noexcept
{
    auto& c = cells[(size_t) y * stride + (size_t) x];
    const int old = c;
    list[count] = (std::uint32_t) x | ((std::uint32_t) y << 16);
    count += (size_t) ((old == 0) & (v > 0));
    if constexpr (join == ThinLineRaster::Join::keepMax)
        c = (std::uint8_t) std::max (old, v);
    else
        c = (std::uint8_t) std::min (255, old + v);
}

// The most pixels one column (or row) of a walk can list.
inline size_t perStepFor (int minorLimit, float halfSpan) noexcept
{
    return (size_t) std::max (3, std::min (minorLimit, (int) std::min (2.0f * halfSpan, 131072.0f) + 2));
}

} // namespace

void ThinLineRaster::reset (int w, int h)
{
    width = juce::jlimit (0, 65535, w);
    height = juce::jlimit (0, 65535, h);
    coverage.assign ((size_t) width * (size_t) height, 0);
    touchedCount = 0;
    takeDirtyBounds();
}

void ThinLineRaster::reach (bool xMajor, int first, int last, int minorLow, int minorHigh) noexcept
{
    dirtyLeft = std::min (dirtyLeft, xMajor ? first : minorLow);
    dirtyRight = std::max (dirtyRight, xMajor ? last : minorHigh);
    dirtyTop = std::min (dirtyTop, xMajor ? minorLow : first);
    dirtyBottom = std::max (dirtyBottom, xMajor ? minorHigh : last);
}

template <bool xMajor, ThinLineRaster::Join join>
forcedinline void ThinLineRaster::walk (float ma, float na, float slope, float halfSpan, int first, int last) noexcept
{
    const auto minorLimit = xMajor ? height : width;
    // A column (or row) takes at most the span's width plus two pixels: room for the whole
    // walk is made once, so the inner loop appends without checking.
    {
        const auto needed = touchedCount + (size_t) (last - first + 1) * perStepFor (minorLimit, halfSpan);
        if (needed > touched.size())
            touched.resize (std::max (needed, 2 * touched.size()));
    }
    auto* const cells = coverage.data();
    auto* const list = touched.data();
    auto count = touchedCount;
    const auto stride = (size_t) width;
    const auto put = [&] (int x, int y, int v) noexcept
    { putCoverage<join> (cells, stride, list, count, x, y, v); };
    // A span of at most one pixel meets at most two, of at most two at most three: those are
    // taken whole, without the inner loop whose changing length the branch predictor keeps
    // missing. Pixels past the span get nothing.
    const auto columns = [&] (auto pixelsTag)
    {
        constexpr int pixels = decltype (pixelsTag)::value;
        for (int m = first; m <= last; ++m)
        {
            const auto n = na + ((float) m + 0.5f - ma) * slope;
            const auto top = n - halfSpan, bottom = n + halfSpan;
            const auto from = floorToInt (top);
            if (from >= 0 && from + pixels <= minorLimit)
            {
                const auto k = (float) from;
                const auto v0 = (int) ((std::min (bottom, k + 1.0f) - top) * 255.0f + 0.5f);
                const auto v1 = std::max (0, (int) ((std::min (bottom, k + 2.0f) - std::max (top, k + 1.0f)) * 255.0f + 0.5f));
                put (xMajor ? m : from, xMajor ? from : m, v0);
                put (xMajor ? m : from + 1, xMajor ? from + 1 : m, v1);
                if constexpr (pixels == 3)
                {
                    const auto v2 = std::max (0, (int) ((bottom - std::max (top, k + 2.0f)) * 255.0f + 0.5f));
                    put (xMajor ? m : from + 2, xMajor ? from + 2 : m, v2);
                }
                continue;
            }
            const auto to = std::min (minorLimit - 1, floorToInt (bottom));
            for (int k = std::max (0, from); k <= to; ++k)
            {
                const auto amount = std::min (bottom, (float) k + 1.0f) - std::max (top, (float) k);
                put (xMajor ? m : k, xMajor ? k : m, std::max (0, (int) (amount * 255.0f + 0.5f)));
            }
        }
    };
    if (halfSpan <= 0.5f)
        columns (std::integral_constant<int, 2> {});
    else if (halfSpan <= 1.0f)
        columns (std::integral_constant<int, 3> {});
    else
        for (int m = first; m <= last; ++m)
        {
            const auto n = na + ((float) m + 0.5f - ma) * slope;
            const auto top = n - halfSpan, bottom = n + halfSpan;
            const auto to = std::min (minorLimit - 1, floorToInt (bottom));
            for (int k = std::max (0, floorToInt (top)); k <= to; ++k)
            {
                const auto amount = std::min (bottom, (float) k + 1.0f) - std::max (top, (float) k);
                put (xMajor ? m : k, xMajor ? k : m, std::max (0, (int) (amount * 255.0f + 0.5f)));
            }
        }
    touchedCount = count;
}

void ThinLineRaster::addSegment (juce::Point<float> a, juce::Point<float> b, float lineWidth, Join join)
{
    if (width == 0 || height == 0 || ! usable (a) || ! usable (b) || ! (lineWidth > 0.0f))
        return;
    addChecked (a, b, std::min (lineWidth, widthLimit), join);
}

void ThinLineRaster::addChecked (juce::Point<float> a, juce::Point<float> b, float lineWidth, Join join) noexcept
{
    // Wholly off one side: nothing to walk (the span across is at most the width times root 2).
    const auto margin = 1.5f * lineWidth + 1.0f;
    if (std::max (a.x, b.x) < -margin || std::max (a.y, b.y) < -margin || std::min (a.x, b.x) > (float) width + margin
        || std::min (a.y, b.y) > (float) height + margin)
        return;

    const auto xMajor = std::abs (b.x - a.x) >= std::abs (b.y - a.y);

    // Pixel centres along the major axis in [lo, hi) take the line's position there, so the
    // segments of a polyline share its columns (or rows) out exactly: none twice, none missed.
    // Across, each pixel takes the part of the column's span (the width times the secant)
    // that falls on it: the area the stroke covers in that column.
    auto ma = xMajor ? a.x : a.y, mb = xMajor ? b.x : b.y;
    auto na = xMajor ? a.y : a.x, nb = xMajor ? b.y : b.x;
    if (mb < ma)
    {
        std::swap (ma, mb);
        std::swap (na, nb);
    }
    const auto majorLimit = xMajor ? width : height;
    // Centres m + 0.5 with ma <= m + 0.5 < mb; a point-like segment takes the one it sits in.
    auto first = -floorToInt (0.5f - ma), last = -floorToInt (0.5f - mb) - 1;
    if (! (mb > ma))
        first = last = floorToInt (ma);
    first = std::max (first, 0);
    last = std::min (last, majorLimit - 1);
    if (first > last)
        return; // between two centres: a dense polyline has many such
    const auto slope = mb > ma ? (nb - na) / (mb - ma) : 0.0f;
    const auto halfSpan = 0.5f * lineWidth * std::sqrt (1.0f + slope * slope);

    // What the walk can reach, for the owner's dirty rectangle.
    const auto nLow = std::min (na, nb) - halfSpan - 1.0f, nHigh = std::max (na, nb) + halfSpan + 1.0f;
    const auto minorLow = std::max (0, floorToInt (nLow)), minorHigh = std::min ((xMajor ? height : width) - 1, floorToInt (nHigh));
    if (minorLow > minorHigh)
        return;
    reach (xMajor, first, last, minorLow, minorHigh);

    if (xMajor)
        join == Join::keepMax ? walk<true, Join::keepMax> (ma, na, slope, halfSpan, first, last)
                              : walk<true, Join::addClipped> (ma, na, slope, halfSpan, first, last);
    else
        join == Join::keepMax ? walk<false, Join::keepMax> (ma, na, slope, halfSpan, first, last)
                              : walk<false, Join::addClipped> (ma, na, slope, halfSpan, first, last);
}

void ThinLineRaster::ColumnList::reserve (size_t n)
{
    if (along.size() >= n)
        return;
    n = std::max (n, 2 * along.size());
    for (auto* v : { &along, &from, &v0, &v1, &v2 })
        v->resize (n);
    centre.resize (n);
    halfSpan.resize (n);
}

namespace
{
// The compiler's vector types: the set-up's choices become masks and selects, which its loop
// vectoriser will not make of a loop this size. Four lanes on the base instruction set, eight
// where AVX2 is there (which also spells a select, integer min and max with one instruction).
// Every helper is inlined, so no vector crosses a call: GCC's notes on the ABI of passing wide
// vectors without AVX do not apply (the build turns them off for this file).

template <int lanes>
struct Lanes
{
    typedef float Floats __attribute__ ((vector_size (4 * lanes)));
    typedef int Ints __attribute__ ((vector_size (4 * lanes)));
};

// The set-up's arrays hold whole groups of the widest lanes.
constexpr size_t wholeGroups (size_t n) noexcept { return (n + 7) & ~(size_t) 7; }

template <typename V>
forcedinline V loadLanes (const float* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

template <typename F, typename I>
forcedinline F absOf (F v) noexcept { return (F) ((I) v & 0x7fffffff); }
// The standard library's min and max, lane by lane (the first argument on a tie or NaN).
template <typename V>
forcedinline V minOf (V a, V b) noexcept { return b < a ? b : a; }
template <typename V>
forcedinline V maxOf (V a, V b) noexcept { return a < b ? b : a; }

// floorToInt, lane by lane.
template <typename F, typename I>
forcedinline I floorOf (F v) noexcept
{
    const auto i = __builtin_convertvector (v, I);
    return i + (v < __builtin_convertvector (i, F)); // a true lane is -1
}

template <typename F>
forcedinline F sqrtOf (F v) noexcept
{
#if defined(__SSE__)
    __m128 parts[sizeof (F) / 16];
    std::memcpy (parts, &v, sizeof (v));
    for (auto& q : parts)
        q = _mm_sqrt_ps (q);
    std::memcpy (&v, parts, sizeof (v));
#else
    for (size_t i = 0; i < sizeof (F) / 4; ++i)
        v[i] = std::sqrt (v[i]);
#endif
    return v;
}

template <typename I>
forcedinline int lowestOf (I v) noexcept
{
    auto m = v[0];
    for (size_t i = 1; i < sizeof (I) / 4; ++i)
        m = std::min (m, v[i]);
    return m;
}

template <typename I>
forcedinline int highestOf (I v) noexcept
{
    auto m = v[0];
    for (size_t i = 1; i < sizeof (I) / 4; ++i)
        m = std::max (m, v[i]);
    return m;
}
} // namespace

template <int lanes>
forcedinline void ThinLineRaster::setUpLanes (const float* ax, const float* ay, const float* bx, const float* by, size_t count,
    float lineWidth) noexcept
{
    using Floats = typename Lanes<lanes>::Floats;
    using Ints = typename Lanes<lanes>::Ints;
    // Every segment's set-up (which axis it runs along, the centres it takes, its slope, span
    // and reach), a group of lanes at a time and without a branch, each quantity into its own array; a
    // segment that draws nothing is marked, not left out, here. The arrays hold whole groups
    // of lanes: the ends past count are NaN, so they draw nothing.
    const auto margin = 1.5f * lineWidth + 1.0f;
    const Floats limit = Floats {} + coordinateLimit, zero = Floats {}, one = zero + 1.0f, half = zero + 0.5f;
    const Floats low = zero - margin, right = zero + ((float) width + margin), bottom = zero + ((float) height + margin);
    const Floats halfWidth = zero + 0.5f * lineWidth;
    const Ints w = Ints {} + width, h = Ints {} + height, none = Ints {};
    const Ints big = none + std::numeric_limits<int>::max(), small = none + std::numeric_limits<int>::min();
    // The dirty bounds of each axis's segments: x along, then y along.
    Ints xFirst = big, xLast = small, xLow = big, xHigh = small;
    Ints yFirst = big, yLast = small, yLow = big, yHigh = small;
    for (size_t i = 0; i < count; i += (size_t) lanes)
    {
        const auto x0 = loadLanes<Floats> (ax + i), y0 = loadLanes<Floats> (ay + i), x1 = loadLanes<Floats> (bx + i), y1 = loadLanes<Floats> (by + i);
        // Unusable ends are replaced, so no conversion below sees them; draws says skip.
        const auto both = (absOf<Floats, Ints> (x0) <= limit) & (absOf<Floats, Ints> (y0) <= limit) & (absOf<Floats, Ints> (x1) <= limit) & (absOf<Floats, Ints> (y1) <= limit);
        const auto pax = both ? x0 : zero, pay = both ? y0 : zero, pbx = both ? x1 : zero, pby = both ? y1 : zero;
        const auto inside = ~(maxOf (pax, pbx) < low) & ~(maxOf (pay, pby) < low) & ~(minOf (pax, pbx) > right) & ~(minOf (pay, pby) > bottom);
        const auto xMajor = absOf<Floats, Ints> (pbx - pax) >= absOf<Floats, Ints> (pby - pay);
        const auto ma0 = xMajor ? pax : pay, mb0 = xMajor ? pbx : pby;
        const auto na0 = xMajor ? pay : pax, nb0 = xMajor ? pby : pbx;
        const auto flip = mb0 < ma0;
        const auto ma = flip ? mb0 : ma0, mb = flip ? ma0 : mb0;
        const auto na = flip ? nb0 : na0, nb = flip ? na0 : nb0;
        const auto majorLimit = xMajor ? w : h;
        const auto minorLimit = xMajor ? h : w;
        const auto pointLike = ~(mb > ma);
        const auto at = floorOf<Floats, Ints> (ma);
        const auto first = maxOf (none, pointLike ? at : -floorOf<Floats, Ints> (half - ma));
        const auto last = minOf (majorLimit - 1, pointLike ? at : -floorOf<Floats, Ints> (half - mb) - 1);
        // |slope| <= 1 along the major axis, so the span stays near the width. A point-like
        // segment has equal ends: 0 / 1 for it.
        const auto slope = (nb - na) / (pointLike ? one : mb - ma);
        const auto halfSpan = halfWidth * sqrtOf (one + slope * slope);
        const auto minorLow = maxOf (none, floorOf<Floats, Ints> (minOf (na, nb) - halfSpan - one));
        const auto minorHigh = minOf (minorLimit - 1, floorOf<Floats, Ints> (maxOf (na, nb) + halfSpan + one));
        const auto draws = both & inside & (first <= last) & (minorLow <= minorHigh);
        // Across at the first two centres, as a walk works it out.
        const auto centre0 = na + ((__builtin_convertvector (first, Floats) + half) - ma) * slope;
        const auto centre1 = na + ((__builtin_convertvector (first + 1, Floats) + half) - ma) * slope;
        std::memcpy (setUp.centre0.data() + i, &centre0, sizeof (centre0));
        std::memcpy (setUp.centre1.data() + i, &centre1, sizeof (centre1));
        std::memcpy (setUp.ma.data() + i, &ma, sizeof (ma));
        std::memcpy (setUp.na.data() + i, &na, sizeof (na));
        std::memcpy (setUp.slope.data() + i, &slope, sizeof (slope));
        std::memcpy (setUp.halfSpan.data() + i, &halfSpan, sizeof (halfSpan));
        std::memcpy (setUp.first.data() + i, &first, sizeof (first));
        std::memcpy (setUp.last.data() + i, &last, sizeof (last));
        const Ints axis = draws & (xMajor ? none + 1 : none + 2);
        std::memcpy (setUp.axis.data() + i, &axis, sizeof (axis));
        const auto alongX = draws & xMajor, alongY = draws & ~xMajor;
        xFirst = minOf (xFirst, alongX ? first : big);
        xLast = maxOf (xLast, alongX ? last : small);
        xLow = minOf (xLow, alongX ? minorLow : big);
        xHigh = maxOf (xHigh, alongX ? minorHigh : small);
        yFirst = minOf (yFirst, alongY ? first : big);
        yLast = maxOf (yLast, alongY ? last : small);
        yLow = minOf (yLow, alongY ? minorLow : big);
        yHigh = maxOf (yHigh, alongY ? minorHigh : small);
    }
    if (lowestOf (xFirst) <= highestOf (xLast))
        reach (true, lowestOf (xFirst), highestOf (xLast), lowestOf (xLow), highestOf (xHigh));
    if (lowestOf (yFirst) <= highestOf (yLast))
        reach (false, lowestOf (yFirst), highestOf (yLast), lowestOf (yLow), highestOf (yHigh));
}

#if defined(KORVANE_THIN_LINE_AVX2)
__attribute__ ((target ("avx2"))) void ThinLineRaster::setUpWide (const float* ax, const float* ay, const float* bx, const float* by,
    size_t count, float lineWidth) noexcept
{
    setUpLanes<8> (ax, ay, bx, by, count, lineWidth);
}
#endif

void ThinLineRaster::setUpSegments (const float* ax, const float* ay, const float* bx, const float* by, size_t count,
    float lineWidth) noexcept
{
#if defined(KORVANE_THIN_LINE_AVX2)
    if (thinLineWide)
    {
        setUpWide (ax, ay, bx, by, count, lineWidth);
        return;
    }
#endif
    setUpLanes<4> (ax, ay, bx, by, count, lineWidth);
}

bool ThinLineRaster::useWideVectors (bool wanted) noexcept
{
#if defined(KORVANE_THIN_LINE_AVX2)
    thinLineWide = wanted && thinLineHasAvx2;
    return thinLineWide;
#else
    (void) wanted;
    return false;
#endif
}

void ThinLineRaster::takeColumns (size_t count, Join join)
{
    // The segments that draw, column by column, into the list of their major axis. Dense
    // polylines are mostly segments of one or two columns: those two are written to both
    // lists always and kept as the segment says, in one pass with the counts in registers;
    // longer segments are listed the same way and loop after.
    longer.resize (std::max (longer.size(), count));
    auto& xList = columns[0];
    auto& yList = columns[1];
    xList.reserve (2 * count + 2);
    yList.reserve (2 * count + 2);
    const auto* __restrict axis = setUp.axis.data();
    const auto* __restrict firsts = setUp.first.data();
    const auto* __restrict lasts = setUp.last.data();
    const auto* __restrict centres0 = setUp.centre0.data();
    const auto* __restrict centres1 = setUp.centre1.data();
    const auto* __restrict spans = setUp.halfSpan.data();
    auto* __restrict xAlong = xList.along.data();
    auto* __restrict xCentre = xList.centre.data();
    auto* __restrict xSpan = xList.halfSpan.data();
    auto* __restrict yAlong = yList.along.data();
    auto* __restrict yCentre = yList.centre.data();
    auto* __restrict ySpan = yList.halfSpan.data();
    auto* __restrict longList = longer.data();
    size_t x = 0, y = 0, longCount = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const auto first = firsts[i], taken = lasts[i] - first + 1;
        const auto c0 = centres0[i], c1 = centres1[i], h = spans[i];
        xAlong[x] = yAlong[y] = first;
        xAlong[x + 1] = yAlong[y + 1] = first + 1;
        xCentre[x] = yCentre[y] = c0;
        xCentre[x + 1] = yCentre[y + 1] = c1;
        xSpan[x] = xSpan[x + 1] = ySpan[y] = ySpan[y + 1] = h;
        // Masks, not choices: the compiler makes branches of those, and they are random.
        const auto code = axis[i];
        const auto alongX = (int) (code == 1), alongY = (int) (code == 2), isLong = (int) (taken > 2);
        x += (size_t) (unsigned) (taken & -(alongX & (isLong ^ 1)));
        y += (size_t) (unsigned) (taken & -(alongY & (isLong ^ 1)));
        longList[longCount] = (int) i;
        longCount += (size_t) (unsigned) ((alongX | alongY) & isLong);
    }
    xList.count = x;
    yList.count = y;
    for (size_t k = 0; k < longCount; ++k)
    {
        const auto i = (size_t) longList[k];
        const auto axisIndex = setUp.axis[i] == 2 ? 1 : 0;
        auto& list = columns[axisIndex];
        const auto first = setUp.first[i], taken = setUp.last[i] - first + 1;
        // Many long segments are drawn a part at a time (both joins ignore the order), so the
        // lists stay near the size of the segments' set-up rather than of all their columns.
        if (list.count > 0 && list.count + (size_t) taken > longColumnBatch)
            drawList (axisIndex, join);
        const auto at = list.count;
        list.reserve (at + (size_t) taken);
        const auto ma = setUp.ma[i], na = setUp.na[i], slope = setUp.slope[i], halfSpan = setUp.halfSpan[i];
        auto* __restrict to = list.along.data() + at;
        auto* __restrict across = list.centre.data() + at;
        auto* __restrict spanned = list.halfSpan.data() + at;
        for (int j = 0; j < taken; ++j)
        {
            to[j] = first + j;
            across[j] = na + ((float) (first + j) + 0.5f - ma) * slope;
            spanned[j] = halfSpan;
        }
        list.count = at + (size_t) taken;
    }
}

namespace
{
template <typename Columns>
forcedinline void workOutColumns (Columns& list, int minorLimit) noexcept
{
    // The pixels of a column whose span is at most two (three pixels at most), worked out
    // four columns at a time; a column nearer the edge, or wider, is marked for the loop.
    const auto n = list.count;
    {
        const auto* __restrict centre = list.centre.data();
        const auto* __restrict span = list.halfSpan.data();
        auto* __restrict from = list.from.data();
        auto* __restrict v0 = list.v0.data();
        auto* __restrict v1 = list.v1.data();
        auto* __restrict v2 = list.v2.data();
        for (size_t j = 0; j < n; ++j)
        {
            const auto top = centre[j] - span[j], bottom = centre[j] + span[j];
            const auto f = floorToInt (top);
            const auto k = (float) f;
            v0[j] = (int) ((std::min (bottom, k + 1.0f) - top) * 255.0f + 0.5f);
            v1[j] = std::max (0, (int) ((std::min (bottom, k + 2.0f) - std::max (top, k + 1.0f)) * 255.0f + 0.5f));
            v2[j] = std::max (0, (int) ((bottom - std::max (top, k + 2.0f)) * 255.0f + 0.5f));
            from[j] = (span[j] <= 1.0f) & (f >= 0) & (f + 3 <= minorLimit) ? f : -1;
        }
    }
}
} // namespace

#if defined(KORVANE_THIN_LINE_AVX2)
__attribute__ ((target ("avx2"))) void ThinLineRaster::workOutWide (ColumnList& list, int minorLimit) noexcept
{
    workOutColumns (list, minorLimit);
}
#endif

void ThinLineRaster::workOut (ColumnList& list, int minorLimit) noexcept
{
#if defined(KORVANE_THIN_LINE_AVX2)
    if (thinLineWide)
    {
        workOutWide (list, minorLimit);
        return;
    }
#endif
    workOutColumns (list, minorLimit);
}

template <bool xMajor, ThinLineRaster::Join join>
void ThinLineRaster::drawColumns() noexcept
{
    auto& taken = columns[xMajor ? 0 : 1];
    const auto n = taken.count;
    const auto minorLimit = xMajor ? height : width;

    workOut (taken, minorLimit);

    if (touchedCount + 3 * n > touched.size())
        touched.resize (std::max (touchedCount + 3 * n, 2 * touched.size()));
    auto* const cells = coverage.data();
    auto* list = touched.data();
    auto count = touchedCount;
    const auto stride = (size_t) width;
    const auto put = [&] (int x, int y, int v) noexcept
    { putCoverage<join> (cells, stride, list, count, x, y, v); };
    for (size_t j = 0; j < n; ++j)
    {
        const auto m = taken.along[j], f = taken.from[j];
        if (f >= 0)
        {
            put (xMajor ? m : f, xMajor ? f : m, taken.v0[j]);
            put (xMajor ? m : f + 1, xMajor ? f + 1 : m, taken.v1[j]);
            put (xMajor ? m : f + 2, xMajor ? f + 2 : m, taken.v2[j]);
            continue;
        }
        // Pixels past the span get nothing.
        const auto halfSpan = taken.halfSpan[j];
        const auto top = taken.centre[j] - halfSpan, bottom = taken.centre[j] + halfSpan;
        const auto room = count + perStepFor (minorLimit, halfSpan) + 3 * (n - j);
        if (room > touched.size())
        {
            touched.resize (std::max (room, 2 * touched.size()));
            list = touched.data();
        }
        const auto to = std::min (minorLimit - 1, floorToInt (bottom));
        for (int k = std::max (0, floorToInt (top)); k <= to; ++k)
        {
            const auto amount = std::min (bottom, (float) k + 1.0f) - std::max (top, (float) k);
            put (xMajor ? m : k, xMajor ? k : m, std::max (0, (int) (amount * 255.0f + 0.5f)));
        }
    }
    touchedCount = count;
}

void ThinLineRaster::prepareSetUp (size_t count)
{
    const auto n = wholeGroups (count);
    if (setUp.ma.size() < n)
    {
        const auto size = std::max (n, 2 * setUp.ma.size());
        for (auto* v : { &setUp.ma, &setUp.na, &setUp.slope, &setUp.halfSpan, &setUp.centre0, &setUp.centre1 })
            v->resize (size);
        for (auto* v : { &setUp.first, &setUp.last, &setUp.axis })
            v->resize (size);
    }
}

void ThinLineRaster::drawList (int axisIndex, Join join)
{
    if (axisIndex == 0)
        join == Join::keepMax ? drawColumns<true, Join::keepMax>() : drawColumns<true, Join::addClipped>();
    else
        join == Join::keepMax ? drawColumns<false, Join::keepMax>() : drawColumns<false, Join::addClipped>();
    columns[axisIndex].count = 0;
}

void ThinLineRaster::drawSetUp (size_t count, Join join)
{
    takeColumns (count, join);
    drawList (0, join);
    drawList (1, join);
}

void ThinLineRaster::addPolyline (const juce::Point<float>* points, int count, float lineWidth)
{
    if (width == 0 || height == 0 || ! (lineWidth > 0.0f) || count < 2)
        return;
    lineWidth = std::min (lineWidth, widthLimit);

    // Dense polylines (more points than pixels) are mostly segments between two pixel
    // centres, which draw nothing, and the direction changes at random: the set-up of each
    // segment, not its pixels, is what costs, so it runs over plain arrays without a branch.
    // Under keepMax the order in which segments land does not matter.
    // The set-up reads whole groups of segments: the points past the last are NaN.
    const auto n = (size_t) count, padded = wholeGroups (n - 1) + 1;
    for (auto* e : { &ends[0], &ends[1] })
        if (e->size() < padded)
            e->resize (std::max (padded, 2 * e->size()));
    auto* __restrict xs = ends[0].data();
    auto* __restrict ys = ends[1].data();
    for (size_t i = 0; i < n; ++i)
    {
        xs[i] = points[i].x;
        ys[i] = points[i].y;
    }
    std::fill (xs + n, xs + padded, std::numeric_limits<float>::quiet_NaN());
    std::fill (ys + n, ys + padded, std::numeric_limits<float>::quiet_NaN());
    prepareSetUp (n - 1);
    setUpSegments (xs, ys, xs + 1, ys + 1, n - 1, lineWidth);
    drawSetUp (n - 1, Join::keepMax);
}

void ThinLineRaster::addSegments (const juce::Line<float>* lines, size_t count, float lineWidth, Join join, juce::Point<float> origin,
    juce::Point<float> scale)
{
    if (width == 0 || height == 0 || ! (lineWidth > 0.0f) || count == 0)
        return;
    lineWidth = std::min (lineWidth, widthLimit);
    const auto padded = wholeGroups (count);
    for (auto& e : ends)
        if (e.size() < padded)
            e.resize (std::max (padded, 2 * e.size()));
    auto* __restrict ax = ends[0].data();
    auto* __restrict ay = ends[1].data();
    auto* __restrict bx = ends[2].data();
    auto* __restrict by = ends[3].data();
    for (size_t i = 0; i < count; ++i)
    {
        ax[i] = (lines[i].getStartX() - origin.x) * scale.x;
        ay[i] = (lines[i].getStartY() - origin.y) * scale.y;
        bx[i] = (lines[i].getEndX() - origin.x) * scale.x;
        by[i] = (lines[i].getEndY() - origin.y) * scale.y;
    }
    for (auto& e : ends)
        std::fill (e.data() + count, e.data() + padded, std::numeric_limits<float>::quiet_NaN());
    prepareSetUp (count);
    setUpSegments (ax, ay, bx, by, count, lineWidth);
    drawSetUp (count, join);
}

juce::Rectangle<int> ThinLineRaster::takeDirtyBounds() noexcept
{
    const auto r = dirtyRight < dirtyLeft || dirtyBottom < dirtyTop
                       ? juce::Rectangle<int>()
                       : juce::Rectangle<int>::leftTopRightBottom (dirtyLeft, dirtyTop, dirtyRight + 1, dirtyBottom + 1);
    dirtyLeft = dirtyTop = std::numeric_limits<int>::max();
    dirtyRight = dirtyBottom = std::numeric_limits<int>::min();
    return r;
}

int ThinLineRaster::coverageAt (int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return coverage[(size_t) y * (size_t) width + (size_t) x];
}

void ThinLineRaster::fill (juce::Image::BitmapData& dest, juce::Colour colour)
{
    jassert (dest.width == width && dest.height == height && dest.pixelFormat == juce::Image::ARGB);
    // The colour at each coverage, made once: thousands of pixels share 255 values.
    const auto source = colour.getPixelARGB(); // premultiplied
    for (int c = 0; c < 256; ++c)
    {
        auto p = source;
        p.multiplyAlpha (c);
        byCoverage[(size_t) c] = p;
    }
    auto* const cells = coverage.data();
    auto* const data = dest.data;
    const auto lineStride = (size_t) dest.lineStride;
    for (size_t i = 0; i < touchedCount; ++i)
    {
        const auto packed = touched[i];
        const auto x = (size_t) (packed & 0xffffu), y = (size_t) (packed >> 16);
        auto& c = cells[y * (size_t) width + x];
        const auto p = byCoverage[c];
        c = 0;
        reinterpret_cast<juce::PixelARGB*> (data + y * lineStride + x * sizeof (juce::PixelARGB))->blend (p);
    }
    touchedCount = 0;
}

void ThinLineRaster::fillGradient (juce::Image::BitmapData& dest, const std::vector<juce::PixelARGB>& table, juce::Point<float> start,
    juce::Point<float> end, juce::uint8 alpha)
{
    jassert (dest.width == width && dest.height == height && dest.pixelFormat == juce::Image::ARGB);
    if (table.empty())
    {
        touchedCount = 0;
        std::fill (coverage.begin(), coverage.end(), (std::uint8_t) 0);
        return;
    }
    scaledTable.resize (table.size());
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& t = table[i];
        scaledTable[i] = juce::PixelARGB ((juce::uint8) (((unsigned) t.getAlpha() * (unsigned) alpha + 127u) / 255u), t.getRed(), t.getGreen(), t.getBlue());
        scaledTable[i].premultiply();
    }

    const auto [top, ux, uy, offset] = GradientPositions::between (start, end, table.size());

    auto* const cells = coverage.data();
    auto* const data = dest.data;
    const auto lineStride = (size_t) dest.lineStride;
    const auto* const entries = scaledTable.data();
    for (size_t i = 0; i < touchedCount; ++i)
    {
        const auto packed = touched[i];
        const auto x = packed & 0xffffu, y = packed >> 16;
        auto& c = cells[(size_t) y * (size_t) width + (size_t) x];
        const auto position = (float) x * ux + (float) y * uy + offset;
        auto p = entries[GradientPositions::entryAt (position, top)];
        p.multiplyAlpha ((int) c);
        c = 0;
        reinterpret_cast<juce::PixelARGB*> (data + (size_t) y * lineStride + (size_t) x * sizeof (juce::PixelARGB))->blend (p);
    }
    touchedCount = 0;
}

void ThinLineRaster::fillAlpha (std::uint8_t* plane, juce::uint8 alpha) noexcept
{
    // The arithmetic of the framework's pixel blend (a multiply by coverage + 1 and a shift,
    // the destination scaled by 256 - source), so the alpha comes out as blending each fill
    // into pixels would leave it.
    std::array<std::uint8_t, 256> strength {};
    for (int c = 0; c < 256; ++c)
        strength[(size_t) c] = (std::uint8_t) (((int) alpha * (c + 1)) >> 8);
    auto* const cells = coverage.data();
    const auto stride = (size_t) width;
    for (size_t i = 0; i < touchedCount; ++i)
    {
        const auto packed = touched[i];
        const auto index = (size_t) (packed >> 16) * stride + (size_t) (packed & 0xffffu);
        const int s = strength[cells[index]];
        cells[index] = 0;
        const int a = plane[index];
        plane[index] = (std::uint8_t) std::min (255, s + ((a * (256 - s)) >> 8));
    }
    touchedCount = 0;
}

bool ThinLineRaster::isOpaque (const std::vector<juce::PixelARGB>& table) noexcept
{
    return std::all_of (table.begin(), table.end(), [] (const juce::PixelARGB& p) { return p.getAlpha() == 255; });
}

void ThinLineRaster::composeGradient (std::uint8_t* plane, juce::Image::BitmapData& dest, const std::vector<juce::PixelARGB>& table,
    juce::Point<float> start, juce::Point<float> end, juce::Rectangle<int> region)
{
    jassert (dest.pixelFormat == juce::Image::ARGB);
    region = region.getIntersection ({ dest.width, dest.height });
    if (region.isEmpty() || table.empty())
        return;
    const auto [top, ux, uy, offset] = GradientPositions::between (start, end, table.size());
    const auto* const entries = table.data();
    const auto stride = (size_t) dest.width;
    for (int y = region.getY(); y < region.getBottom(); ++y)
    {
        auto* const alphas = plane + (size_t) y * stride;
        auto* const out = reinterpret_cast<juce::PixelARGB*> (dest.getLinePointer (y));
        const auto rowStart = (float) y * uy + offset;
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            // Most of a region is empty: eight at a time where it is.
            if (x + 8 <= region.getRight() && isZero8 (alphas + x))
            {
                std::fill (out + x, out + x + 8, juce::PixelARGB (0, 0, 0, 0));
                x += 7;
                continue;
            }
            const int a = alphas[x];
            if (a == 0)
            {
                out[x].setARGB (0, 0, 0, 0);
                continue;
            }
            alphas[x] = 0;
            auto p = entries[GradientPositions::entryAt ((float) x * ux + rowStart, top)];
            p.multiplyAlpha (a); // opaque: premultiplied by the plane's alpha alone
            out[x] = p;
        }
    }
}

void ThinLineRaster::composeColours (std::uint8_t* back, juce::Colour backColour, std::uint8_t* front, juce::Colour frontColour,
    juce::Image::BitmapData& dest, juce::Rectangle<int> region)
{
    jassert (dest.pixelFormat == juce::Image::ARGB);
    region = region.getIntersection ({ dest.width, dest.height });
    if (region.isEmpty())
        return;
    // Each colour at each alpha, made once: a pixel is then two look-ups and one blend.
    const auto b = backColour.withAlpha ((juce::uint8) 255).getPixelARGB(), f = frontColour.withAlpha ((juce::uint8) 255).getPixelARGB();
    std::array<juce::PixelARGB, 256> backBy, frontBy;
    for (int a = 0; a < 256; ++a)
    {
        backBy[(size_t) a] = b;
        backBy[(size_t) a].multiplyAlpha (a);
        frontBy[(size_t) a] = f;
        frontBy[(size_t) a].multiplyAlpha (a);
    }
    const auto stride = (size_t) dest.width;
    for (int y = region.getY(); y < region.getBottom(); ++y)
    {
        auto* const backRow = back + (size_t) y * stride;
        auto* const frontRow = front + (size_t) y * stride;
        auto* const out = reinterpret_cast<juce::PixelARGB*> (dest.getLinePointer (y));
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            if (x + 8 <= region.getRight() && isZero8 (backRow + x) && isZero8 (frontRow + x))
            {
                std::fill (out + x, out + x + 8, juce::PixelARGB (0, 0, 0, 0));
                x += 7;
                continue;
            }
            const int ab = backRow[x], af = frontRow[x];
            if ((ab | af) == 0)
            {
                out[x].setARGB (0, 0, 0, 0);
                continue;
            }
            backRow[x] = frontRow[x] = 0;
            auto p = backBy[(size_t) ab];
            p.blend (frontBy[(size_t) af]);
            out[x] = p;
        }
    }
}

std::vector<juce::PixelARGB> ThinLineRaster::makeGradientTable (const juce::ColourGradient& gradient, int size)
{
    std::vector<juce::PixelARGB> table ((size_t) juce::jmax (1, size));
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto position = table.size() > 1 ? (double) i / (double) (table.size() - 1) : 0.0;
        const auto c = gradient.getColourAtPosition (position);
        table[i] = juce::PixelARGB (c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue());
    }
    return table;
}
