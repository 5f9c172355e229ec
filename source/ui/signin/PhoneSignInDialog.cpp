/*
 * Shows a QR code and user code for signing in from a phone, and follows the attempt run by its
 * OAuthBrowserFlow. startSession() starts the flow, showCode() presents the session it delivers,
 * and handleResult() either hands over the sign-in or moves to an end state that offers a new
 * code. The state member decides the status text, the status colour and whether the new-code
 * button shows, so a state change is followed by layout, text and colour updates. Cancelling or
 * succeeding detaches the dialog from its parent and posts the owner's callback.
 */
#include "ui/signin/PhoneSignInDialog.h"

#include "ui/signin/SignInAddresses.h"
#include "ui/signin/SignInColours.h"
#include "ui/signin/SignInText.h"

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

// The end states that allow another try; they show the new-code button and turn the status text to
// the error colour.
bool offersNewCode (PhoneSignInDialog::State s)
{
    return s == PhoneSignInDialog::State::Expired || s == PhoneSignInDialog::State::Denied || s == PhoneSignInDialog::State::Failed;
}
} // namespace

PhoneSignInDialog::PhoneSignInDialog (const juce::String& label, Callbacks newCallbacks)
    : deviceLabel (label), callbacks (std::move (newCallbacks))
{
    setName ("PhoneSignInDialog");

    titleLabel.setFont (SignInText::makeDialogTitleFont());
    titleLabel.setJustificationType (juce::Justification::centred);
    bodyLabel.setFont (juce::Font (16.0f));
    bodyLabel.setJustificationType (juce::Justification::centredTop);
    codeLabel.setFont (juce::Font (22.0f, juce::Font::bold));
    codeLabel.setJustificationType (juce::Justification::centred);
    statusLabel.setFont (juce::Font (15.0f));
    statusLabel.setJustificationType (juce::Justification::centred);
    stepsLabel.setFont (juce::Font (14.0f));
    stepsLabel.setJustificationType (juce::Justification::topLeft);
    getAppLabel.setFont (juce::Font (14.0f));
    getAppLabel.setJustificationType (juce::Justification::centredLeft);
    for (auto* l : { &titleLabel, &bodyLabel, &codeLabel, &statusLabel, &stepsLabel, &getAppLabel })
    {
        // Squeezed text or a label border would make the wrapping differ from what the height
        // functions measure, so both are switched off.
        l->setMinimumHorizontalScale (1.0f);
        l->setBorderSize ({});
        l->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*l);
    }

    addAndMakeVisible (signInCode);
    addAndMakeVisible (appCode);
    appCode.setText (SignInAddresses::companionAppPage());

    for (auto* button : { &newCodeButton, &cancelButton })
    {
        button->setLookAndFeel (&buttonLook);
        addAndMakeVisible (*button);
    }
    newCodeButton.onClick = [this]
    { startSession(); };
    // addAndMakeVisible() has just shown it; it must be hidden before the first layout, which
    // places the buttons by this flag.
    newCodeButton.setVisible (false);
    cancelButton.onClick = [this]
    { cancel(); };

    LocaleManager::getInstance().addListener (this);
    refreshTexts();
    applyColours();
    // The text width is 440 less two margins of 24, hence 392. The 486 covers 36 of vertical
    // margins, 234 of fixed rows and gaps, and 216 for the sign-in code, which resized() turns
    // into a 200 pixel square with 8 pixels of white around it.
    setSize (440, titleHeight (392) + bodyHeight (392) + stepsHeight (392) + 486);
    startSession();
}

PhoneSignInDialog::~PhoneSignInDialog()
{
    // Stops the flow before the parts its callbacks would update are taken down.
    flow.cancel();
    LocaleManager::getInstance().removeListener (this);
    // Detaches the look-and-feel from the buttons, so that neither refers to buttonLook while the
    // members are being destroyed.
    for (auto* button : { &newCodeButton, &cancelButton })
        button->setLookAndFeel (nullptr);
}

