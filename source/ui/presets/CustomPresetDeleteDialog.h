/*
 * Declares the delete question's dialog, which stores the preset's name and builds its message
 * from that name whenever it is asked for.
 */
#pragma once

#include "ui/presets/PresetDialogBase.h"

/** Asks before a preset is deleted. Message thread only. */
class CustomPresetDeleteDialog : public PresetDialogBase,
                                 public LocaleListener
{
public:
    explicit CustomPresetDeleteDialog (const juce::String& presetName);
    ~CustomPresetDeleteDialog() override;

    static std::unique_ptr<CustomPresetDeleteDialog> show (juce::Component& parent, const juce::String& presetName, std::function<void()> onDelete,
        std::function<void()> onCancel);

    /* Both are empty after an answer: the clicked button's callback is moved out and the other is
       cleared. An empty callback just closes the dialog. */
    std::function<void()> onDelete, onCancel;

    juce::String getTitleText() const override;
    juce::String getMessageText() const override;
    juce::TextButton& getDeleteButton() noexcept { return deleteButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void resized() override;
    void localeChanged() override;

private:
    juce::String presetName;
    juce::TextButton deleteButton, cancelButton;
};
