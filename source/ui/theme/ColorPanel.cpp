#include "ui/theme/ColorPanel.h"

ColorPanel::ColorPanel (juce::AudioProcessorValueTreeState& p)
    : parameters (p)
{
    setName ("ColorPanel");
}

ColorPanel::~ColorPanel() = default;

void ColorPanel::setCompactLayout (bool shouldBeCompact)
{
    if (compactLayout == shouldBeCompact)
        return;

    compactLayout = shouldBeCompact;
    resized();
    repaint();
}
