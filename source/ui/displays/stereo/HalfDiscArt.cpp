/*
 * Builds the half-disc outline and paints the art that lies under and over the live polar drawing.
 * Both painters take their shape from makeHalfDiscPath, which PolarLevelComponent also uses to
 * clip its traces, so the three agree on the edge. Angles run counter-clockwise from the right
 * end, and y is subtracted because screen y grows downwards.
 */
#include "ui/displays/stereo/HalfDiscArt.h"

#include "ui/displays/stereo/StereoColours.h"

#include <cmath>

juce::Path makeHalfDiscPath (float cx, float cy, float r)
{
    constexpr float pi = juce::MathConstants<float>::pi;
    juce::Path p;
    // The start point and the 49 lines take three values each and the close one more, 151 in all,
    // so the path does not grow while it is built.
    p.preallocateSpace (3 * 52);
    p.startNewSubPath (cx - r, cy);
    for (int i = 1; i <= 48; ++i)
    {
        const auto a = pi - (float) i * pi / 48.0f;
        p.lineTo (cx + r * std::cos (a), cy - r * std::sin (a));
    }
    // The last step lands here only up to rounding of the sine and cosine; this puts the right end
    // exactly on the baseline.
    p.lineTo (cx + r, cy);
    p.closeSubPath();
    return p;
}

namespace HalfDiscArt
{
namespace
{
    bool drawable (float x, float y) noexcept
    {
        constexpr float limit = 1073741824.0f; // 2^30
        return std::isfinite (x) && std::isfinite (y) && std::abs (x) < limit && std::abs (y) < limit;
    }
} // namespace

void paintBackground (juce::Graphics& g, float cx, float cy, float r)
{
    using namespace StereoColours;
    constexpr float pi = juce::MathConstants<float>::pi;
    const auto disc = makeHalfDiscPath (cx, cy, r);

    // Position 0 is the top and 1 the baseline, so the stop at 0.4 lies 0.6 r above the baseline.
    juce::ColourGradient fill (scopeBackground.withAlpha ((juce::uint8) 76), cx, cy - r, scopeBackground.withAlpha ((juce::uint8) 20), cx, cy, false);
    fill.addColour (0.4, scopeTrace.withAlpha ((juce::uint8) 18));
    fill.addColour (1.0, scopeBackground.withAlpha ((juce::uint8) 46));
    g.setGradientFill (fill);
    g.fillPath (disc);

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (disc);

    const juce::PathStrokeType thin (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    for (auto f : { 0.25f, 0.5f, 0.75f, 1.0f })
    {
        // The arcs stay open, so their strokes add no line along the baseline.
        juce::Path arc;
        const auto rr = f * r;
        arc.startNewSubPath (cx - rr, cy);
        for (int i = 1; i <= 48; ++i)
        {
            const auto a = pi - (float) i * pi / 48.0f;
            arc.lineTo (cx + rr * std::cos (a), cy - rr * std::sin (a));
        }
        g.setColour (scopeGrid.withAlpha ((juce::uint8) (f < 1.0f ? 119 : 184)));
        g.strokePath (arc, thin);
    }

    g.setColour (scopeGrid.withAlpha ((juce::uint8) 119));
    for (auto degrees : { 0.0f, 45.0f, 90.0f, 135.0f, 180.0f })
    {
        const auto a = juce::degreesToRadians (degrees);
        const auto x = cx + r * std::cos (a), y = cy - r * std::sin (a);
        if (drawable (x, y))
            g.drawLine (cx, cy, x, y, 0.8f);
    }

    g.setColour (scopeGrid.withAlpha ((juce::uint8) 133));
    g.drawLine (cx - r, cy, cx + r, cy, 0.8f);
}

void paintOverlay (juce::Graphics& g, float cx, float cy, float r)
{
    using namespace StereoColours;
    const auto disc = makeHalfDiscPath (cx, cy, r);
    {
        // The clip ends with this block: the rim strokes below are centred on the outline and
        // would lose their outer half.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (disc);
        g.setGradientFill (juce::ColourGradient (scopeBackground.withAlpha ((juce::uint8) 0), cx, cy - 0.35f * r,
            scopeBackground.withAlpha ((juce::uint8) 61), cx, cy, false));
        g.fillPath (disc);
    }

    const juce::PathStrokeType rounded (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (scopeBackground.withAlpha ((juce::uint8) 122));
    g.strokePath (disc, rounded, juce::AffineTransform::translation (0.0f, 0.8f));

    g.setColour (scopeGrid.withAlpha ((juce::uint8) 184));
    g.strokePath (disc, juce::PathStrokeType (1.05f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::uint32 colourHash() noexcept
{
    return StereoColours::scopeColourHash();
}
} // namespace HalfDiscArt
