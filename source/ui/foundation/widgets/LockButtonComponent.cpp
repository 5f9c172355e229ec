#include "ui/foundation/widgets/LockButtonComponent.h"

#include "ui/foundation/widgets/SquareIconToggleDrawing.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/foundation/widgets/WidgetIcons.h"

LockButtonComponent::LockButtonLookAndFeel::LockButtonLookAndFeel (LockButtonComponent& o)
    : owner (o)
{
}

LockButtonComponent::LockButtonLookAndFeel::~LockButtonLookAndFeel() = default;

juce::Colour LockButtonComponent::LockButtonLookAndFeel::colourFor (bool locked, bool highlighted)
{
    if (locked)
        return WidgetColours::lockedPadlock.withAlpha ((juce::uint8) (highlighted ? 0xF2 : 0xB2));

    return WidgetColours::text.withAlpha ((juce::uint8) (highlighted ? 0xCC : 0x66));
}

void LockButtonComponent::LockButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    juce::ignoreUnused (owner);

    if (icon == nullptr)
        icon = readSvgDrawable (WidgetIcons::padlock());

    if (icon != nullptr)
        drawSquareToggleIcon (g, button, *icon, colourFor (button.getToggleState(), highlighted));
}

LockButtonComponent::LockButtonComponent()
    : lookAndFeel (std::make_unique<LockButtonLookAndFeel> (*this))
{
    toggleButton.setClickingTogglesState (true);
    toggleButton.setBufferedToImage (true);
    toggleButton.setLookAndFeel (lookAndFeel.get());
    toggleButton.setToggleState (false, juce::dontSendNotification);
    toggleButton.addListener (this);
    setTooltip ("Lock parameter during preset loading");
    addAndMakeVisible (toggleButton);
}

LockButtonComponent::~LockButtonComponent()
{
    attachment.reset();
    toggleButton.removeListener (this);
    toggleButton.setLookAndFeel (nullptr);
    lookAndFeel.reset();
}

void LockButtonComponent::attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    attachment.reset();

    // The framework attachment would dereference a missing parameter.
    if (state.getParameter (parameterId) == nullptr)
    {
        jassertfalse;
        return;
    }

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterId, toggleButton);
}

void LockButtonComponent::setTooltip (const juce::String& newTooltip)
{
    juce::SettableTooltipClient::setTooltip (newTooltip);
    toggleButton.setTooltip (newTooltip);
    toggleButton.setTitle (newTooltip);
}

void LockButtonComponent::resized()
{
    toggleButton.setBounds (getLocalBounds());
}

void LockButtonComponent::buttonClicked (juce::Button* button)
{
    if (button == &toggleButton)
        repaint();
}
