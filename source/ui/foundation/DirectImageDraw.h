#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws a picture straight into the pixels of a software renderer's target: the framework
    blends an image pixel by pixel through an edge table built for each draw, which for the
    large cached layers of a live view costs more than everything else in a frame. */
namespace DirectImageDraw
{
/** Draws `picture` (premultiplied ARGB) with its top-left at (x, y) of `g`'s coordinates,
    pixel for pixel as `g.drawImageAt (picture, x, y)` would, when `g` is a software renderer
    drawing into 4-byte ARGB pixels at a whole-pixel offset, without scaling and at full
    opacity. An `opaque` picture (every pixel's alpha 255) is copied. False, having drawn
    nothing, when it cannot: the caller then draws through the framework. */
bool drawAt (juce::Graphics& g, const juce::Image& picture, int x, int y, bool opaque = false);

/** As `g.drawImageTransformed (picture, transform)` when the context's transform with this one
    leaves the picture one pixel per target pixel, as the framework judges it (a layer kept at
    physical size drawn at 2x, say): the same pixels, or false with nothing drawn. */
bool drawTransformed (juce::Graphics& g, const juce::Image& picture, const juce::AffineTransform& transform, bool opaque = false);

/** As `g.drawImage (picture, area)` (stretched to fit), through drawTransformed. */
bool drawWithin (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area, bool opaque = false);

/** `count` premultiplied ARGB pixels of `src` over those of `dst`, each as the framework's
    PixelARGB::blend does it. */
void blendRow (juce::uint8* dst, const juce::uint8* src, int count) noexcept;
} // namespace DirectImageDraw

/** What setBufferedToImage (true) gives a component, the kept image drawn with
    DirectImageDraw::drawAt where it can: for a component drawn over a live view every frame.
    Attach with `component.setCachedComponentImage (new DirectCachedComponentImage (component))`. */
class DirectCachedComponentImage : public juce::CachedComponentImage
{
public:
    explicit DirectCachedComponentImage (juce::Component& c) noexcept : owner (c) {}

    void paint (juce::Graphics&) override;
    bool invalidateAll() override
    {
        validArea.clear();
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        validArea.subtract (area);
        return true;
    }
    void releaseResources() override { image = {}; }

private:
    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;

    JUCE_DECLARE_NON_COPYABLE (DirectCachedComponentImage)
};