int PhoneSignInDialog::titleHeight (int width)
{
    // This and the two heights below must use the same fonts as the constructor gives the labels,
    // or the text will not fit its row.
    return juce::jmax (SignInText::measureTextHeight (text ("phonesignin_title"), SignInText::makeDialogTitleFont(), width) + 4, 28);
}

int PhoneSignInDialog::bodyHeight (int width)
{
    return SignInText::measureTextHeight (text ("phonesignin_body"), juce::Font (16.0f), width) + 4;
}

int PhoneSignInDialog::stepsHeight (int width)
{
    return SignInText::measureTextHeight (stepsText(), juce::Font (14.0f), width) + 4;
}

juce::String PhoneSignInDialog::stepsText()
{
    return "1.  " + text ("phonesignin_step_open") + "\n2.  " + text ("phonesignin_step_account") + "\n3.  " + text ("phonesignin_step_scan")
           + "\n4.  " + text ("phonesignin_step_approve");
}

// Runs from the constructor and from the new-code button. The old code is cleared at once, so
// nobody scans it while the new one is on its way.
void PhoneSignInDialog::startSession()
{
    state = State::Starting;
    newCodeButton.setVisible (false);
    resized();
    repaint();
    signInCode.setText ({});
    userCode.clear();
    refreshTexts();
    applyColours();

    // The flow's callbacks reach the dialog through a pointer that turns null when the dialog is
    // deleted.
    juce::Component::SafePointer<PhoneSignInDialog> safe (this);
    OAuthBrowserFlow::Callbacks flowCallbacks;
    flowCallbacks.onSession = [safe] (const AuthTaskDispatcher::DeviceCodeSession& session)
    {
        if (auto* dialog = safe.getComponent())
            dialog->showCode (session);
    };
    flowCallbacks.onResult = [safe] (const social::SignInResult& result)
    {
        if (auto* dialog = safe.getComponent())
            dialog->handleResult (result);
    };
    // In QrCode mode the provider is not sent as a hint; Google is only the value reported if the
    // service does not name the one used. start() also cancels an attempt still running.
    flow.start (social::Provider::Google, deviceLabel, std::move (flowCallbacks), OAuthBrowserFlow::Presentation::QrCode);
}

void PhoneSignInDialog::showCode (const AuthTaskDispatcher::DeviceCodeSession& session)
{
    userCode = session.userCode;
    // The plain address is preferred because the user code is passed separately to build the
    // approval address; the complete one is only a fallback.
    const auto uri = session.verificationUri.isNotEmpty() ? session.verificationUri : session.verificationUriComplete;
    signInCode.setText (approvalUrlFromVerificationUri (uri, session.userCode));
    state = State::Waiting;
    newCodeButton.setVisible (false);
    resized();
    repaint();
    refreshTexts();
    applyColours();
}

void PhoneSignInDialog::handleResult (const social::SignInResult& result)
{
    if (result.kind == social::SignInResult::Success)
    {
        setState (State::Approved);
        refreshTexts();
        // Delivery takes the dialog off its parent, so nothing here may rely on it being shown
        // afterwards.
        deliverSignedIn (result);
        return;
    }

    // Cancelled means here that the request was refused on the service's side; the dialog's own
    // cancel() stops the flow without any result.
    setState (result.kind == social::SignInResult::Cancelled ? State::Denied
                                                             : (result.kind == social::SignInResult::TimedOut ? State::Expired : State::Failed));
    // The code is spent, so it is removed and cannot be scanned again.
    signInCode.setText ({});
    userCode.clear();
    refreshTexts();
    applyColours();
}

void PhoneSignInDialog::setState (State newState)
{
    state = newState;
    // Must come before resized(), which chooses between the one-button and two-button layout by
    // this visibility.
    newCodeButton.setVisible (offersNewCode (state));
    resized();
    repaint();
}

