/*
 * Blends premultiplied ARGB pictures straight into the pixel memory of a software renderer, or
 * returns false so that the caller can fall back. The public draws check the picture, reach the
 * renderer's saved state and reduce the transform to a whole-pixel offset. The target is then
 * checked and the clip region walked, with PictureFiller receiving the spans. Fully covered spans
 * are copied or go through overRow, which starts with the widest registers at hand and ends with
 * single pixels. The cached component image keeps a component's rendering and tries the same path
 * to draw it.
 */
#include "ui/foundation/DirectImageDraw.h"
#include "core/ProcessorFeatures.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
    #include <immintrin.h>
#endif

namespace
{
constexpr int stride = 4;
// Selects bytes 0 and 2 of a pixel and leaves eight spare bits above each, so two channels can be
// multiplied and added in one word without spilling into each other.
constexpr juce::uint32 lanes = 0x00ff00ffu;

inline juce::uint32 loadPixel (const juce::uint8* p) noexcept
{
    // memcpy reads the four bytes at any alignment and without breaking the aliasing rules.
    juce::uint32 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void storePixel (juce::uint8* p, juce::uint32 v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

/** src over dst, both premultiplied: the framework's PixelARGB::blend, channel pairs at once. */
inline juce::uint32 over (juce::uint32 src, juce::uint32 dst) noexcept
{
    // An opaque source gives 1, and 255 * 1 >> 8 is 0, so nothing of the target remains; an empty
    // source gives 256, which keeps the target exactly. At source alpha 128 a target channel of
    // 200 adds 200 * 128 >> 8 = 100.
    const auto keep = 256u - (src >> 24);
    const auto rb = (src & lanes) + ((((dst & lanes) * keep) >> 8) & lanes);
    const auto ag = ((src >> 8) & lanes) + (((((dst >> 8) & lanes) * keep) >> 8) & lanes);
    // Properly premultiplied pixels stay within 255 (128 + (255 * 128 >> 8) = 255); the clamp
    // matters when a colour channel exceeds its alpha.
    return juce::clampPixelComponents (rb) | (juce::clampPixelComponents (ag) << 8);
}

#if defined(__x86_64__) && defined(__GNUC__)
    #define KORVANE_DIRECT_DRAW_AVX2 1
/** overRow's arithmetic eight pixels at a time, for processors that have the wider registers
    (the build targets the base instruction set): the pixels of a whole frame's layers go
    through here. Returns how many pixels it did; the rest are left to the caller. */
__attribute__ ((target ("avx2"))) int overRowWide (juce::uint8* dst, const juce::uint8* src, int count) noexcept
{
    int n = 0;
    const auto zero = _mm256_setzero_si256();
    const auto full = _mm256_set1_epi16 (256);
    const auto opaque = _mm256_set1_epi32 (255);
    // Takes whole groups of eight only, so no load or store reaches past the row's end.
    for (; n + 8 <= count; n += 8)
    {
        const auto s = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (src + n * stride));
        // A mask of -1 means that all 32 bytes compared equal, that is, all eight pixels are
        // empty.
        if (_mm256_movemask_epi8 (_mm256_cmpeq_epi32 (s, zero)) == -1)
            continue;
        auto* at = reinterpret_cast<__m256i*> (dst + n * stride);
        if (_mm256_movemask_epi8 (_mm256_cmpeq_epi32 (_mm256_srli_epi32 (s, 24), opaque)) == -1)
        {
            _mm256_storeu_si256 (at, s);
            continue;
        }
        // Unpacking and packing stay within each half, so the pixels come back in order.
        const auto srcLow = _mm256_unpacklo_epi8 (s, zero), srcHigh = _mm256_unpackhi_epi8 (s, zero);
        // Both shuffles copy word 3 of each pixel, its alpha, over the pixel's four words, so
        // every channel is scaled by 256 minus its own pixel's alpha.
        const auto keepLow = _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (srcLow, 0xff), 0xff));
        const auto keepHigh = _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (srcHigh, 0xff), 0xff));
        const auto d = _mm256_loadu_si256 (at);
        // The low 16 bits hold the whole product, as 255 * 256 = 65280 still fits. The shift has
        // to be the logical one: an arithmetic shift would treat products from 32768 up as
        // negative.
        const auto low = _mm256_add_epi16 (srcLow, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (d, zero), keepLow), 8));
        const auto high = _mm256_add_epi16 (srcHigh, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (d, zero), keepHigh), 8));
        // Packing saturates at 255, which matches the clamp in over().
        _mm256_storeu_si256 (at, _mm256_packus_epi16 (low, high));
    }
    return n;
}

