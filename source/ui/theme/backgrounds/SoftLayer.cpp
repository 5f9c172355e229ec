/*
 * Draws smooth shapes into a small picture, scales it up to a full-size one and blends crisp
 * strokes, sprites and images over the result. begin sizes the buffers and opens a context on the
 * small picture; gradients and the veil go there until scaleUpOnly closes the context and fills
 * the large picture. The ring, line, sprite and image blends write to the large picture, so they
 * belong between scaleUpOnly and drawTo; finish joins those two steps when nothing goes between.
 * Pixels stay premultiplied throughout, and the SSE2 loops follow the same formulas as the scalar
 * loops that finish their rows.
 */
#include "ui/theme/backgrounds/SoftLayer.h"

#include "ui/foundation/DirectImageDraw.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace
{
// Full-size pixels are premultiplied ARGB words in native order.
constexpr int stride = 4;

/** Whether the first three bytes of an ARGB pixel are an RGB pixel of the same colour (the
    layouts differ between platforms). */
bool rgbLeadsArgb() noexcept
{
    // Tested once, on the first call; the layout cannot change while the program runs.
    static const bool leads = []
    {
        // Three different channel values, so a swapped order shows up; at alpha 255 the
        // premultiplied bytes equal the plain ones.
        const juce::PixelARGB argb (255, 10, 20, 30);
        juce::PixelRGB rgb;
        std::memcpy (static_cast<void*> (&rgb), &argb, 3);
        return rgb.getRed() == 10 && rgb.getGreen() == 20 && rgb.getBlue() == 30;
    }();
    return leads;
}

// memcpy lets a pixel be read from a byte pointer without breaking the alignment or aliasing
// rules.
inline juce::uint32 loadPixel (const juce::uint8* p) noexcept
{
    juce::uint32 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void storePixel (juce::uint8* p, juce::uint32 v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

// Picks two of a pixel's four channels, each with eight free bits above it. A channel times a
// weight of up to 256 then stays in its own lane (255 * 256 = 65280, below 65536), so one
// multiplication scales two channels. Shifting the pixel right by 8 first gives the other pair,
// alpha in the upper lane.
constexpr juce::uint32 lanes = 0x00ff00ffu;

/** An opaque premultiplied ARGB picture shown to the renderer as RGB pixels 4 bytes apart.
    Where the first three bytes of an ARGB pixel are laid out as an RGB pixel, the renderer,
    stepping by the pixel stride, reads the colours and takes them as opaque: a copy instead
    of a blend per pixel. */
class OpaqueView : public juce::ImagePixelData
{
public:
    explicit OpaqueView (const juce::Image& argb)
        : juce::ImagePixelData (juce::Image::RGB, argb.getWidth(), argb.getHeight())
        , source (argb)
    {
        // The pointer is kept after this BitmapData is gone; it stays usable because source holds
        // a reference to the same pixels. A view therefore belongs to one picture, and begin makes
        // a new one whenever it replaces the large picture.
        const juce::Image::BitmapData data (source, juce::Image::BitmapData::readOnly);
        pixels = data.data;
        lineStride = data.lineStride;
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        // A context may draw into the pixels, so listeners holding something derived from them are
        // told first.
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        // The offset counts 4 bytes per pixel although the format says RGB: with a line stride of
        // 400, pixel (2, 1) starts at byte 408.
        const auto offset = (size_t) x * (size_t) stride + (size_t) y * (size_t) lineStride;
        bitmap.data = pixels + offset;
        // The bytes left from the first requested pixel to the end of the last line.
        bitmap.size = (size_t) (height * lineStride) - offset;
        bitmap.pixelFormat = juce::Image::RGB;
        bitmap.lineStride = lineStride;
        // The stride of 4 makes a reader of 3-byte pixels step over the fourth byte. With the
        // usual RGB stride of 3 the colours would shift along the line.
        bitmap.pixelStride = stride;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        // The copy is an ordinary RGB image with pixels and strides of its own, so it no longer
        // depends on source; three bytes per pixel move and the fourth is dropped.
        juce::Image copy (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        const juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy (to.getPixelPointer (x, y), pixels + (size_t) y * (size_t) lineStride + (size_t) x * stride, 3);
        return copy.getPixelData();
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    juce::Image source; // keeps the pixels alive
    // Points into source's pixels; not owned.
    juce::uint8* pixels = nullptr;
    int lineStride = 0;
};

/** dst = src + dst * (1 - alpha of src), both premultiplied, src given as its two lane words. */
inline juce::uint32 over (juce::uint32 srcEven, juce::uint32 srcOdd, juce::uint32 d) noexcept
{
    // Alpha sits in the upper lane of srcOdd. Counting from 256 makes both ends exact: alpha 0
    // keeps 256/256 of the pixel beneath, alpha 255 keeps 1/256, which rounds down to nothing.
    // With alpha 64, a channel of 200 keeps 200 * 192 / 256 = 150.
    const auto keep = 256u - (srcOdd >> 16);
    // The sums cannot carry into the next lane as long as no source channel exceeds its alpha,
    // which premultiplied colours guarantee. An opaque pixel beneath also stays opaque: 64 + (255
    // * 192 >> 8) = 64 + 191 = 255.
    return (srcEven + ((((d & lanes) * keep) >> 8) & lanes)) | ((srcOdd + (((((d >> 8) & lanes) * keep) >> 8) & lanes)) << 8);
}

#if defined(__SSE2__)
/** Four premultiplied pixels, each channel in a 16-bit lane (low: the first two, high: the
    last two), over the four pixels at p. */
inline void overFour (juce::uint8* p, __m128i srcLow, __m128i srcHigh) noexcept
{
    const auto zero = _mm_setzero_si128();
    const auto full = _mm_set1_epi16 (256);
    // The two shuffles copy each pixel's alpha, its fourth lane, over all four of its lanes, so
    // every channel is weighted by 256 minus its own pixel's alpha.
    const auto keepLow = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (srcLow, 0xff), 0xff));
    const auto keepHigh = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (srcHigh, 0xff), 0xff));
    auto* at = reinterpret_cast<__m128i*> (p);
    const auto d = _mm_loadu_si128 (at);
    const auto low = _mm_add_epi16 (srcLow, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), keepLow), 8));
    const auto high = _mm_add_epi16 (srcHigh, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), keepHigh), 8));
    // Packs the 16-bit lanes back into bytes; the unaligned store lets a span start at any pixel.
    _mm_storeu_si128 (at, _mm_packus_epi16 (low, high));
}
#endif

