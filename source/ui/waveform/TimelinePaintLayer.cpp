/*
 * Keeps a premultiplied ARGB image of one rectangle of a component, so painted content can be
 * reused, combined and drawn again cheaply. `cover` comes first: it allocates the image and fixes
 * the origin (component units) and scale (pixels per unit) that `toImage` uses to turn component
 * areas into pixels. Content is then copied, composed, shifted, cleared or clipped in place. To
 * reach the screen it goes through `drawTo`, or through `findInk` followed by `drawInk`, which
 * skips transparent tiles. Operations between two layers work pixel for pixel, so their geometry
 * has to match.
 */
#include "ui/waveform/TimelinePaintLayer.h"

#include "ui/foundation/DirectImageDraw.h"

#include <cmath>
#include <cstring>
#include <optional>

// Returns true when the old pixels are gone and the content has to be drawn again, false when the
// image was kept. The area grows outward to whole units and then to whole pixels: x from 10.2 to
// 110.6 becomes 10..111, 101 units, and at scale 1.5 that is 151.5, so 152 pixels.
bool TimelinePaintLayer::cover (juce::Rectangle<float> area, float newScale)
{
    // A zero, negative or non-finite scale falls back to 1, since drawing later divides by it.
    const auto s = newScale > 0.0f && std::isfinite (newScale) ? newScale : 1.0f;
    const auto whole = area.getSmallestIntegerContainer();
    const auto pixelWidth = (int) std::ceil ((float) whole.getWidth() * s);
    const auto pixelHeight = (int) std::ceil ((float) whole.getHeight() * s);
    if (pixelWidth <= 0 || pixelHeight <= 0)
    {
        image = {};
        ink.clear();
        inkParts.clear();
        valid = false;
        maskValid = false;
        return true;
    }
    // Compared after rounding, so an area that changed by a fraction but covers the same pixels
    // keeps its content.
    if (! image.isNull() && whole.getPosition() == origin && s == scale && image.getWidth() == pixelWidth && image.getHeight() == pixelHeight)
        return false;

    // A software image: the layer is read back pixel by pixel when masked.
    image = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::SoftwareImageType());
    // The ink parts refer to the old image and would draw its pixels.
    ink.clear();
    inkParts.clear();
    origin = whole.getPosition();
    scale = s;
    valid = false;
    // The mask key leaves out the image size, so a new image has to drop the mask here.
    maskValid = false;
    return true;
}

void TimelinePaintLayer::clear()
{
    if (! image.isNull())
        image.clear (image.getBounds());
}

// On a mismatch it returns false and leaves this layer untouched.
bool TimelinePaintLayer::copyFrom (const TimelinePaintLayer& other)
{
    if (image.isNull() || other.image.isNull() || other.origin != origin || other.scale != scale || other.image.getBounds() != image.getBounds())
        return false;
    const juce::Image::BitmapData from (other.image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (image, juce::Image::BitmapData::writeOnly);
    const auto bytes = (size_t) from.width * (size_t) from.pixelStride;
    // Copied row by row, because the two images may pad their rows differently.
    for (int y = 0; y < from.height; ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), bytes);
    return true;
}