bool hasWideRegisters() noexcept
{
    // The processor is asked once, on first use; later rows only read the stored answer.
    static const bool has = processorRunsAvx2();
    return has;
}
#endif

void overRow (juce::uint8* dst, const juce::uint8* src, int count) noexcept
{
    // Counts the finished pixels across the stages. Where all of them are available, 23 pixels go
    // as 16 wide, then 4, then 3 singly.
    int n = 0;
#if KORVANE_DIRECT_DRAW_AVX2
    if (count >= 8 && hasWideRegisters())
        n = overRowWide (dst, src, count);
#endif
#if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();
    const auto full = _mm_set1_epi16 (256);
    for (; n + 4 <= count; n += 4)
    {
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + n * stride));
        // Four empty pixels leave the target as it is; four opaque ones replace it.
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (s, zero)) == 0xffff)
            continue;
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_srli_epi32 (s, 24), _mm_set1_epi32 (255))) == 0xffff)
        {
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + n * stride), s);
            continue;
        }
        const auto srcLow = _mm_unpacklo_epi8 (s, zero), srcHigh = _mm_unpackhi_epi8 (s, zero);
        const auto keepLow = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (srcLow, 0xff), 0xff));
        const auto keepHigh = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (srcHigh, 0xff), 0xff));
        auto* at = reinterpret_cast<__m128i*> (dst + n * stride);
        const auto d = _mm_loadu_si128 (at);
        const auto low = _mm_add_epi16 (srcLow, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), keepLow), 8));
        const auto high = _mm_add_epi16 (srcHigh, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), keepHigh), 8));
        _mm_storeu_si128 (at, _mm_packus_epi16 (low, high));
    }
#endif
    for (; n < count; ++n)
    {
        const auto s = loadPixel (src + n * stride);
        if (s != 0)
            storePixel (dst + n * stride, over (s, loadPixel (dst + n * stride)));
    }
}

/** The software renderer's current state behind a context, reached through the renderer's
    protected state stack (a pointer to the member, formed in a class derived from it). */
struct RendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;

    static State* of (juce::Graphics& g)
    {
        // Contexts of another kind fail this cast, and the null result makes the public draws
        // return false.
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        if (renderer == nullptr)
            return nullptr;
        // Protected access needs the name to go through the derived class, but the pointer's type
        // belongs to the base that declares the member, so it applies to a renderer that is no
        // RendererState.
        constexpr auto stackOfRenderer = &RendererState::stack;
        // The state remains the renderer's own and may be replaced when the context restores its
        // state, so the pointer is for immediate use.
        return (renderer->*stackOfRenderer).operator->();
    }
};

using ClipRegions = juce::RenderingHelpers::ClipRegions<juce::RenderingHelpers::SoftwareRendererSavedState>;

/** The picture into the target span by span as the clip gives them; edge pixels of a shaped
    clip blend at their coverage as the framework's image draw does. */
struct PictureFiller
{
    const juce::Image::BitmapData& from;
    const juce::Image::BitmapData& to;
    // The picture's top-left in target pixels, subtracted to find the source pixel: with left at
    // 10, target column 12 reads picture column 2.
    int left, top;
    bool opaque;
    // Both line pointers are null until setEdgeTableYPos runs, so it must come before any pixel or
    // line call for a row.
    juce::uint8* targetLine = nullptr;
    const juce::uint8* pictureLine = nullptr;

    void setEdgeTableYPos (int y) noexcept
    {
        targetLine = to.getLinePointer (y);
        pictureLine = from.getLinePointer (y - top);
    }

