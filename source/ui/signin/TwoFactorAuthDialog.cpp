/*
 * Collects the sign-in code and passes it on once. Each edit runs through handleCodeChanged, which
 * strips what is not a digit and switches Verify; submitCode and cancel then both empty the two
 * callbacks, take the dialog off its parent and post the one that was chosen. A resend leaves the
 * dialog open and reports back through a SafePointer, because the answer can arrive after the
 * dialog is gone. Texts and colours are copied into the child components, so a language or theme
 * change has to run refreshTexts or applyColours again.
 */
#include "ui/signin/TwoFactorAuthDialog.h"

#include "account/SharedDispatchers.h"
#include "ui/signin/SignInColours.h"

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}
} // namespace

// Ends with setSize because that runs resized, which dereferences codeField without a check; the
// field has to be created before it.
TwoFactorAuthDialog::TwoFactorAuthDialog (const juce::String& e, bool enabled, std::function<void (const juce::String&)> verify,
    std::function<void()> cancelCallback, const juce::String& contact)
    : email (e), twoFactorEnabled (enabled), contactType (contact), onVerify (std::move (verify)), onCancel (std::move (cancelCallback))
{
    setName ("TwoFactorAuthDialog");

    titleLabel.setFont (juce::Font (24.0f, juce::Font::bold));
    instructionLabel.setFont (juce::Font (16.0f));
    emailLabel.setFont (juce::Font (14.0f));
    statusLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    errorLabel.setFont (juce::Font (14.0f));
    titleLabel.setText (text ("twofactor_title"), juce::dontSendNotification);
    instructionLabel.setText (text ("twofactor_instruction_prefix") + contactMethodText(), juce::dontSendNotification);
    emailLabel.setText (email, juce::dontSendNotification);
    setStatus (twoFactorEnabled);
    for (auto* label : { &titleLabel, &instructionLabel, &emailLabel, &statusLabel, &errorLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        if (label != &errorLabel)
            addAndMakeVisible (*label);
    }
    // Added without being made visible: it stays hidden until submitCode or a resend answer has
    // something to show.
    addChildComponent (errorLabel);

    codeField = std::make_unique<OTPInputField> ([this] (const juce::String& t)
        { handleCodeChanged (t); });
    addAndMakeVisible (*codeField);

    verifyButton.setButtonText (text ("twofactor_verify"));
    // Matches the empty field; only handleCodeChanged enables it later.
    verifyButton.setEnabled (false);
    verifyButton.onClick = [this]
    { submitCode(); };
    cancelButton.setButtonText (text ("twofactor_cancel"));
    cancelButton.onClick = [this]
    { cancel(); };
    resendButton.setButtonText (text ("twofactor_resend_code"));
    resendButton.onClick = [this]
    { resendVerificationCode(); };
    for (auto* button : { &verifyButton, &cancelButton, &resendButton })
    {
        button->setLookAndFeel (&buttonLook);
        addAndMakeVisible (*button);
    }

    applyColours();
    setSize (400, 450);
    LocaleManager::getInstance().addListener (this);
}

TwoFactorAuthDialog::~TwoFactorAuthDialog()
{
    LocaleManager::getInstance().removeListener (this);
    // buttonLook is declared after the buttons and so is destroyed before them; without this they
    // would still point to it.
    for (auto* button : { &verifyButton, &cancelButton, &resendButton })
        button->setLookAndFeel (nullptr);
}

std::unique_ptr<TwoFactorAuthDialog> TwoFactorAuthDialog::showIn (juce::Component& host, const juce::String& email,
    std::function<void (const juce::String&)> onVerify, std::function<void()> onCancel, const juce::String& contactType)
{
    // The caller owns the dialog through the returned pointer; the host only holds it as a child
    // and does not delete it.
    auto dialog = std::make_unique<TwoFactorAuthDialog> (email, true, std::move (onVerify), std::move (onCancel), contactType);
    dialog->setVisible (true);
    host.addChildComponent (*dialog);
    // Centres within the parent, so it must follow addChildComponent. A 360 x 800 host gives
    // min(328, 400) by min(768, 450), that is 328 x 450.
    dialog->centreWithSize (juce::jmin (host.getWidth() - 32, 400), juce::jmin (host.getHeight() - 32, 450));
    dialog->toFront (true);
    // Only a component that is on screen can take the keyboard focus, so a hidden host skips this.
    if (dialog->isShowing())
        dialog->codeField->grabKeyboardFocus();
    return dialog;
}

juce::String TwoFactorAuthDialog::contactMethodText() const
{
    const auto phone = contactType.equalsIgnoreCase ("sms") || contactType.equalsIgnoreCase ("phone");
    return text (phone ? "twofactor_phone" : "twofactor_email");
}

// Keeps the flag as well as showing it, so that refreshTexts and applyColours can rebuild the
// label later.
void TwoFactorAuthDialog::setStatus (bool enabled)
{
    twoFactorEnabled = enabled;
    statusLabel.setText (text (enabled ? "twofactor_status_enabled" : "twofactor_status_disabled"), juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, enabled ? SignInColours::green.get() : SignInColours::orange.get());
}

void TwoFactorAuthDialog::handleCodeChanged (const juce::String& t)
{
    // The field can report a change while it is still being constructed, before codeField is
    // assigned, or from within the setText below; both calls end here.
    if (busy || codeField == nullptr)
        return;

    const juce::ScopedValueSetter<bool> guard (busy, true);
    // Pasting "12a 34" leaves "1234", which is written back with the caret at the end; Verify
    // stays disabled at four digits.
    const auto digits = t.retainCharacters ("0123456789");
    if (digits != t)
    {
        codeField->setText (digits, false);
        codeField->moveCaretToEnd();
    }

    // Asks the field again, so what it really holds after the correction decides. The length must
    // be exactly six.
    verifyButton.setEnabled (codeField->getText().length() == 6);
    verifyButton.repaint();
}

void TwoFactorAuthDialog::submitCode()
{
    errorLabel.setVisible (false);
    // Copied before the field is emptied below; the posted call needs it.
    const auto code = codeField->getText();

    if (code.length() != 6)
    {
        errorLabel.setText (text ("error_please_enter_digits"), juce::dontSendNotification);
        errorLabel.setVisible (true);
        return;
    }

    // Taking one callback and clearing both keeps the promise of a single call: a Cancel that
    // still arrives finds onCancel empty and calls nothing.
    auto callback = std::move (onVerify);
    onVerify = nullptr;
    onCancel = nullptr;
    codeField->setText ({}, false);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    // The lambda holds the callback and the code but not the dialog, so it still works if the
    // dialog is deleted first. Posting lets the click handler return before the owner reacts.
    juce::MessageManager::callAsync ([callback = std::move (callback), code]
        {
            if (callback)
                callback (code); });
}

void TwoFactorAuthDialog::cancel()
{
    // Mirror of submitCode: the cancel callback is moved out and the verify callback dropped
    // before the dialog leaves its parent.
    auto callback = std::move (onCancel);
    onCancel = nullptr;
    onVerify = nullptr;
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    juce::MessageManager::callAsync ([callback = std::move (callback)]
        {
            if (callback)
                callback(); });
}

void TwoFactorAuthDialog::resendVerificationCode()
{
    auto dispatcher = SharedDispatchers::instance().getAuthDispatcher();
    // Without a pending challenge the service would treat the request as a new sign-in.
    if (! dispatcher->hasTwoFactorChallenge())
        return;

    // Stays disabled until the answer arrives, so one request runs at a time. The return above
    // comes first and leaves the button usable.
    resendButton.setEnabled (false);
    juce::Component::SafePointer<TwoFactorAuthDialog> safe (this);
    // The answer is posted on to the message thread, where the components may be touched, and the
    // pointer is tested only there.
    dispatcher->requestLoginTwoFactorCode (email, [safe] (bool ok, juce::String message)
        { juce::MessageManager::callAsync ([safe, ok, message]
              {
                  auto* dialog = safe.getComponent();
                  if (dialog == nullptr)
                      return;
                  dialog->resendButton.setEnabled (true);
                  // The error label carries both outcomes: the confirmation on success, the
                  // service's message on failure.
                  dialog->errorLabel.setText (ok ? text ("error_verification_resent") : message, juce::dontSendNotification);
                  dialog->errorLabel.setVisible (true); }); });
}

void TwoFactorAuthDialog::paint (juce::Graphics& g)
{
    SignInColours::paintDialogFrame (g, getLocalBounds().toFloat());
}

void TwoFactorAuthDialog::resized()
{
    auto area = getLocalBounds().reduced (20);
    // Cuts a strip off the top, never more than is left, so rows in a short dialog shrink to zero
    // height.
    const auto take = [&area] (int h)
    { return area.removeFromTop (juce::jmin (h, area.getHeight())); };

    titleLabel.setBounds (take (40));
    take (10);
    instructionLabel.setBounds (take (30));
    take (5);
    emailLabel.setBounds (take (25));
    take (10);
    statusLabel.setBounds (take (25));
    take (20);
    const auto codeRow = take (50);
    const auto fieldWidth = juce::jmin (area.getWidth(), 280);
    codeField->setBounds ((getWidth() - fieldWidth) / 2, codeRow.getY(), fieldWidth, codeRow.getHeight());
    take (20);
    errorLabel.setBounds (take (30));
    take (20);
    // At 400 x 450 the rows above end at y 305: Verify takes 305 to 345, and the lower pair starts
    // at 360, each (360 - 20) / 2 = 170 wide.
    const auto verifyTop = area.getY();
    verifyButton.setBounds (area.getCentreX() - 75, verifyTop, 150, juce::jmin (40, area.getHeight()));
    const auto half = (area.getWidth() - 20) / 2;
    resendButton.setBounds (area.getX(), verifyTop + 55, half, 40);
    cancelButton.setBounds (area.getRight() - half, verifyTop + 55, half, 40);
}

void TwoFactorAuthDialog::applyColours()
{
    using namespace SignInColours;
    buttonLook.applyThemeColours();
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    instructionLabel.setColour (juce::Label::textColourId, lightGrey.get());
    emailLabel.setColour (juce::Label::textColourId, highlight.get());
    // Same choice as in setStatus, made again from the stored flag because the palette may have
    // changed.
    statusLabel.setColour (juce::Label::textColourId, twoFactorEnabled ? green.get() : orange.get());
    errorLabel.setColour (juce::Label::textColourId, error.get());
    if (codeField != nullptr)
        codeField->applyThemeColours();
    for (auto* button : { &verifyButton, &cancelButton, &resendButton })
    {
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button->setColour (juce::TextButton::textColourOnId, primaryAccent.get());
    }
}

void TwoFactorAuthDialog::refreshTheme()
{
    applyColours();
    repaint();
}

void TwoFactorAuthDialog::localeChanged()
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<TwoFactorAuthDialog> (this)]
        {
            // Runs later, so the dialog may have been deleted, or submitted or cancelled and off
            // its parent; neither needs new texts.
            if (auto* dialog = safe.getComponent(); dialog != nullptr && dialog->getParentComponent() != nullptr)
                dialog->refreshTexts(); });
}

void TwoFactorAuthDialog::refreshTexts()
{
    titleLabel.setText (text ("twofactor_title"), juce::dontSendNotification);
    instructionLabel.setText (text ("twofactor_instruction_prefix") + contactMethodText(), juce::dontSendNotification);
    verifyButton.setButtonText (text ("twofactor_verify"));
    cancelButton.setButtonText (text ("twofactor_cancel"));
    resendButton.setButtonText (text ("twofactor_resend_code"));
    setStatus (twoFactorEnabled);
    applyColours();
    repaint();
}
