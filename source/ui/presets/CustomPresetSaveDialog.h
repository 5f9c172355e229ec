#pragma once

#include "ui/presets/PresetDialogBase.h"
#include "ui/presets/PresetTypeDropdownLookAndFeel.h"

/** The type code a save dialog's drop-down text stands for ("HARD_SAFETY" -> "SAFETY_COLUMN");
    other texts pass through unchanged. */
juce::String presetTypeFromDisplayName (const juce::String& displayName);

/** Asks for a new preset's name, type, limiter column (for the four limiter types) and an
    optional description, and hands them to onSave; it never writes anything itself.
    Message thread only. */
class CustomPresetSaveDialog : public PresetDialogBase,
                               public LocaleListener
{
public:
    using SaveCallback = std::function<void (const juce::String& name, const juce::String& typeCode, const juce::String& description, bool limiterOneColumn)>;

    explicit CustomPresetSaveDialog (const juce::String& title);
    ~CustomPresetSaveDialog() override;

    static std::unique_ptr<CustomPresetSaveDialog> show (juce::Component& parent, const juce::String& title, const juce::String& defaultName,
        const juce::String& presetGroupId, const juce::String& description, SaveCallback onSave, std::function<void()> onCancel);

    /** Preselects the type (and column) of a preset group id; unknown ids select nothing. */
    void selectPresetType (const juce::String& presetGroupId);

    SaveCallback onSave;
    std::function<void()> onCancel;

    juce::String getTitleText() const override { return title; }
    juce::String getMessageText() const override { return {}; }
    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextEditor& getDescriptionEditor() noexcept { return descriptionEditor; }
    juce::ComboBox& getTypeDropdown() noexcept { return typeDropdown; }
    juce::ToggleButton& getLimiterColumnToggle() noexcept { return limiterColumnToggle; }
    juce::Label& getSourceColumnLabel() noexcept { return sourceColumnLabel; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;

private:
    void typeChanged();
    void save();
    void cancel();
    void setColumnToggle (bool limiterOne);

    juce::String title;
    juce::Label nameLabel, typeLabel, descriptionLabel, sourceColumnLabel;
    juce::TextEditor nameEditor, descriptionEditor;
    juce::ComboBox typeDropdown;
    juce::ToggleButton limiterColumnToggle;
    juce::TextButton saveButton, cancelButton;
    PresetTypeDropdownLookAndFeel typeDropdownLookAndFeel;
};
