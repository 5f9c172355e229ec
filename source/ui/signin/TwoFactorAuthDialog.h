#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/DialogPillButtonLookAndFeel.h"
#include "ui/signin/OTPInputField.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Takes the six-digit sign-in code the service sent by e-mail or text message and hands it to
    the owner, which checks it. Verify acts only at six digits; Resend asks for a new code.
    At most one of onVerify and onCancel is called, once, posted after the dialog has left its
    parent, so the owner may delete it there. Message thread only.
*/
class TwoFactorAuthDialog : public juce::Component,
                            public Theme::ThemeRefreshable,
                            private LocaleListener
{
public:
    TwoFactorAuthDialog (const juce::String& email, bool twoFactorEnabled, std::function<void (const juce::String&)> onVerify,
        std::function<void()> onCancel, const juce::String& contactType);
    ~TwoFactorAuthDialog() override;

    /** Builds the dialog, adds it centred to the host (at most the host less 32 px each way)
        in front with the focus in the code field. */
    static std::unique_ptr<TwoFactorAuthDialog> showIn (juce::Component& host, const juce::String& email,
        std::function<void (const juce::String&)> onVerify, std::function<void()> onCancel, const juce::String& contactType);

    /** The wording of the contact: phone for "sms" or "phone" (any case), else e-mail. */
    juce::String contactMethodText() const;

    OTPInputField& getCodeField() noexcept { return *codeField; }
    juce::TextButton& getVerifyButton() noexcept { return verifyButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::TextButton& getResendButton() noexcept { return resendButton; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getInstructionLabel() noexcept { return instructionLabel; }
    juce::Label& getEmailLabel() noexcept { return emailLabel; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::Label& getErrorLabel() noexcept { return errorLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;

private:
    void handleCodeChanged (const juce::String& text);
    void submitCode();
    void cancel();
    void resendVerificationCode();
    void setStatus (bool enabled);
    void applyColours();
    void refreshTexts();
    void localeChanged() override;

    juce::Label titleLabel, instructionLabel, emailLabel, statusLabel, errorLabel;
    std::unique_ptr<OTPInputField> codeField;
    juce::TextButton verifyButton, cancelButton, resendButton;
    DialogPillButtonLookAndFeel buttonLook;
    bool busy = false;
    juce::String email;
    bool twoFactorEnabled = true;
    juce::String contactType;
    std::function<void (const juce::String&)> onVerify;
    std::function<void()> onCancel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoFactorAuthDialog)
};