/** count pixels from p = one premultiplied colour, times each pixel's coverage (0..255),
    over them. */
void overCovered (juce::uint8* p, const juce::uint8* cover, int count, juce::uint32 premultiplied) noexcept
{
    const auto colourEven = premultiplied & lanes, colourOdd = (premultiplied >> 8) & lanes;
    int n = 0;
#if defined(__SSE2__)
    // The same sums on four pixels at once, every channel in 16 bits: the colour times the
    // coverage, then the pixel beneath times what the colour's alpha leaves of it.
    const auto zero = _mm_setzero_si128();
    // Two copies of the colour with channels widened to 16 bits. The same register serves the low
    // and the high pair.
    const auto colour = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) premultiplied), zero);
    for (; n + 4 <= count; n += 4)
    {
        // The four coverage bytes are read as one word, so wholly empty or wholly covered groups
        // are recognised with a single comparison.
        juce::uint32 four;
        std::memcpy (&four, cover + n, sizeof (four));
        if (four == 0)
            continue;
        if (four == 0xffffffffu)
        {
            overFour (p + n * stride, colour, colour); // the colour itself: no coverage to apply
            continue;
        }

        auto level = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) four), zero);
        // Stretches 0..255 to 0..256 so that full coverage multiplies by exactly one: 255 becomes
        // 256, 128 becomes 129, 127 stays. Without it 255 * 255 >> 8 would give 254.
        level = _mm_add_epi16 (level, _mm_srli_epi16 (level, 7));
        // Doubles each pixel's level here and again in the 32-bit unpacks below, so all four
        // channels of a pixel get the same level.
        level = _mm_unpacklo_epi16 (level, level);
        const auto srcLow = _mm_srli_epi16 (_mm_mullo_epi16 (colour, _mm_unpacklo_epi32 (level, level)), 8);
        const auto srcHigh = _mm_srli_epi16 (_mm_mullo_epi16 (colour, _mm_unpackhi_epi32 (level, level)), 8);
        overFour (p + n * stride, srcLow, srcHigh);
    }
#endif
    for (; n < count; ++n)
    {
        const auto m = (juce::uint32) cover[n];
        if (m == 0)
            continue;

        // The same stretch to 0..256 as in the loop above, so leftover pixels do not differ from
        // their neighbours.
        const auto level = m + (m >> 7);
        auto* at = p + n * stride;
        // Alpha is scaled together with the colours, which keeps the source premultiplied as over
        // requires.
        storePixel (at, over (((colourEven * level) >> 8) & lanes, ((colourOdd * level) >> 8) & lanes, loadPixel (at)));
    }
}

/** How much of the unit interval around d lies within [from, to]. */
inline float overlap (float d, float from, float to) noexcept
{
    // For d = 1.2 and the band [-1, 1], the interval [0.7, 1.7] shares 0.3 with it. A band
    // narrower than a pixel yields at most its own width, so thin strokes become faint instead of
    // vanishing; a miss is clamped to 0.
    return juce::jmax (0.0f, juce::jmin (d + 0.5f, to) - juce::jmax (d - 0.5f, from));
}

/** A share of 0..1 as a coverage byte. */
inline juce::uint8 coverageByte (float share) noexcept
{
    // Rounds to the nearest byte, 0.5 giving 128; the limit stops a share of slightly more than 1
    // from wrapping round.
    return (juce::uint8) juce::jmin (255.0f, share * 255.0f + 0.5f);
}

#if defined(__SSE2__)
/** overlap for four values at once. */
inline __m128 overlap4 (__m128 d, __m128 from, __m128 to) noexcept
{
    const auto half = _mm_set1_ps (0.5f);
    return _mm_max_ps (_mm_setzero_ps(), _mm_sub_ps (_mm_min_ps (_mm_add_ps (d, half), to), _mm_max_ps (_mm_sub_ps (d, half), from)));
}

/** coverageByte for four shares at once, stored at p. */
inline void storeCoverage4 (juce::uint8* p, __m128 share) noexcept
{
    const auto full = _mm_set1_ps (255.0f);
    // Adds a half and truncates, the same rounding as coverageByte.
    auto levels = _mm_cvttps_epi32 (_mm_min_ps (full, _mm_add_ps (_mm_mul_ps (share, full), _mm_set1_ps (0.5f))));
    levels = _mm_packs_epi32 (levels, levels);
    // Two packs bring the four 32-bit levels down to bytes; exactly four bytes are then written at
    // p.
    const auto bytes = _mm_cvtsi128_si32 (_mm_packus_epi16 (levels, levels));
    std::memcpy (p, &bytes, sizeof (bytes));
}
#endif

/** Narrows [from, to] to the pixel centres X with low <= k X + c <= high. */
void narrowToSlab (double k, double c, double low, double high, double& from, double& to) noexcept
{
    // With hardly any slope, the value is the same along the whole row: either all of the range
    // stays or none does. An end below the start marks an empty range, which blendLine tests for.
    if (std::abs (k) < 1.0e-9)
    {
        if (c < low || c > high)
            to = from - 1.0;
        return;
    }
    // Solves for the two X at which the value meets the limits; a negative k swaps them. With k =
    // -0.5, c = 3 and limits -1 and 1 this gives 8 and 4, so the range is [4, 8].
    auto a = (low - c) / k, b = (high - c) / k;
    if (a > b)
        std::swap (a, b);
    // Successive calls intersect their ranges; if these do not meet, to ends up below from.
    from = juce::jmax (from, a);
    to = juce::jmin (to, b);
}

