/*
 * Draws a rotary slider as a stroked track arc, a value arc and a pointer dot on one shared
 * radius, with thicknesses taken from the owner's scale. A paint fills the cached track, stops
 * there for a disabled slider, then draws the value from the start angle or, in bipolar mode, from
 * the middle of the sweep. The owner is held by reference and must outlive this object.
 */
#include "ui/foundation/widgets/RotaryKnobContainer.h"

#include "ui/foundation/widgets/WidgetColours.h"

#include <cmath>

using RotaryKnobLookAndFeel = RotaryKnobContainer::RotaryKnobLookAndFeel;

RotaryKnobLookAndFeel::RotaryKnobLookAndFeel (const RotaryKnobContainer& o)
    : owner (o)
{
}

void RotaryKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position, float startAngle,
    float endAngle, juce::Slider& slider)
{
    using namespace WidgetColours;

    const auto s = owner.getScale();
    const auto stroke = 11.2f * std::pow (s, 0.6f);
    // Half the stroke plus one pixel keeps the thick line inside the bounds: at scale 1, a 100 px
    // square gives an inset of 6.6 and a radius of 43.4.
    const auto inset = stroke * 0.5f + 1.0f;
    const auto w = juce::jmax ((float) width - 2.0f * inset, 0.0f);
    const auto h = juce::jmax ((float) height - 2.0f * inset, 0.0f);
    const juce::Point<float> centre ((float) x + inset + w * 0.5f, (float) y + inset + h * 0.5f);
    const auto radius = juce::jmin (w, h) * 0.5f;
    const auto valueAngle = startAngle + position * (endAngle - startAngle);

    auto strokeArc = [&] (float from, float to, float thickness, juce::Colour colour)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    };

    auto fillDot = [&] (float angle, juce::Colour colour)
    {
        const auto diameter = 5.6f * std::pow (s, 0.8f);
        // Arc angles start at twelve o'clock but cos and sin at three o'clock, so a quarter turn
        // comes off to land the dot on the arc's end.
        const auto a = angle - juce::MathConstants<float>::halfPi;
        const juce::Point<float> at (centre.x + radius * std::cos (a), centre.y + radius * std::sin (a));
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (at));
    };

    // The track only changes with the knob's geometry: its outline is kept between paints.
    const std::array<float, 7> key { (float) x, (float) y, (float) width, (float) height, startAngle, endAngle, s };
    if (key != trackKey)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, endAngle, true);
        trackOutline.clear();
        juce::PathStrokeType (stroke, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded).createStrokedPath (trackOutline, arc);
        trackKey = key;
    }

    g.setColour (knobTrack);
    g.fillPath (trackOutline);

    if (! slider.isEnabled())
        return;

    if (! owner.isBipolarDisplay())
    {
        strokeArc (startAngle, valueAngle, stroke - 2.0f, knobValueArc);
        fillDot (valueAngle, knobPointer);
        return;
    }

    const auto minimum = slider.getMinimum(), maximum = slider.getMaximum();
    const auto halfRange = (maximum - minimum) * 0.5;
    // Signed distance from mid-range, in half ranges: on -12 to 12 a value of 6 gives 0.5. An
    // empty range gives 0, which avoids the division and draws only the centre dot.
    const auto level = halfRange > 0.0 ? (slider.getValue() - (minimum + maximum) * 0.5) / halfRange : 0.0;
    const auto centreAngle = startAngle + (endAngle - startAngle) * 0.5f;

    if (std::abs (level) < 0.01)
    {
        fillDot (centreAngle, knobValueArc);
        return;
    }

    strokeArc (centreAngle, valueAngle, stroke - 2.0f, level > 0.0 ? knobValueArc.get() : knobBipolarArc.get());
    fillDot (valueAngle, knobPointer);
}
