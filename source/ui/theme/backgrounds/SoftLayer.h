#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

/** The smooth part of a background frame (base, glows, washes, soft discs, veil), drawn at a
    quarter of the size and scaled up bilinearly.

    A full-size gradient fill costs several milliseconds in the software renderer, and a style
    draws several per frame; these layers hold no detail a quarter-size picture loses, so they
    are drawn on a sixteenth of the pixels. Sharp shapes are drawn full size afterwards. The
    images are kept between frames. Message thread.
*/
class SoftLayer
{
public:
    static constexpr int factor = 4;

    /** Starts a frame of the given size: a context on the quarter-size image that takes
        full-size coordinates, cleared to transparent. Fill softBounds rather than the exact
        bounds, so the edge pixels scale up from covered neighbours. */
    juce::Graphics& begin (int width, int height);

    /** The context begin returned, until finish. */
    juce::Graphics& getContext() noexcept { return *context; }

    /** The area full-frame fills of the layer should cover. */
    juce::Rectangle<float> getSoftBounds() const noexcept { return softBounds; }

    /** Covers the layer with a gradient given in full-size coordinates (linear, or radial
        holding its last colour beyond the radius), blended over what is there: the same colours
        as the context's gradient fill, several times cheaper. */
    void fillGradient (const juce::ColourGradient& gradient);

    /** The same, only inside the disc (anti-aliased at its rim); full-size coordinates. */
    void fillGradientInDisc (const juce::ColourGradient& gradient, juce::Point<float> centre, float radius);

    /** Darkens the layer as the dark veil every style ends with does (a fill of 0x40000000). */
    void veil();

    /** Scales the layer up to full size and draws it at the origin of g. */
    void finish (juce::Graphics& g);

    /** The first half of finish: scales the layer up and returns the full-size picture, on
        which the style may blend more before drawTo. Invalid for an empty size. */
    juce::Image& scaleUpOnly();
    /** The second half of finish. */
    void drawTo (juce::Graphics& g);

    /** A shape's coverage (0..255) drawn once, for blending many copies in one colour each. */
    struct Sprite
    {
        /** Draws the path's fill (or, with a stroke width above 0, its stroke) around the
            sprite's centre; the path is given around (0, 0). */
        Sprite (const juce::Path& shape, float strokeWidth = 0.0f);

        int size = 0, centre = 0;
        std::vector<juce::uint8> coverage;
        std::vector<std::pair<int, int>> rowSpans; // per row: first and past-last covered column
    };

    /** Blends the sprite in one colour (its alpha times the coverage) over the full-size
        picture with its centre at the nearest pixel to (x, y). Between scaleUpOnly and drawTo. */
    void blendSprite (const Sprite& sprite, float x, float y, juce::Colour colour);

    /** Blends the stroke of a circle (centre, radius and stroke width in pixels) in one colour
        over the full-size picture, anti-aliased by the share of each pixel the stroke covers
        across it. Between scaleUpOnly and drawTo. */
    void blendRing (juce::Point<float> centre, float radius, float thickness, juce::Colour colour);

    /** Blends a straight stroke with square-cut ends (a rectangle along the line) in one
        colour over the full-size picture, anti-aliased the same way. Between scaleUpOnly and
        drawTo. */
    void blendLine (juce::Line<float> line, float thickness, juce::Colour colour);

    /** Blends an image of the full size (premultiplied) at the given opacity over the
        full-size picture, skipping its clear pixels. */
    void blendOver (const juce::Image& image, float opacity);

    /** The drawn (not clear) pixels of an image, row by row: a mostly clear image blended at
        every frame is read without passing over its clear pixels. */
    struct SparseImage
    {
        SparseImage() = default;
        explicit SparseImage (const juce::Image& image);

        int width = 0, height = 0;
        std::vector<int> rowStarts; // where each row's pixels start in the lists, and the end
        std::vector<int> columns;
        std::vector<juce::uint32> pixels; // premultiplied ARGB
    };

    /** blendOver for the drawn pixels of a sparse image: the same picture. */
    void blendOver (const SparseImage& image, float opacity);

    /** The full-size picture of the last finished frame (tests). */
    const juce::Image& getFullSize() const noexcept { return large; }

private:
    void scaleUp();
    void scaleAcross (const juce::uint8* source, juce::uint8* out) const noexcept;
    void paintGradient (const juce::ColourGradient& gradient, const juce::Point<float>* discCentre, float discRadius);

    juce::Image small, large;
    // The full-size picture as the renderer sees it when it is opaque: the same words read as
    // RGB with a stride of 4, so drawing it copies pixels instead of blending them.
    juce::Image opaqueView;
    bool opaque = false;
    std::optional<juce::Graphics> context;
    juce::Rectangle<float> softBounds;
    int width = 0, height = 0;
    std::vector<int> columnFrom, columnWeight; // per full-size column: left source and its weight of 8
    std::vector<juce::uint32> scaledRows[2]; // two source rows scaled up across
    std::vector<juce::uint32> rowColours; // one row of a gradient, premultiplied
    std::vector<juce::uint8> rowCoverage; // one row of a stroke's coverage
};
