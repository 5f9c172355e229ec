#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/DialogPillButtonLookAndFeel.h"
#include "ui/signin/OAuthBrowserFlow.h"
#include "ui/signin/QrCodeComponent.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Signs the program in from a phone already signed in to the companion app: shows a device
    code as a QR code with numbered steps and waits while the phone approves. One of onSignedIn
    and onCancelled is posted, once, after the dialog has left its parent. Message thread only.
*/
class PhoneSignInDialog : public juce::Component,
                          public Theme::ThemeRefreshable,
                          private LocaleListener
{
public:
    struct Callbacks
    {
        std::function<void (const social::SignInResult&)> onSignedIn;
        std::function<void()> onCancelled;
    };

    enum class State
    {
        Starting = 0,
        Waiting = 1,
        Approved = 2,
        Expired = 3,
        Denied = 4,
        Failed = 5
    };

    PhoneSignInDialog (const juce::String& deviceLabel, Callbacks callbacks);
    ~PhoneSignInDialog() override;

    static int titleHeight (int width);
    static int bodyHeight (int width);
    static int stepsHeight (int width);
    static juce::String stepsText();

    /** (Re)starts the sign-in with a new code; also the New code button. */
    void startSession();

    State getState() const noexcept { return state; }
    QrCodeComponent& getSignInCode() noexcept { return signInCode; }
    QrCodeComponent& getAppCode() noexcept { return appCode; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::Label& getCodeLabel() noexcept { return codeLabel; }
    juce::TextButton& getNewCodeButton() noexcept { return newCodeButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    OAuthBrowserFlow& getFlow() noexcept { return flow; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;

private:
    void showCode (const AuthTaskDispatcher::DeviceCodeSession& session);
    void handleResult (const social::SignInResult& result);
    void setState (State newState);
    void cancel();
    void deliverSignedIn (const social::SignInResult& result);
    void refreshTexts();
    void applyColours();
    void localeChanged() override;

    juce::String deviceLabel;
    Callbacks callbacks;
    OAuthBrowserFlow flow;
    State state = State::Starting;
    juce::String userCode;
    juce::Label titleLabel, bodyLabel, codeLabel, statusLabel, stepsLabel, getAppLabel;
    QrCodeComponent signInCode, appCode;
    juce::TextButton newCodeButton, cancelButton;
    DialogPillButtonLookAndFeel buttonLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhoneSignInDialog)
};
