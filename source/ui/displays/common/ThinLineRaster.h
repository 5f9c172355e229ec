#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <limits>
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

    /** A width past any image's reach (up to infinite) is drawn as one that covers all it can. */
    void addSegment (juce::Point<float> a, juce::Point<float> b, float lineWidth, Join join);

    /** Consecutive points joined with keepMax; non-finite points break the line. */
    void addPolyline (const juce::Point<float>* points, int count, float lineWidth);

    /** Many separate segments of one width: each as addSegment would draw it, after mapping
        its ends to (p - origin) * scale. Unusable ends (non-finite, huge) skip the segment. */
    void addSegments (const juce::Line<float>* lines, size_t count, float lineWidth, Join join, juce::Point<float> origin = {},
        juce::Point<float> scale = { 1.0f, 1.0f });

    /** Blends the coverage over the image in colour (its alpha scales the coverage), then
        clears it. The image must be width x height. */
    void fill (juce::Image::BitmapData& dest, juce::Colour colour);

    /** As fill, with the colour of a linear gradient at each pixel centre: the table's
        entries run from start (first) to end (last), clamped outside; alpha scales all. */
    void fillGradient (juce::Image::BitmapData& dest, const std::vector<juce::PixelARGB>& table, juce::Point<float> start,
        juce::Point<float> end, juce::uint8 alpha);

    /** As fill, for a layer whose every pixel keeps one colour through all its fills (one
        colour, or one gradient, for every fill): over-compositing coverage c_i at alpha a_i
        leaves that colour at alpha 1 - prod (1 - a_i c_i), so only that alpha is kept, one
        byte a pixel in plane (width x height, zero where nothing was drawn). Then clears the
        coverage. A compose function turns the plane into pixels once, at the end. */
    void fillAlpha (std::uint8_t* plane, juce::uint8 alpha) noexcept;

    /** Writes region of dest (width x height, ARGB) from plane: the gradient's colour at each
        pixel centre (table and end points as for fillGradient; entries opaque) at the plane's
        alpha, premultiplied; transparent where the plane is zero. Clears the plane there. */
    static void composeGradient (std::uint8_t* plane, juce::Image::BitmapData& dest, const std::vector<juce::PixelARGB>& table,
        juce::Point<float> start, juce::Point<float> end, juce::Rectangle<int> region);

    /** Writes region of dest from two planes: back's colour at its alpha with front's colour
        at its alpha over it (colours' own alpha ignored); transparent where both are zero.
        Clears both planes there. */
    static void composeColours (std::uint8_t* back, juce::Colour backColour, std::uint8_t* front, juce::Colour frontColour,
        juce::Image::BitmapData& dest, juce::Rectangle<int> region);

    /** True when every entry is opaque (what composeGradient needs). */
    static bool isOpaque (const std::vector<juce::PixelARGB>& table) noexcept;

    /** The pixels that segments added since the last call could have reached (a bound, in
        buffer coordinates), and starts a new one: owners clear and draw only that. */
    juce::Rectangle<int> takeDirtyBounds() noexcept;

    /** Coverage of a pixel (0..255) before fill: for tests. */
    int coverageAt (int x, int y) const noexcept;

    /** Unpremultiplied colours of a gradient at size evenly spaced positions. */
    static std::vector<juce::PixelARGB> makeGradientTable (const juce::ColourGradient& gradient, int size = 256);

    /** Whether the segment set-up may use the processor's wider vectors (by default where it
        has them); the coverage is the same either way. For tests that cover both forms; not
        while any raster draws. Returns whether they are used. */
    static bool useWideVectors (bool wanted) noexcept;

private:
    template <bool xMajor, Join join>
    void walk (float ma, float na, float slope, float halfSpan, int first, int last) noexcept;
    void addChecked (juce::Point<float> a, juce::Point<float> b, float lineWidth, Join join) noexcept;
    void reach (bool xMajor, int first, int last, int minorLow, int minorHigh) noexcept;

    void setUpSegments (const float* ax, const float* ay, const float* bx, const float* by, size_t count, float lineWidth) noexcept;
    void setUpWide (const float* ax, const float* ay, const float* bx, const float* by, size_t count, float lineWidth) noexcept;
    template <int lanes>
    void setUpLanes (const float* ax, const float* ay, const float* bx, const float* by, size_t count, float lineWidth) noexcept;
    void prepareSetUp (size_t count);
    void takeColumns (size_t count, Join join);
    void drawList (int axisIndex, Join join);
    void drawSetUp (size_t count, Join join);
    template <bool xMajor, Join join>
    void drawColumns() noexcept;

    // Each segment's set-up, one plain array a quantity, so the pass vectorises.
    struct SegmentSetUp
    {
        std::vector<float> ma, na;          // the start along and across the major axis (the lower along)
        std::vector<float> slope, halfSpan; // across per pixel along; half the span across a column
        std::vector<int> first, last;       // the major axis's pixel centres it takes
        std::vector<int> axis;              // 1 along x, 2 along y, 0 when it draws nothing
        std::vector<float> centre0, centre1; // across at its first two centres
    } setUp;
    std::vector<float> ends[4]; // the segments' ends, a coordinate an array
    std::vector<int> longer;    // the segments of more than two columns

    // The columns (or rows) the segments take, by major axis: where along, the stroke's centre
    // and half span across, then the first pixel across and the first three pixels' coverage.
    struct ColumnList
    {
        std::vector<int> along;
        std::vector<float> centre, halfSpan;
        std::vector<int> from, v0, v1, v2;
        size_t count = 0;
        void reserve (size_t n);
    } columns[2];
    static void workOut (ColumnList& list, int minorLimit) noexcept;
    static void workOutWide (ColumnList& list, int minorLimit) noexcept;

    std::vector<std::uint8_t> coverage;
    std::vector<std::uint32_t> touched; // the first touchedCount entries are the pixels holding coverage, x | y << 16
    size_t touchedCount = 0;
    std::vector<juce::PixelARGB> scaledTable;
    std::array<juce::PixelARGB, 256> byCoverage;
    int dirtyLeft = std::numeric_limits<int>::max(), dirtyTop = std::numeric_limits<int>::max();
    int dirtyRight = std::numeric_limits<int>::min(), dirtyBottom = std::numeric_limits<int>::min();
    int width = 0, height = 0;
};
