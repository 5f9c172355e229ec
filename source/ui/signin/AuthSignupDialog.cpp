/*
 * Builds the sign-up and log-in forms once and sends what the user enters on its way. Sign-up
 * calls the session directly and hands a good reply to onSignupSuccess; log-in passes the
 * credentials to onLoginRequested and stays in flight until finishLogin is called. setMode
 * switches between the forms and ends a running social sign-in when leaving that card. While a
 * request runs, its button is disabled and a flag is set, and the completion undoes both. Errors
 * from either form go through showError, which keeps one card at a time on the topmost component.
 */
#include "ui/signin/AuthSignupDialog.h"

#include "platform/ExternalLauncher.h"
#include "ui/signin/SignInAddresses.h"
#include "ui/signin/SignInColours.h"

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

// Labels take no mouse clicks, so a click on one goes to whatever lies behind it.
void setUpLabel (LabelComponent& label, float height, juce::uint8 alpha)
{
    label.setTextColour (SignInColours::primaryText.get().withAlpha (alpha));
    label.setJustification (juce::Justification::centredLeft);
    label.setFont (juce::Font (height, juce::Font::plain));
    label.clearCustomFont();
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

AuthSignupDialog::ForgotPasswordLink::ForgotPasswordLink()
    : juce::HyperlinkButton ({}, juce::URL (SignInAddresses::passwordResetPage()))
{
}

void AuthSignupDialog::ForgotPasswordLink::clicked()
{
    // Replaces the base class's own way of opening the link, which is not called. toString (false)
    // leaves out any query parameters, so the address must work without them.
    ExternalLauncher::openAddress (getURL().toString (false));
}

AuthSignupDialog::AuthSignupDialog (juce::Component*, LoginUtilities& s)
    : session (s)
{
    setName ("AuthSignupDialog");

    linkLook.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    linkLook.setColour (juce::TextButton::textColourOffId, SignInColours::primaryText.get());
    linkLook.setColour (juce::TextButton::textColourOnId, SignInColours::primaryText.get());
    actionLook.setColour (juce::TextButton::buttonColourId, SignInColours::dialogBackground.get());
    actionLook.setColour (juce::TextButton::textColourOffId, SignInColours::primaryText.get());
    actionLook.setColour (juce::TextButton::textColourOnId, SignInColours::primaryText.get());

    setupSignupComponents();
    setupLoginComponents();
    // Escape reaches the overlay, which leaves the sign-in.
    for (auto* field : { &fullNameField, &emailField, &passwordField, &confirmField, &loginEmailField, &loginPasswordField })
        field->setEscapeAndReturnKeysConsumed (false);
    setupSocialComponents();

    // Building the dialog changes the session: cloudSyncMode is on afterwards, whatever it was
    // before.
    session.cloudSyncMode = true;

    signUpButton.setEnabled (true);
    signInButton.setEnabled (true);
    applyThemeColours();
    // Registered last, when the controls that show translated texts exist.
    LocaleManager::getInstance().addListener (this);
}

AuthSignupDialog::~AuthSignupDialog()
{
    // Unregistered first, so no language change reaches a dialog that is being taken apart. The
    // cards and the running social sign-in end next, while the rest of the dialog is still whole.
    LocaleManager::getInstance().removeListener (this);
    errorDialog.reset();
    socialCoordinator.cancel();
    phoneDialog.reset();
    hiddenEmailNotice.reset();
    // A JUCE look-and-feel must not be destroyed while a component still uses it; detaching the
    // buttons here makes the order of the members irrelevant. The loop calls through every
    // pointer, so socialCancelButton must still be held at this point.
    for (auto* button : { &signUpButton, &signInButton, &switchToLoginLink, &backToSignupLink, socialCancelButton.get() })
        button->setLookAndFeel (nullptr);
}

void AuthSignupDialog::setupSignupComponents()
{
    for (auto* label : { &fullNameLabel, &emailLabel, &passwordLabel, &confirmLabel })
        setUpLabel (*label, label == &passwordLabel ? 16.0f : 14.0f, 255);
    fullNameLabel.setText (text ("signupform_full_name"));
    emailLabel.setText (text ("signupform_email"));
    passwordLabel.setText (text ("signupform_password"));
    confirmLabel.setText (text ("signupform_confirm_password"));

    requirementsCaption.setText (text ("signupform_password_requirements"));
    setUpLabel (requirementsCaption, 12.0f, 209);
    requirementsList.setText (requirementsText());
    requirementsList.setFont (juce::Font (12.0f, juce::Font::plain));
    requirementsList.setTextColour (SignInColours::primaryText.get().withAlpha ((juce::uint8) 184));
    requirementsList.setJustification (juce::Justification::centredLeft);
    requirementsList.setInterceptsMouseClicks (false, false);

    applyPlaceholders();

    signupShowToggle.setToggleTexts (text ("signupform_show"), text ("signupform_hide"));
    // One toggle governs both password fields of the sign-up form, so the password and its
    // confirmation are shown or hidden together.
    signupShowToggle.onClick = [this]
    {
        signupShowToggle.refreshText();
        updateSignupPasswordMasking();
    };

    signUpButton.setButtonText (text ("signupform_sign_up"));
    signUpButton.setLookAndFeel (&actionLook);
    signUpButton.onClick = [this]
    { onSignup(); };

    switchToLoginLink.setButtonText (text ("loginform_sign_in"));
    switchToLoginLink.setLookAndFeel (&linkLook);
    switchToLoginLink.onClick = [this]
    { setMode (Mode::LogIn); };

    // These controls start visible, while the log-in controls are added hidden. A control added
    // here belongs in setSignupComponentsVisible too, or it stays on screen when the form is
    // hidden.
    for (auto* c : std::initializer_list<juce::Component*> { &fullNameLabel, &fullNameField, &emailLabel, &emailField, &passwordLabel,
             &passwordField, &confirmLabel, &confirmField, &signupShowToggle, &signUpButton, &switchToLoginLink, &requirementsCaption,
             &requirementsList })
        addAndMakeVisible (*c);
}

void AuthSignupDialog::setupLoginComponents()
{
    setUpLabel (loginEmailLabel, 14.0f, 255);
    setUpLabel (loginPasswordLabel, 14.0f, 255);
    loginEmailLabel.setText (text ("signupform_email"));
    loginPasswordLabel.setText (text ("signupform_password"));

    loginShowToggle.setToggleTexts (text ("signupform_show"), text ("signupform_hide"));
    loginShowToggle.onClick = [this]
    {
        loginShowToggle.refreshText();
        updateLoginPasswordMasking();
    };

    signInButton.setButtonText (text ("loginform_sign_in"));
    signInButton.setLookAndFeel (&actionLook);
    signInButton.onClick = [this]
    { onLogin(); };
    // Return in either log-in field signs in, as the button does.
    loginEmailField.onReturnKey = [this]
    {
        // onLogin does not look at the button itself. Without this test, Return during a running
        // log-in would bring up the error for the password field just emptied, or send a second
        // request if it had been filled again.
        if (signInButton.isEnabled())
            onLogin();
    };
    // Copies the handler, so a later change to the e-mail field's handler does not reach the
    // password field.
    loginPasswordField.onReturnKey = loginEmailField.onReturnKey;

    backToSignupLink.setButtonText (text ("loginform_back_to_signup"));
    backToSignupLink.setLookAndFeel (&linkLook);
    backToSignupLink.onClick = [this]
    { setMode (Mode::SignUp); };

    forgotPasswordLink.setButtonText (text ("loginform_forgot_password"));
    forgotPasswordLink.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xff4a90e2));
    forgotPasswordLink.setFont (juce::Font (14.0f, juce::Font::plain), false, juce::Justification::centred);

    // addChildComponent leaves the visibility alone, and a new component is hidden, so the log-in
    // form does not show until setLoginComponentsVisible (true).
    for (auto* c : std::initializer_list<juce::Component*> { &loginEmailLabel, &loginPasswordLabel, &loginEmailField, &loginPasswordField,
             &loginShowToggle, &signInButton, &backToSignupLink, &forgotPasswordLink })
        addChildComponent (*c);
}

