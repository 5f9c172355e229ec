#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

/** Turns alpha planes (one byte a pixel, as ThinLineRaster::fillAlpha leaves them) into the
    pixels of an ARGB layer, with the same results as ThinLineRaster's compose functions, for a
    layer redrawn every frame from sparse lines.

    It works sixteen pixels at a time, skips the empty ones, and remembers for each row the
    span it left pixels in, so the empty pixels it writes (clearing the last frame's lines) are
    only those that may hold any. The layer's pixels outside those spans must stay transparent
    between calls: after anything else draws into the layer, or for a new one, call invalidate().
    Message thread; one owner, one layer.
*/
class PlaneComposer
{
public:
    /** Forgets the spans: the next compose clears every empty pixel of its region. */
    void invalidate() noexcept;

    /** As ThinLineRaster::composeColours: region of dest from the two planes, back's colour at
        its alpha with front's colour at its alpha over it, colours' own alpha ignored;
        transparent where both are zero. Clears both planes there. */
    void composeColours (std::uint8_t* back, juce::Colour backColour, std::uint8_t* front, juce::Colour frontColour,
        juce::Image::BitmapData& dest, juce::Rectangle<int> region);

    /** As ThinLineRaster::composeGradient: region of dest from the plane, the opaque gradient
        table's colour at each pixel centre at the plane's alpha, premultiplied; transparent
        where the plane is zero. Clears the plane there. */
    void composeGradient (std::uint8_t* plane, juce::Image::BitmapData& dest, const std::vector<juce::PixelARGB>& table,
        juce::Point<float> start, juce::Point<float> end, juce::Rectangle<int> region);

private:
    /** Keeps the spans for a dest of this size, all of it possibly inked when it changed. */
    void fitTo (const juce::Image::BitmapData& dest);

    std::vector<int> spanLeft, spanRight; // per row: pixels outside [left, right) are transparent
    int width = -1, height = -1;
};
