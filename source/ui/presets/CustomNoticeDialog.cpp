/*
 * Shows a message with a single OK button and runs an optional callback when it is pressed. show()
 * stores the callback before the dialog appears and returns ownership to the caller. The dialog
 * listens for language changes from constructor to destructor, but only the button text follows
 * them; title and message stay as the caller gave them.
 */
#include "ui/presets/CustomNoticeDialog.h"

CustomNoticeDialog::CustomNoticeDialog (const juce::String& t, const juce::String& m)
    : title (t)
    , message (m)
{
    setName ("CustomNoticeDialog");
    LocaleManager::getInstance().addListener (this);
    addPillButton (okButton, LocaleManager::getInstance().getText ("presetdialog_ok_button"), [this]
        { closeWith (std::exchange (onClose, nullptr)); });
    setSize (450, 230);
}

CustomNoticeDialog::~CustomNoticeDialog()
{
    LocaleManager::getInstance().removeListener (this);
}

std::unique_ptr<CustomNoticeDialog> CustomNoticeDialog::show (juce::Component& parent, const juce::String& title, const juce::String& message,
    std::function<void()> onClose)
{
    auto dialog = std::make_unique<CustomNoticeDialog> (title, message);
    dialog->onClose = std::move (onClose);
    showOn (parent, *dialog);
    return dialog;
}

void CustomNoticeDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    // Centres the 120 pixel button: at 450 wide, 20 + 205 - 60 = 165.
    okButton.setBounds (20 + juce::jmax (0, w - 40) / 2 - 60, h - 60, 120, 40);
}

void CustomNoticeDialog::localeChanged()
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // Posted with a safe pointer, since the dialog may be closed before the message is
        // handled.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<CustomNoticeDialog> (this)]
            {
                if (auto* d = safe.getComponent())
                    d->localeChanged(); });
        return;
    }
    okButton.setButtonText (LocaleManager::getInstance().getText ("presetdialog_ok_button"));
    repaint();
}
