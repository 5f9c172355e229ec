/*
 * Keeps one toggle button stretched over the whole component. The constructor gives the button the
 * caller's look and registers for its clicks, and the destructor undoes both while the button
 * still exists.
 */
#include "ui/foundation/widgets/SquareIconToggleComponent.h"

SquareIconToggleComponent::SquareIconToggleComponent (const juce::String& toggleName, juce::LookAndFeel& look)
    : toggleButton (toggleName)
{
    toggleButton.setClickingTogglesState (true);
    toggleButton.setBufferedToImage (true);
    toggleButton.setLookAndFeel (&look);
    toggleButton.setToggleState (false, juce::dontSendNotification);
    toggleButton.addListener (this);
    addAndMakeVisible (toggleButton);
}

SquareIconToggleComponent::~SquareIconToggleComponent()
{
    toggleButton.removeListener (this);
    detachLook();
}

void SquareIconToggleComponent::detachLook()
{
    // The base destructor calls this again after the subclass's members, the look perhaps among
    // them, are gone; clearing twice changes nothing.
    toggleButton.setLookAndFeel (nullptr);
}

void SquareIconToggleComponent::setTooltip (const juce::String& newTooltip)
{
    juce::SettableTooltipClient::setTooltip (newTooltip);
    toggleButton.setTooltip (newTooltip);
    toggleButton.setTitle (newTooltip);
}

void SquareIconToggleComponent::resized()
{
    toggleButton.setBounds (getLocalBounds());
}

void SquareIconToggleComponent::buttonClicked (juce::Button* button)
{
    if (button == &toggleButton)
        repaint();
}
