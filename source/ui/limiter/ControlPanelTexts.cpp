/*
 * Renews the panel's visible texts when the language changes. localeChanged moves the work to the
 * message thread, blocks nested refreshes and calls refreshTexts, which refills the drop-downs,
 * then walks rowTexts, then updates the buttons and the label that are not listed there. The
 * widgets are reused, not rebuilt, so they must all have been created before the first refresh.
 */
#include "ui/limiter/ControlPanel.h"

#include "ui/foundation/SliderAndComboAttachments.h"
#include "ui/foundation/widgets/WidgetColours.h"

namespace
{
// One refresh at a time across every control panel: a refresh that causes another returns at once.
bool refreshInProgress = false;

juce::StringArray texts (const juce::StringArray& keys)
{
    juce::StringArray result;
    for (const auto& key : keys)
        result.add (LocaleManager::getInstance().getText (key));
    return result;
}

// Must keep the order used when the drop-downs were created, because the selection is carried
// across a refresh by index.
const juce::StringArray typeKeys { "controlpanel_type_ysra_pass1", "controlpanel_type_simple", "controlpanel_type_standard",
    "controlpanel_type_enhanced" };
} // namespace

void ControlPanel::localeChanged()
{
    // Off the message thread the call is posted and this one returns, so the widgets and the plain
    // bool flag below are touched on that thread alone.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        post ([] (ControlPanel& panel)
            { panel.localeChanged(); });
        return;
    }

    if (refreshInProgress)
        return;

    // Nothing between here and the reset may return early, or later refreshes would be skipped in
    // every panel.
    refreshInProgress = true;
    refreshTexts();
    repaint();
    refreshInProgress = false;
}

void ControlPanel::refreshDropDownItems (RoundedDropDownContainer& dropDown, size_t slot, const juce::String& parameterId,
    const juce::StringArray& itemKeys, const char* tooltipKey, bool asyncChangeMessage)
{
    // Read before the items are cleared. Index 2 is still the third item afterwards, just in the
    // new language.
    const auto selected = dropDown.getSelectedIndex();
    // The attachment goes first, so that clearing and refilling the list cannot write to the
    // parameter through it.
    comboAttachments[slot].reset();

    // The cleared selection arrives later as a change message, which re-applies the columns.
    if (asyncChangeMessage)
        dropDown.getComboBox().clear (juce::sendNotificationAsync);

    dropDown.setItems (texts (itemKeys));
    dropDown.setSelectedIndex (selected);
    comboAttachments[slot] = makeComboBoxAttachment (parameters, parameterId, dropDown.getComboBox());
    dropDown.setTooltip (text (tooltipKey));
}

void ControlPanel::refreshTexts()
{
    // The numbers 0 to 4 are the attachment slots set at creation; a mismatch would detach another
    // drop-down's parameter.
    refreshDropDownItems (*limiter1TypeDropDown, 0, "typeLimiter1Slot1", typeKeys, "controlpanel_tooltip_limiter1_type", true);
    refreshDropDownItems (*limiter2TypeDropDown, 1, "typeLimiter2Slot1", typeKeys, "controlpanel_tooltip_limiter2_type", true);
    refreshDropDownItems (*softSafetyTypeDropDown, 2, "softSafetyAlgorithm", { "controlpanel_soft_legacy", "controlpanel_soft_mvp2" },
        "controlpanel_tooltip_soft_safety_type", true);
    refreshDropDownItems (*methodDropDown, 3, "reconstruction_method",
        { "controlpanel_method_minimum", "controlpanel_method_weighted", "controlpanel_method_rms", "controlpanel_method_peak_aware",
            "controlpanel_method_energy_conservation" },
        "controlpanel_tooltip_method", true);
    refreshDropDownItems (*referenceDropDown, 4, "softSafetyReferenceMode",
        { "controlpanel_reference_pre_soft", "controlpanel_reference_raw_input", "controlpanel_reference_biased_crest" },
        "controlpanel_tooltip_reference", false);

    for (const auto& rowText : rowTexts)
    {
        const auto label = text (rowText.labelKey);

        // The casts are unchecked, so the kind stored with a row must match its real type.
        switch (rowText.kind)
        {
            case RowText::Kind::knob:
                static_cast<RotaryKnobContainer*> (rowText.row)->setLabelText (label);
                break;
            case RowText::Kind::toggle:
                static_cast<ToggleButtonContainer*> (rowText.row)->setLabelText (label);
                break;
            case RowText::Kind::title:
                static_cast<LabelComponent*> (rowText.row)->setText (label);
                break;
            case RowText::Kind::buttonRow:
                static_cast<ButtonLabelContainer*> (rowText.row)->setLabelText (label);
                break;
        }

        // Rows with a null key, or whose widget does not take tooltips, are passed over.
        if (rowText.tooltipKey != nullptr)
            if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (rowText.row))
                client->setTooltip (text (rowText.tooltipKey));
    }

    // Button texts of both states; each shows the one of its current state.
    peakDetectRow->setButtonToggleTexts (text ("controlpanel_instant"), text ("controlpanel_window"));
    devMultiRow->setButtonToggleTexts (text ("controlpanel_dev_off"), text ("controlpanel_dev_on"));
    for (auto* row : { drivePanelRow.get(), testPanelRow.get() })
        row->setButtonToggleTexts (text ("controlpanel_closed"), text ("controlpanel_open"));
    for (auto& button : autoEnvModeButtons)
    {
        button->setToggleTexts (text ("controlpanel_auto_pre"), text ("controlpanel_auto_post"));
        button->setTooltip (text ("controlpanel_tooltip_auto_env_mode"));
    }

    targetLabel->setText (text ("controlpanel_target"));
}
