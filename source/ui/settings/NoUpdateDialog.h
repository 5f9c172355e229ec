#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The short "up to date" card a manual update check shows over the editor.

    It closes on OK or by itself after closeDelayMs: it then leaves its parent and posts onClose;
    its owner deletes it. Its timer is its own and dies with it, so nothing outlives the editor.
    Message thread only.
*/
class NoUpdateDialog : public juce::Component,
                       private juce::Timer
{
public:
    static constexpr int closeDelayMs = 3000;

    explicit NoUpdateDialog (const juce::String& versionText);
    ~NoUpdateDialog() override;

    /** Posted (once) when the card has closed itself. */
    std::function<void()> onClose;

    /** Leaves the parent and posts onClose; later calls do nothing. */
    void close();

    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getMessageLabel() const noexcept { return messageLabel; }
    juce::TextButton& getOkButton() noexcept { return okButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;

    juce::Label titleLabel, messageLabel;
    juce::TextButton okButton;
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoUpdateDialog)
};
