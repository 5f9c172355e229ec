/*
 * Turns byte-per-pixel alpha planes into premultiplied ARGB pixels and zeroes the plane bytes it
 * uses. Both compose calls clip their region, match the per-row spans to the destination's size,
 * then pass a writer to one shared row loop. The writer tests for empty pixels and colours the
 * others; the loop decides which empty pixels need clearing from the spans the previous call left,
 * and records new ones. A plane's row stride is the destination's width, so both must have the
 * same width.
 */
#include "ui/displays/common/PlaneComposer.h"
#include "ui/displays/common/GradientPositions.h"

#include <algorithm>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace
{
// Sixteen plane bytes fill one SSE2 register and become four registers of ARGB pixels.
constexpr int chunk = 16;

inline bool isZero16 (const std::uint8_t* p) noexcept
{
#if defined(__SSE2__)
    const auto v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p));
    return _mm_movemask_epi8 (_mm_cmpeq_epi8 (v, _mm_setzero_si128())) == 0xffff;
#else
    std::uint64_t a, b;
    std::memcpy (&a, p, 8);
    std::memcpy (&b, p + 8, 8);
    return (a | b) == 0;
#endif
}

/** The framework's PixelARGB::multiplyAlpha: each channel times (alpha + 1), over 256. */
inline juce::PixelARGB scaled (juce::PixelARGB p, int alpha) noexcept
{
    p.multiplyAlpha (alpha);
    return p;
}

#if defined(__SSE2__)
/** Four alpha bytes as (alpha + 1) in each channel's 16-bit lane: pixels 0-1 and 2-3. */
inline void alphaLanes (const std::uint8_t* alphas, __m128i& low, __m128i& high) noexcept
{
    int four;
    std::memcpy (&four, alphas, sizeof (four));
    const auto a = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 (four), _mm_setzero_si128());
    const auto pairs = _mm_unpacklo_epi16 (a, a);
    const auto one = _mm_set1_epi16 (1);
    // Alphas 0, 127, 255 and 64 give 1 in the first four lanes of low and 128 in the last four,
    // then 256 and 65 in high.
    low = _mm_add_epi16 (_mm_unpacklo_epi32 (pairs, pairs), one);
    high = _mm_add_epi16 (_mm_unpackhi_epi32 (pairs, pairs), one);
}

/** Each 16-bit channel times its lane's multiplier, over 256: multiplyAlpha's arithmetic. */
inline __m128i times (__m128i channels, __m128i multiplier) noexcept
{
    // The largest product, 255 x 256 = 65280, still fits an unsigned 16-bit lane, so keeping only
    // the low half loses nothing.
    return _mm_srli_epi16 (_mm_mullo_epi16 (channels, multiplier), 8);
}

/** front over back, 16-bit channels of two premultiplied pixels: PixelARGB::blend. */
inline __m128i over (__m128i front, __m128i back) noexcept
{
    // Copies each pixel's alpha, the top lane of its four, over all four of its lanes.
    const auto alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (front, 0xff), 0xff);
    // An opaque front leaves back a multiplier of 256 - 255 = 1, and 255 x 1 over 256 truncates to
    // 0, so nothing shows through.
    return _mm_add_epi16 (front, times (back, _mm_sub_epi16 (_mm_set1_epi16 (256), alpha)));
}
#endif

/** The row loop both composes share. Each row's empty chunks are written (as transparent)
    only where the row's last span reaches; the span becomes what was written, with the parts
    of the old span outside the region kept. */
