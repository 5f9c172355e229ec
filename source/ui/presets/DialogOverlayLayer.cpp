/*
 * Switches its own mouse handling on and off as children come and go, and refits them to its area
 * when its size changes.
 */
#include "ui/presets/DialogOverlayLayer.h"

DialogOverlayLayer::DialogOverlayLayer()
{
    setName ("DialogOverlayLayer");
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void DialogOverlayLayer::childrenChanged()
{
    const bool hosting = getNumChildComponents() > 0;
    setInterceptsMouseClicks (hosting, hosting);
}

void DialogOverlayLayer::resized()
{
    for (auto* child : getChildren())
    {
        // A 500 px wide child in a 400 px layer becomes 368; a layer narrower than 32 px gives 0,
        // not a negative width.
        const auto w = juce::jmax (0, juce::jmin (child->getWidth(), getWidth() - 32));
        const auto h = juce::jmax (0, juce::jmin (child->getHeight(), getHeight() - 32));
        child->setBounds (juce::Rectangle<int> (w, h).withCentre (getLocalBounds().getCentre()));
    }
}