    void handleEdgeTablePixel (int x, int level) const noexcept
    {
        auto* d = reinterpret_cast<juce::PixelARGB*> (targetLine + x * stride);
        d->blend (*reinterpret_cast<const juce::PixelARGB*> (pictureLine + (x - left) * stride), (juce::uint32) level);
    }

    void handleEdgeTablePixelFull (int x) const noexcept { handleEdgeTableLineFull (x, 1); }

    void handleEdgeTableLine (int x, int width, int level) const noexcept
    {
        // Coverage of 254 or 255 counts as full, which lets the span use the row copy or the fast
        // row blend.
        if (level >= 0xfe)
            return handleEdgeTableLineFull (x, width);
        for (int i = 0; i < width; ++i)
            handleEdgeTablePixel (x + i, level);
    }

    void handleEdgeTableLineFull (int x, int width) const noexcept
    {
        auto* d = targetLine + x * stride;
        const auto* s = pictureLine + (x - left) * stride;
        if (opaque)
            std::memcpy (d, s, (size_t) width * stride);
        else
            overRow (d, s, width);
    }

    void handleEdgeTableRectangle (int x, int y, int width, int height, int level) noexcept
    {
        for (int row = y; row < y + height; ++row)
        {
            setEdgeTableYPos (row);
            handleEdgeTableLine (x, width, level);
        }
    }

    // Sets the row pointers itself, so the rectangle clip path can call it directly.
    void handleEdgeTableRectangleFull (int x, int y, int width, int height) noexcept
    {
        for (int row = y; row < y + height; ++row)
        {
            setEdgeTableYPos (row);
            handleEdgeTableLineFull (x, width);
        }
    }
};
} // namespace

