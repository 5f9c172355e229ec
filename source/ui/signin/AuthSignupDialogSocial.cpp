/*
 * Runs the social card: its buttons, busy state, layout, and sign-in by browser or phone. Either
 * route first marks the card busy, which blocks a second start, and brings its outcome to
 * handleSocialSignInResult. A success goes on to the owner through onSignupSuccess, after a notice
 * if the e-mail is a relay address. setSocialBusy switches flags, controls and status text
 * together, so each way out of a sign-in has to pass through it.
 */
#include "ui/signin/AuthSignupDialog.h"

#include "account/PrivateRelayEmail.h"
#include "ui/signin/SignInColours.h"
#include "ui/signin/SignInText.h"

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

juce::String withProvider (const char* key, const juce::String& name)
{
    return text (key).replace ("{provider}", name);
}

const char* const appleMarkSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="#ffffff">)"
                                 R"(<path d="M16.4 12.6c0-2.4 2-3.5 2-3.6-1.1-1.6-2.8-1.8-3.4-1.8-1.4-.1-2.8.9-3.5.9s-1.8-.8-3-.8)"
                                 R"(C6.9 7.3 5.5 8.2 4.7 9.6c-1.6 2.8-.4 7 1.2 9.3.8 1.1 1.7 2.4 2.9 2.3 1.2 0 1.6-.7 3-.7s1.8.7 3 .7)"
                                 R"(c1.3 0 2-1.1 2.8-2.3.9-1.3 1.2-2.5 1.3-2.6-.1 0-2.5-.9-2.5-3.7z)"
                                 R"(M14.1 5.6c.6-.8 1.1-1.8 1-2.9-.9 0-2 .6-2.7 1.4-.6.7-1.1 1.8-1 2.8 1 .1 2-.5 2.7-1.3z"/></svg>)";

const char* const googleMarkSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="#ffffff">)"
                                  R"(<path d="M21.6 10.2H12v3.9h5.5c-.5 2.5-2.7 4-5.5 4-3.3 0-6-2.7-6-6.1s2.7-6.1 6-6.1c1.5 0 2.9.6 3.9 1.5)"
                                  R"(l2.9-2.9C17 2.9 14.7 2 12 2 6.5 2 2 6.5 2 12s4.5 10 10 10c5.8 0 9.7-4.1 9.7-9.8 0-.7-.1-1.4-.1-2z"/></svg>)";

juce::String socialFootnoteText()
{
    return text ("social_footnote_hidden_email") + "\n\n" + withProvider ("social_footnote_browser", "Apple / Google");
}

// approvedVia wins over the provider: a result whose provider is Google but which was approved via
// "apple" is named Apple. The match is case-sensitive, and an empty or other value falls back to
// the provider's name.
juce::String displayName (const social::SignInResult& r)
{
    if (r.approvedVia == "apple")
        return "Apple";
    if (r.approvedVia == "google")
        return "Google";
    if (r.approvedVia == "phone")
        return text ("social_provider_your_phone");
    return social::providerName (r.provider);
}

juce::String currentDeviceLabel()
{
    juce::String name ("Korvane Limiter");
    // JUCE has no application object when it runs as a plug-in inside a host, so the fixed name is
    // used there.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        name = app->getApplicationName();
    return makeDeviceLabel (name);
}
} // namespace

// Overlays are added to the outermost parent so that they can cover the whole window and not just
// this card. Without a parent, the dialog itself is returned.
juce::Component& AuthSignupDialog::topLevel()
{
    juce::Component* top = this;
    while (top->getParentComponent() != nullptr)
        top = top->getParentComponent();
    return *top;
}

std::unique_ptr<HorizontalButton> AuthSignupDialog::makeProviderButton (const juce::String& svg)
{
    auto button = std::make_unique<HorizontalButton> (juce::String());
    button->setClickingTogglesState (false);
    button->setFontHeight (15.0f);
    button->setIconSvg (svg);
    button->showTextBesideIcon();
    addAndMakeVisible (*button);
    return button;
}

