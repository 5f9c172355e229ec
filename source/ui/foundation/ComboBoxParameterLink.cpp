/*
 * Converts between a parameter's plain value and an item index by way of the normalised range, in
 * both directions, with a flag that stops a selection made by the parameter from being written
 * back.
 */
#include "ui/foundation/ComboBoxParameterLink.h"

ComboBoxParameterLink::ComboBoxParameterLink (juce::RangedAudioParameter& parameter, juce::ComboBox& box, juce::UndoManager* undoManager)
    : comboBox (box)
    , link (parameter, [this] (float f)
          { selectFromValue (f); },
          undoManager)
{
    link.sendInitialUpdate();
    comboBox.addListener (this);
}

ComboBoxParameterLink::~ComboBoxParameterLink()
{
    comboBox.removeListener (this);
}

void ComboBoxParameterLink::selectFromValue (float plainValue)
{
    const auto normalised = link.getParameter().convertTo0to1 (plainValue);
    // With five items a normalised 0.5 gives 0.5 * 4 = 2, the third item; rounding absorbs small
    // float errors.
    const auto index = juce::roundToInt (normalised * (float) (comboBox.getNumItems() - 1));

    if (index == comboBox.getSelectedItemIndex())
        return;

    const juce::ScopedValueSetter<bool> ignore (ignoreCallbacks, true);
    comboBox.setSelectedItemIndex (index, juce::sendNotificationSync);
}

void ComboBoxParameterLink::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks || link.applyPendingUpdate())
        return;

    const auto numItems = comboBox.getNumItems();
    const auto selected = comboBox.getSelectedItemIndex();

    // A box being refilled passes through "nothing selected"; that is no choice of the user's.
    if (selected < 0 || selected >= numItems)
        return;

    // A single item would divide by zero, so it stands for 0. The third of five gives 2 / 4 = 0.5.
    const auto normalised = numItems > 1 ? (float) selected / (float) (numItems - 1) : 0.0f;
    link.setValueAsCompleteGesture (link.getParameter().convertFrom0to1 (normalised));
}