juce::String AuthSignupDialog::requirementsText() const
{
    // Puts the four rules on two lines, two to a line with a bullet between them, so the list
    // needs the height of two text lines in every language.
    const auto separator = juce::String (" ") + juce::String::charToString (0x2022) + " ";
    return text ("signupform_req_length") + separator + text ("signupform_req_uppercase") + "\n" + text ("signupform_req_lowercase")
           + separator + text ("signupform_req_number");
}

void AuthSignupDialog::applyPlaceholders()
{
    // White with alpha 0xcc, which is 204 / 255 or 80 percent, keeps the hints apart from fully
    // opaque text.
    const juce::Colour colour (0xccffffff);
    fullNameField.setPlaceholder (text ("signupform_full_name_placeholder"), colour);
    emailField.setPlaceholder (text ("signupform_email_placeholder"), colour);
    passwordField.setPlaceholder (text ("signupform_password_placeholder"), colour);
    confirmField.setPlaceholder (text ("signupform_confirm_password_placeholder"), colour);
    loginEmailField.setPlaceholder (text ("signupform_email_placeholder"), colour);
    loginPasswordField.setPlaceholder (text ("signupform_password_placeholder"), colour);
}

//==============================================================================
void AuthSignupDialog::setMode (Mode newMode)
{
    // Leaving the card ends a running browser or phone sign-in, so two never run at once.
    if (mode == Mode::Social && newMode != Mode::Social)
        abandonSocialSignIn();

    // Stored only after the social sign-in was abandoned, and before the layout and the callback,
    // so both can rely on the new mode. Setting the current mode again still lays out and calls
    // onModeChanged.
    mode = newMode;
    resized();
    repaint();
    if (onModeChanged)
        onModeChanged();
}

