/*
 * Checks the sign-up and log-in dialog inside its overlay, and the two-factor dialog alone in a
 * plain host component. Input goes through the real fields and buttons, and the results are read
 * from error cards, callbacks, the server's request count and exact layout bounds. Clicks and
 * change notifications are delivered by the message loop, so tests pump it between acting and
 * checking. The one exception calls the click handlers directly to see what happens inside the
 * click itself.
 */
#include "ui/signin/SignInTestSupport.h"

#include "platform/ExternalLauncher.h"

using namespace SignInTest;
using AccountTest::pump;
using AccountTest::pumpUntil;

namespace
{
// Starts on the sign-up form of a complete overlay, so a dialog's request would really reach the
// test server and can be counted there.
struct SignupDialog : OverlayFixture
{
    void SetUp() override
    {
        OverlayFixture::SetUp();
        make();
        overlay->setStage (AuthLandingOverlay::SignUpForm);
    }

    // Sets all four fields without change notifications. Nothing is submitted; the caller clicks
    // the button.
    void fillSignup (const juce::String& name, const juce::String& email, const juce::String& password, const juce::String& confirm)
    {
        dialog().getFullNameField().setText (name, false);
        dialog().getEmailField().setText (email, false);
        dialog().getPasswordField().setText (password, false);
        dialog().getConfirmField().setText (confirm, false);
    }
};

// Needs no overlay and no server: the dialog reports through two callbacks, which are recorded in
// the fields below.
struct TwoFactorDialog : WidgetTest::WidgetFixture
{
    void SetUp() override
    {
        // The locale manager is a shared singleton and can still hold another test's language.
        // English is loaded because the tests compare with literal English texts.
        WidgetTest::WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    void TearDown() override
    {
        // The dialog goes first, while the base fixture's environment still exists.
        dialog.reset();
        WidgetTest::WidgetFixture::TearDown();
    }

    // Shows a new dialog and replaces the previous one, so a reference from an earlier call is
    // invalid afterwards. The host is sized first because the dialog's bounds are derived from it.
    TwoFactorAuthDialog& show (const juce::String& contactType = "email", int hostWidth = 900, int hostHeight = 700)
    {
        host.setSize (hostWidth, hostHeight);
        dialog = TwoFactorAuthDialog::showIn (
            host, "ada@example.com", [this] (const juce::String& code)
            {
                codes.add (code);
                // Records where the dialog was when the code arrived, to prove that it had already
                // left its host.
                parentAtCallback = dialog != nullptr ? dialog->getParentComponent() : nullptr;
            },
            [this]
            { ++cancels; },
            contactType);
        return *dialog;
    }

    // Sends one key press per character, carrying only the character and no key code, so the text
    // passes through the field's own input handling. The pump then delivers the change
    // notification that updates the Verify button.
    void type (const juce::String& keys)
    {
        for (auto c : keys)
            dialog->getCodeField().keyPressed (juce::KeyPress (0, juce::ModifierKeys(), c));
        WidgetTest::pump (5);
    }

    // Declared before the dialog, so it is destroyed after it.
    juce::Component host;
    std::unique_ptr<TwoFactorAuthDialog> dialog;
    juce::StringArray codes;
    // A marker that is never dereferenced. It differs from null, so finding null later shows that
    // the callback ran and saw no parent.
    juce::Component* parentAtCallback = reinterpret_cast<juce::Component*> (1);
    int cancels = 0;
};
} // namespace

TEST_F (SignupDialog, EveryFailedSignUpCheckGivesTheSameCardAndSendsNothing)
{
    const auto message = LocaleManager::getInstance().getText ("validation_enter_password");
    struct Case
    {
        const char *name, *email, *password, *confirm;
    };
    // One row for each way to fail: no name, no address, no password, no confirmation, and
    // passwords that differ only in the case of one letter.
    for (const auto& c : { Case { "", "a@x.org", "pw", "pw" }, Case { "Ada", "", "pw", "pw" }, Case { "Ada", "a@x.org", "", "" },
             Case { "Ada", "a@x.org", "pw", "" }, Case { "Ada", "a@x.org", "Secret1", "secret1" } })
    {
        fillSignup (c.name, c.email, c.password, c.confirm);
        dialog().getSignUpButton().triggerClick();
    pump (10);
        EXPECT_EQ (shownErrorMessage(), message) << c.name << "/" << c.email << "/" << c.confirm;
        EXPECT_EQ (dialog().getErrorDialog()->getTitleText(), "Signup Error");
        EXPECT_TRUE (dialog().getSignUpButton().isEnabled());
    }
    // Extra time for a request that might have been sent late; the count of 0 would mean little if
    // it were read at once.
    pump (50);
    EXPECT_EQ (server.getNumRequests(), 0);
}

TEST_F (SignupDialog, RejectedSignUpShowsTheReasonAndKeepsTheFields)
{
    // The card is expected to join the general sign-up text and the service's detail with a space.
    server.setReply (authPath + "register/", Reply::json (400, "{\"detail\": \"Email already registered.\"}"));
    fillSignup ("Ada", "ada@x.org", "p", "p"); // one character: the service decides
    dialog().getSignUpButton().triggerClick();
    pump (10);
    // The button comes back once the rejection has been handled. Its label must also have returned
    // from the progress text to the normal one.
    ASSERT_TRUE (pumpUntil ([this]
        { return dialog().getSignUpButton().isEnabled(); }));
    EXPECT_EQ (shownErrorMessage(), "Sign up failed. Please try again. Email already registered.");
    EXPECT_EQ (dialog().getSignUpButton().getButtonText(), "SIGN UP");
    EXPECT_EQ (dialog().getEmailField().getText(), "ada@x.org");
    EXPECT_EQ (server.getNumRequests(), 1);
}

TEST_F (SignupDialog, EmptyLogInFieldsAskForTheAddressAndKeepTheText)
{
    dialog().setMode (AuthSignupDialog::Mode::LogIn);
    int requested = 0;
    // Replaces the handler that would start a log-in, so a request from the dialog is counted here
    // and goes no further.
    dialog().onLoginRequested = [&requested] (const juce::String&, const juce::String&)
    { ++requested; };

    // Only the address is missing. The check must stop before the handler is called and must not
    // wipe the password already typed.
    dialog().getLoginPasswordField().setText ("only-password", false);
    dialog().getSignInButton().triggerClick();
    pump (10);
    EXPECT_EQ (shownErrorMessage(), "Please enter your email address.");
    EXPECT_EQ (dialog().getLoginPasswordField().getText(), "only-password");
    EXPECT_EQ (requested, 0);
    EXPECT_TRUE (dialog().getSignInButton().isEnabled());
}

TEST_F (SignupDialog, ShowTogglesUnmaskAndSurviveModeChanges)
{
    auto& d = dialog();
    d.getSignupShowToggle().triggerClick();
    pump (10);
    // A password character of 0 means the text is shown in clear. One toggle governs both sign-up
    // fields, while the log-in field keeps its mask.
    EXPECT_EQ (d.getPasswordField().getPasswordCharacter(), 0);
    EXPECT_EQ (d.getConfirmField().getPasswordCharacter(), 0);
    EXPECT_EQ (d.getLoginPasswordField().getPasswordCharacter(), (juce::juce_wchar) '*');
    EXPECT_EQ (d.getSignupShowToggle().getButtonText(), "HIDE");

    // Going to the other form and back must not reset the toggle; only clearForm does, restoring
    // label and mask together.
    d.setMode (AuthSignupDialog::Mode::LogIn);
    d.setMode (AuthSignupDialog::Mode::SignUp);
    EXPECT_TRUE (d.getSignupShowToggle().getToggleState());
    EXPECT_EQ (d.getPasswordField().getPasswordCharacter(), 0);

    d.clearForm();
    EXPECT_FALSE (d.getSignupShowToggle().getToggleState());
    EXPECT_EQ (d.getSignupShowToggle().getButtonText(), "SHOW");
    EXPECT_EQ (d.getPasswordField().getPasswordCharacter(), (juce::juce_wchar) '*');
}

TEST_F (SignupDialog, NarrowDialogGivesFieldsBesideTogglesNoWidth)
{
    auto& d = dialog();
    d.onModeChanged = nullptr; // the overlay would lay the dialog out again
    d.setBounds (0, 0, 120, 640); // column 60
    d.resized();
    // The toggle keeps its width of 60 and the field gets what is left. In the wide layout below a
    // column of 320 gives a field of 255, so toggle and gap take 65. A column of 60 would leave
    // -5, and the expected width is 0.
    EXPECT_EQ (d.getConfirmField().getWidth(), 0);
    EXPECT_EQ (d.getSignupShowToggle().getWidth(), 60);
    d.setMode (AuthSignupDialog::Mode::LogIn);
    EXPECT_EQ (d.getLoginPasswordField().getWidth(), 0);
    EXPECT_EQ (d.getLoginShowToggle().getWidth(), 60);

    // At a width of 480 both parts are centred: the tabs take 50 + 380 + 50 and the form column 80
    // + 320 + 80.
    d.setBounds (0, 0, 480, 640);
    d.setMode (AuthSignupDialog::Mode::SignUp);
    EXPECT_EQ (d.getModeTabStrip().getBounds(), juce::Rectangle<int> (50, 16, 380, 40));
    EXPECT_EQ (d.getModeTabStrip().selectedIndex, 0);
    EXPECT_EQ (d.getFullNameField().getBounds(), juce::Rectangle<int> (80, 94, 320, 34));
    EXPECT_EQ (d.getConfirmField().getBounds(), juce::Rectangle<int> (80, 274, 255, 34));
    EXPECT_EQ (d.getSignUpButton().getBounds(), juce::Rectangle<int> (80, 328, 320, 38));
}

TEST_F (SignupDialog, LinkTextsFollowTheLanguageInAllSevenTables)
{
    auto& d = dialog();
    for (const auto* code : { "en", "ru", "jp", "pt", "de", "es", "fr" })
    {
        SCOPED_TRACE (code);
        LocaleManager::getInstance().loadEmbeddedLanguage (code);
        // The open dialog is not rebuilt. It has to pick up the new language by itself, and the
        // pump gives that update time to arrive.
        pump (20);
        auto& locale = LocaleManager::getInstance();
        EXPECT_EQ (d.getSwitchToLoginLink().getButtonText(), locale.getText ("signupform_login_link"));
        EXPECT_EQ (d.getForgotPasswordLink().getTooltip(), locale.getText ("loginform_forgot_password_tooltip"));
        EXPECT_EQ (d.getSignUpButton().getButtonText(), locale.getText ("signupform_sign_up"));
        EXPECT_EQ (d.getModeTabStrip().labels[1], locale.getText ("authtabs_social"));
        EXPECT_EQ (d.getModeTabStrip().labels[2], locale.getText ("authtabs_login"));
        EXPECT_EQ (overlay->getTitleLabel()->getText(), locale.getText ("landingoverlay_title"));
        // Goes through texts that are not all visible at this moment. One that starts with a
        // bracket is treated as lacking a translation in the loaded table.
        for (const auto* key : { "signupform_login_link", "loginform_forgot_password_tooltip", "signupdialog_creating_account",
                 "signupdialog_signup_error_title", "validation_enter_password", "validation_enter_email_address", "landingoverlay_signup_failed",
                 "landingoverlay_login_failed", "landingoverlay_send_code_failed", "landingoverlay_verification_failed", "twofactor_phone",
                 "error_please_enter_digits", "authtabs_social" })
            EXPECT_FALSE (locale.getText (key).startsWith ("[")) << key;
        // Saves a picture for each language for viewing by eye; no check depends on it.
        WidgetTest::savePng (WidgetTest::snapshot (page), juce::String ("overlay-signup-") + code, "signin");
    }
}

// Guards against the password page being opened through a shell, where the address could run
// commands.
TEST_F (SignupDialog, ForgotPasswordOpensThroughTheLauncher)
{
    // Declared before the override that writes to it, so it outlives the override.
    juce::StringArray opened;
    // Stands in for the launcher within this scope: the target is recorded and true is returned to
    // the caller.
    ExternalLauncher::ScopedOverride recorder ([&opened] (const ExternalLauncher::Request& r)
        {
            opened.add (r.target);
            return true; });
    dialog().setMode (AuthSignupDialog::Mode::LogIn);
    dialog().getForgotPasswordLink().triggerClick();
    pump();
    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].startsWith ("https://"));
}

