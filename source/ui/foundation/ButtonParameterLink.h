#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/ParameterLink.h"

/** Binds a button's toggle state to a parameter both ways: a click writes the new state as one
    complete gesture, and a change of the parameter sets the toggle state with a synchronous click
    notification, so the button's own listeners run for changes from outside too. The button
    shows the parameter from construction on (see ParameterLink for the thread rule). Construct
    and destroy on the message thread or with the message-manager lock held; destroy before the
    button.
*/
class ButtonParameterLink final : public ParameterBinding,
                                 private juce::Button::Listener
{
public:
    ButtonParameterLink (juce::RangedAudioParameter& parameter, juce::Button& button, juce::UndoManager* undoManager = nullptr);
    ~ButtonParameterLink() override;

    juce::RangedAudioParameter& getParameter() const noexcept { return link.getParameter(); }

private:
    void setToggle (float plainValue);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    ParameterLink link;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonParameterLink)
};
