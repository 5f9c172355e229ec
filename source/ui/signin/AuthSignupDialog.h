#pragma once

#include "account/LoginUtilities.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/CustomErrorDialog.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/LabelComponent.h"
#include "ui/signin/AuthModeTabStrip.h"
#include "ui/signin/PhoneSignInDialog.h"
#include "ui/signin/SocialEmailNoticeDialog.h"
#include "ui/signin/SocialSignInCoordinator.h"
#include "ui/signin/SignupActionButtonLookAndFeel.h"
#include "ui/signin/StyledText.h"
#include "ui/signin/TransparentTextEditor.h"
#include "ui/signin/UnderlinedTextLinkLookAndFeel.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The card in which a signed-out user creates an account or signs in with e-mail and
    password. Log-in is handed to the owner (which runs it and reports back through
    finishLogin); sign-up runs here through the session's signup and reports through
    onSignupSuccess. Errors show in a "Signup Error" card over the top-level component; no
    password or token is ever put into one. Message thread only.
*/
class AuthSignupDialog : public juce::Component,
                         public Theme::ThemeRefreshable,
                         private LocaleListener
{
public:
    enum class Mode
    {
        SignUp,
        LogIn,
        Social
    };

    AuthSignupDialog (juce::Component* owner, LoginUtilities& session);
    ~AuthSignupDialog() override;

    /** (full name, e-mail, password, reply) after the service created the account. */
    std::function<void (const juce::String&, const juce::String&, const juce::String&, const juce::String&)> onSignupSuccess;
    /** (e-mail, password) when SIGN IN was pressed with both fields filled. */
    std::function<void (const juce::String&, const juce::String&)> onLoginRequested;
    std::function<void()> onModeChanged;

    void setMode (Mode newMode);
    Mode getMode() const noexcept { return mode; }

    void setSignupComponentsVisible (bool shouldBeVisible);
    void setLoginComponentsVisible (bool shouldBeVisible);

    /** Empties every field and turns both SHOW toggles off. */
    void clearForm();

    /** The owner's answer to a log-in it was handed: SIGN IN is enabled again; a success
        empties the form, a failure keeps the typed e-mail. */
    void finishLogin (bool succeeded);
    bool isLoginInFlight() const noexcept { return loginInFlight; }

    /** Shows the "Signup Error" card with the message over the top-level component. */
    void showError (const juce::String& message);
    CustomErrorDialog* getErrorDialog() const noexcept { return errorDialog.get(); }

    void refreshTheme() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // The forms' parts, reachable for the owner's focus handling and for tests.
    TransparentTextEditor& getFullNameField() noexcept { return fullNameField; }
    TransparentTextEditor& getEmailField() noexcept { return emailField; }
    TransparentTextEditor& getPasswordField() noexcept { return passwordField; }
    TransparentTextEditor& getConfirmField() noexcept { return confirmField; }
    TransparentTextEditor& getLoginEmailField() noexcept { return loginEmailField; }
    TransparentTextEditor& getLoginPasswordField() noexcept { return loginPasswordField; }
    HorizontalButton& getSignupShowToggle() noexcept { return signupShowToggle; }
    HorizontalButton& getLoginShowToggle() noexcept { return loginShowToggle; }
    juce::TextButton& getSignUpButton() noexcept { return signUpButton; }
    juce::TextButton& getSignInButton() noexcept { return signInButton; }
    juce::TextButton& getSwitchToLoginLink() noexcept { return switchToLoginLink; }
    juce::TextButton& getBackToSignupLink() noexcept { return backToSignupLink; }
    juce::HyperlinkButton& getForgotPasswordLink() noexcept { return forgotPasswordLink; }
    AuthModeTabStrip& getModeTabStrip() noexcept { return modeTabStrip; }
    StyledText& getRequirementsList() noexcept { return requirementsList; }

    // The social card.
    void beginSocialSignIn (social::Provider provider);
    void cancelSocialSignIn();
    /** Ends a running browser or phone sign-in, closing the phone dialog; a relay-address notice
        stays, as that sign-in has already succeeded. */
    void abandonSocialSignIn();
    void beginPhoneSignIn();
    bool isSocialBusy() const noexcept { return socialBusy; }
    HorizontalButton* getAppleButton() const noexcept { return appleButton.get(); }
    HorizontalButton* getGoogleButton() const noexcept { return googleButton.get(); }
    HorizontalButton* getPhoneButton() const noexcept { return phoneButton.get(); }
    StyledText* getSocialStatus() const noexcept { return socialStatus.get(); }
    StyledText* getSocialHeadline() const noexcept { return socialHeadline.get(); }
    juce::TextButton* getSocialCancelButton() const noexcept { return socialCancelButton.get(); }
    SocialSignInCoordinator& getSocialCoordinator() noexcept { return socialCoordinator; }
    PhoneSignInDialog* getPhoneDialog() const noexcept { return phoneDialog.get(); }
    SocialEmailNoticeDialog* getHiddenEmailNotice() const noexcept { return hiddenEmailNotice.get(); }
    LabelComponent& getRequirementsCaption() noexcept { return requirementsCaption; }

private:
    /** Opens its address through the launcher, never through a shell. */
    class ForgotPasswordLink : public juce::HyperlinkButton
    {
    public:
        ForgotPasswordLink();
        void clicked() override;
    };

    void setupSignupComponents();
    void setupLoginComponents();
    void updateSignupPasswordMasking();
    void updateLoginPasswordMasking();
    void onSignup();
    void onLogin();
    void handleSignupResult (bool ok, const juce::String& reply, const juce::String& fullName, const juce::String& email,
        const juce::String& password);
    void layoutSignupForm (juce::Rectangle<int> column);
    void layoutLoginForm (juce::Rectangle<int> column);
    void localeChanged() override;
    void applyLocaleTexts();
    void applyThemeColours();
    void applyPlaceholders();
    juce::String requirementsText() const;

    void setupSocialComponents();
    void applySocialTexts();
    void layoutSocialCard (juce::Rectangle<int> area);
    void setSocialComponentsVisible (bool show);
    void setSocialBusy (bool busy, const juce::String& status, bool cancellable);
    void fitSocialStatusFont();
    std::unique_ptr<HorizontalButton> makeProviderButton (const juce::String& svg);
    void handleSocialSignInResult (const social::SignInResult& result);
    void proceedAfterSocialSignIn (const juce::String& token, const juce::String& refreshToken, const juce::String& email,
        const juce::String& fullName);
    void finishSocialSignIn (const juce::String& token, const juce::String& refreshToken, const juce::String& email,
        const juce::String& fullName);
    juce::Component& topLevel();

    LoginUtilities& session;
    Mode mode = Mode::SignUp;

    UnderlinedTextLinkLookAndFeel linkLook;
    SignupActionButtonLookAndFeel actionLook;

    LabelComponent fullNameLabel, emailLabel, passwordLabel, confirmLabel;
    TransparentTextEditor fullNameField { "fullNameField", 0 };
    TransparentTextEditor emailField { "emailField", 0 };
    TransparentTextEditor passwordField { "passwordField", '*' };
    TransparentTextEditor confirmField { "confirmPasswordField", '*' };
    HorizontalButton signupShowToggle { "signupShowToggle" };
    juce::TextButton signUpButton;
    juce::TextButton switchToLoginLink;
    LabelComponent requirementsCaption;
    StyledText requirementsList;

    LabelComponent loginEmailLabel, loginPasswordLabel;
    TransparentTextEditor loginEmailField { "loginEmailField", 0 };
    TransparentTextEditor loginPasswordField { "loginPasswordField", '*' };
    HorizontalButton loginShowToggle { "loginShowToggle" };
    juce::TextButton signInButton;
    ForgotPasswordLink forgotPasswordLink;
    juce::TextButton backToSignupLink;

    AuthModeTabStrip modeTabStrip;
    std::unique_ptr<StyledText> socialHeadline;
    std::unique_ptr<HorizontalButton> appleButton, googleButton;
    std::unique_ptr<StyledText> socialStatus;
    std::unique_ptr<juce::TextButton> socialCancelButton;
    std::unique_ptr<StyledText> socialFootnote;
    SocialSignInCoordinator socialCoordinator;
    bool socialBusy = false;
    bool socialCancellable = false;
    std::unique_ptr<HorizontalButton> phoneButton;
    std::unique_ptr<PhoneSignInDialog> phoneDialog;
    std::unique_ptr<SocialEmailNoticeDialog> hiddenEmailNotice;

    std::unique_ptr<CustomErrorDialog> errorDialog;
    juce::Point<int> mouseDownPosition;
    bool loginInFlight = false;
    bool signupInFlight = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuthSignupDialog)
};