TEST_F (TwoFactorDialog, CodeFieldKeepsAtMostSixDigits)
{
    auto& d = show();
    // Letters are dropped as they are typed, so "1a2b" leaves "12", too short to enable Verify.
    type ("1a2b");
    EXPECT_EQ (d.getCodeField().getText(), "12");
    EXPECT_FALSE (d.getVerifyButton().isEnabled());

    d.getCodeField().clear();
    // Pasted text is filtered before it is cut: the digits are 1234567, of which the first six
    // stay. Cutting to six characters first would have left only "1234".
    d.getCodeField().insertTextAtCaret ("1a2 3b4 56 7"); // a paste
    WidgetTest::pump (5);
    EXPECT_EQ (d.getCodeField().getText(), "123456");
    EXPECT_TRUE (d.getVerifyButton().isEnabled());

    // Verify must follow the length downwards as well, so five digits disable it again.
    d.getCodeField().keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    WidgetTest::pump (5);
    EXPECT_EQ (d.getCodeField().getText(), "12345");
    EXPECT_FALSE (d.getVerifyButton().isEnabled());
}

TEST_F (TwoFactorDialog, ReturnDoesNotSubmitAndEscapeClearsSilently)
{
    auto& d = show();
    type ("123456");
    ASSERT_TRUE (d.getVerifyButton().isEnabled());
    // With six valid digits in place, Return must still neither send the code nor close the
    // dialog.
    d.getCodeField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    WidgetTest::pump (10);
    EXPECT_TRUE (codes.isEmpty());
    EXPECT_EQ (d.getParentComponent(), &host);

    d.getCodeField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    WidgetTest::pump (10);
    EXPECT_TRUE (d.getCodeField().isEmpty());
    EXPECT_TRUE (d.getVerifyButton().isEnabled()) << "no change notification";
    // Escape emptied the field without a notification, so Verify is still enabled from before. The
    // click therefore has to test the length itself and show the error without calling back.
    d.getVerifyButton().triggerClick();
    pump (10);
    WidgetTest::pump (5);
    EXPECT_TRUE (d.getErrorLabel().isVisible());
    EXPECT_EQ (d.getErrorLabel().getText(), "Please enter all 6 digits");
    EXPECT_TRUE (codes.isEmpty());
}

