/*
 * Draws an arrow toggle from one right-pointing icon, turned up or down at paint time. The public
 * constructor creates the look and passes it to the private one, which lends it to the base class
 * and then keeps it. On each paint the look asks its owner for the direction, so a change of
 * direction needs only a repaint.
 */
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
    // Alpha is out of 255: 0xE6 is 230, about 90 %, and 0x80 is 128, about half.
    return WidgetColours::text.withAlpha ((juce::uint8) (highlighted ? 0xE6 : 0x80));
}

void ArrowButtonComponent::ArrowButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    // Loaded on the first paint and kept; after a failed load the pointer stays null, so the next
    // paint tries again.
    if (icon == nullptr)
        icon = readSvgDrawable (WidgetIcons::arrowRight());

    if (icon == nullptr)
        return;

    const auto up = owner.isPointingUp();

    // The icon points right: a quarter turn either way, then nudged onto the optical centre.
    drawSquareToggleIcon (g, button, *icon, colourFor (highlighted), [up] (juce::Rectangle<float> area)
        {
            const auto c = area.getCentre();
            // With y running downwards a positive angle turns clockwise: three quarters bring the
            // arrow up, one quarter down. The shift comes after the turn, so its offsets are in
            // the button's own axes.
            return up ? juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 1.5f, c.x, c.y).translated (-1.0f, 1.0f)
                      : juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, c.x, c.y).translated (-3.0f, 2.0f); });
}

ArrowButtonComponent::ArrowButtonComponent()
    : ArrowButtonComponent (std::make_unique<ArrowButtonLookAndFeel> (*this))
{
}

// The base is initialised before the member, so *look is read while the pointer still owns it; the
// move leaves the object at the same address.
ArrowButtonComponent::ArrowButtonComponent (std::unique_ptr<ArrowButtonLookAndFeel> look)
    : SquareIconToggleComponent ("ArrowToggleButton", *look)
    , lookAndFeel (std::move (look))
{
}

ArrowButtonComponent::~ArrowButtonComponent()
{
    // Must happen here: lookAndFeel is destroyed before the base class destructor runs.
    detachLook();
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