// A full-size pixel centre x + 0.5 lies at (2x - 3) / 8 in quarter-size pixels: between
// source i0 and i0 + 1, with the right one's weight in eighths (1, 3, 5 or 7).
void sourceOf (int x, int sourceCount, int& from, int& weight) noexcept
{
    const auto eighths = 2 * x - 3;
    // Integer division rounds towards zero, so negative positions need the explicit -1. For x = 5,
    // eighths is 7: source 0 with weight 7. For x = 6 it is 9: source 1 with weight 1.
    from = eighths >= 0 ? eighths / 8 : -1;
    weight = eighths - 8 * from;
    // The first two pixels lie left of the first source centre and take that source unblended.
    if (from < 0)
    {
        from = 0;
        weight = 0;
    }
    // At the last source there is no right-hand neighbour; weight 0 tells callers not to use one.
    if (from >= sourceCount - 1)
    {
        from = sourceCount - 1;
        weight = 0;
    }
}
} // namespace

juce::Graphics& SoftLayer::begin (int w, int h)
{
    // Closes a context left over from an earlier frame before the picture it draws on is cleared
    // or replaced.
    context.reset();
    // Unknown until scaleUp has looked at every small pixel's alpha.
    opaque = false;
    width = juce::jmax (0, w);
    height = juce::jmax (0, h);
    // The division drops a remainder, and the last output pixels need a right-hand neighbour,
    // hence two more. For a width of 103 at a factor of 4 there are 27 columns; pixel 102 lies
    // between sources 25 and 26, the last one.
    const auto smallWidth = width / factor + 2, smallHeight = height / factor + 2;

    // The small picture must start transparent: a new one is created cleared, and a kept one is
    // wiped so that the previous frame does not show through.
    if (! small.isValid() || small.getWidth() != smallWidth || small.getHeight() != smallHeight)
        small = juce::Image (juce::Image::ARGB, smallWidth, smallHeight, true, juce::SoftwareImageType());
    else
        small.clear (small.getBounds());

    // Everything in this block depends on the size alone and is kept between frames. An empty size
    // leaves the old buffers in place, so the methods that touch the large picture test width and
    // height first.
    if (width > 0 && height > 0 && (! large.isValid() || large.getWidth() != width || large.getHeight() != height))
    {
        // Created without clearing, because scaleUp writes every pixel before anything reads it.
        large = juce::Image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
        // Has to follow each replacement of large; an older view would go on showing the previous
        // pixels.
        opaqueView = juce::Image (new OpaqueView (large));
        columnFrom.resize ((size_t) width);
        columnWeight.resize ((size_t) width);
        for (int x = 0; x < width; ++x)
            sourceOf (x, smallWidth, columnFrom[(size_t) x], columnWeight[(size_t) x]);
        for (auto& row : scaledRows)
            row.resize ((size_t) width);
    }

    // In full-size units. The small picture reaches up to two of its own pixels past the frame,
    // and scaling up reads some of them; a fill of these bounds covers them too, so the right and
    // lower edges do not fade.
    softBounds = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).expanded ((float) (2 * factor));
    context.emplace (small);
    // Lets callers draw in full-size coordinates. The returned context lives until the next begin
    // or scaleUpOnly.
    context->addTransform (juce::AffineTransform::scale (1.0f / (float) factor));
    return *context;
}

void SoftLayer::finish (juce::Graphics& g)
{
    scaleUpOnly();
    drawTo (g);
}

juce::Image& SoftLayer::scaleUpOnly()
{
    // The drawing context ends before the small picture is read, so callers must not use the
    // reference from begin after this.
    context.reset();
    // With an empty size the large picture is returned as it was.
    if (width > 0 && height > 0)
        scaleUp();
    return large;
}

void SoftLayer::drawTo (juce::Graphics& g)
{
    // The size test comes first so that a picture kept from an earlier size is not drawn. If the
    // direct route reports that it did not draw, the renderer does it below.
    if (width <= 0 || height <= 0 || DirectImageDraw::drawAt (g, large, 0, 0, opaque))
        return;
    // The opaque view is used when both conditions hold: no pixel lets the background through, and
    // the byte layout suits it. Otherwise the ARGB picture is blended normally.
    g.drawImageAt (opaque && rgbLeadsArgb() ? opaqueView : large, 0, 0);
}

namespace
{
/** The byte average that rounds up, as the processor's packed average does. */
inline int average (int a, int b) noexcept
{
    return (a + b + 1) >> 1;
}

/** a towards b by 0, 1, 3, 5 or 7 eighths, through halving averages. */
inline int towards (int a, int b, int eighths) noexcept
{
    // Each halving moves the result half way towards one operand, so the nesting builds the
    // eighths. With a = 0 and b = 80, one eighth goes 40, 20, 10; three eighths take m = 40, then
    // 20, then 30.
    switch (eighths)
    {
        case 1:
            return average (a, average (a, average (a, b)));
        case 3:
        {
            const auto m = average (a, b);
            return average (average (a, m), m);
        }
        case 5:
        {
            const auto m = average (a, b);
            return average (m, average (m, b));
        }
        case 7:
            return average (average (average (a, b), b), b);
        default:
            return a;
    }
}

#if defined(__SSE2__)
// Sixteen bytes at once, with the halvings in the same order as in towards, so the bytes left over
// at a row's end round alike.
inline __m128i towards4 (__m128i a, __m128i b, int eighths) noexcept
{
    switch (eighths)
    {
        case 1:
            return _mm_avg_epu8 (a, _mm_avg_epu8 (a, _mm_avg_epu8 (a, b)));
        case 3:
        {
            const auto m = _mm_avg_epu8 (a, b);
            return _mm_avg_epu8 (_mm_avg_epu8 (a, m), m);
        }
        case 5:
        {
            const auto m = _mm_avg_epu8 (a, b);
            return _mm_avg_epu8 (m, _mm_avg_epu8 (m, b));
        }
        case 7:
            return _mm_avg_epu8 (_mm_avg_epu8 (_mm_avg_epu8 (a, b), b), b);
        default:
            return a;
    }
}
#endif
} // namespace