template <typename Writer>
void composeRegion (Writer& writer, juce::Image::BitmapData& dest, juce::Rectangle<int> region, std::vector<int>& spanLeft,
    std::vector<int>& spanRight)
{
    const auto left = region.getX(), right = region.getRight();
    for (int y = region.getY(); y < region.getBottom(); ++y)
    {
        writer.setRow (y);
        auto* const out = reinterpret_cast<juce::PixelARGB*> (dest.getLinePointer (y));
        const auto oldLeft = spanLeft[(size_t) y], oldRight = spanRight[(size_t) y];
        // Inverted limits mean nothing written yet; the min and max below then work without a
        // special first case.
        auto newLeft = INT_MAX, newRight = INT_MIN;
        int x = left;
        for (; x + chunk <= right; x += chunk)
        {
            if (writer.isEmpty16 (x))
            {
                // Clears only a chunk that overlaps the old span: with [20, 40), the chunk at 16
                // is cleared and the one at 48 is left alone, being transparent already.
                if (x < oldRight && x + chunk > oldLeft)
                    std::memset (static_cast<void*> (out + x), 0, chunk * sizeof (juce::PixelARGB));
                continue;
            }
            writer.write16 (out, x);
            // The whole chunk joins the span even if some of its pixels came out transparent; a
            // span may be too wide but must not be too narrow, or stale pixels would survive the
            // next call.
            newLeft = std::min (newLeft, x);
            newRight = x + chunk;
        }
        // The last pixels, fewer than sixteen, go one by one, as a whole chunk would write past
        // the region's right edge.
        for (; x < right; ++x)
        {
            if (writer.isEmpty1 (x))
            {
                if (x < oldRight && x >= oldLeft)
                    out[x].setARGB (0, 0, 0, 0);
                continue;
            }
            writer.write1 (out, x);
            newLeft = std::min (newLeft, x);
            newRight = x + 1;
        }
        // What the old span held outside the region is still there.
        if (oldLeft < left && oldRight > oldLeft)
        {
            // An old span [10, 50) with a region starting at 30 keeps [10, 30) and joins it to
            // what was written.
            newLeft = std::min (newLeft, oldLeft);
            newRight = std::max (newRight, std::min (oldRight, left));
        }
        if (oldRight > right && oldRight > oldLeft)
        {
            // The same for the right side: [10, 50) with a region ending at 40 keeps [40, 50). One
            // interval can't hold a gap, so pixels between the kept and written parts count as
            // possibly inked.
            newLeft = std::min (newLeft, std::max (oldLeft, right));
            newRight = std::max (newRight, oldRight);
        }
        // A row with nothing left stores [0, 0), which no later chunk or pixel overlaps.
        spanLeft[(size_t) y] = newRight > newLeft ? newLeft : 0;
        spanRight[(size_t) y] = newRight > newLeft ? newRight : 0;
    }
}

// Writer for two flat colours, one plane each. setRow must come before the other methods, which
// work through the row pointers it sets. A pixel counts as empty only when both planes are zero
// there, and writing one zeroes both bytes, leaving them ready for the next frame.
struct ColoursWriter
{
    std::uint8_t* back;
    std::uint8_t* front;
    size_t stride;
    juce::PixelARGB backColour, frontColour; // opaque
    std::uint8_t* backRow = nullptr;
    std::uint8_t* frontRow = nullptr;

    void setRow (int y) noexcept
    {
        backRow = back + (size_t) y * stride;
        frontRow = front + (size_t) y * stride;
    }

    bool isEmpty16 (int x) const noexcept { return isZero16 (backRow + x) && isZero16 (frontRow + x); }
    bool isEmpty1 (int x) const noexcept { return (backRow[x] | frontRow[x]) == 0; }

    void write1 (juce::PixelARGB* out, int x) noexcept
    {
        auto p = scaled (backColour, backRow[x]);
        p.blend (scaled (frontColour, frontRow[x]));
        out[x] = p;
        backRow[x] = frontRow[x] = 0;
    }

    void write16 (juce::PixelARGB* out, int x) noexcept
    {
#if defined(__SSE2__)
        // Both planes at zero make a zero pixel here too, so the chunk needs no test per pixel.
        const auto zero = _mm_setzero_si128();
        // Holds two copies of the colour as 16-bit channels, so the same register serves both the
        // low and the high pixel pair.
        const auto b = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) backColour.getNativeARGB()), zero);
        const auto f = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) frontColour.getNativeARGB()), zero);
        for (int i = 0; i < chunk; i += 4)
        {
            __m128i backLow, backHigh, frontLow, frontHigh;
            alphaLanes (backRow + x + i, backLow, backHigh);
            alphaLanes (frontRow + x + i, frontLow, frontHigh);
            const auto low = over (times (f, frontLow), times (b, backLow));
            const auto high = over (times (f, frontHigh), times (b, backHigh));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + x + i), _mm_packus_epi16 (low, high));
        }
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (backRow + x), zero);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (frontRow + x), zero);
#else
        for (int i = 0; i < chunk; ++i)
            write1 (out, x + i);
#endif
    }
};

// Writer for one plane coloured from a gradient table. It borrows the table's entries, which must
// outlive the compose call, and zeroes each plane byte it uses.
struct GradientWriter
{
    std::uint8_t* plane;
    size_t stride;
    const juce::PixelARGB* entries;
    float top, ux, uy, offset;
    std::uint8_t* row = nullptr;
    float rowStart = 0.0f;

