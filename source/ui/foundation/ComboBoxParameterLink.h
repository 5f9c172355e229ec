#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/ParameterLink.h"

/** Binds a combo box to a parameter both ways: item index i of n stands for the normalised
    value i / (n - 1). The box selects the parameter's item from construction on (see
    ParameterLink for the thread rule); a user's choice is written as one complete gesture. A
    cleared box (no selection) writes nothing. Construct and destroy on the message thread or
    with the message-manager lock held; destroy before the box.
*/
class ComboBoxParameterLink final : public ParameterBinding,
                                   private juce::ComboBox::Listener
{
public:
    ComboBoxParameterLink (juce::RangedAudioParameter& parameter, juce::ComboBox& comboBox, juce::UndoManager* undoManager = nullptr);
    ~ComboBoxParameterLink() override;

    juce::RangedAudioParameter& getParameter() const noexcept { return link.getParameter(); }

private:
    void selectFromValue (float plainValue);
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& comboBox;
    ParameterLink link;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxParameterLink)
};
