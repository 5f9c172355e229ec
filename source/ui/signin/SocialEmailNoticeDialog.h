#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/DialogPillButtonLookAndFeel.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Tells the user that the provider gave the account a hidden relay address, shows it with a
    Copy button, and completes the sign-in only once acknowledged. onDone is posted once, after
    the dialog has left its parent. Message thread only.
*/
class SocialEmailNoticeDialog : public juce::Component,
                                public Theme::ThemeRefreshable,
                                private LocaleListener,
                                private juce::Timer
{
public:
    SocialEmailNoticeDialog (const juce::String& email, std::function<void()> onDone);
    ~SocialEmailNoticeDialog() override;

    static int preferredHeight (int width);
    static int titleHeight (int width);

    juce::TextButton& getDoneButton() noexcept { return doneButton; }
    juce::TextButton& getCopyButton() noexcept { return copyButton; }
    juce::Label& getAddressLabel() noexcept { return addressLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;

private:
    void copyAddress();
    void acknowledge();
    void refreshTexts();
    void applyColours();
    void localeChanged() override;
    void timerCallback() override;

    juce::String email;
    std::function<void()> onDone;
    bool copied = false;
    juce::Label titleLabel, bodyLabel, addressLabel;
    juce::TextButton doneButton, copyButton;
    DialogPillButtonLookAndFeel buttonLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SocialEmailNoticeDialog)
};
