#include "ui/displays/common/ThinLineRaster.h"

#include <algorithm>
#include <cmath>

namespace
{
bool finite (juce::Point<float> p) noexcept
{
    return std::isfinite (p.x) && std::isfinite (p.y);
}

// Larger than any panel; keeps the loop bounds in int range for absurd coordinates.
constexpr float coordinateLimit = 1.0e6f;

// floor for values within the coordinate limit: the library's costs a call on the base ISA.
inline int floorToInt (float v) noexcept
{
    const auto i = (int) v;
    return i - (v < (float) i ? 1 : 0);
}

} // namespace

void ThinLineRaster::reset (int w, int h)
{
    width = juce::jlimit (0, 65535, w);
    height = juce::jlimit (0, 65535, h);
    coverage.assign ((size_t) width * (size_t) height, 0);
    touched.clear();
}

template <bool xMajor, ThinLineRaster::Join join>
void ThinLineRaster::walk (float ma, float na, float slope, float halfSpan, int first, int last) noexcept
{
    const auto minorLimit = xMajor ? height : width;
    auto* const cells = coverage.data();
    for (int m = first; m <= last; ++m)
    {
        const auto n = na + ((float) m + 0.5f - ma) * slope;
        const auto top = n - halfSpan, bottom = n + halfSpan;
        const auto from = std::max (0, floorToInt (top));
        const auto to = std::min (minorLimit - 1, floorToInt (bottom));
        for (int k = from; k <= to; ++k)
        {
            const auto amount = std::min (bottom, (float) k + 1.0f) - std::max (top, (float) k);
            const auto v = (int) (amount * 255.0f + 0.5f);
            if (v <= 0)
                continue;
            const auto x = xMajor ? m : k, y = xMajor ? k : m;
            auto& c = cells[(size_t) y * (size_t) width + (size_t) x];
            if (c == 0)
                touched.push_back (x | (y << 16));
            if constexpr (join == Join::keepMax)
                c = (std::uint8_t) std::max ((int) c, v);
            else
                c = (std::uint8_t) std::min (255, (int) c + v);
        }
    }
}

void ThinLineRaster::addSegment (juce::Point<float> a, juce::Point<float> b, float lineWidth, Join join)
{
    if (width == 0 || height == 0 || ! finite (a) || ! finite (b) || ! (lineWidth > 0.0f))
        return;
    if (std::abs (a.x) > coordinateLimit || std::abs (a.y) > coordinateLimit || std::abs (b.x) > coordinateLimit
        || std::abs (b.y) > coordinateLimit)
        return;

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
    const auto slope = mb > ma ? (nb - na) / (mb - ma) : 0.0f;
    const auto halfSpan = 0.5f * lineWidth * std::sqrt (1.0f + slope * slope);
    // Centres m + 0.5 with ma <= m + 0.5 < mb; a point-like segment takes the one it sits in.
    auto first = -floorToInt (0.5f - ma), last = -floorToInt (0.5f - mb) - 1;
    if (! (mb > ma))
        first = last = floorToInt (ma);
    first = std::max (first, 0);
    last = std::min (last, majorLimit - 1);
    if (first > last)
        return;

    if (xMajor)
        join == Join::keepMax ? walk<true, Join::keepMax> (ma, na, slope, halfSpan, first, last)
                              : walk<true, Join::addClipped> (ma, na, slope, halfSpan, first, last);
    else
        join == Join::keepMax ? walk<false, Join::keepMax> (ma, na, slope, halfSpan, first, last)
                              : walk<false, Join::addClipped> (ma, na, slope, halfSpan, first, last);
}

void ThinLineRaster::addPolyline (const juce::Point<float>* points, int count, float lineWidth)
{
    for (int i = 1; i < count; ++i)
        addSegment (points[i - 1], points[i], lineWidth, Join::keepMax);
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
    const auto source = colour.getPixelARGB(); // premultiplied
    for (const auto packed : touched)
    {
        const auto x = packed & 0xffff, y = packed >> 16;
        auto& c = coverage[(size_t) y * (size_t) width + (size_t) x];
        auto p = source;
        p.multiplyAlpha ((int) c);
        c = 0;
        reinterpret_cast<juce::PixelARGB*> (dest.getPixelPointer (x, y))->blend (p);
    }
    touched.clear();
}

void ThinLineRaster::fillGradient (juce::Image::BitmapData& dest, const std::vector<juce::PixelARGB>& table, juce::Point<float> start,
    juce::Point<float> end, juce::uint8 alpha)
{
    jassert (dest.width == width && dest.height == height && dest.pixelFormat == juce::Image::ARGB);
    if (table.empty())
    {
        touched.clear();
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

    for (const auto packed : touched)
    {
        const auto x = packed & 0xffff, y = packed >> 16;
        auto& c = coverage[(size_t) y * (size_t) width + (size_t) x];
        const auto position = (float) x * ux + (float) y * uy + offset;
        auto p = scaledTable[(size_t) juce::jlimit (0.0f, top, position)];
        p.multiplyAlpha ((int) c);
        c = 0;
        reinterpret_cast<juce::PixelARGB*> (dest.getPixelPointer (x, y))->blend (p);
    }
    touched.clear();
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