void AuthSignupDialog::setSignupComponentsVisible (bool v)
{
    for (auto* c : std::initializer_list<juce::Component*> { &fullNameLabel, &fullNameField, &emailLabel, &emailField, &passwordLabel,
             &passwordField, &confirmLabel, &confirmField, &signupShowToggle, &signUpButton, &switchToLoginLink, &requirementsCaption,
             &requirementsList })
        c->setVisible (v);
}

// Must list the same controls as setupLoginComponents, for the same reason as its sign-up
// counterpart.
void AuthSignupDialog::setLoginComponentsVisible (bool v)
{
    for (auto* c : std::initializer_list<juce::Component*> { &loginEmailLabel, &loginPasswordLabel, &loginEmailField, &loginPasswordField,
             &loginShowToggle, &signInButton, &backToSignupLink, &forgotPasswordLink })
        c->setVisible (v);
}

// Empties the fields of both forms, not just the one on screen, so no password typed in the other
// form is left behind.
void AuthSignupDialog::clearForm()
{
    for (auto* field : { &fullNameField, &emailField, &passwordField, &confirmField, &loginEmailField, &loginPasswordField })
    {
        field->clear();
    }
    // The toggles change without a notification, so their click handlers do not run and the
    // masking has to be brought into line by the two calls below.
    signupShowToggle.setSelected (false, juce::dontSendNotification);
    loginShowToggle.setSelected (false, juce::dontSendNotification);
    updateSignupPasswordMasking();
    updateLoginPasswordMasking();
}

void AuthSignupDialog::updateSignupPasswordMasking()
{
    // A password character of 0 makes a JUCE text editor show plain text. Both fields are compared
    // with the wanted mask, so an unchanged one is only repainted.
    const juce::juce_wchar mask = signupShowToggle.getToggleState() ? 0 : '*';
    for (auto* field : { &passwordField, &confirmField })
    {
        if (field->getPasswordCharacter() != mask)
            field->setPasswordCharacter (mask);
        field->repaint();
    }
}

void AuthSignupDialog::updateLoginPasswordMasking()
{
    const juce::juce_wchar mask = loginShowToggle.getToggleState() ? 0 : '*';
    if (loginPasswordField.getPasswordCharacter() != mask)
        loginPasswordField.setPasswordCharacter (mask);
    loginPasswordField.repaint();
}