void AuthSignupDialog::setupSocialComponents()
{
    modeTabStrip.onTabSelected = [this] (int index)
    { setMode (index == 0 ? Mode::SignUp : index == 1 ? Mode::Social : Mode::LogIn); };
    addAndMakeVisible (modeTabStrip);
    modeTabStrip.loadIcons();

    const auto textColour = SignInColours::primaryText.get();
    const auto makeText = [this, textColour] (float height, juce::uint8 alpha)
    {
        auto t = std::make_unique<StyledText>();
        t->setFont (juce::Font (height, juce::Font::plain));
        t->setTextColour (textColour.withAlpha (alpha));
        t->setJustification (juce::Justification::centred);
        // Clicks pass through to the dialog, so a click on the text still takes the focus away
        // from a text editor.
        t->setInterceptsMouseClicks (false, false);
        addChildComponent (*t);
        return t;
    };

    socialHeadline = makeText (18.0f, 230);
    appleButton = makeProviderButton (appleMarkSvg);
    appleButton->setName ("appleButton");
    appleButton->onClick = [this] { beginSocialSignIn (social::Provider::Apple); };
    googleButton = makeProviderButton (googleMarkSvg);
    googleButton->setName ("googleButton");
    googleButton->onClick = [this] { beginSocialSignIn (social::Provider::Google); };
    phoneButton = makeProviderButton (AuthModeTabStrip::qrGlyph());
    phoneButton->setName ("phoneButton");
    phoneButton->onClick = [this] { beginPhoneSignIn(); };
    socialStatus = makeText (16.0f, 217);

    socialCancelButton = std::make_unique<juce::TextButton>();
    // linkLook is declared before the button in the class and so is destroyed after it, as JUCE
    // needs of a look-and-feel in use.
    socialCancelButton->setLookAndFeel (&linkLook);
    socialCancelButton->onClick = [this] { cancelSocialSignIn(); };
    addChildComponent (*socialCancelButton);

    socialFootnote = makeText (18.0f, 158);

    // makeProviderButton makes its buttons visible at once; they stay hidden here until the Social
    // layout shows them.
    for (auto* c : std::initializer_list<juce::Component*> { appleButton.get(), googleButton.get(), phoneButton.get() })
        c->setVisible (false);

    // Comes last: once the headline exists, applySocialTexts uses the other parts without checking
    // them.
    applySocialTexts();
}

void AuthSignupDialog::applySocialTexts()
{
    modeTabStrip.labels = { text ("authtabs_create_account"), text ("authtabs_social"), text ("authtabs_login") };
    modeTabStrip.repaint();
    if (socialHeadline == nullptr)
        return;

    socialHeadline->setText (text ("social_card_headline"));
    appleButton->setButtonText (text ("social_continue_with_apple"));
    googleButton->setButtonText (text ("social_continue_with_google"));
    phoneButton->setButtonText (text ("phonesignin_button"));
    socialCancelButton->setButtonText (text ("twofactor_cancel"));
    socialFootnote->setText (socialFootnoteText());
    // While a sign-in runs the status keeps its old wording, since it may hold a user code that
    // could not be rebuilt here.
    if (! socialBusy)
        socialStatus->setText ({});
}

void AuthSignupDialog::setSocialComponentsVisible (bool show)
{
    for (auto* c : std::initializer_list<juce::Component*> { socialHeadline.get(), appleButton.get(), googleButton.get(),
             phoneButton.get(), socialStatus.get(), socialFootnote.get() })
        if (c != nullptr)
            c->setVisible (show);

    if (socialCancelButton != nullptr)
        socialCancelButton->setVisible (show && socialBusy && socialCancellable);
}

// Flags and text are set before resized, because the social layout reads them to reserve room for
// the status; in the other modes the layout is left alone. Disabling the tab strip keeps the user
// on this card while a sign-in runs.
void AuthSignupDialog::setSocialBusy (bool busy, const juce::String& status, bool cancellable)
{
    socialBusy = busy;
    socialCancellable = cancellable;

    for (auto* c : std::initializer_list<juce::Component*> { appleButton.get(), googleButton.get(), phoneButton.get(), &modeTabStrip })
        if (c != nullptr)
            c->setEnabled (! busy);

    if (socialStatus != nullptr)
    {
        socialStatus->setText (status);
        fitSocialStatusFont();
    }

    if (socialCancelButton != nullptr)
        socialCancelButton->setVisible (mode == Mode::Social && busy && cancellable);

    if (mode == Mode::Social)
        resized();
    repaint();
}

