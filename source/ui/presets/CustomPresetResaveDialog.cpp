/*
 * Asks the user to confirm or cancel, with a message the caller has already worded. Control runs
 * from show, which sets both callbacks before the dialog is placed on its parent, through a
 * button's lambda to closeWith in the base class. The title is looked up at each paint, but the
 * message is stored text.
 */
#include "ui/presets/CustomPresetResaveDialog.h"

CustomPresetResaveDialog::CustomPresetResaveDialog (const juce::String& text)
    : message (text)
{
    setName ("CustomPresetResaveDialog");
    LocaleManager::getInstance().addListener (this);
    const auto& locale = LocaleManager::getInstance();
    addPillButton (confirmButton, locale.getText ("presetdialog_confirm_button"), [this]
        {
            onCancel = nullptr;
            closeWith (std::exchange (onConfirm, nullptr)); });
    addPillButton (cancelButton, locale.getText ("presetdialog_cancel_button"), [this]
        {
            onConfirm = nullptr;
            closeWith (std::exchange (onCancel, nullptr)); });
    // showOn treats this as the wanted size: it may shrink the dialog to fit the parent but never
    // enlarges it.
    setSize (520, 240);
}

CustomPresetResaveDialog::~CustomPresetResaveDialog()
{
    LocaleManager::getInstance().removeListener (this);
}

std::unique_ptr<CustomPresetResaveDialog> CustomPresetResaveDialog::show (juce::Component& parent, const juce::String& text,
    std::function<void()> answerYes, std::function<void()> answerNo)
{
    auto dialog = std::make_unique<CustomPresetResaveDialog> (text);
    dialog->onConfirm = std::move (answerYes);
    dialog->onCancel = std::move (answerNo);
    showOn (parent, *dialog);
    return dialog;
}

juce::String CustomPresetResaveDialog::getTitleText() const
{
    return LocaleManager::getInstance().getText ("presetdialog_resave_title");
}

void CustomPresetResaveDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    cancelButton.setBounds (20, h - 60, 140, 40);
    // At 520 by 240 the button spans x 360 to 500 and y 180 to 220, mirroring the cancel button's
    // 20 px margin.
    confirmButton.setBounds (20 + juce::jmax (0, w - 40) - 140, h - 60, 140, 40);
}

void CustomPresetResaveDialog::localeChanged()
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<CustomPresetResaveDialog> (this)]
            {
                if (auto* d = safe.getComponent())
                    d->localeChanged(); });
        // The button texts must not be touched on this thread; the posted call repeats the check
        // and then passes it.
        return;
    }
    const auto& locale = LocaleManager::getInstance();
    confirmButton.setButtonText (locale.getText ("presetdialog_confirm_button"));
    cancelButton.setButtonText (locale.getText ("presetdialog_cancel_button"));
    repaint();
}

juce::String CustomPresetResaveDialog::getMessageText() const
{
    // Stays in the language it was passed in, because the dialog holds no key to look it up again.
    return message;
}
