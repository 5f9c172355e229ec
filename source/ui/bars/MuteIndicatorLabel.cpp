/*
 * Turns a mouse release inside the label, a return or space key press that reaches it, or a press
 * from an assistive tool into one call of onClick, all by way of trigger().
 */
#include "ui/bars/MuteIndicatorLabel.h"

MuteIndicatorLabel::MuteIndicatorLabel()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    setEditable (false, false, false);
}

void MuteIndicatorLabel::mouseUp (const juce::MouseEvent& e)
{
    // A press dragged off the text and released elsewhere is no click, as with a button.
    if (e.mouseWasClicked() && getLocalBounds().contains (e.getPosition()))
        trigger();
}

bool MuteIndicatorLabel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey)
    {
        trigger();
        // Reporting the key as used keeps it from travelling on to the parent components.
        return true;
    }
    return juce::Label::keyPressed (key);
}

void MuteIndicatorLabel::trigger()
{
    // Without a handler a click does nothing.
    if (onClick != nullptr)
        onClick();
}

std::unique_ptr<juce::AccessibilityHandler> MuteIndicatorLabel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this]
            { trigger(); }));
}
