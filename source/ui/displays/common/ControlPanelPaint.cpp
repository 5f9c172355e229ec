/*
 * Fills a rounded card with a translucent gradient, then strokes a four-stop rim over its edge,
 * both running from the top-left to the bottom-right corner.
 */
#include "ui/displays/common/ControlPanelPaint.h"

#include "ui/displays/common/DisplayColours.h"

void paintControlPanel (juce::Graphics& g, float w, float h)
{
    if (w <= 0.0f || h <= 0.0f)
        return;

    using namespace DisplayColours;
    constexpr float corner = 15.0f;

    g.setGradientFill (juce::ColourGradient (withAlphaScaled (controlPanelFillStart, 0.76f), 0.0f, 0.0f,
        withAlphaScaled (controlPanelFillEnd, 0.76f), w, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    juce::ColourGradient rim (withAlphaScaled (graphBorderStart, 0.78f), 0.0f, 0.0f, withAlphaScaled (graphBorderEnd, 0.78f), w, h, false);
    rim.addColour (0.08, withAlphaScaled (graphBorderHighlight, 0.78f));
    rim.addColour (0.87, withAlphaScaled (graphBorderMid, 0.78f));
    g.setGradientFill (rim);
    // Inset by half a pixel, so the 1.4 px stroke, centred on its path, reaches only 0.2 px past
    // the card's bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner, 1.4f);
}
