#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <vector>

/** Drawn art (grid, labels, frame, background) kept in an image at physical pixel size.

    The image is keyed by its physical and logical sizes and a hash of the colours it uses; draw() repaints
    it only when the key changes or after invalidate() (the owner's refreshTheme). The
    physical scale is the graphics context's, so a 2x display or a scaled snapshot gets a sharp
    layer of its own. Message thread.
*/
class CachedPixelLayer
{
public:
    /** Paints the art in logical coordinates over (0, 0, width, height). */
    using Painter = std::function<void (juce::Graphics&, int width, int height)>;

    /** Draws the layer at (x, y) with the logical size width x height, rebuilding it first
        when the physical or logical size or colourHash differ from the cached one. An empty size draws
        nothing and keeps the cache. */
    void draw (juce::Graphics& g, int x, int y, int width, int height, juce::uint32 colourHash, const Painter& painter);

    /** Drops the image; the next draw rebuilds it. */
    void invalidate() noexcept;

    bool isValid() const noexcept { return image.isValid(); }

    /** How many times the image was (re)built: for tests and benchmarks. */
    int getBuildCount() const noexcept { return builds; }

    /** Physical size of the cached image (empty when none). */
    juce::Rectangle<int> getImageBounds() const noexcept { return image.getBounds(); }

    /** The part of the cached image holding any non-transparent pixel, physical pixels. */
    juce::Rectangle<int> getInkBounds() const noexcept { return inkBounds; }

    /** What draw() draws: runs of tiles within the ink bounds that hold ink, physical pixels. */
    const std::vector<juce::Rectangle<int>>& getInkRuns() const noexcept { return inkRuns; }

private:
    static juce::Rectangle<int> findInkBounds (const juce::Image& image);
    void findInk();

    juce::Image image;
    juce::Rectangle<int> inkBounds;
    std::vector<juce::Rectangle<int>> inkRuns;
    std::vector<juce::Image> inkParts; // each run's part of image, sharing its pixels
    juce::uint32 cachedHash = 0;
    int cachedWidth = 0, cachedHeight = 0; // logical size it was painted at
    int builds = 0;
};

/** Hash helpers for layer keys: the product of ARGB words modulo 2^32, and an XOR join. */
namespace ColourHash
{
inline juce::uint32 product (std::initializer_list<juce::uint32> argbValues) noexcept
{
    juce::uint32 p = 1;
    for (auto v : argbValues)
        p *= v; // unsigned: wraps modulo 2^32
    return p;
}

inline juce::uint32 join (std::initializer_list<juce::uint32> terms) noexcept
{
    juce::uint32 h = 0;
    for (auto t : terms)
        h ^= t;
    return h;
}
} // namespace ColourHash