void SoftLayer::scaleAcross (const juce::uint8* source, juce::uint8* out) const noexcept
{
    // Pixel x lies between sources from and from + 1, weight of the right one in eighths.
    const auto sourceWidth = small.getWidth();
    // The tables are built in begin for the current width.
    const auto* const cFrom = columnFrom.data();
    const auto* const cWeight = columnWeight.data();
    // Adding 4 before the shift rounds to the nearest level. The weights sum to 8, so equal
    // neighbours give back exactly their own value.
    const auto put = [source, out] (int x, int i0, int i1, int r) noexcept
    {
        for (int c = 0; c < 4; ++c)
            out[x * stride + c] = (juce::uint8) ((source[i0 * stride + c] * (8 - r) + source[i1 * stride + c] * r + 4) >> 3);
    };

    // Inside, pixels 4i + 2 ... 4i + 5 lie between sources i and i + 1 at 1, 3, 5 and 7
    // eighths; the edges clamp (the tables).
    const auto groups = juce::jmax (0, juce::jmin ((width - 2) / 4, sourceWidth - 1));
    // The group count is bounded by the whole groups of four that fit after the first two pixels
    // and by the neighbouring source pairs. At a width of 100 there are 27 sources and 24 groups,
    // which fill pixels 2 to 97; the last two come from the tables.
    for (int x = 0; x < juce::jmin (2, width); ++x)
        put (x, cFrom[x], cFrom[x], 0);
    int g = 0;
#if defined(__SSE2__)
    {
        const auto zero = _mm_setzero_si128();
        // _mm_set_epi16 lists the highest lane first, so the low four lanes, the first pixel,
        // weigh 7 to 1 and the next pixel 5 to 3; near2 and far2 go on with 3 to 5 and 1 to 7.
        const auto near1 = _mm_set_epi16 (5, 5, 5, 5, 7, 7, 7, 7), far1 = _mm_set_epi16 (3, 3, 3, 3, 1, 1, 1, 1);
        const auto near2 = _mm_set_epi16 (1, 1, 1, 1, 3, 3, 3, 3), far2 = _mm_set_epi16 (7, 7, 7, 7, 5, 5, 5, 5);
        const auto half = _mm_set1_epi16 (4);
        for (; g < groups; ++g)
        {
            // Loads 8 bytes, sources g and g + 1. As g stays below sourceWidth - 1, the load ends
            // within the row.
            const auto pair = _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (source + g * stride)), zero);
            const auto left = _mm_unpacklo_epi64 (pair, pair), right = _mm_unpackhi_epi64 (pair, pair);
            const auto first = _mm_srli_epi16 (_mm_add_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (left, near1), _mm_mullo_epi16 (right, far1)), half), 3);
            const auto second = _mm_srli_epi16 (_mm_add_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (left, near2), _mm_mullo_epi16 (right, far2)), half), 3);
            // Writes pixels 4g + 2 to 4g + 5; the bound on groups keeps the last of them inside
            // the row.
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + (4 * g + 2) * stride), _mm_packus_epi16 (first, second));
        }
    }
#endif
    for (; g < groups; ++g)
    {
        const auto x = 4 * g + 2;
        put (x, g, g + 1, 1);
        put (x + 1, g, g + 1, 3);
        put (x + 2, g, g + 1, 5);
        put (x + 3, g, g + 1, 7);
    }
    for (int x = 4 * groups + 2; x < width; ++x)
    {
        const auto r = cWeight[x];
        // With weight 0 the right-hand index falls back to the left one, so no source past the
        // last is read.
        put (x, cFrom[x], cFrom[x] + (r != 0 ? 1 : 0), r);
    }
}

void SoftLayer::scaleUp()
{
    // Each source row is scaled up across once (weights of eighths, rounded), then each output
    // row lies between the two scaled rows about it at 1, 3, 5 or 7 eighths, taken by halving
    // averages (within a level of the exact blend; a uniform area stays exact).
    const juce::Image::BitmapData from (small, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (large, juce::Image::BitmapData::writeOnly);
    const auto sourceWidth = small.getWidth(), sourceHeight = small.getHeight();

    // Fully opaque sources give fully opaque pixels, and the blends after the scale-up keep
    // them so.
    auto alphas = 0xffffffffu;
    for (int y = 0; y < sourceHeight; ++y)
    {
        const auto* line = from.getLinePointer (y);
        for (int i = 0; i < sourceWidth; ++i)
            alphas &= loadPixel (line + i * stride);
    }
    opaque = (alphas >> 24) == 0xffu;

    // Source row i scaled across lives in buffer i % 2: a row and the next never share one.
    int held[2] = { -1, -1 };
    // Source rows are asked for in ascending order, so each is scaled across once. Output rows 2
    // to 5 use sources 0 and 1; at row 6, source 2 overwrites source 0 in buffer 0 while source 1
    // is still held in buffer 1.
    const auto across = [&] (int row) -> const juce::uint8*
    {
        auto* buffer = reinterpret_cast<juce::uint8*> (scaledRows[(size_t) (row & 1)].data());
        if (held[row & 1] != row)
        {
            scaleAcross (from.getLinePointer (row), buffer);
            held[row & 1] = row;
        }
        return buffer;
    };

    const auto bytes = width * stride;
    for (int y = 0; y < height; ++y)
    {
        int top = 0, down = 0;
        sourceOf (y, sourceHeight, top, down);
        const auto* a = across (top);
        // At the last source row both pointers are the same buffer, and the weight of 0 makes the
        // blend return it unchanged.
        const auto* b = across (juce::jmin (top + 1, sourceHeight - 1));
        auto* const out = to.getLinePointer (y);

        int n = 0;
#if defined(__SSE2__)
        for (; n + 16 <= bytes; n += 16)
        {
            const auto va = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (a + n));
            const auto vb = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (b + n));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + n), towards4 (va, vb, down));
        }
