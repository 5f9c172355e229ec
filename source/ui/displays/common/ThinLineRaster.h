#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

/** Thin anti-aliased lines rasterised straight into an image, for displays that draw
    thousands of segments a frame (spectrogram slices, polar links) where the framework's
    stroker spends its time building outlines.

    Segments accumulate coverage in a buffer the size of the target; fill() then blends that
    coverage once in one colour (or a linear gradient) and clears what it touched, so the
    work follows the pixels drawn, not the buffer. Along its major axis a line is sampled at
    pixel centres; across, a pixel's coverage is the part of the stroke's span in that
    column (or row) lying on it, so a column's sum is the area the stroke covers there.
    Pixel coordinates, pixel centres at +0.5. Not thread-safe; one owner.
*/
class ThinLineRaster
{
public:
    /** How a segment's coverage joins what is already in the buffer: the larger of the two
        (one polyline: joints neither gap nor double), or the sum clipped at full (many
        separate lines in one colour, as the union of their strokes). */
    enum class Join
    {
        keepMax,
        addClipped
    };

    /** Sizes the buffer to width x height and clears it. */
    void reset (int width, int height);

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

    void addSegment (juce::Point<float> a, juce::Point<float> b, float lineWidth, Join join);

    /** Consecutive points joined with keepMax; non-finite points break the line. */
    void addPolyline (const juce::Point<float>* points, int count, float lineWidth);

    /** Blends the coverage over the image in colour (its alpha scales the coverage), then
        clears it. The image must be width x height. */
    void fill (juce::Image::BitmapData& dest, juce::Colour colour);

    /** As fill, with the colour of a linear gradient at each pixel centre: the table's
        entries run from start (first) to end (last), clamped outside; alpha scales all. */
    void fillGradient (juce::Image::BitmapData& dest, const std::vector<juce::PixelARGB>& table, juce::Point<float> start,
        juce::Point<float> end, juce::uint8 alpha);

    /** Coverage of a pixel (0..255) before fill: for tests. */
    int coverageAt (int x, int y) const noexcept;

    /** Unpremultiplied colours of a gradient at size evenly spaced positions. */
    static std::vector<juce::PixelARGB> makeGradientTable (const juce::ColourGradient& gradient, int size = 256);

private:
    template <bool xMajor, Join join>
    void walk (float ma, float na, float slope, float halfSpan, int first, int last) noexcept;

    std::vector<std::uint8_t> coverage;
    std::vector<int> touched;
    std::vector<juce::PixelARGB> scaledTable;
    int width = 0, height = 0;
};