void AuthSignupDialog::fitSocialStatusFont()
{
    if (socialStatus == nullptr || socialStatus->getWidth() <= 0)
        return;

    // Starts again at 16 each time, so a short text after a long one gets its full size back. The
    // size drops by one until the text is under 49 px high, fitting the 48 px status area, and
    // stops at 11 even if the text is still too tall.
    auto size = 16.0f;
    socialStatus->setFont (juce::Font (size, juce::Font::plain));
    while (socialStatus->getHeightForWidth (socialStatus->getWidth()) >= 49 && size > 11.0f)
    {
        size -= 1.0f;
        socialStatus->setFont (juce::Font (size, juce::Font::plain));
        socialStatus->repaint();
    }
}

void AuthSignupDialog::layoutSocialCard (juce::Rectangle<int> area)
{
    setSignupComponentsVisible (false);
    setLoginComponentsVisible (false);
    setSocialComponentsVisible (true);

    const auto w = getWidth();
    const auto h = getHeight();
    const auto C = juce::jmax (1, juce::jmin (w - 40, 380));
    const auto textX = (w - C) / 2;
    const auto B = juce::jmin (area.getWidth(), 300);
    const auto buttonX = area.getX() + (area.getWidth() - B) / 2;

    const auto top = juce::jmin (area.getY(), h);
    const auto R = h - top;
    const auto H = socialHeadline != nullptr ? juce::jmax (socialHeadline->getHeightForWidth (C) + 4, 40) : 0;
    auto F = socialFootnote != nullptr ? socialFootnote->getHeightForWidth (C) + 4 : 0;

    const auto hasBand = socialBusy && socialStatus != nullptr && socialStatus->getText().isNotEmpty();
    const auto band = hasBand ? (socialCancellable ? 90 : 68) : 0;
    const auto M = hasBand ? band + 30 : 40;

    // Q is the free height; 152 is three 44 px buttons and two 10 px gaps. In a card 600 px high
    // with top = 60, H = 40 and F = 60, R is 540 and Q is 288.
    auto Q = R - F - H - 152;
    // When room is short, the footnote gives up its height. At 400 px high with a cancellable
    // status, Q would be 88 against M = 120, so F drops from 60 to 28 and Q becomes 120.
    if (Q < M)
    {
        F = juce::jmax (0, R - H - M - 152);
        Q = M;
    }

    // The free height is split into four: above and below the headline, above the footnote and
    // under it. If a status needs more than its share, the gap above the footnote takes the whole
    // band and the other three divide the rest: 288 with a band of 90 gives 66 each instead of 72.
    // The 30 px added in M leave those three at least 10 each.
    auto G = Q / 4;
    auto footGap = G;
    if (hasBand && G < band)
    {
        footGap = band;
        G = juce::jmax (10, (Q - band) / 3);
    }

    auto y = top;
    // Advances y, stopping at the card's bottom, and returns the distance moved, which serves as
    // the cut-down height of the part placed there.
    const auto step = [&y, h] (int amount)
    {
        const auto taken = juce::jmin (amount, juce::jmax (0, h - y));
        y += taken;
        return taken;
    };

    step (G);
    // step changes y, and C++ does not fix the order in which arguments are evaluated, so the top
    // is saved before the call. The buttons below avoid the same trap by setting position and size
    // in separate statements.
    const auto headlineY = y;
    socialHeadline->setBounds (textX, headlineY, C, step (H));
    step (G);
    appleButton->setBounds (buttonX, y, B, 0);
    appleButton->setSize (B, step (44));
    step (10);
    googleButton->setBounds (buttonX, y, B, 0);
    googleButton->setSize (B, step (44));
    step (10);
    phoneButton->setBounds (buttonX, y, B, 0);
    phoneButton->setSize (B, step (44));

    const auto phoneBottom = phoneButton->getBottom();
    const auto gap = juce::jmin (footGap, juce::jmax (0, h - phoneBottom));
    socialFootnote->setBounds (textX, phoneBottom + gap, C, juce::jmin (F, juce::jmax (0, h - phoneBottom - gap)));

    // Status (48) and cancel button (22) form a 70 px block centred in the gap above the footnote;
    // a 90 px gap puts it 10 px below the phone button.
    const auto block = juce::jmin (socialBusy && socialCancellable ? 70 : 48, gap);
    const auto blockTop = phoneBottom + (gap - block) / 2;
    const auto statusHeight = juce::jmin (48, block);
    socialStatus->setBounds (area.getX(), blockTop, area.getWidth(), statusHeight);
    fitSocialStatusFont();
    socialCancelButton->setBounds (area.getX() + (area.getWidth() - 120) / 2, blockTop + statusHeight, 120, 22);
    socialCancelButton->setVisible (socialBusy && socialCancellable);

    appleButton->setVisible (true);
    googleButton->setVisible (true);
}