#endif
        for (; n < bytes; ++n)
            out[n] = (juce::uint8) towards (a[n], b[n], down);
    }
}

void SoftLayer::fillGradient (const juce::ColourGradient& gradient)
{
    paintGradient (gradient, nullptr, 0.0f);
}

// Coordinates and radius are in full-size pixels, like the context's; the disc's edge is softened
// over one small pixel.
void SoftLayer::fillGradientInDisc (const juce::ColourGradient& gradient, juce::Point<float> centre, float radius)
{
    paintGradient (gradient, &centre, radius);
}

// Writes straight into the small picture instead of going through the context, and so applies the
// reduction in scale itself. It works out the area that can change, then fills one row of colours
// at a time and blends it over the picture.
void SoftLayer::paintGradient (const juce::ColourGradient& gradient, const juce::Point<float>* discCentre, float discRadius)
{
    const auto sourceWidth = small.getWidth(), sourceHeight = small.getHeight();
    if (! small.isValid() || gradient.getNumColours() < 2)
        return;

    // Colours at 256 steps along the gradient, premultiplied, as the renderer tabulates them.
    constexpr int steps = 256;
    juce::PixelARGB table[steps];
    gradient.createLookupTable (table, steps);
    juce::uint32 colours[steps];
    for (int i = 0; i < steps; ++i)
        colours[i] = table[i].getNativeARGB();
    // The colour from the gradient's far end outwards; if it is transparent, pixels beyond the
    // radius need no work.
    const auto last = colours[steps - 1];

    // In the layer's own pixels, centres at + 0.5.
    constexpr auto scale = 1.0f / (float) factor;
    const auto p1 = gradient.point1 * scale, p2 = gradient.point2 * scale;
    const auto axis = p2 - p1;
    const auto length2 = axis.x * axis.x + axis.y * axis.y;
    const auto radius = std::sqrt (length2);
    const auto radial = gradient.isRadial;
    const auto stepsOver = (float) (steps - 1);

    // Rows and columns that can change: all of them, unless clear beyond the radius or a disc.
    auto reach = juce::Rectangle<float> (0.0f, 0.0f, (float) sourceWidth, (float) sourceHeight);
    juce::Point<float> disc;
    auto discR = 0.0f;
    if (discCentre != nullptr)
    {
        disc = *discCentre * scale;
        discR = discRadius * scale;
        // Written as a negated comparison so that a NaN radius is turned away as well.
        if (! (discR > 0.0f) || ! std::isfinite (discR))
            return;
        // The margin of one pixel takes in the soft edge, which reaches half a pixel past the
        // disc.
        reach = reach.getIntersection (juce::Rectangle<float> (disc.x - discR, disc.y - discR, 2.0f * discR, 2.0f * discR).expanded (1.0f));
    }
    if (radial && (last >> 24) == 0)
        reach = reach.getIntersection (juce::Rectangle<float> (p1.x - radius, p1.y - radius, 2.0f * radius, 2.0f * radius).expanded (1.0f));
    if (reach.isEmpty() || ! std::isfinite (radius))
        return;

    // reach has been cut to the picture, so the lower bounds cannot be negative; rounding outwards
    // keeps partly touched pixels.
    const auto x0 = (int) std::floor (reach.getX()), x1 = juce::jmin (sourceWidth, (int) std::ceil (reach.getRight()));
    const auto y0 = (int) std::floor (reach.getY()), y1 = juce::jmin (sourceHeight, (int) std::ceil (reach.getBottom()));
    if (x1 <= x0 || y1 <= y0)
        return;

    // A scratch row kept as a member, so that repeated fills need not allocate each time.
    rowColours.resize ((size_t) sourceWidth);
    auto* const row = rowColours.data();
    const juce::Image::BitmapData data (small, juce::Image::BitmapData::readWrite);
    // A disc centred on the gradient's centre takes both from one distance.
    const auto sameCentre = discCentre != nullptr && radial && disc == p1;
    const auto clearBeyond = radial && (last >> 24) == 0;
    for (int y = y0; y < y1; ++y)
    {
        const auto py = (float) y + 0.5f;
        // Only the columns inside the disc (and the clear radius) can change on this row.
        auto from = x0, to = x1;
        // Cuts the row to the chord of a circle one pixel larger than r. With r = 10, a row 6 away
        // and c.x = 20, half is sqrt(121 - 36) = 9.22, which leaves columns 10 to 29. A row that
        // misses the circle becomes empty.
        const auto narrow = [&] (juce::Point<float> c, float r)
        {
            const auto dy = py - c.y;
            const auto reachSquared = (r + 1.0f) * (r + 1.0f) - dy * dy;
            if (reachSquared <= 0.0f)
            {
                to = from;
                return;
            }
            const auto half = std::sqrt (reachSquared);
            from = juce::jmax (from, (int) std::floor (c.x - half));
            to = juce::jmin (to, (int) std::ceil (c.x + half));
        };
        if (discCentre != nullptr)
            narrow (disc, discR);
        if (clearBeyond)
            narrow (p1, radius);
        if (to <= from)
            continue;

        for (int x = from; x < to; ++x)
        {
            const auto px = (float) x + 0.5f;
            // The last step is the default: it serves pixels at or beyond the radius and a
            // gradient whose two points coincide, where dividing by the length is impossible.
            int index = steps - 1;
            auto d = 0.0f;
            if (radial)
            {
                d = std::sqrt ((px - p1.x) * (px - p1.x) + (py - p1.y) * (py - p1.y));
                // The nearest table step: at d = 10 and radius 50, 0.2 * 255 + 0.5 truncates to
                // 51.
                if (d < radius)
                    index = (int) (d / radius * stepsOver + 0.5f);
            }
            else if (length2 > 0.0f)
            {
                // The pixel's projection on the axis, 0 at the first point and 1 at the second;
                // outside them the end colours continue.
                const auto t = ((px - p1.x) * axis.x + (py - p1.y) * axis.y) / length2;
                index = (int) (juce::jlimit (0.0f, 1.0f, t) * stepsOver + 0.5f);
            }
            auto colour = colours[index];

            if (discCentre != nullptr)
            {
                const auto dd = sameCentre ? d : std::sqrt ((px - disc.x) * (px - disc.x) + (py - disc.y) * (py - disc.y));
                // A ramp one pixel wide centred on the edge: half a pixel inside the radius is
                // fully covered, exactly on it is 0.5, half a pixel outside is 0.
                const auto cover = juce::jlimit (0.0f, 1.0f, discR - dd + 0.5f);
                if (cover < 1.0f)
                {
                    const auto level = (juce::uint32) (cover * 256.0f + 0.5f);
                    // All four channels shrink alike, so the colour stays premultiplied.
                    colour = ((((colour & lanes) * level) >> 8) & lanes) | (((((colour >> 8) & lanes) * level) >> 8) & lanes) << 8;
                }
            }
            row[x] = colour;
        }
        // Blends just the columns computed for this row; the rest of the scratch row may hold
        // older values.
        DirectImageDraw::blendRow (data.getLinePointer (y) + from * stride, reinterpret_cast<const juce::uint8*> (row + from), to - from);
    }
}

