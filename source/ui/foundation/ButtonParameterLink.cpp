/*
 * Parameter values arrive through the link's callback and set the toggle, while clicks travel back
 * through the link; one flag keeps the first path from setting off the second.
 */
#include "ui/foundation/ButtonParameterLink.h"

ButtonParameterLink::ButtonParameterLink (juce::RangedAudioParameter& parameter, juce::Button& b, juce::UndoManager* undoManager)
    : button (b)
    , link (parameter, [this] (float f)
          { setToggle (f); },
          undoManager)
{
    link.sendInitialUpdate();
    button.addListener (this);
}

ButtonParameterLink::~ButtonParameterLink()
{
    button.removeListener (this);
}

void ButtonParameterLink::setToggle (float plainValue)
{
    const juce::ScopedValueSetter<bool> ignore (ignoreCallbacks, true);
    // Exactly 0.5 counts as on; 0.49 switches the button off.
    button.setToggleState (plainValue >= 0.5f, juce::sendNotificationSync);
}

void ButtonParameterLink::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks || link.applyPendingUpdate())
        return;

    link.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
