/*
 * Puts a yes-or-no question about deleting one preset in front of the user. show builds the
 * dialog, stores the two answers and places it on the parent; a click then drops the answer not
 * chosen and hands the other to closeWith, which posts it after the dialog has left its parent.
 * Button texts are refreshed in localeChanged, while title and message are looked up at each
 * paint.
 */
#include "ui/presets/CustomPresetDeleteDialog.h"

CustomPresetDeleteDialog::CustomPresetDeleteDialog (const juce::String& text)
    : presetName (text)
{
    setName ("CustomPresetDeleteDialog");
    LocaleManager::getInstance().addListener (this);
    const auto& locale = LocaleManager::getInstance();
    addPillButton (deleteButton, locale.getText ("presetdialog_delete_button"), [this]
        {
            // Clearing one answer and moving out the other means that at most one of them runs,
            // and only once, even if a further click arrives.
            onCancel = nullptr;
            closeWith (std::exchange (onDelete, nullptr)); });
    addPillButton (cancelButton, locale.getText ("presetdialog_cancel_button"), [this]
        {
            onDelete = nullptr;
            closeWith (std::exchange (onCancel, nullptr)); });
    setSize (450, 250);
}

CustomPresetDeleteDialog::~CustomPresetDeleteDialog()
{
    LocaleManager::getInstance().removeListener (this);
}

std::unique_ptr<CustomPresetDeleteDialog> CustomPresetDeleteDialog::show (juce::Component& parent, const juce::String& text,
    std::function<void()> answerYes, std::function<void()> answerNo)
{
    auto dialog = std::make_unique<CustomPresetDeleteDialog> (text);
    dialog->onDelete = std::move (answerYes);
    dialog->onCancel = std::move (answerNo);
    showOn (parent, *dialog);
    return dialog;
}

juce::String CustomPresetDeleteDialog::getTitleText() const
{
    return LocaleManager::getInstance().getText ("presetdialog_delete_title");
}

void CustomPresetDeleteDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    cancelButton.setBounds (20, h - 60, 120, 40);
    // At the full width of 450 the button starts at 20 + 410 - 120 = 310 and ends 20 px from the
    // right edge.
    deleteButton.setBounds (20 + juce::jmax (0, w - 40) - 120, h - 60, 120, 40);
}

void CustomPresetDeleteDialog::localeChanged()
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // A change reported on another thread is posted on; the SafePointer turns null if the
        // dialog is deleted first, and the late call then does nothing.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<CustomPresetDeleteDialog> (this)]
            {
                if (auto* d = safe.getComponent())
                    d->localeChanged(); });
        return;
    }
    const auto& locale = LocaleManager::getInstance();
    deleteButton.setButtonText (locale.getText ("presetdialog_delete_button"));
    cancelButton.setButtonText (locale.getText ("presetdialog_cancel_button"));
    repaint();
}

juce::String CustomPresetDeleteDialog::getMessageText() const
{
    // Only the placeholder is replaced: a name holding "{0}" stays as it is.
    return LocaleManager::getInstance().getText ("presetdialog_delete_confirmation_message").replace ("{0}", presetName);
}
