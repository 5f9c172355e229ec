/*
 * Draws a card as a gradient-filled shape and a gradient-stroked outline over the same rectangle.
 * `fill` and `strokeBorder` skip an empty area, then pair a gradient spanning the area's corners
 * with a path from `makeShape`. Each gradient stop passes through `scaledAlpha`, so one factor
 * fades the whole card. Nothing is kept between calls; a caller wanting both must call `fill`
 * first, or the fill paints over the border.
 */
#include "ui/waveform/TimelineCard.h"

#include "ui/waveform/TimelineColours.h"

namespace TimelineCard
{
// Half the shorter side is the limit so that two corners never overlap: 200 x 20 gives 10, 200 x
// 100 gives 15.
float cornerRadius (float width, float height) noexcept
{
    return juce::jmin (15.0f, juce::jmin (width, height) * 0.5f);
}

juce::Colour scaledAlpha (juce::Colour colour, float factor) noexcept
{
    // Alpha 200 times 0.5 gives 100; times 1.5 it gives 300, held at 255. The cast selects the
    // 0..255 overload of `withAlpha` rather than the 0..1 one.
    return colour.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) colour.getAlpha() * factor)));
}

namespace
{
// Two square corners on one side, two rounded ones on the other; the curves are cubic with
// their control points at 0.45 of the radius, as the rest of the editor's cards.
juce::Path halfRounded (juce::Rectangle<float> r, bool squareTop)
{
    const auto q = cornerRadius (r.getWidth(), r.getHeight());
    const auto rx = juce::jmin (r.getWidth() * 0.5f, q), ry = juce::jmin (r.getHeight() * 0.5f, q);
    const auto x = r.getX(), y = r.getY(), right = r.getRight(), bottom = r.getBottom();
    juce::Path p;
    if (squareTop)
    {
        p.startNewSubPath (x, y);
        p.lineTo (right, y);
        p.lineTo (right, bottom - ry);
        p.cubicTo (right, bottom - 0.45f * ry, right - 0.45f * rx, bottom, right - rx, bottom);
        p.lineTo (x + rx, bottom);
        p.cubicTo (x + 0.45f * rx, bottom, x, bottom - 0.45f * ry, x, bottom - ry);
    }
    else
    {
        p.startNewSubPath (x, bottom);
        p.lineTo (x, y + ry);
        p.cubicTo (x, y + 0.45f * ry, x + 0.45f * rx, y, x + rx, y);
        p.lineTo (right - rx, y);
        p.cubicTo (right - 0.45f * rx, y, right, y + 0.45f * ry, right, y + ry);
        p.lineTo (right, bottom);
    }
    // Closing adds the last straight side: the left one for a square top, the bottom one for a
    // rounded top.
    p.closeSubPath();
    return p;
}
} // namespace

juce::Path makeShape (juce::Rectangle<float> area, Form form, bool forStroke)
{
    juce::Path p;
    if (form == Form::rounded)
    {
        const auto r = forStroke ? area.reduced (0.5f) : area;
        // The radius comes from the full area, so the stroke keeps the fill's radius although its
        // rectangle is smaller.
        p.addRoundedRectangle (r, cornerRadius (area.getWidth(), area.getHeight()));
        return p;
    }
    auto r = area;
    // Sizes stop at 0, so an area under one pixel wide does not become negative.
    if (forStroke)
        r = { area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (0.0f, area.getWidth() - 1.0f), juce::jmax (0.0f, area.getHeight() - 1.0f) };
    return halfRounded (r, form == Form::squareTop);
}

juce::ColourGradient makeFillGradient (juce::Rectangle<float> area, float alphaFactor)
{
    return { scaledAlpha (TimelineColours::panelGradientStart.get(), alphaFactor), area.getTopLeft(),
        scaledAlpha (TimelineColours::panelGradientEnd.get(), alphaFactor), area.getBottomRight(), false };
}

juce::ColourGradient makeBorderGradient (juce::Rectangle<float> area, float alphaFactor)
{
    juce::ColourGradient g { scaledAlpha (TimelineColours::panelBorderStart.get(), alphaFactor), area.getTopLeft(),
        scaledAlpha (TimelineColours::panelBorderEnd.get(), alphaFactor), area.getBottomRight(), false };
    g.addColour (0.08, scaledAlpha (TimelineColours::panelBorderHighlight.get(), alphaFactor));
    g.addColour (0.87, scaledAlpha (TimelineColours::panelBorderShade.get(), alphaFactor));
    return g;
}

void fill (juce::Graphics& g, juce::Rectangle<float> area, Form form, float alphaFactor)
{
    if (area.isEmpty())
        return;
    g.setGradientFill (makeFillGradient (area, alphaFactor));
    g.fillPath (makeShape (area, form, false));
}

void strokeBorder (juce::Graphics& g, juce::Rectangle<float> area, Form form, float alphaFactor, float thickness)
{
    if (area.isEmpty())
        return;
    g.setGradientFill (makeBorderGradient (area, alphaFactor));
    g.strokePath (makeShape (area, form, true), juce::PathStrokeType (thickness));
}
} // namespace TimelineCard
