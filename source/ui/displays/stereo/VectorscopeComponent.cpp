/*
 * Plots stereo pairs as a cloud of dots. Pushes write clamped pairs into a ring while the
 * component is active, and paint turns the whole ring into one path, drawn between two cached
 * layers: fill and axes below, shading and outline above. Nothing is stored before setActive
 * (true), and each change of that switch starts from an empty ring. The ring's order does not
 * matter to paint, since all dots look alike.
 */
#include "ui/displays/stereo/VectorscopeComponent.h"

#include "core/ScopedFlushDenormals.h"
#include "ui/displays/stereo/StereoColours.h"

#include <cmath>

namespace
{
constexpr float rotation = 0.785398185f;

float clampUnit (float x) noexcept
{
    return x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
}
} // namespace

VectorscopeComponent::VectorscopeComponent()
    : rotationCos (std::cos (rotation))
    , rotationSin (std::sin (rotation))
{
    // Reserved once, since paint refills this path with up to ringSize rectangles each time.
    dots.preallocateSpace (ringSize * 30);
    setSize (200, 200);
}

VectorscopeComponent::~VectorscopeComponent()
{
    stopTimer();
}

void VectorscopeComponent::pushSample (float left, float right) noexcept
{
    const ScopedFlushDenormals flush;
    if (! active)
        return;
    // The first pair after a clear is only counted and the second is stored, so a full ring spans
    // 4096 pushed pairs.
    if (++decimationCounter < 2)
        return;
    decimationCounter = 0;

    // A NaN would pass the clamp; an empty entry is simply not drawn.
    if (std::isnan (left) || std::isnan (right))
        ring[(size_t) writeIndex] = {};
    else
        ring[(size_t) writeIndex] = { clampUnit (left), clampUnit (right) };
    writeIndex = (writeIndex + 1) % ringSize;
}

void VectorscopeComponent::clearRing() noexcept
{
    ring.fill ({});
    writeIndex = 0;
    decimationCounter = 0;
}

void VectorscopeComponent::setActive (bool shouldBeActive)
{
    // A repeated call has to leave here, or it would wipe the dots on show.
    if (shouldBeActive == active)
        return;
    active = shouldBeActive;
    clearRing();
    if (active)
        startTimer (repaintIntervalMs);
    else
        stopTimer();
}

int VectorscopeComponent::countDrawablePoints() const noexcept
{
    int n = 0;
    // The same threshold as in paint, so the count matches what is drawn; change both together.
    for (const auto& p : ring)
        if (std::abs (p.x) + std::abs (p.y) >= 1.0e-5f)
            ++n;
    return n;
}

float VectorscopeComponent::getDotDiameter() const noexcept
{
    // A shorter side of 200 gives about 1.38; the limits take over below about 167 and above about
    // 268.
    return juce::jlimit (1.15f, 1.85f, (float) juce::jmin (getWidth(), getHeight()) / 145.0f);
}

juce::Point<float> VectorscopeComponent::dotCentreFor (float x, float y) const noexcept
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto r = juce::jmax ((float) juce::jmin (getWidth(), getHeight()) / 2.0f - 1.0f, 0.0f);
    // The pair (1, 1) turns to u = 0, v = 1.414, which 0.7071 scales back to r: the bottom tip of
    // the diamond. A lone left of 1 lands r / 2 right of and r / 2 below the centre, on the
    // diamond's edge, so clamped pairs stay within it.
    const auto u = rotationCos * x - rotationSin * y, v = rotationCos * y + rotationSin * x;
    return { w / 2.0f + u * r * 0.7071f, h / 2.0f + v * r * 0.7071f };
}

juce::Path VectorscopeComponent::makeDiamond() const
{
    const auto cx = (float) getWidth() / 2.0f, cy = (float) getHeight() / 2.0f;
    const auto r = juce::jmax ((float) juce::jmin (getWidth(), getHeight()) / 2.0f - 1.0f, 0.0f);
    juce::Path d;
    d.startNewSubPath (cx, cy - r);
    d.lineTo (cx + r, cy);
    d.lineTo (cx, cy + r);
    d.lineTo (cx - r, cy);
    d.closeSubPath();
    return d;
}

void VectorscopeComponent::paint (juce::Graphics& g)
{
    using namespace StereoColours;
    const auto w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    const auto diamond = makeDiamond();
    const auto cx = (float) w / 2.0f, cy = (float) h / 2.0f;
    const auto r = juce::jmax ((float) juce::jmin (w, h) / 2.0f - 1.0f, 0.0f);
    // The three colours used in both layers feed this key. A further colour used there has to join
    // scopeColourHash, or a change of it would not alter the key.
    const auto hash = scopeColourHash();

    background.draw (g, 0, 0, w, h, hash, [&diamond, cx, cy, r] (juce::Graphics& layer, int, int)
        {
        juce::ColourGradient fill (scopeBackground.withAlpha ((juce::uint8) 76), cx, cy - r, scopeBackground.withAlpha ((juce::uint8) 20), cx, cy + r, false);
        fill.addColour (0.4, scopeTrace.withAlpha ((juce::uint8) 18));
        fill.addColour (1.0, scopeBackground.withAlpha ((juce::uint8) 46));
        layer.setGradientFill (fill);
        layer.fillPath (diamond);
        juce::Graphics::ScopedSaveState save (layer);
        layer.reduceClipRegion (diamond);
        layer.setColour (scopeGrid.withAlpha ((juce::uint8) 119));
        layer.drawLine (cx, cy - r, cx, cy + r, 0.8f);
        layer.drawLine (cx - r, cy, cx + r, cy, 0.8f); });

    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (diamond);
        const auto d = getDotDiameter();
        dots.clear();
        for (const auto& p : ring)
        {
            if (std::abs (p.x) + std::abs (p.y) < 1.0e-5f)
                continue;
            // Has to match dotCentreFor, which reports these positions.
            const auto u = rotationCos * p.x - rotationSin * p.y, v = rotationCos * p.y + rotationSin * p.x;
            // The dots are under 2 px: filled as squares they look the same at a third of the
            // cost of ellipses (four curves each).
            dots.addRectangle (cx + u * r * 0.7071f - d / 2.0f, cy + v * r * 0.7071f - d / 2.0f, d, d);
        }
        if (! dots.isEmpty())
        {
            // One fill of one path keeps the alpha even where dots overlap.
            g.setColour (scopeTrace.withAlpha ((juce::uint8) 224));
            g.fillPath (dots);
        }
    }

    foreground.draw (g, 0, 0, w, h, hash, [&diamond, cx, cy, r] (juce::Graphics& layer, int, int)
        {
        {
            // This clip must end before the strokes below, which straddle the edge and would lose
            // their outer half.
            juce::Graphics::ScopedSaveState save (layer);
            layer.reduceClipRegion (diamond);
            layer.setGradientFill (juce::ColourGradient (scopeBackground.withAlpha ((juce::uint8) 0), cx, cy - 0.18f * r,
                scopeBackground.withAlpha ((juce::uint8) 56), cx, cy + r, false));
            layer.fillPath (diamond);
        }
        layer.setColour (scopeBackground.withAlpha ((juce::uint8) 122));
        layer.strokePath (diamond, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
            juce::AffineTransform::translation (0.0f, 0.8f));
        layer.setColour (scopeGrid.withAlpha ((juce::uint8) 184));
        layer.strokePath (diamond, juce::PathStrokeType (1.05f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)); });
}