//==============================================================================
void AuthSignupDialog::beginSocialSignIn (social::Provider provider)
{
    if (socialBusy)
        return;

    const auto name = social::providerName (provider);
    // Busy is set before signIn is called, so that a callback arriving at once is not overwritten
    // by the opening text.
    setSocialBusy (true, withProvider ("social_status_opening_browser", name), true);

    juce::Component::SafePointer<AuthSignupDialog> safe (this);
    SocialSignInCoordinator::Callbacks callbacks;
    callbacks.onSession = [safe, name] (const AuthTaskDispatcher::DeviceCodeSession& session)
    {
        auto* dialog = safe.getComponent();
        if (dialog == nullptr)
            return;
        auto status = withProvider ("social_status_finish_in_browser", name);
        if (session.userCode.isNotEmpty())
            status << "\n" << text ("social_status_code") << " " << session.userCode;
        dialog->setSocialBusy (true, status, true);
    };
    callbacks.onResult = [safe] (const social::SignInResult& result)
    {
        if (auto* dialog = safe.getComponent())
            dialog->handleSocialSignInResult (result);
    };
    socialCoordinator.signIn (provider, nullptr, currentDeviceLabel(), std::move (callbacks));
}

void AuthSignupDialog::cancelSocialSignIn()
{
    socialCoordinator.cancel();
    setSocialBusy (false, {}, false);
}

void AuthSignupDialog::abandonSocialSignIn()
{
    // An open notice also counts as busy, but its callback is what passes the finished session on,
    // so closing it here would lose the tokens.
    if (! socialBusy || hiddenEmailNotice != nullptr)
        return;

    phoneDialog.reset();
    cancelSocialSignIn();
}

void AuthSignupDialog::beginPhoneSignIn()
{
    if (socialBusy)
        return;

    // Not cancellable from the card, because the phone dialog reports its own cancel through
    // onCancelled.
    setSocialBusy (true, text ("phonesignin_card_status"), false);
    auto& top = topLevel();

    juce::Component::SafePointer<AuthSignupDialog> safe (this);
    PhoneSignInDialog::Callbacks callbacks;
    callbacks.onSignedIn = [safe] (const social::SignInResult& result)
    {
        if (auto* dialog = safe.getComponent())
        {
            dialog->phoneDialog.reset();
            dialog->handleSocialSignInResult (result);
        }
    };
    callbacks.onCancelled = [safe]
    {
        if (auto* dialog = safe.getComponent())
        {
            dialog->phoneDialog.reset();
            dialog->setSocialBusy (false, {}, false);
        }
    };

    auto dialog = std::make_unique<PhoneSignInDialog> (currentDeviceLabel(), std::move (callbacks));
    dialog->setVisible (true);
    top.addChildComponent (*dialog);

    const auto W = juce::jmin (top.getWidth() - 24, 440);
    const auto inner = W - 48;
    const auto height = juce::jmin (top.getHeight() - 24, PhoneSignInDialog::titleHeight (inner) + PhoneSignInDialog::bodyHeight (inner)
                                                               + PhoneSignInDialog::stepsHeight (inner) + 486);
    // centreWithSize centres within the parent, so the dialog has to be added first. The 24 px
    // taken off above leave at least 12 px free on each side: a 400 px wide parent gives W = 376,
    // a 1000 px one the full 440.
    dialog->centreWithSize (W, height);
    dialog->toFront (true);
    dialog->setAlwaysOnTop (true);
    phoneDialog = std::move (dialog);
}

