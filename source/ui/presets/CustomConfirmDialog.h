#pragma once

#include "ui/presets/PresetDialogBase.h"

/** A yes/no question whose title, message and button texts the caller gives; the answer goes
    to onResult (true when confirmed). Message thread only. */
class CustomConfirmDialog : public PresetDialogBase
{
public:
    CustomConfirmDialog (const juce::String& title, const juce::String& message, const juce::String& confirmText, const juce::String& cancelText);

    static std::unique_ptr<CustomConfirmDialog> show (juce::Component& parent, const juce::String& title, const juce::String& message,
        std::function<void (bool)> onResult, const juce::String& confirmText, const juce::String& cancelText);

    std::function<void (bool)> onResult;

    juce::String getTitleText() const override { return title; }
    juce::String getMessageText() const override { return message; }
    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    bool isNarrow() const noexcept { return getWidth() < 380; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void answer (bool confirmed);

    juce::String title, message;
    juce::TextButton confirmButton, cancelButton;
};
