/*
 * Builds straight, non-radial gradients for the widgets. The colours are copied in when a gradient
 * is made, so one kept across a theme change would still show the old theme.
 */
#include "ui/foundation/widgets/WidgetColours.h"

namespace WidgetColours
{
juce::ColourGradient makeGlassBorderGradient (juce::Point<float> from, juce::Point<float> to)
{
    juce::ColourGradient gradient (glassBorderStart, from, glassBorderEnd, to, false);
    gradient.addColour (0.08, glassBorderNear);
    gradient.addColour (0.87, glassBorderFar);
    return gradient;
}

juce::ColourGradient makeLinearGradient (juce::Colour from, juce::Point<float> start, juce::Colour to, juce::Point<float> end)
{
    return juce::ColourGradient (from, start, to, end, false);
}
} // namespace WidgetColours