// Darkens what is in the small picture so far. It has to come after the fills it should dim and
// before the scale-up; whatever is blended into the large picture later is not dimmed.
void SoftLayer::veil()
{
    // What filling with 0x40000000 gives: every channel times 192/256, plus 64 of alpha.
    const juce::Image::BitmapData data (small, juce::Image::BitmapData::readWrite);
    // over reads the alpha of 64 from here and so keeps 192/256 of the pixel: a channel of 200
    // becomes 150, and an alpha of 255 becomes 191 + 64 = 255.
    const auto veilOdd = 0x00400000u; // alpha 64 over green 0; red and blue 0
    for (int y = 0; y < small.getHeight(); ++y)
    {
        auto* line = data.getLinePointer (y);
        int x = 0;
#if defined(__SSE2__)
        const auto veilLanes = _mm_set_epi16 (64, 0, 0, 0, 64, 0, 0, 0);
        for (; x + 4 <= small.getWidth(); x += 4)
            overFour (line + x * stride, veilLanes, veilLanes);
#endif
        for (; x < small.getWidth(); ++x)
            storePixel (line + x * stride, over (0u, veilOdd, loadPixel (line + x * stride)));
    }
}

// Lays the image at the top left corner of the large picture, cut to the smaller of the two sizes.
// Must follow scaleUpOnly, which overwrites that picture.
void SoftLayer::blendOver (const juce::Image& image, float opacity)
{
    // 256 stands for full opacity, so an opacity of 1 leaves the source exact. Values outside 0..1
    // are clamped, and those below about 0.002 round to 0 and draw nothing.
    const auto level = (juce::uint32) juce::jlimit (0, 256, juce::roundToInt (opacity * 256.0f));
    if (level == 0 || width <= 0 || height <= 0 || ! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return;

    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (large, juce::Image::BitmapData::readWrite);
    const auto w = juce::jmin (width, image.getWidth()), h = juce::jmin (height, image.getHeight());
    for (int y = 0; y < h; ++y)
    {
        const auto* src = reinterpret_cast<const juce::uint32*> (from.getLinePointer (y));
        auto* dst = to.getLinePointer (y);
        int x = 0;
#if defined(__SSE2__)
        // Four pixels at once, as overCovered does, each source pixel times the opacity.
        const auto zero = _mm_setzero_si128();
        const auto opacity16 = _mm_set1_epi16 ((short) level);
        for (; x + 4 <= w; x += 4)
        {
            const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + x));
            // A movemask of 0xffff means that all sixteen bytes are zero, so the four pixels would
            // add nothing.
            if (_mm_movemask_epi8 (_mm_cmpeq_epi8 (s, zero)) == 0xffff)
                continue; // grain is sparse

            const auto srcLow = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (s, zero), opacity16), 8);
            const auto srcHigh = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (s, zero), opacity16), 8);
            overFour (dst + x * stride, srcLow, srcHigh);
        }
#endif
        for (; x < w; ++x)
        {
            const auto s = src[x];
            if (s == 0)
                continue;

            const auto even = (((s & lanes) * level) >> 8) & lanes;
            const auto odd = ((((s >> 8) & lanes) * level) >> 8) & lanes;
            auto* p = dst + x * stride;
            storePixel (p, over (even, odd, loadPixel (p)));
        }
    }
}

// Stores the non-zero pixels row after row, with their columns alongside. rowStarts has one entry
// more than there are rows: rows holding 2, 0 and 3 pixels give 0, 2, 2, 5, and row y owns the
// entries from rowStarts[y] up to rowStarts[y + 1].
SoftLayer::SparseImage::SparseImage (const juce::Image& image)
{
    // Leaves rowStarts empty, which is how blendOver recognises an image with nothing to draw.
    if (! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return;

    width = image.getWidth();
    height = image.getHeight();
    rowStarts.reserve ((size_t) height + 1);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        rowStarts.push_back ((int) pixels.size());
        const auto* line = data.getLinePointer (y);
        for (int x = 0; x < width; ++x)
        {
            const auto v = loadPixel (line + x * stride);
            if (v != 0)
            {
                // Scanned from left to right, so the columns ascend within a row; blendOver relies
                // on that order.
                columns.push_back (x);
                pixels.push_back (v);
            }
        }
    }
    // The closing entry, which lets the last row find its end like the others.
    rowStarts.push_back ((int) pixels.size());
}