void PhoneSignInDialog::cancel()
{
    // Stopped first, so no sign-in result can follow the cancellation.
    flow.cancel();
    auto cancelled = std::move (callbacks.onCancelled);
    // Clearing both callbacks means the owner hears one outcome at most, even if cancel() is
    // called again.
    callbacks = {};
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    // This runs inside the cancel button's click. Posting the call lets the owner delete the
    // dialog without destroying the button in the middle of its own handler.
    if (cancelled)
        juce::MessageManager::callAsync (std::move (cancelled));
}

void PhoneSignInDialog::deliverSignedIn (const social::SignInResult& result)
{
    auto signedIn = std::move (callbacks.onSignedIn);
    callbacks = {};
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    // The flow is still inside complete() at this point, so the owner is called later and may then
    // delete the dialog and the flow with it. The result is copied because the reference does not
    // outlive this call.
    if (signedIn)
        juce::MessageManager::callAsync ([signedIn = std::move (signedIn), result]
            { signedIn (result); });
}

void PhoneSignInDialog::refreshTexts()
{
    titleLabel.setText (text ("phonesignin_title"), juce::dontSendNotification);
    bodyLabel.setText (text ("phonesignin_body"), juce::dontSendNotification);
    stepsLabel.setText (stepsText(), juce::dontSendNotification);
    getAppLabel.setText (text ("phonesignin_get_app"), juce::dontSendNotification);
    cancelButton.setButtonText (text ("twofactor_cancel"));
    newCodeButton.setButtonText (text ("phonesignin_new_code"));
    // Built from the stored userCode, so a language change can rebuild the line without a new
    // session; with no code the line is blank.
    codeLabel.setText (userCode.isNotEmpty() ? text ("social_status_code") + " " + userCode : juce::String(), juce::dontSendNotification);

    const char* statusKey = "phonesignin_status_starting";
    switch (state)
    {
        case State::Starting: statusKey = "phonesignin_status_starting"; break;
        case State::Waiting: statusKey = "phonesignin_status_waiting"; break;
        case State::Approved: statusKey = "phonesignin_status_approved"; break;
        case State::Expired: statusKey = "phonesignin_status_expired"; break;
        case State::Denied: statusKey = "phonesignin_status_denied"; break;
        case State::Failed: statusKey = "phonesignin_status_failed"; break;
    }
    statusLabel.setText (text (statusKey), juce::dontSendNotification);
}

void PhoneSignInDialog::applyColours()
{
    using namespace SignInColours;
    buttonLook.applyThemeColours();
    titleLabel.setColour (juce::Label::textColourId, primaryText.get());
    bodyLabel.setColour (juce::Label::textColourId, primaryText.get().withAlpha ((juce::uint8) 0xe6));
    codeLabel.setColour (juce::Label::textColourId, highlight.get());
    // This colour depends on the state, so applyColours() has to run after a state change, not
    // just after a theme change.
    statusLabel.setColour (juce::Label::textColourId, offersNewCode (state) ? error.get() : primaryText.get().withAlpha ((juce::uint8) 0xd9));
    stepsLabel.setColour (juce::Label::textColourId, primaryText.get().withAlpha ((juce::uint8) 0xcc));
    getAppLabel.setColour (juce::Label::textColourId, primaryText.get().withAlpha ((juce::uint8) 0xb2));
    for (auto* code : { &signInCode, &appCode })
    {
        // Both codes stay black on white whatever the theme, because scanners need the contrast.
        code->foreground = juce::Colour (0xff000000);
        code->background = juce::Colour (0xffffffff);
        code->repaint();
    }
    for (auto* button : { &newCodeButton, &cancelButton })
    {
        button->setColour (juce::TextButton::textColourOffId, primaryText.get());
        button->setColour (juce::TextButton::textColourOnId, primaryAccent.get());
    }
}

