#include "ui/foundation/widgets/ArrowButtonComponent.h"

#include "ui/foundation/widgets/SquareIconToggleDrawing.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/foundation/widgets/WidgetIcons.h"

ArrowButtonComponent::ArrowButtonLookAndFeel::ArrowButtonLookAndFeel (ArrowButtonComponent& o)
    : owner (o)
{
}

ArrowButtonComponent::ArrowButtonLookAndFeel::~ArrowButtonLookAndFeel() = default;

juce::Colour ArrowButtonComponent::ArrowButtonLookAndFeel::colourFor (bool highlighted)
{
    return WidgetColours::text.withAlpha ((juce::uint8) (highlighted ? 0xE6 : 0x80));
}

void ArrowButtonComponent::ArrowButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    if (icon == nullptr)
        icon = readSvgDrawable (WidgetIcons::arrowRight());

    if (icon == nullptr)
        return;

    const auto up = owner.isPointingUp();

    // The icon points right: a quarter turn either way, then nudged onto the optical centre.
    drawSquareToggleIcon (g, button, *icon, colourFor (highlighted), [up] (juce::Rectangle<float> area)
        {
            const auto c = area.getCentre();
            return up ? juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 1.5f, c.x, c.y).translated (-1.0f, 1.0f)
                      : juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, c.x, c.y).translated (-3.0f, 2.0f); });
}

ArrowButtonComponent::ArrowButtonComponent()
    : lookAndFeel (std::make_unique<ArrowButtonLookAndFeel> (*this))
{
    toggleButton.setClickingTogglesState (true);
    toggleButton.setBufferedToImage (true);
    toggleButton.setLookAndFeel (lookAndFeel.get());
    toggleButton.setToggleState (false, juce::dontSendNotification);
    toggleButton.addListener (this);
    addAndMakeVisible (toggleButton);
}

ArrowButtonComponent::~ArrowButtonComponent()
{
    toggleButton.removeListener (this);
    toggleButton.setLookAndFeel (nullptr);
    lookAndFeel.reset();
}

void ArrowButtonComponent::setArrowDirection (int direction)
{
    arrowDirection = direction;
    hasArrowDirection = true;
    toggleButton.repaint();
    repaint();
}

bool ArrowButtonComponent::isPointingUp() const
{
    return hasArrowDirection ? arrowDirection == 0 : toggleButton.getToggleState();
}

void ArrowButtonComponent::setTooltip (const juce::String& newTooltip)
{
    juce::SettableTooltipClient::setTooltip (newTooltip);
    toggleButton.setTooltip (newTooltip);
    toggleButton.setTitle (newTooltip);
}

void ArrowButtonComponent::resized()
{
    toggleButton.setBounds (getLocalBounds());
}

void ArrowButtonComponent::buttonClicked (juce::Button* button)
{
    if (button == &toggleButton)
        repaint();
}
