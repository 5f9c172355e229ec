#include "ui/displays/common/ThinLineRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace
{
// Larger than any panel; keeps the loop bounds in int range for absurd coordinates.
constexpr float coordinateLimit = 1.0e6f;

// Finite and within the limit (false for NaN, which fails every comparison).
bool usable (juce::Point<float> p) noexcept
{
    return std::abs (p.x) <= coordinateLimit && std::abs (p.y) <= coordinateLimit;
}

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

template <bool xMajor, ThinLineRaster::Join join, bool reserved>
forcedinline void ThinLineRaster::walk (float ma, float na, float slope, float halfSpan, int first, int last) noexcept
{
    const auto minorLimit = xMajor ? height : width;
    // A column (or row) takes at most the span's width plus two pixels: room for the whole
    // walk is made once, so the inner loop appends without checking. A polyline makes room
    // for all its segments at once.
    if constexpr (! reserved)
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
    {
        auto& c = cells[(size_t) y * stride + (size_t) x];
        const int old = c;
        // Listed the first time it gains coverage: written always, kept only then.
        list[count] = x | (y << 16);
        count += (size_t) ((old == 0) & (v > 0));
        if constexpr (join == Join::keepMax)
            c = (std::uint8_t) std::max (old, v);
        else
            c = (std::uint8_t) std::min (255, old + v);
    };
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
    addChecked (a, b, lineWidth, join);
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
        join == Join::keepMax ? walk<true, Join::keepMax, false> (ma, na, slope, halfSpan, first, last)
                              : walk<true, Join::addClipped, false> (ma, na, slope, halfSpan, first, last);
    else
        join == Join::keepMax ? walk<false, Join::keepMax, false> (ma, na, slope, halfSpan, first, last)
                              : walk<false, Join::addClipped, false> (ma, na, slope, halfSpan, first, last);
}

void ThinLineRaster::addPolyline (const juce::Point<float>* points, int count, float lineWidth)
{
    if (width == 0 || height == 0 || ! (lineWidth > 0.0f) || count < 2)
        return;

    // Dense polylines (more points than pixels) are mostly segments between two pixel
    // centres, which draw nothing, and the direction changes at random: the set-up of each
    // segment, not its pixels, is what costs. So a first pass sorts the segments that draw
    // into two lists by their major axis without branching, and each list is walked in a
    // tight loop. Under keepMax the order in which segments land does not matter.
    const auto segments = (size_t) count - 1;
    if (pending.size() < 2 * segments)
        pending.resize (2 * segments);
    auto* const xList = pending.data();
    auto* const yList = pending.data() + segments;
    size_t xCount = 0, yCount = 0;
    const auto margin = 1.5f * lineWidth + 1.0f;
    const auto right = (float) width + margin, bottom = (float) height + margin;
    auto previousUsable = usable (points[0]);
    // The set-up of every segment, its slope, span and reach included, is done here without
    // a branch; so are the dirty bounds of each list and the room the walks need.
    const auto halfWidth = 0.5f * lineWidth;
    int xLow[2] = { std::numeric_limits<int>::max(), std::numeric_limits<int>::max() };
    int xHigh[2] = { std::numeric_limits<int>::min(), std::numeric_limits<int>::min() };
    int yLow[2] = { std::numeric_limits<int>::max(), std::numeric_limits<int>::max() };
    int yHigh[2] = { std::numeric_limits<int>::min(), std::numeric_limits<int>::min() };
    size_t room = 0;
    for (size_t i = 1; i <= segments; ++i)
    {
        const auto nowUsable = usable (points[i]);
        // Unusable ends are replaced, so no conversion below sees them; draws says skip.
        const auto both = previousUsable & nowUsable;
        const auto a = both ? points[i - 1] : juce::Point<float>(), b = both ? points[i] : juce::Point<float>();
        const auto inside = ! (std::max (a.x, b.x) < -margin) & ! (std::max (a.y, b.y) < -margin) & ! (std::min (a.x, b.x) > right)
                            & ! (std::min (a.y, b.y) > bottom);
        const auto xMajor = std::abs (b.x - a.x) >= std::abs (b.y - a.y);
        const auto ma0 = xMajor ? a.x : a.y, mb0 = xMajor ? b.x : b.y;
        const auto na0 = xMajor ? a.y : a.x, nb0 = xMajor ? b.y : b.x;
        const auto flip = mb0 < ma0;
        const auto ma = flip ? mb0 : ma0, mb = flip ? ma0 : mb0;
        const auto na = flip ? nb0 : na0, nb = flip ? na0 : nb0;
        const auto majorLimit = xMajor ? width : height;
        const auto minorLimit = xMajor ? height : width;
        const auto pointLike = ! (mb > ma);
        const auto first = std::max (0, pointLike ? floorToInt (ma) : -floorToInt (0.5f - ma));
        const auto last = std::min (majorLimit - 1, pointLike ? floorToInt (ma) : -floorToInt (0.5f - mb) - 1);
        // |slope| <= 1 along the major axis, so the span stays near the width.
        const auto slope = pointLike ? 0.0f : (nb - na) / (pointLike ? 1.0f : mb - ma);
        const auto halfSpan = halfWidth * std::sqrt (1.0f + slope * slope);
        const auto minorLow = std::max (0, floorToInt (std::min (na, nb) - halfSpan - 1.0f));
        const auto minorHigh = std::min (minorLimit - 1, floorToInt (std::max (na, nb) + halfSpan + 1.0f));
        const auto draws = both & inside & (first <= last) & (minorLow <= minorHigh);
        previousUsable = nowUsable;

        auto& slot = xMajor ? xList[xCount] : yList[yCount];
        slot = { ma, na, slope, halfSpan, first, last };
        xCount += (size_t) (draws & xMajor);
        yCount += (size_t) (draws & ! xMajor);
        const auto side = xMajor ? 0 : 1;
        xLow[side] = std::min (xLow[side], draws ? first : std::numeric_limits<int>::max());
        xHigh[side] = std::max (xHigh[side], draws ? last : std::numeric_limits<int>::min());
        yLow[side] = std::min (yLow[side], draws ? minorLow : std::numeric_limits<int>::max());
        yHigh[side] = std::max (yHigh[side], draws ? minorHigh : std::numeric_limits<int>::min());
        room += draws ? (size_t) (last - first + 1) * perStepFor (minorLimit, halfSpan) : 0;
    }
    if (xCount > 0)
        reach (true, xLow[0], xHigh[0], yLow[0], yHigh[0]);
    if (yCount > 0)
        reach (false, xLow[1], xHigh[1], yLow[1], yHigh[1]);
    if (touchedCount + room > touched.size())
        touched.resize (std::max (touchedCount + room, 2 * touched.size()));

    const auto walkList = [this] (const PendingSegment* list, size_t n, auto xMajorTag)
    {
        constexpr bool xMajor = decltype (xMajorTag)::value;
        for (size_t i = 0; i < n; ++i)
        {
            const auto& q = list[i];
            walk<xMajor, Join::keepMax, true> (q.ma, q.na, q.slope, q.halfSpan, q.first, q.last);
        }
    };
    walkList (xList, xCount, std::true_type {});
    walkList (yList, yCount, std::false_type {});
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
        const auto x = (size_t) (packed & 0xffff), y = (size_t) (packed >> 16);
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

    const auto d = end - start;
    const auto length2 = d.x * d.x + d.y * d.y;
    const auto top = (float) (table.size() - 1);
    const auto ux = length2 > 0.0f ? d.x / length2 * top : 0.0f, uy = length2 > 0.0f ? d.y / length2 * top : 0.0f;
    const auto offset = -(start.x * ux + start.y * uy) + 0.5f * (ux + uy) + 0.5f;

    auto* const cells = coverage.data();
    auto* const data = dest.data;
    const auto lineStride = (size_t) dest.lineStride;
    const auto* const entries = scaledTable.data();
    for (size_t i = 0; i < touchedCount; ++i)
    {
        const auto packed = touched[i];
        const auto x = packed & 0xffff, y = packed >> 16;
        auto& c = cells[(size_t) y * (size_t) width + (size_t) x];
        const auto position = (float) x * ux + (float) y * uy + offset;
        auto p = entries[(size_t) juce::jlimit (0.0f, top, position)];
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
        const auto index = (size_t) (packed >> 16) * stride + (size_t) (packed & 0xffff);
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
    const auto d = end - start;
    const auto length2 = d.x * d.x + d.y * d.y;
    const auto top = (float) (table.size() - 1);
    const auto ux = length2 > 0.0f ? d.x / length2 * top : 0.0f, uy = length2 > 0.0f ? d.y / length2 * top : 0.0f;
    const auto offset = -(start.x * ux + start.y * uy) + 0.5f * (ux + uy) + 0.5f;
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
            auto p = entries[(size_t) juce::jlimit (0.0f, top, (float) x * ux + rowStart)];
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
