#include "ui/waveform/TimelinePaintLayer.h"

#include <cmath>
#include <cstring>

bool TimelinePaintLayer::cover (juce::Rectangle<float> area, float newScale)
{
    const auto s = newScale > 0.0f && std::isfinite (newScale) ? newScale : 1.0f;
    const auto whole = area.getSmallestIntegerContainer();
    const auto pixelWidth = (int) std::ceil ((float) whole.getWidth() * s);
    const auto pixelHeight = (int) std::ceil ((float) whole.getHeight() * s);
    if (pixelWidth <= 0 || pixelHeight <= 0)
    {
        image = {};
        valid = false;
        maskValid = false;
        return true;
    }
    if (! image.isNull() && whole.getPosition() == origin && s == scale && image.getWidth() == pixelWidth && image.getHeight() == pixelHeight)
        return false;

    // A software image: the layer is read back pixel by pixel when masked.
    image = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::SoftwareImageType());
    origin = whole.getPosition();
    scale = s;
    valid = false;
    maskValid = false;
    return true;
}

void TimelinePaintLayer::clear()
{
    if (! image.isNull())
        image.clear (image.getBounds());
}

bool TimelinePaintLayer::copyFrom (const TimelinePaintLayer& other)
{
    if (image.isNull() || other.image.isNull() || other.origin != origin || other.scale != scale || other.image.getBounds() != image.getBounds())
        return false;
    const juce::Image::BitmapData from (other.image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (image, juce::Image::BitmapData::writeOnly);
    const auto bytes = (size_t) from.width * (size_t) from.pixelStride;
    for (int y = 0; y < from.height; ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), bytes);
    return true;
}

void TimelinePaintLayer::clipToRoundedShape (juce::Rectangle<float> shape, float cornerRadius, const TimelinePaintLayer& under)
{
    if (image.isNull() || under.image.isNull() || under.image.getBounds() != image.getBounds())
        return;

    uint64_t key = emptyKey;
    mix (key, shape);
    mix (key, cornerRadius);
    mix (key, origin.x);
    mix (key, origin.y);
    mix (key, scale);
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
                if (c != 255)
                    maskEdge.push_back ({ x, y, c });
            }
        maskKey = key;
        maskValid = true;
    }

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData below (under.image, juce::Image::BitmapData::readOnly);
    for (const auto& p : maskEdge)
    {
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (p.x, p.y));
        const auto* base = reinterpret_cast<const juce::PixelARGB*> (below.getPixelPointer (p.x, p.y));
        // Premultiplied channels blend linearly: base + (drawn - base) * coverage.
        auto mixChannel = [c = (int) p.coverage] (int drawn, int b) { return (juce::uint8) juce::jlimit (0, 255, b + ((drawn - b) * c + 127) / 255); };
        pixel->setARGB (mixChannel (pixel->getAlpha(), base->getAlpha()), mixChannel (pixel->getRed(), base->getRed()),
            mixChannel (pixel->getGreen(), base->getGreen()), mixChannel (pixel->getBlue(), base->getBlue()));
    }
}

void TimelinePaintLayer::drawTo (juce::Graphics& g) const
{
    if (image.isNull())
        return;
    if (scale == 1.0f)
        g.drawImageAt (image, origin.x, origin.y);
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated ((float) origin.x, (float) origin.y));
}

void TimelinePaintLayer::drawTo (juce::Graphics& g, const juce::RectangleList<int>& parts) const
{
    if (image.isNull() || parts.isEmpty())
        return;
    juce::Graphics::ScopedSaveState save (g);
    if (g.reduceClipRegion (parts))
        drawTo (g);
}

void TimelinePaintLayer::mix (uint64_t& key, const juce::String& text) noexcept
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        mix (key, (juce::uint32) p.getAndAdvance());
    mix (key, (juce::uint32) 0);
}

void TimelinePaintLayer::mix (uint64_t& key, juce::Rectangle<float> r) noexcept
{
    mix (key, r.getX());
    mix (key, r.getY());
    mix (key, r.getWidth());
    mix (key, r.getHeight());
}
