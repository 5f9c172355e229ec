#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

/** One offscreen layer of the adaptive timeline's picture: an image over an area of the
    overlay at the display's pixel scale, drawn in overlay coordinates and composited back in
    one blit. The timeline keeps what does not change between frames (card, axis, legend) in
    layers keyed by what they show, and draws its moving plot into one as well, so a frame
    costs a few blits instead of gradient fills, clipped paths and text layout. Message thread.
*/
class TimelinePaintLayer
{
public:
    /** Makes the layer cover `area` (overlay coordinates, widened to whole pixels) at `scale`
        physical pixels per unit. Keeps the image when nothing changed; returns true when the
        image is new (transparent). */
    bool cover (juce::Rectangle<float> area, float scale);

    /** The key of what the layer holds, and whether it holds it. A new image holds nothing. */
    bool holds (uint64_t key) const noexcept { return valid && key == heldKey; }
    void setHeld (uint64_t key) noexcept
    {
        heldKey = key;
        valid = true;
    }
    void invalidate() noexcept { valid = false; }

    /** Clears the image to transparent. */
    void clear();

    /** Runs `draw` with a context in overlay coordinates that paints into the image. */
    template <typename Draw>
    void paintInto (Draw&& draw)
    {
        if (image.isNull())
            return;
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::translation ((float) -origin.x, (float) -origin.y).scaled (scale));
        draw (g);
    }

    /** Takes the pixels of a layer of the same place and size (nothing otherwise). */
    bool copyFrom (const TimelinePaintLayer& other);
    /** The same, only within `area` (overlay coordinates). */
    bool copyFrom (const TimelinePaintLayer& other, juce::Rectangle<int> area);

    /** Moves the pixels within `area` (overlay coordinates) left by `pixels` units; what moves
        out of the area is lost, the columns it leaves on the right keep their old pixels. */
    void shiftLeft (juce::Rectangle<int> area, int pixels);

    /** Where a rounded rectangle (overlay coordinates) does not fully cover a pixel, moves the
        pixel back towards `under`'s by the part left uncovered: what was drawn over `under`
        with a clip to the rectangle's bounds then looks as if clipped to the rounded shape.
        The partly covered pixels are listed once while shape and layer stay the same. */
    void clipToRoundedShape (juce::Rectangle<float> shape, float cornerRadius, const TimelinePaintLayer& under);
    /** The same, only for the pixels within `only` (overlay coordinates). */
    void clipToRoundedShape (juce::Rectangle<float> shape, float cornerRadius, const TimelinePaintLayer& under, juce::Rectangle<int> only);
    /** The same over nothing: partly covered pixels within `only` fade towards transparent. */
    void clipToRoundedShape (juce::Rectangle<float> shape, float cornerRadius, juce::Rectangle<int> only);

    /** Clears `area` (overlay coordinates) to transparent. */
    void clear (juce::Rectangle<int> area);

    /** Within `area` (overlay coordinates), makes the pixels `over` composited onto `base`; all
        three layers cover the same place at the same size (nothing happens otherwise). */
    bool compose (const TimelinePaintLayer& base, const TimelinePaintLayer& over, juce::Rectangle<int> area);

    /** Notes where the image holds anything (tiles with a non-transparent pixel), so drawing
        the layer blends only those; call after painting into it. */
    void findInk();
    /** Composites only the parts `findInk` found. */
    void drawInk (juce::Graphics& g) const;

    /** Composites the layer onto `g` where it lies in overlay coordinates. */
    void drawTo (juce::Graphics& g) const;
    /** The same, only within `parts` (overlay coordinates). */
    void drawTo (juce::Graphics& g, const juce::RectangleList<int>& parts) const;

    bool isEmpty() const noexcept { return image.isNull(); }
    const juce::Image& getImage() const noexcept { return image; }

    /** Mixes a value into a layer key (FNV-1a over its bytes). */
    template <typename T>
    static void mix (uint64_t& key, const T& value) noexcept
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (&value);
        for (size_t i = 0; i < sizeof (T); ++i)
            key = (key ^ bytes[i]) * 1099511628211ull;
    }
    static void mix (uint64_t& key, const juce::String& text) noexcept;
    static void mix (uint64_t& key, juce::Rectangle<float> r) noexcept;
    static void mix (uint64_t& key, juce::Colour c) noexcept { mix (key, c.getARGB()); }
    static constexpr uint64_t emptyKey = 14695981039346656037ull;

private:
    struct EdgePixel
    {
        int x, y;
        juce::uint8 coverage;
    };

    juce::Image image;
    juce::Point<int> origin;
    float scale = 1.0f;
    uint64_t heldKey = 0;
    bool valid = false;

    juce::Rectangle<int> toImage (juce::Rectangle<int> area) const;
    bool sameShape (const TimelinePaintLayer& other) const noexcept;
    void applyRoundedShape (juce::Rectangle<float> shape, float cornerRadius, const TimelinePaintLayer* under, juce::Rectangle<int> only);

    struct InkPart
    {
        juce::Image pixels; // shares the layer's pixels
        juce::Point<int> at; // in the layer's image
    };
    juce::RectangleList<int> ink; // image pixels
    std::vector<InkPart> inkParts;
    std::vector<EdgePixel> maskEdge;
    uint64_t maskKey = 0;
    bool maskValid = false;
};