//==============================================================================
void AuthSignupDialog::onSignup()
{
    const auto fullName = fullNameField.getText();
    const auto email = emailField.getText();
    const auto password = passwordField.getText();
    const auto confirmation = confirmField.getText();

    // Only empty fields and a differing confirmation are caught here, before anything is sent. The
    // rules from requirementsText are not tested at this point; a refusal by the service comes
    // back through handleSignupResult.
    if (fullName.isEmpty() || email.isEmpty() || password.isEmpty() || confirmation.isEmpty() || confirmation != password)
    {
        showError (text ("validation_enter_password"));
        return;
    }

    // Flag, button state and caption belong together: handleSignupResult resets all three.
    signupInFlight = true;
    signUpButton.setEnabled (false);
    signUpButton.setButtonText (text ("signupdialog_creating_account"));

    juce::Component::SafePointer<AuthSignupDialog> safe (this);
    // The entered values travel with the request as copies, so the result names the account that
    // was asked for even if the fields are edited in the meantime.
    session.signup (fullName, email, password, [safe, fullName, email, password] (bool ok, juce::String reply)
        { juce::MessageManager::callAsync ([safe, ok, reply, fullName, email, password]
              {
                  if (auto* dialog = safe.getComponent())
                      dialog->handleSignupResult (ok, reply, fullName, email, password); }); });
}

void AuthSignupDialog::handleSignupResult (bool ok, const juce::String& reply, const juce::String& fullName, const juce::String& email,
    const juce::String& password)
{
    // A dialog already taken off its parent ignores the answer: it neither reports a success nor
    // opens an error card.
    if (getParentComponent() == nullptr)
        return;

    signupInFlight = false;
    signUpButton.setEnabled (true);
    signUpButton.setButtonText (text ("signupform_sign_up"));

    if (ok)
    {
        // The fields can be emptied before the callback because name, e-mail and password are
        // handed on from the arguments, not read from the form.
        clearForm();
        // The owner takes the session over and stores the profile with it.
        if (onSignupSuccess)
            onSignupSuccess (fullName, email, password, reply);
        return;
    }

    // The reply of a failure is the service's reason or a fixed text, never a credential.
    showError (text ("landingoverlay_signup_failed") + " " + reply);
}

void AuthSignupDialog::onLogin()
{
    const auto email = loginEmailField.getText();
    const auto password = loginPasswordField.getText();

    // Checked before anything is cleared, so an incomplete form keeps what was typed.
    if (email.isEmpty() || password.isEmpty())
    {
        showError (text ("validation_enter_email_address"));
        return;
    }

    // The password leaves the form at once; the e-mail stays until the log-in succeeds, so a
    // failed attempt needs only the password again.
    loginPasswordField.clear();
    // Set before the request is handed over, so a handler that calls finishLogin at once is not
    // overruled by these two lines afterwards.
    loginInFlight = true;
    signInButton.setEnabled (false);

    // With no handler nobody would ever call finishLogin, and the button would stay disabled.
    if (onLoginRequested)
        onLoginRequested (email, password);
    else
        finishLogin (false);
}

// The owner must call this once for every onLoginRequested, whatever the outcome. On false only
// the button and the flag are restored and the e-mail stays in its field.
void AuthSignupDialog::finishLogin (bool succeeded)
{
    loginInFlight = false;
    signInButton.setEnabled (true);
    if (succeeded)
        clearForm();
}

void AuthSignupDialog::showError (const juce::String& message)
{
    // Closes the previous card first, so repeated errors do not pile up.
    errorDialog.reset();

    juce::Component* top = this;
    // The card goes on the topmost ancestor so that it covers more than the dialog's own area; a
    // dialog without a parent carries it itself.
    while (top->getParentComponent() != nullptr)
        top = top->getParentComponent();

    errorDialog = CustomErrorDialog::show (*top, text ("signupdialog_signup_error_title"), message, {});
    // Focus can be taken only by a component that is on screen, so a card that was not created or
    // not attached is left alone.
    if (errorDialog != nullptr && errorDialog->getParentComponent() != nullptr)
    {
        errorDialog->toFront (true);
        errorDialog->grabKeyboardFocus();
        errorDialog->setAlwaysOnTop (true);
    }
}
