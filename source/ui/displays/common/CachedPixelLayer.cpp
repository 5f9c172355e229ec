#include "ui/displays/common/CachedPixelLayer.h"

void CachedPixelLayer::draw (juce::Graphics& g, int x, int y, int width, int height, juce::uint32 colourHash, const Painter& painter)
{
    if (width <= 0 || height <= 0)
        return;

    const auto scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto physicalWidth = juce::jmax (1, juce::roundToInt ((float) width * scale));
    const auto physicalHeight = juce::jmax (1, juce::roundToInt ((float) height * scale));

    if (! image.isValid() || image.getWidth() != physicalWidth || image.getHeight() != physicalHeight || cachedHash != colourHash)
    {
        image = juce::Image (juce::Image::ARGB, physicalWidth, physicalHeight, true);
        juce::Graphics layer (image);
        layer.addTransform (juce::AffineTransform::scale ((float) physicalWidth / (float) width, (float) physicalHeight / (float) height));
        if (painter != nullptr)
            painter (layer, width, height);

        cachedHash = colourHash;
        ++builds;
    }

    g.drawImage (image, juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height));
}

void CachedPixelLayer::invalidate() noexcept
{
    image = {};
}
