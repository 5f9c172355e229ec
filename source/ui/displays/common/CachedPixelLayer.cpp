#include "ui/displays/common/CachedPixelLayer.h"

#include "ui/foundation/DirectImageDraw.h"

void CachedPixelLayer::draw (juce::Graphics& g, int x, int y, int width, int height, juce::uint32 colourHash, const Painter& painter)
{
    if (width <= 0 || height <= 0)
        return;

    const auto scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto physicalWidth = juce::jmax (1, juce::roundToInt ((float) width * scale));
    const auto physicalHeight = juce::jmax (1, juce::roundToInt ((float) height * scale));

    // The logical size is part of the key: the same pixels at another scale hold another layout.
    if (! image.isValid() || image.getWidth() != physicalWidth || image.getHeight() != physicalHeight || cachedHash != colourHash
        || cachedWidth != width || cachedHeight != height)
    {
        image = juce::Image (juce::Image::ARGB, physicalWidth, physicalHeight, true);
        {
            juce::Graphics layer (image);
            layer.addTransform (juce::AffineTransform::scale ((float) physicalWidth / (float) width, (float) physicalHeight / (float) height));
            if (painter != nullptr)
                painter (layer, width, height);
        }

        cachedHash = colourHash;
        cachedWidth = width;
        cachedHeight = height;
        ++builds;
        findInk();
    }

    // Transparent pixels leave what is under them as it is: only the inked tiles are drawn,
    // which for a frame, a grid or labels around a plot is a good deal less than the whole.
    const auto sx = (float) width / (float) image.getWidth(), sy = (float) height / (float) image.getHeight();
    // Where a part lands one pixel per target pixel (at 1x, or at 2x from a layer kept at
    // physical size) it goes straight into the target's pixels: the framework's image draw
    // builds an edge table and blends pixel by pixel, under a live view every frame.
    // The parts lie whole physical pixels apart, so either all land one to one or none does.
    // Elsewhere the framework resamples, and a part resampled on its own has edges the whole
    // picture has not: then the picture is drawn whole.
    for (size_t i = 0; i < inkRuns.size(); ++i)
    {
        const auto& r = inkRuns[i];
        const juce::Rectangle<float> area ((float) x + (float) r.getX() * sx, (float) y + (float) r.getY() * sy, (float) r.getWidth() * sx,
            (float) r.getHeight() * sy);
        if (DirectImageDraw::drawWithin (g, inkParts[i], area))
            continue;
        if (i == 0)
        {
            g.drawImage (image, juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height));
            return;
        }
        g.drawImage (inkParts[i], area);
    }
}

void CachedPixelLayer::findInk()
{
    inkRuns.clear();
    inkParts.clear();
    inkBounds = findInkBounds (image);
    if (inkBounds.isEmpty())
        return;

    // Tiles of the ink bounds holding any ink, joined along each row of tiles into runs.
    constexpr int tile = 64;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto inked = [&pixels] (juce::Rectangle<int> r)
    {
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            const auto* row = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (row[x].getAlpha() != 0)
                    return true;
        }
        return false;
    };
    for (int top = inkBounds.getY(); top < inkBounds.getBottom(); top += tile)
    {
        const auto bottom = juce::jmin (top + tile, inkBounds.getBottom());
        int runStart = -1;
        for (int left = inkBounds.getX(); left < inkBounds.getRight(); left += tile)
        {
            const auto right = juce::jmin (left + tile, inkBounds.getRight());
            const auto hasInk = inked (juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom));
            if (hasInk && runStart < 0)
                runStart = left;
            if (! hasInk && runStart >= 0)
            {
                inkRuns.push_back (juce::Rectangle<int>::leftTopRightBottom (runStart, top, left, bottom));
                runStart = -1;
            }
        }
        if (runStart >= 0)
            inkRuns.push_back (juce::Rectangle<int>::leftTopRightBottom (runStart, top, inkBounds.getRight(), bottom));
    }
    for (const auto& r : inkRuns)
        inkParts.push_back (r == image.getBounds() ? image : image.getClippedImage (r));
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
    inkRuns.clear();
    inkParts.clear();
    inkBounds = {};
}