    void setRow (int y) noexcept
    {
        row = plane + (size_t) y * stride;
        // The vertical part of the gradient position is constant along a row, so each pixel adds
        // only x * ux.
        rowStart = (float) y * uy + offset;
    }

    bool isEmpty16 (int x) const noexcept { return isZero16 (row + x); }
    bool isEmpty1 (int x) const noexcept { return row[x] == 0; }

    // The offset already includes a half, so truncating the position to an index picks the nearest
    // entry.
    const juce::PixelARGB& entryAt (int x) const noexcept { return entries[GradientPositions::entryAt ((float) x * ux + rowStart, top)]; }

    void write1 (juce::PixelARGB* out, int x) noexcept
    {
        out[x] = scaled (entryAt (x), row[x]); // opaque: premultiplied by the plane's alpha alone
        row[x] = 0;
    }

    void write16 (juce::PixelARGB* out, int x) noexcept
    {
#if defined(__SSE2__)
        // A zero alpha makes a zero pixel, so the chunk needs no test per pixel.
        const auto zero = _mm_setzero_si128();
        for (int i = 0; i < chunk; i += 4)
        {
            // The intrinsic takes its highest lane first, so the pixels are listed backwards to
            // land in memory order.
            const auto e = _mm_set_epi32 ((int) entryAt (x + i + 3).getNativeARGB(), (int) entryAt (x + i + 2).getNativeARGB(),
                (int) entryAt (x + i + 1).getNativeARGB(), (int) entryAt (x + i).getNativeARGB());
            __m128i low, high;
            alphaLanes (row + x + i, low, high);
            const auto p = _mm_packus_epi16 (times (_mm_unpacklo_epi8 (e, zero), low), times (_mm_unpackhi_epi8 (e, zero), high));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + x + i), p);
        }
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (row + x), zero);
#else
        for (int i = 0; i < chunk; ++i)
            write1 (out, x + i);
#endif
    }
};
} // namespace

void PlaneComposer::invalidate() noexcept
{
    // No real image has this size, so the next fitTo rebuilds the spans even for a layer of
    // unchanged dimensions.
    width = height = -1;
}

void PlaneComposer::fitTo (const juce::Image::BitmapData& dest)
{
    if (dest.width == width && dest.height == height)
        return;
    width = dest.width;
    height = dest.height;
    spanLeft.assign ((size_t) juce::jmax (0, height), 0);
    // Each row starts as [0, width), since any pixel may hold old content; the next compose then
    // clears every empty pixel in its region.
    spanRight.assign ((size_t) juce::jmax (0, height), juce::jmax (0, width));
}

void PlaneComposer::composeColours (std::uint8_t* back, juce::Colour backColour, std::uint8_t* front, juce::Colour frontColour,
    juce::Image::BitmapData& dest, juce::Rectangle<int> region)
{
    // The row loop casts each line to PixelARGB and steps four bytes a pixel, so it relies on this
    // layout.
    jassert (dest.pixelFormat == juce::Image::ARGB && dest.pixelStride == 4);
    region = region.getIntersection ({ dest.width, dest.height });
    if (region.isEmpty())
        return;
    // Must run before the row loop, which indexes the spans by row up to the destination's height.
    fitTo (dest);
    // Alpha is forced to 255 before the conversion, so premultiplying leaves the channels at full
    // strength and the planes alone set the coverage.
    ColoursWriter writer { back, front, (size_t) dest.width, backColour.withAlpha ((juce::uint8) 255).getPixelARGB(),
        frontColour.withAlpha ((juce::uint8) 255).getPixelARGB() };
    composeRegion (writer, dest, region, spanLeft, spanRight);
}

void PlaneComposer::composeGradient (std::uint8_t* plane, juce::Image::BitmapData& dest, const std::vector<juce::PixelARGB>& table,
    juce::Point<float> start, juce::Point<float> end, juce::Rectangle<int> region)
{
    jassert (dest.pixelFormat == juce::Image::ARGB && dest.pixelStride == 4);
    region = region.getIntersection ({ dest.width, dest.height });
    // An empty table has no entry to read, and its last index, size - 1, would wrap. Returning
    // here leaves the plane and the spans as they were.
    if (region.isEmpty() || table.empty())
        return;
    fitTo (dest);
    const auto at = GradientPositions::between (start, end, table.size());
    GradientWriter writer { plane, (size_t) dest.width, table.data(), at.top, at.ux, at.uy, at.offset };
    composeRegion (writer, dest, region, spanLeft, spanRight);
}
