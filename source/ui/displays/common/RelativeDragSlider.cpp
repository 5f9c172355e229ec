#include "ui/displays/common/RelativeDragSlider.h"

RelativeDragSlider::RelativeDragSlider()
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
}

RelativeDragSlider::~RelativeDragSlider()
{
    // A slider deleted mid-drag still closes the gesture its listeners were told of.
    gesture.reset();
}

void RelativeDragSlider::setValueAsCompleteGesture (double newValue)
{
    if (gesture != nullptr)
    {
        setValue (newValue, juce::sendNotificationSync);
        return;
    }

    const juce::Slider::ScopedDragNotification complete (*this);
    setValue (newValue, juce::sendNotificationSync);
}

void RelativeDragSlider::mouseDown (const juce::MouseEvent& e)
{
    // The framework's own mouse-down (absolute jump, popup) is replaced, but its gesture is not
    // lost: the drag notification opens here and closes at mouse-up.
    if (! isEnabled())
        return;

    dragStartX = e.position.x;
    valueAtDragStart = getValue();

    if (gesture == nullptr)
        gesture = std::make_unique<juce::Slider::ScopedDragNotification> (*this);
}

void RelativeDragSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (gesture == nullptr || ! isEnabled())
        return;

    const auto span = getMaximum() - getMinimum();
    if (span <= 0.0)
        return;

    const auto factor = e.mods.isShiftDown() ? (double) shiftFactor : 1.0;
    const auto v = valueAtDragStart + (double) (e.position.x - dragStartX) / ((double) fullRangePixels / factor) * span;
    setValue (juce::jlimit (getMinimum(), getMaximum(), v), juce::sendNotificationSync);
}

void RelativeDragSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    gesture.reset();
}

bool RelativeDragSlider::canResetOnDoubleClick() const
{
    return isDoubleClickReturnEnabled() && getMinimum() <= getDoubleClickReturnValue()
           && getMaximum() >= getDoubleClickReturnValue();
}

void RelativeDragSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    // The second click's mouse-down has opened a gesture already: reset inside it, so the
    // host sees one complete gesture and never a nested one.
    if (gesture != nullptr)
    {
        if (canResetOnDoubleClick())
            setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);
        return;
    }

    juce::Slider::mouseDoubleClick (e);
}

void RelativeDragSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel opens a gesture of its own; during a drag it would nest one.
    if (gesture != nullptr)
        return;

    juce::Slider::mouseWheelMove (e, wheel);
}