TEST_F (TwoFactorDialog, OneCallbackPostedAfterLeaving)
{
    auto& d = show();
    type ("654321");
    // Calling onClick directly runs the handler before the next line, unlike triggerClick, so the
    // state between the click and the posted callback can be checked.
    d.getVerifyButton().onClick();
    EXPECT_EQ (d.getParentComponent(), nullptr) << "left before the callback";
    EXPECT_TRUE (codes.isEmpty()) << "posted, not called inside the click";
    // Cancelling after the code has been accepted must have no effect: one code arrives and the
    // cancel count stays 0. The fixture still owns the dialog, so it can be used after leaving the
    // host.
    d.getCancelButton().onClick();
    WidgetTest::pump (10);
    EXPECT_EQ (codes, juce::StringArray ("654321"));
    EXPECT_EQ (parentAtCallback, nullptr);
    EXPECT_EQ (cancels, 0);
}

TEST_F (TwoFactorDialog, WordingAndSizeFollowContactAndHost)
{
    struct Case
    {
        const char* contact;
        const char* ending;
    };
    // "sms" and "phone" in any mix of case give the phone wording. Other values, including an
    // empty or unknown one, fall back to email.
    for (const auto& c : { Case { "sms", "phone number" }, Case { "PHONE", "phone number" }, Case { "Sms", "phone number" },
             Case { "", "email" }, Case { "email", "email" }, Case { "whatsapp", "email" } })
        EXPECT_TRUE (show (c.contact).getInstructionLabel().getText().endsWith (c.ending)) << c.contact;

    // A small host limits the dialog to itself less 16 on each side: 420 - 32 = 388 and 300 - 32 =
    // 268. This must be checked before the next show call, which destroys the dialog.
    auto& small = show ("email", 420, 300);
    EXPECT_EQ (small.getBounds(), juce::Rectangle<int> (16, 16, 388, 268));
    auto& large = show ("email", 900, 700);
    // With enough room the dialog has its full size of 400 by 450 and is centred: (900 - 400) / 2
    // = 250 and (700 - 450) / 2 = 125. The bounds below are relative to the dialog, where the code
    // field is centred as 60 + 280 + 60.
    EXPECT_EQ (large.getBounds(), juce::Rectangle<int> (250, 125, 400, 450));
    EXPECT_EQ (large.getCodeField().getBounds(), juce::Rectangle<int> (60, 185, 280, 50));
    EXPECT_EQ (large.getVerifyButton().getBounds(), juce::Rectangle<int> (125, 305, 150, 40));
    WidgetTest::savePng (WidgetTest::snapshot (large), "two-factor-dialog", "signin");
}
