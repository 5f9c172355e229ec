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
        {
            juce::Graphics layer (image);
            layer.addTransform (juce::AffineTransform::scale ((float) physicalWidth / (float) width, (float) physicalHeight / (float) height));
            if (painter != nullptr)
                painter (layer, width, height);
        }

        cachedHash = colourHash;
        ++builds;
        inkBounds = findInkBounds (image);
        inked = inkBounds == image.getBounds() || inkBounds.isEmpty() ? image : image.getClippedImage (inkBounds);
    }

    // Transparent pixels leave what is under them as it is: only the inked part is drawn,
    // which for art around a disc or a plot is a good deal less than the whole.
    if (inkBounds.isEmpty())
        return;
    const auto sx = (float) width / (float) image.getWidth(), sy = (float) height / (float) image.getHeight();
    g.drawImage (inked, juce::Rectangle<float> ((float) x + (float) inkBounds.getX() * sx, (float) y + (float) inkBounds.getY() * sy,
                           (float) inkBounds.getWidth() * sx, (float) inkBounds.getHeight() * sy));
}

juce::Rectangle<int> CachedPixelLayer::findInkBounds (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int left = pixels.width, right = -1, top = pixels.height, bottom = -1;
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* row = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));
        int first = 0;
        while (first < pixels.width && row[first].getAlpha() == 0)
            ++first;
        if (first == pixels.width)
            continue;
        int last = pixels.width - 1;
        while (row[last].getAlpha() == 0)
            --last;
        left = juce::jmin (left, first);
        right = juce::jmax (right, last);
        top = juce::jmin (top, y);
        bottom = y;
    }
    return right < left ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

void CachedPixelLayer::invalidate() noexcept
{
    image = {};
    inked = {};
    inkBounds = {};
}
