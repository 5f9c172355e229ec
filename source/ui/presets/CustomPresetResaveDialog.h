/*
 * Declares the overwrite question's dialog, whose message comes finished from the caller.
 */
#pragma once

#include "ui/presets/PresetDialogBase.h"

/** Asks before a preset is overwritten with the current settings. Message thread only. */
class CustomPresetResaveDialog : public PresetDialogBase,
                                 public LocaleListener
{
public:
    explicit CustomPresetResaveDialog (const juce::String& message);
    ~CustomPresetResaveDialog() override;

    /* Closing only detaches the dialog from its parent, so the object lives on until the returned
       pointer is released. */
    static std::unique_ptr<CustomPresetResaveDialog> show (juce::Component& parent, const juce::String& message, std::function<void()> onConfirm,
        std::function<void()> onCancel);

    std::function<void()> onConfirm, onCancel;

    juce::String getTitleText() const override;
    juce::String getMessageText() const override;
    /* Hands out the confirm button, the one whose click leads to onConfirm. */
    juce::TextButton& getResaveButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void resized() override;
    void localeChanged() override;

private:
    juce::String message;
    juce::TextButton confirmButton, cancelButton;
};