namespace
{
/** The picture with its top-left at (x, y) of the target's own pixels. */
bool drawAtDevicePixel (RendererState::State& state, const juce::Image& picture, int x, int y, bool opaque)
{
    // The fill colour's alpha is the opacity the framework applies to image draws; the fast path
    // has no such factor, so anything below 255 is refused.
    if (state.clip == nullptr || state.fillType.colour.getAlpha() != 255 || ! state.image.isValid()
        || state.image.getFormat() != juce::Image::ARGB)
        return false;

    const auto area = juce::Rectangle<int> (x, y, picture.getWidth(), picture.getHeight());
    // Every span handed on lies inside this intersection. The filler's pointer arithmetic has no
    // bounds checks and relies on that. An empty intersection counts as success, since there is
    // nothing to draw.
    const auto reachable = area.getIntersection (state.image.getBounds());
    if (reachable.isEmpty())
        return true;
    const juce::Image::BitmapData to (state.image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (picture, juce::Image::BitmapData::readOnly);
    // Checked before the first pixel is written, so false still means that nothing was drawn.
    if (to.pixelStride != stride || to.pixelFormat != juce::Image::ARGB || from.pixelStride != stride)
        return false;
    PictureFiller filler { from, to, area.getX(), area.getY(), opaque };

    // Rectangles have no partial coverage, so each visible part goes straight to the full-coverage
    // path.
    if (auto* list = dynamic_cast<ClipRegions::RectangleListRegion*> (state.clip.get()))
    {
        for (const auto& r : list->clip)
        {
            const auto part = r.getIntersection (reachable);
            if (! part.isEmpty())
                filler.handleEdgeTableRectangleFull (part.getX(), part.getY(), part.getWidth(), part.getHeight());
        }
        return true;
    }

    if (auto* shaped = dynamic_cast<ClipRegions::EdgeTableRegion*> (state.clip.get()))
    {
        // Built as the framework builds it (the picture's area clipped by the shape): the
        // shape clipped to the area instead lost partly covered runs at the target's edge.
        juce::EdgeTable table (reachable);
        table.clipToEdgeTable (shaped->edgeTable);
        table.iterate (filler);
        return true;
    }
    // A clip region of any other kind is left to the caller, with the target untouched.
    return false;
}
} // namespace

void DirectImageDraw::blendRow (juce::uint8* dst, const juce::uint8* src, int count) noexcept
{
    overRow (dst, src, count);
}

bool DirectImageDraw::drawAt (juce::Graphics& g, const juce::Image& picture, int x, int y, bool opaque)
{
    if (! picture.isValid() || picture.getFormat() != juce::Image::ARGB)
        return false;
    auto* state = RendererState::of (g);
    // Only a purely translated state holds its offset as whole pixels, which can simply be added
    // to x and y.
    if (state == nullptr || ! state->transform.isOnlyTranslated)
        return false;
    return drawAtDevicePixel (*state, picture, x + state->transform.offset.x, y + state->transform.offset.y, opaque);
}

bool DirectImageDraw::drawTransformed (juce::Graphics& g, const juce::Image& picture, const juce::AffineTransform& transform, bool opaque)
{
    if (! picture.isValid() || picture.getFormat() != juce::Image::ARGB)
        return false;
    auto* state = RendererState::of (g);
    if (state == nullptr)
        return false;

    // The framework's own test for drawing an image as a plain copy: the whole transform one
    // pixel per pixel within its tolerance, the offset rounded as it rounds it.
    const auto t = state->transform.getTransformWith (transform);
    constexpr auto tolerance = 0.002f;
    // The negated form also refuses a transform containing NaN, because every comparison with NaN
    // is false.
    if (! (std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance && std::abs (t.mat00 - 1.0f) < tolerance
            && std::abs (t.mat11 - 1.0f) < tolerance))
        return false;
    // Offsets become fixed point with eight fraction bits. The mask refuses fractions of 32/256
    // and more unless resampling is low quality: 10.1 gives 2585, fraction 25, and passes; 10.25
    // gives 2624, fraction 64, and does not.
    auto tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
    if (state->interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;
    // Adding 128 before the shift rounds to the nearest pixel: 2585 + 128 = 2713, and 2713 >> 8 =
    // 10.
    return drawAtDevicePixel (*state, picture, (tx + 128) >> 8, (ty + 128) >> 8, opaque);
}

bool DirectImageDraw::drawWithin (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area, bool opaque)
{
    if (! picture.isValid())
        return false;
    // A picture 200 pixels wide fitted to an area 100 wide gets a scale of 0.5, which a context at
    // 2x brings back to one pixel per pixel.
    return drawTransformed (g, picture, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit).getTransformToFit (picture.getBounds().toFloat(), area),
        opaque);
}

void DirectCachedComponentImage::paint (juce::Graphics& g)
{
    // As the framework's own cached image does; only the last draw differs.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto compBounds = owner.getLocalBounds();
    const auto imageBounds = compBounds * scale;

    // A changed size or display scale needs a new image, and clearing validArea marks all of it as
    // unpainted.
    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (1, imageBounds.getWidth()),
            juce::jmax (1, imageBounds.getHeight()), ! owner.isOpaque());
        validArea.clear();
    }

    if (! validArea.containsRectangle (compBounds))
    {
        juce::Graphics imG (image);
        auto& lg = imG.getInternalContext();
        // From here on clipping and painting use component coordinates, the units of validArea.
        lg.addTransform (juce::AffineTransform::scale (scale));
        for (const auto& r : validArea)
            lg.excludeClipRectangle (r);
        if (! owner.isOpaque())
        {
            // Filling with replacement erases the stale pixels; blending transparent black over
            // them would change nothing.
            lg.setFill (juce::Colours::transparentBlack);
            lg.fillRect (compBounds, true);
            lg.setFill (juce::Colours::black);
        }
        // The component's own alpha is ignored here and applied once when the image is drawn, so
        // the cache stays usable while the alpha changes.
        owner.paintEntireComponent (imG, true);
    }

    validArea = compBounds;
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    const auto toLogical = juce::AffineTransform::scale ((float) compBounds.getWidth() / (float) imageBounds.getWidth(),
        (float) compBounds.getHeight() / (float) imageBounds.getHeight());
    // A component with alpha below 1, or an opaque one whose image is RGB, is refused by the
    // direct path and drawn by the framework.
    if (! DirectImageDraw::drawTransformed (g, image, toLogical))
        g.drawImageTransformed (image, toLogical, false);
}