void PhoneSignInDialog::paint (juce::Graphics& g)
{
    SignInColours::paintDialogFrame (g, getLocalBounds().toFloat());

    g.setColour (juce::Colours::white);
    // The white plate extends 8 pixels beyond the code as its quiet border. Without modules no
    // plate is drawn, so an empty code leaves no white box.
    if (signInCode.getModuleCount() > 0)
        g.fillRoundedRectangle (signInCode.getBounds().expanded (8).toFloat(), 8.0f);
    if (appCode.getModuleCount() > 0)
        g.fillRoundedRectangle (appCode.getBounds().expanded (4).toFloat(), 4.0f);
}

void PhoneSignInDialog::resized()
{
    const auto w = juce::jmax (0, getWidth() - 48);
    auto area = juce::Rectangle<int> (24, 18, w, juce::jmax (0, getHeight() - 36));
    // Both helpers cut a row from the remaining area and limit it to what is left, so a dialog
    // that is too small gets shorter or empty rows. A call whose result is ignored makes a gap.
    const auto top = [&area] (int h)
    { return area.removeFromTop (juce::jmin (h, area.getHeight())); };
    const auto bottom = [&area] (int h)
    { return area.removeFromBottom (juce::jmin (h, area.getHeight())); };

    titleLabel.setBounds (top (titleHeight (w)));
    top (10);
    bodyLabel.setBounds (top (bodyHeight (w)));
    top (10);

    // The lower rows are cut from the bottom upwards; what remains in the middle goes to the
    // sign-in code.
    const auto buttons = bottom (40);
    bottom (10);
    const auto appRow = bottom (80);
    bottom (10);

    stepsLabel.setBounds (bottom (stepsHeight (w)));
    bottom (10);
    statusLabel.setBounds (bottom (22));
    bottom (4);
    codeLabel.setBounds (bottom (28));
    bottom (10);

    // The 16 leaves room for the white plate on both sides: 216 pixels of free height give a side
    // of 200.
    const auto side = juce::jlimit (132, 200, juce::jmin (w, area.getHeight()) - 16);
    signInCode.setBounds (24 + (w - side) / 2, area.getY() + (area.getHeight() - side) / 2, side, side);

    // At full width the square is 80, the code inside it 72, and the label starts at 24 + 80 + 10
    // = 114.
    const auto appSide = juce::jmin (w, 80);
    appCode.setBounds (28, appRow.getY() + 4, juce::jmax (0, appSide - 8), juce::jmax (0, appRow.getHeight() - 8));
    const auto textLeft = 24 + appSide + juce::jmin (10, juce::jmax (0, w - appSide));
    getAppLabel.setBounds (textLeft, appRow.getY(), juce::jmax (0, 24 + w - textLeft), appRow.getHeight());

    if (newCodeButton.isVisible())
    {
        // At a width of 392 the pair takes 340, each button (340 - 14) / 2 = 163, and they start
        // at 50 and 227.
        const auto pair = juce::jmin (w, 340);
        const auto each = (pair - 14) / 2;
        const auto left = 24 + (w - pair) / 2;
        cancelButton.setBounds (left, buttons.getY(), each, buttons.getHeight());
        newCodeButton.setBounds (left + each + 14, buttons.getY(), each, buttons.getHeight());
    }
    else
    {
        const auto single = juce::jmin (w, 180);
        cancelButton.setBounds (24 + (w - single) / 2, buttons.getY(), single, buttons.getHeight());
    }
}

void PhoneSignInDialog::refreshTheme()
{
    applyColours();
    repaint();
}

void PhoneSignInDialog::localeChanged()
{
    // The update is posted, so the dialog may be deleted or dismissed before it runs: the safe
    // pointer covers the first, the parent check the second.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<PhoneSignInDialog> (this)]
        {
            if (auto* dialog = safe.getComponent(); dialog != nullptr && dialog->getParentComponent() != nullptr)
            {
                dialog->refreshTexts();
                dialog->applyColours();
                // Text heights change with the language while the dialog keeps its size, so the
                // sign-in code's space takes up the difference.
                dialog->resized();
                dialog->repaint();
            } });
}
