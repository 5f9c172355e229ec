/*
 * Declares a dialog that keeps its title and message as plain strings, which the base class's
 * paint reads through the two getters.
 */
#pragma once

#include "ui/presets/PresetDialogBase.h"

/** Reports a result or an error with one OK button. Message thread only. */
class CustomNoticeDialog : public PresetDialogBase,
                           public LocaleListener
{
public:
    CustomNoticeDialog (const juce::String& title, const juce::String& message);
    ~CustomNoticeDialog() override;

    /* The returned pointer owns the dialog: letting it go destroys the dialog, and the base
       destructor then takes it off its parent. */
    static std::unique_ptr<CustomNoticeDialog> show (juce::Component& parent, const juce::String& title, const juce::String& message,
        std::function<void()> onClose);

    std::function<void()> onClose;

    juce::String getTitleText() const override { return title; }
    juce::String getMessageText() const override { return message; }
    juce::TextButton& getOkButton() noexcept { return okButton; }

    void resized() override;
    void localeChanged() override;

private:
    juce::String title, message;
    juce::TextButton okButton;
};