void SoftLayer::blendOver (const SparseImage& image, float opacity)
{
    const auto level = (juce::uint32) juce::jlimit (0, 256, juce::roundToInt (opacity * 256.0f));
    if (level == 0 || width <= 0 || height <= 0 || image.rowStarts.empty())
        return;

    const juce::Image::BitmapData to (large, juce::Image::BitmapData::readWrite);
    const auto h = juce::jmin (height, image.height);
    for (int y = 0; y < h; ++y)
    {
        auto* dst = to.getLinePointer (y);
        for (auto k = image.rowStarts[(size_t) y]; k < image.rowStarts[(size_t) y + 1]; ++k)
        {
            const auto x = image.columns[(size_t) k];
            // The columns ascend, so the rest of this row lies outside as well.
            if (x >= width)
                break;
            const auto s = image.pixels[(size_t) k];
            auto* p = dst + x * stride;
            storePixel (p, over ((((s & lanes) * level) >> 8) & lanes, ((((s >> 8) & lanes) * level) >> 8) & lanes, loadPixel (p)));
        }
    }
}

// Takes each pixel's coverage from its distance to the centre. With radius 10 and thickness 2 the
// band is [9, 11]; a pixel at distance 11.25 shares 0.25 with it and gets coverage 64. A thickness
// of more than twice the radius makes inner negative, and the ring becomes a filled disc.
void SoftLayer::blendRing (juce::Point<float> centre, float radius, float thickness, juce::Colour colour)
{
    if (width <= 0 || height <= 0 || colour.getAlpha() == 0 || ! (thickness > 0.0f) || ! std::isfinite (radius) || ! std::isfinite (thickness)
        || ! centre.isFinite())
        return;

    const auto premultiplied = colour.getPixelARGB().getNativeARGB();
    rowCoverage.resize ((size_t) width);
    auto* const cover = rowCoverage.data();
    const auto inner = radius - 0.5f * thickness, outer = radius + 0.5f * thickness;
    // Pixels whose centre lies within half a pixel of the stroke's band (in double: a huge
    // ring's squares lose the band's width in float).
    const auto reachOut = (double) outer + 0.5, reachIn = juce::jmax (0.0, (double) inner - 0.5);
    const auto cx = (double) centre.x, cy = (double) centre.y;
    // Limited while still double, because a huge ring's bounds might not fit an int. Rows taken in
    // too generously are dropped by the test on outside.
    const auto rowFrom = (int) juce::jlimit (0.0, (double) height, std::floor (cy - reachOut));
    const auto rowTo = (int) juce::jlimit (0.0, (double) height, std::ceil (cy + reachOut) + 1.0);
    const juce::Image::BitmapData to (large, juce::Image::BitmapData::readWrite);

    // Covers and blends the pixels whose centres lie between from and past. Rounding outwards may
    // add a pixel at either end, which does no harm as its coverage comes from its real distance.
    const auto blendSpan = [&] (juce::uint8* line, double dy, double from, double past)
    {
        const auto first = (int) juce::jlimit (0.0, (double) width, std::floor (from - 0.5));
        const auto end = (int) juce::jlimit (0.0, (double) width, std::ceil (past + 0.5));
        const auto dy2 = (float) (dy * dy);
        // Horizontal distance from the ring's centre to the first pixel's centre; the loops count
        // on from here.
        const auto dx0 = (float) ((double) first + 0.5 - cx);
        int x = first;
#if defined(__SSE2__)
        {
            const auto from4 = _mm_set1_ps (inner), to4 = _mm_set1_ps (outer), dy4 = _mm_set1_ps (dy2);
            for (auto dx = _mm_setr_ps (dx0, dx0 + 1.0f, dx0 + 2.0f, dx0 + 3.0f); x + 4 <= end; x += 4, dx = _mm_add_ps (dx, _mm_set1_ps (4.0f)))
                storeCoverage4 (cover + x, overlap4 (_mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (dx, dx), dy4)), from4, to4));
        }
#endif
        for (; x < end; ++x)
        {
            const auto dx = dx0 + (float) (x - first);
            cover[x] = coverageByte (overlap (std::sqrt (dx * dx + dy2), inner, outer));
        }
        overCovered (line + first * stride, cover + first, end - first, premultiplied);
    };

    for (int y = rowFrom; y < rowTo; ++y)
    {
        const auto dy = (double) y + 0.5 - cy;
        // Pythagoras gives the squared half chord of the outer circle on this row; a negative
        // value means the row misses the ring.
        const auto outside = reachOut * reachOut - dy * dy;
        if (outside < 0.0)
            continue;

        auto* line = to.getLinePointer (y);
        const auto halfOut = std::sqrt (outside);
        const auto inside = reachIn * reachIn - dy * dy;
        // The row passes above or below the hole, or there is none, so one span covers it.
        if (inside <= 0.0)
        {
            blendSpan (line, dy, cx - halfOut, cx + halfOut);
            continue;
        }
        // Two arcs: left and right of the hole.
        const auto halfIn = std::sqrt (inside);
        blendSpan (line, dy, cx - halfOut, juce::jmin (cx, cx - halfIn));
        blendSpan (line, dy, juce::jmax (cx, cx + halfIn), cx + halfOut);
    }
}

