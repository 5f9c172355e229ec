/*
 * Draws a translucent fill and a stronger outline in one colour chosen by the valid flag; setValid
 * repaints just when that flag changes.
 */
#include "ui/graphs/GraphDropIndicator.h"

#include "ui/theme/ThemeColours.h"

GraphDropIndicator::GraphDropIndicator()
{
    setName ("GraphDropIndicator");
    setInterceptsMouseClicks (false, false);
}

void GraphDropIndicator::setValid (bool shouldBeValid)
{
    if (valid == shouldBeValid)
        return;
    valid = shouldBeValid;
    repaint();
}

void GraphDropIndicator::paint (juce::Graphics& g)
{
    const auto base = valid ? Theme::Colours::textPrimary.get().withAlpha ((juce::uint8) 0xFF)
                            : juce::Colour (0xFF000000 | invalidRgb);
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (base.withAlpha ((juce::uint8) 0x38));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (base.withAlpha ((juce::uint8) 0xD9));
    // Pulling the rectangle in by 1 px keeps the 2 px outline inside the component's bounds.
    g.drawRoundedRectangle (bounds.reduced (1.0f), 4.0f, 2.0f);
}