void AuthSignupDialog::handleSocialSignInResult (const social::SignInResult& result)
{
    const auto name = displayName (result);

    // The other endings free the card before an error shows, so another attempt can follow.
    // Success leaves that to proceedAfterSocialSignIn, which may have to keep the card busy.
    switch (result.kind)
    {
        case social::SignInResult::Success:
        {
            const auto email = result.email.isNotEmpty() ? result.email : SignInText::emailFromToken (result.credential.identityToken);
            proceedAfterSocialSignIn (result.token, result.refreshToken, email, result.credential.fullName);
            return;
        }
        case social::SignInResult::Cancelled:
            setSocialBusy (false, {}, false);
            return;
        case social::SignInResult::TimedOut:
            setSocialBusy (false, {}, false);
            showError (withProvider ("social_error_timeout", name));
            return;
        default:
        {
            setSocialBusy (false, {}, false);
            auto message = withProvider ("social_error_generic", name);
            if (result.errorMessage.isNotEmpty())
                message << "\n" << result.errorMessage;
            showError (message);
            return;
        }
    }
}

void AuthSignupDialog::proceedAfterSocialSignIn (const juce::String& token, const juce::String& refreshToken, const juce::String& email,
    const juce::String& fullName)
{
    if (! isPrivateRelayEmail (email))
    {
        setSocialBusy (false, {}, false);
        finishSocialSignIn (token, refreshToken, email, fullName);
        return;
    }

    // With an empty status hasBand is false, so the card keeps its idle spacing while buttons and
    // tabs stay disabled under the notice. Cancel is off because the sign-in is already complete.
    setSocialBusy (true, {}, false);
    juce::Component::SafePointer<AuthSignupDialog> safe (this);
    auto notice = std::make_unique<SocialEmailNoticeDialog> (email, [safe, token, refreshToken, email, fullName]
        {
            if (auto* dialog = safe.getComponent())
            {
                dialog->hiddenEmailNotice.reset();
                dialog->setSocialBusy (false, {}, false);
                dialog->finishSocialSignIn (token, refreshToken, email, fullName);
            } });

    auto& top = topLevel();
    notice->setVisible (true);
    top.addChildComponent (*notice);
    const auto W = juce::jmin (top.getWidth() - 24, 400);
    notice->centreWithSize (W, juce::jmin (top.getHeight() - 24, SocialEmailNoticeDialog::preferredHeight (W)));
    notice->toFront (true);
    notice->setAlwaysOnTop (true);
    // JUCE can give the keyboard focus only to a component that is on screen.
    if (notice->isShowing())
        notice->getDoneButton().grabKeyboardFocus();
    hiddenEmailNotice = std::move (notice);
}

void AuthSignupDialog::finishSocialSignIn (const juce::String& token, const juce::String& refreshToken, const juce::String& email,
    const juce::String& fullName)
{
    // The var below takes shared ownership of the object, so it must not be deleted by hand. The
    // session is packed as one line of JSON because onSignupSuccess takes a reply text.
    auto* reply = new juce::DynamicObject();
    reply->setProperty ("token", token);
    reply->setProperty ("refresh_token", refreshToken);
    const auto replyText = juce::JSON::toString (juce::var (reply), true);

    clearForm();
    // The owner takes the session over and fetches and stores the profile with it.
    if (onSignupSuccess)
        onSignupSuccess (fullName, email, {}, replyText);
}