// Draws a stroke with square-cut ends by multiplying two overlaps: across the stroke and along it.
// A line without length draws nothing.
void SoftLayer::blendLine (juce::Line<float> line, float thickness, juce::Colour colour)
{
    const auto length = line.getLength();
    if (width <= 0 || height <= 0 || colour.getAlpha() == 0 || ! (thickness > 0.0f) || ! std::isfinite (thickness) || ! (length > 0.0f)
        || ! std::isfinite (length))
        return;

    const auto premultiplied = colour.getPixelARGB().getNativeARGB();
    rowCoverage.resize ((size_t) width);
    auto* const cover = rowCoverage.data();
    const auto start = line.getStart();
    // Along the line and across it, in pixels.
    const auto ux = (line.getEndX() - start.x) / length, uy = (line.getEndY() - start.y) / length;
    const auto half = 0.5f * thickness;
    const juce::Image::BitmapData to (large, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < height; ++y)
    {
        const auto py = (double) y + 0.5 - start.y;
        // Each row starts at full width and is cut to where the stroke can reach, half a pixel of
        // softness included. For a line from (10, 20) to (30, 20) with thickness 2, rows 19 and 20
        // are fully covered and X is narrowed to [9.5, 30.5].
        double from = 0.0, past = (double) width;
        // across = -uy (X - sx) + ux py, along = ux (X - sx) + uy py, X the pixel centre.
        narrowToSlab (-uy, uy * start.x + ux * py, -half - 0.5, half + 0.5, from, past);
        narrowToSlab (ux, -ux * start.x + uy * py, -0.5, length + 0.5, from, past);
        if (past < from)
            continue;

        auto* row = to.getLinePointer (y);
        const auto first = (int) juce::jlimit (0.0, (double) width, std::floor (from - 0.5));
        const auto end = (int) juce::jlimit (0.0, (double) width, std::ceil (past + 0.5));
        // Across and along change by -uy and ux from one pixel to the next.
        const auto px = (float) ((double) first + 0.5 - start.x);
        // Both distances are linear in x, so they are worked out once per row and then stepped.
        const auto across0 = -uy * px + ux * (float) py, along0 = ux * px + uy * (float) py;
        int x = first;
#if defined(__SSE2__)
        {
            const auto steps = _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f);
            // The lanes hold pixels 0 to 3 of the span; each round moves all of them on by four
            // pixels.
            auto across = _mm_sub_ps (_mm_set1_ps (across0), _mm_mul_ps (steps, _mm_set1_ps (uy)));
            auto along = _mm_add_ps (_mm_set1_ps (along0), _mm_mul_ps (steps, _mm_set1_ps (ux)));
            const auto acrossStep = _mm_set1_ps (-4.0f * uy), alongStep = _mm_set1_ps (4.0f * ux);
            const auto low = _mm_set1_ps (-half), high = _mm_set1_ps (half), zero = _mm_setzero_ps(), far = _mm_set1_ps (length);
            for (; x + 4 <= end; x += 4, across = _mm_add_ps (across, acrossStep), along = _mm_add_ps (along, alongStep))
                storeCoverage4 (cover + x, _mm_mul_ps (overlap4 (across, low, high), overlap4 (along, zero, far)));
        }
#endif
        for (; x < end; ++x)
        {
            const auto k = (float) (x - first);
            cover[x] = coverageByte (overlap (across0 - uy * k, -half, half) * overlap (along0 + ux * k, 0.0f, length));
        }
        overCovered (row + first * stride, cover + first, end - first, premultiplied);
    }
}

// Renders the shape once into a coverage mask, which blendSprite can then tint and place
// repeatedly without rasterising the path again.
SoftLayer::Sprite::Sprite (const juce::Path& shape, float strokeWidth)
{
    const auto box = shape.getBounds().expanded (strokeWidth + 2.0f);
    // The farthest extent from the origin on either axis, so the path's (0, 0) falls on the middle
    // pixel of an odd-sized square. Bounds of -3..3 with a stroke of 1 grow to -6..6: centre 6,
    // size 13.
    centre = (int) std::ceil (juce::jmax (std::abs (box.getX()), std::abs (box.getY()), std::abs (box.getRight()), std::abs (box.getBottom())));
    size = 2 * centre + 1;

    juce::Image mask (juce::Image::SingleChannel, size, size, true, juce::SoftwareImageType());
    {
        // The inner scope ends the drawing context before the mask is read.
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        // The extra half moves the path's origin from the pixel's corner to its centre.
        const auto placed = juce::AffineTransform::translation ((float) centre + 0.5f, (float) centre + 0.5f);
        if (strokeWidth > 0.0f)
            g.strokePath (shape, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt), placed);
        else
            g.fillPath (shape, placed);
    }

    coverage.resize ((size_t) (size * size));
    rowSpans.resize ((size_t) size);
    const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < size; ++y)
    {
        // Starting values for an empty row: first stays at size and the span becomes { size, size
        // }, which blendSprite skips.
        auto first = size, last = 0;
        for (int x = 0; x < size; ++x)
        {
            const auto v = *data.getPixelPointer (x, y);
            coverage[(size_t) (y * size + x)] = v;
            if (v != 0)
            {
                first = juce::jmin (first, x);
                // One past the last covered pixel, so the spans are half open.
                last = x + 1;
            }
        }
        rowSpans[(size_t) y] = { first, juce::jmax (first, last) };
    }
}

void SoftLayer::blendSprite (const Sprite& sprite, float x, float y, juce::Colour colour)
{
    if (width <= 0 || height <= 0 || colour.getAlpha() == 0)
        return;

    const auto premultiplied = colour.getPixelARGB().getNativeARGB();

    // The pixel whose centre is nearest (x, y) takes the sprite's centre (the sprite was drawn
    // with its centre in the middle of a pixel).
    const auto left = (int) std::floor (x) - sprite.centre, top = (int) std::floor (y) - sprite.centre;
    const juce::Image::BitmapData to (large, juce::Image::BitmapData::readWrite);
    // Starts at the first sprite row that is not above the picture and stops at its lower edge.
    for (int row = juce::jmax (0, -top); row < sprite.size && top + row < height; ++row)
    {
        const auto span = sprite.rowSpans[(size_t) row];
        // In sprite columns: -left is the picture's left edge and width - left its right one. This
        // clipping keeps the blend inside the row even when left is negative.
        const auto first = juce::jmax (span.first, -left), end = juce::jmin (span.second, width - left);
        if (first >= end)
            continue;

        const auto* cover = sprite.coverage.data() + row * sprite.size;
        auto* line = to.getLinePointer (top + row) + left * stride;
        overCovered (line + first * stride, cover + first, end - first, premultiplied);
    }
}
