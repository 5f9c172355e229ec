/*
 * Draws one horizontal gradient bar, vertically centred; a component without area paints nothing,
 * and one 24 px wide or narrower gets a zero-width bar.
 */
#include "ui/limiter/MultiColumnDividerComponent.h"

#include "ui/foundation/widgets/WidgetColours.h"

void MultiColumnDividerComponent::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto y = (float) getHeight() * 0.5f - 1.0f;
    const auto width = (float) juce::jmax (getWidth() - 24, 0);
    g.setGradientFill (juce::ColourGradient (WidgetColours::secondaryAccent, 12.0f, y, WidgetColours::primaryAccent, 12.0f + width, y, false));
    g.fillRect (12.0f, y, width, 2.0f);
}