juce::Rectangle<int> TimelinePaintLayer::toImage (juce::Rectangle<int> area) const
{
    return (area.toFloat().translated ((float) -origin.x, (float) -origin.y) * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
}

bool TimelinePaintLayer::copyFrom (const TimelinePaintLayer& other, juce::Rectangle<int> area)
{
    if (image.isNull() || other.image.isNull() || other.origin != origin || other.scale != scale || other.image.getBounds() != image.getBounds())
        return false;
    const auto part = toImage (area);
    // An area outside the image leaves nothing to copy, which counts as success.
    if (part.isEmpty())
        return true;
    const juce::Image::BitmapData from (other.image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (image, juce::Image::BitmapData::writeOnly);
    const auto bytes = (size_t) part.getWidth() * (size_t) from.pixelStride;
    for (int y = part.getY(); y < part.getBottom(); ++y)
        std::memcpy (to.getPixelPointer (part.getX(), y), from.getPixelPointer (part.getX(), y), bytes);
    return true;
}

// Moves the content of the area left. The columns freed at the right keep their old pixels, and
// the caller has to repaint them: in a part 100 pixels wide, 4 units at scale 1.5 move 94 pixels
// by 6 and leave columns 94..99 stale.
void TimelinePaintLayer::shiftLeft (juce::Rectangle<int> area, int pixels)
{
    if (image.isNull() || pixels <= 0)
        return;
    const auto part = toImage (area);
    const auto by = juce::roundToInt ((float) pixels * scale);
    // A shift of the full width or more leaves nothing worth keeping, so no pixel is moved.
    if (part.isEmpty() || by >= part.getWidth())
        return;
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto bytes = (size_t) (part.getWidth() - by) * (size_t) data.pixelStride;
    // Source and target overlap within the row, which `memmove` allows and `memcpy` does not.
    for (int y = part.getY(); y < part.getBottom(); ++y)
        std::memmove (data.getPixelPointer (part.getX(), y), data.getPixelPointer (part.getX() + by, y), bytes);
}

void TimelinePaintLayer::clipToRoundedShape (juce::Rectangle<float> shape, float cornerRadius, const TimelinePaintLayer& under)
{
    // One unit of margin keeps the antialiased edge pixels inside the limit.
    clipToRoundedShape (shape, cornerRadius, under, (shape.getSmallestIntegerContainer()).expanded (1));
}

void TimelinePaintLayer::clipToRoundedShape (juce::Rectangle<float> shape, float cornerRadius, const TimelinePaintLayer& under, juce::Rectangle<int> only)
{
    if (under.image.isNull() || under.image.getBounds() != image.getBounds())
        return;
    applyRoundedShape (shape, cornerRadius, &under, only);
}

void TimelinePaintLayer::clipToRoundedShape (juce::Rectangle<float> shape, float cornerRadius, juce::Rectangle<int> only)
{
    // With no layer beneath, the edges fade to transparent.
    applyRoundedShape (shape, cornerRadius, nullptr, only);
}

bool TimelinePaintLayer::sameShape (const TimelinePaintLayer& other) const noexcept
{
    return ! image.isNull() && ! other.image.isNull() && other.origin == origin && other.scale == scale && other.image.getBounds() == image.getBounds();
}

void TimelinePaintLayer::clear (juce::Rectangle<int> area)
{
    const auto part = image.isNull() ? juce::Rectangle<int>() : toImage (area);
    if (part.isEmpty())
        return;
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    const auto bytes = (size_t) part.getWidth() * (size_t) data.pixelStride;
    // Zero bytes are fully transparent in premultiplied ARGB.
    for (int y = part.getY(); y < part.getBottom(); ++y)
        std::memset (data.getPixelPointer (part.getX(), y), 0, bytes);
}

// Writes `over` blended onto `base` into this layer, replacing what the area held. Returns false
// without writing when either layer differs in origin, scale or size.
bool TimelinePaintLayer::compose (const TimelinePaintLayer& base, const TimelinePaintLayer& over, juce::Rectangle<int> area)
{
    if (! sameShape (base) || ! sameShape (over))
        return false;
    const auto part = toImage (area);
    if (part.isEmpty())
        return true;
    const juce::Image::BitmapData below (base.image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData above (over.image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (image, juce::Image::BitmapData::writeOnly);
    for (int y = part.getY(); y < part.getBottom(); ++y)
    {
        const auto* b = reinterpret_cast<const juce::uint32*> (below.getPixelPointer (part.getX(), y));
        const auto* a = reinterpret_cast<const juce::uint32*> (above.getPixelPointer (part.getX(), y));
        auto* d = reinterpret_cast<juce::uint32*> (to.getPixelPointer (part.getX(), y));
        for (int x = 0; x < part.getWidth(); ++x)
        {
            // Premultiplied "over", as the framework blends a pixel (PixelARGB::blend).
            const auto src = a[x], dst = b[x];
            const auto alpha = src >> 24;
            if (alpha == 0)
            {
                d[x] = dst;
                continue;
            }
            // Out of 256 rather than 255, so the division is a shift. Source alpha 128 keeps
            // 128/256 of the base: a base channel of 200 adds 100 to the source channel. At alpha
            // 255 the base adds 0, so an opaque pixel replaces it exactly.
            const auto keep = 0x100u - alpha;
            // Red and blue share one word with eight free bits above each, so one multiplication
            // scales both; alpha and green follow the same way after a shift.
            const auto rb = (src & 0x00ff00ffu) + juce::maskPixelComponents ((dst & 0x00ff00ffu) * keep);
            const auto ag = ((src >> 8) & 0x00ff00ffu) + juce::maskPixelComponents (((dst >> 8) & 0x00ff00ffu) * keep);
            d[x] = juce::clampPixelComponents (rb) | (juce::clampPixelComponents (ag) << 8);
        }
    }
    return true;
}

// Pulls the pixels at the shape's edge and corners towards `under`, or towards transparent without
// one. Pixels outside the shape's bounds are not touched. Each call blends what is there now, so
// clip an area once per redraw: at half coverage over nothing, 200 becomes 100 and a second pass
// would make it 50.
void TimelinePaintLayer::applyRoundedShape (juce::Rectangle<float> shape, float cornerRadius, const TimelinePaintLayer* under, juce::Rectangle<int> only)
{
    if (image.isNull())
        return;

    uint64_t key = emptyKey;
    mix (key, shape);
    mix (key, cornerRadius);
    mix (key, origin.x);
    mix (key, origin.y);
    mix (key, scale);
    // The mask is rebuilt only when shape, radius, origin or scale changes; other calls visit just
    // the stored edge pixels.
    if (! maskValid || key != maskKey)
    {
        // The shape's coverage, drawn once as a clip would compute it; only the partly covered
        // pixels inside its bounds (edges and corners) are kept.
        juce::Image coverage (juce::Image::SingleChannel, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (coverage);
            g.addTransform (juce::AffineTransform::translation ((float) -origin.x, (float) -origin.y).scaled (scale));
            g.setColour (juce::Colours::white);
            g.fillRoundedRectangle (shape, cornerRadius);
        }
        const auto bounds = (shape.translated ((float) -origin.x, (float) -origin.y) * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
        maskEdge.clear();
        const juce::Image::BitmapData data (coverage, juce::Image::BitmapData::readOnly);
        for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
            for (int x = bounds.getX(); x < bounds.getRight(); ++x)
            {
                const auto c = *data.getPixelPointer (x, y);
                // Full coverage changes nothing and is left out. Coverage 0 is kept, so the
                // corners outside the curve are replaced by the base entirely.
                if (c != 255)
                    maskEdge.push_back ({ x, y, c });
            }
        maskKey = key;
        maskValid = true;
    }

    const auto within = toImage (only);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    std::optional<juce::Image::BitmapData> below;
    if (under != nullptr)
        below.emplace (under->image, juce::Image::BitmapData::readOnly);
    const juce::PixelARGB nothing (0, 0, 0, 0);
    for (const auto& p : maskEdge)
    {
        if (! within.contains (p.x, p.y))
            continue;
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (p.x, p.y));
        const auto* base = below.has_value() ? reinterpret_cast<const juce::PixelARGB*> (below->getPixelPointer (p.x, p.y)) : &nothing;
        // Premultiplied channels blend linearly: base + (drawn - base) * coverage.
        auto mixChannel = [c = (int) p.coverage] (int drawn, int b) { return (juce::uint8) juce::jlimit (0, 255, b + ((drawn - b) * c + 127) / 255); };
        // Channels are written as they stand, already premultiplied. Drawn 200 over 0 at coverage
        // 128 gives (25600 + 127) / 255 = 100.
        pixel->setARGB (mixChannel (pixel->getAlpha(), base->getAlpha()), mixChannel (pixel->getRed(), base->getRed()),
            mixChannel (pixel->getGreen(), base->getGreen()), mixChannel (pixel->getBlue(), base->getBlue()));
    }
}

// Run this again after the content changes: ink that appears in a tile found empty earlier is not
// drawn by `drawInk`.
void TimelinePaintLayer::findInk()
{
    ink.clear();
    inkParts.clear();
    if (image.isNull())
        return;
    // Tiles of 16 x 8 pixels: small enough to skip the empty parts of text rows, few enough
    // that the clip list stays short.
    constexpr int tileWidth = 16, tileHeight = 8;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int ty = 0; ty < data.height; ty += tileHeight)
    {
        const auto rows = juce::jmin (tileHeight, data.height - ty);
        for (int tx = 0; tx < data.width; tx += tileWidth)
        {
            // Tiles at the right and bottom edges are cut short: a width of 100 ends with a tile
            // of 4 columns at 96.
            const auto columns = juce::jmin (tileWidth, data.width - tx);
            auto any = false;
            for (int y = ty; y < ty + rows && ! any; ++y)
            {
                const auto* pixel = data.getPixelPointer (tx, y);
                for (int x = 0; x < columns && ! any; ++x, pixel += data.pixelStride)
                    any = reinterpret_cast<const juce::PixelARGB*> (pixel)->getAlpha() != 0;
            }
            if (any)
                ink.add ({ tx, ty, columns, rows });
        }
    }
    // Merges neighbouring tiles, so fewer and larger parts have to be drawn.
    ink.consolidate();
    inkParts.clear();
    // A clipped image shares the layer's pixels instead of copying them; its position is kept in
    // image pixels.
    for (const auto& r : ink)
        inkParts.push_back ({ image.getClippedImage (r), r.getPosition() });
}

void TimelinePaintLayer::drawInk (juce::Graphics& g) const
{
    // Each part is an image of its own: blending it sets up an edge table of its size only.
    // An image is drawn with the context's opacity: the layer's own alpha only.
    g.setOpacity (1.0f);
    for (const auto& part : inkParts)
    {
        // At scale 1 pixels and units agree, so the part can be placed at whole coordinates
        // without resampling.
        if (scale == 1.0f)
        {
            if (! DirectImageDraw::drawAt (g, part.pixels, origin.x + part.at.x, origin.y + part.at.y))
                g.drawImageAt (part.pixels, origin.x + part.at.x, origin.y + part.at.y);
        }
        else
            g.drawImageTransformed (part.pixels, juce::AffineTransform::translation ((float) part.at.x, (float) part.at.y)
                                                     .scaled (1.0f / scale)
                                                     .translated ((float) origin.x, (float) origin.y));
    }
}

void TimelinePaintLayer::drawTo (juce::Graphics& g) const
{
    if (image.isNull())
        return;
    // The context may still carry the opacity of an earlier colour, which would fade the layer.
    g.setOpacity (1.0f);
    if (scale == 1.0f)
    {
        // The normal image call is the fallback when the direct draw reports that it did not draw.
        if (! DirectImageDraw::drawAt (g, image, origin.x, origin.y))
            g.drawImageAt (image, origin.x, origin.y);
    }
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated ((float) origin.x, (float) origin.y));
}

void TimelinePaintLayer::drawTo (juce::Graphics& g, const juce::RectangleList<int>& parts) const
{
    if (image.isNull() || parts.isEmpty())
        return;
    // Restores the caller's clip region on return.
    juce::Graphics::ScopedSaveState save (g);
    // Skips the draw when nothing of the parts is left inside the current clip.
    if (g.reduceClipRegion (parts))
        drawTo (g);
}

void TimelinePaintLayer::mix (uint64_t& key, const juce::String& text) noexcept
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        mix (key, (juce::uint32) p.getAndAdvance());
    // The closing 0 marks where the text ends, so "ab" then "c" feeds a different sequence than
    // "a" then "bc".
    mix (key, (juce::uint32) 0);
}

// Position goes in as well as size, so a shape that only moved still feeds different values.
void TimelinePaintLayer::mix (uint64_t& key, juce::Rectangle<float> r) noexcept
{
    mix (key, r.getX());
    mix (key, r.getY());
    mix (key, r.getWidth());
    mix (key, r.getHeight());
}
