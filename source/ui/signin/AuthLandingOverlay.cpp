/*
 * Runs the sign-in screen: hero texts, language box and sign-up or log-in dialog over a moving
 * background. The constructor loads the stored session, renews it when due and builds the
 * children; setStage then decides which of them show and which mode the dialog is in. Work that
 * answers later, such as a token refresh, a sign-up reply or a change of language, comes back
 * through a safe pointer and is dropped if the overlay has gone. The language index links the box,
 * the plug-in state and the code table, so their order must agree.
 */
#include "ui/signin/AuthLandingOverlay.h"

#include "account/AccountClock.h"
#include "account/TokenDataFile.h"
#include "ui/foundation/CachedAccountText.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/signin/AuthSignupDialog.h"
#include "ui/signin/SignInColours.h"
#include "ui/signin/TwoFactorAuthDialog.h"
#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

#ifdef JucePlugin_VersionString
const char* const versionText = "Version " JucePlugin_VersionString;
#else
const char* const versionText = "Version";
#endif

// The position in this table is the index kept in the plug-in state and the row in the language
// box. A new language needs its code here, its row in setupLanguageDropdown, a new numLanguages
// and a new divisor in handleLanguageSelected.
const char* const languageCodes[] = { "en", "ru", "jp", "pt", "de", "es", "fr" };
constexpr int numLanguages = 7;

int indexOfLanguageCode (const juce::String& code)
{
    for (int i = 0; i < numLanguages; ++i)
        if (code == languageCodes[i])
            return i;
    return -1;
}
} // namespace

AuthLandingOverlay::AuthLandingOverlay (juce::AudioProcessorValueTreeState& state)
    : valueTreeState (state)
{
    setName ("AuthLandingOverlay");
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);

    // Loaded before anything reads the session: a token still in date is put to use at once, and
    // an expired one is left to startRefreshIfDue.
    loginUtilities.loadTokenData();
    if (loginUtilities.token.isNotEmpty() && ! loginUtilities.isTokenExpired())
        setCachedAccountText (loginUtilities.token);
    startRefreshIfDue();

    // Added first, so it lies behind the children added after it.
    backgroundContainer = std::make_unique<DynamicBackgroundContainer> (valueTreeState, false);
    addAndMakeVisible (*backgroundContainer);

    setupHero();
    ensureSignupDialog();

    languageDropdown = std::make_unique<RoundedDropDownContainer>();
    languageDropdown->setTextScale (16.0f);
    addAndMakeVisible (*languageDropdown);
    // Posted because setupLanguageDropdown does nothing without a parent, and the overlay cannot
    // have one while it is being constructed.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<AuthLandingOverlay> (this)]
        {
            if (auto* overlay = safe.getComponent())
                overlay->setupLanguageDropdown(); });

    copyrightLabel = std::make_unique<juce::Label> ("copyright", text ("copyright_notice"));
    copyrightLabel->setFont (juce::Font (10.0f, juce::Font::plain));
    copyrightLabel->setJustificationType (juce::Justification::centredRight);
    copyrightLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*copyrightLabel);

    versionLabel = std::make_unique<juce::Label> ("version", versionText);
    versionLabel->setFont (juce::Font (10.0f, juce::Font::bold));
    versionLabel->setJustificationType (juce::Justification::centredLeft);
    versionLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*versionLabel);

    applyThemeColours();
    // Registered last, when the labels that applyLocaleTexts uses without null tests exist.
    LocaleManager::getInstance().addListener (this);
}

AuthLandingOverlay::~AuthLandingOverlay()
{
    // Removed first, so a change of language cannot reach an overlay that is partly taken down.
    LocaleManager::getInstance().removeListener (this);
    twoFactorDialog.reset();
    languageDropdown.reset();
    // The label holds a plain pointer to heroTitleLook, so it lets go of it while both still
    // exist.
    if (titleLabel != nullptr)
        titleLabel->getLabel().setLookAndFeel (nullptr);
}

// Three things must hold for a refresh: the access token has expired, a refresh token is stored,
// and that one has not run out itself. Otherwise the session stays as loaded.
void AuthLandingOverlay::startRefreshIfDue()
{
    if (! loginUtilities.isTokenExpired() || loginUtilities.refreshToken.isEmpty()
        || accountNowMs() >= loginUtilities.refreshTokenExpirationTime)
        return;

    // The session renews and stores itself (with the new token's own expiry); the overlay only
    // makes the renewed token the one the program uses.
    juce::Component::SafePointer<AuthLandingOverlay> safe (this);
    loginUtilities.refreshAccessToken ([safe] (bool ok, juce::String newToken)
        {
            // The reply can come after the overlay was deleted; a failed refresh changes nothing
            // here.
            auto* overlay = safe.getComponent();
            if (overlay == nullptr || ! ok)
                return;

            overlay->loginUtilities.setLoggedIn (true);
            overlay->loginUtilities.saveTokenData (overlay->loginUtilities.userFullName, overlay->loginUtilities.userEmailAddress);
            setCachedAccountText (newToken); });
}

void AuthLandingOverlay::setupHero()
{
    // Makes one hero label that is already a visible child and lets clicks through to what lies
    // behind it; the caller takes ownership.
    const auto make = [this] (const char* key, juce::Colour colour, juce::Font font)
    {
        auto label = std::make_unique<LabelComponent> (text (key));
        addAndMakeVisible (*label);
        label->setTextColour (colour);
        label->setJustification (juce::Justification::centred);
        label->setFont (font);
        label->clearCustomFont();
        label->setInterceptsMouseClicks (false, false);
        return label;
    };

    titleLabel = make ("landingoverlay_title", SignInColours::primaryAccent.get(), juce::Font (80.0f, juce::Font::bold));
    // Long titles (Russian, Spanish) do not fit beside the dialog on one line at full size.
    titleLabel->getLabel().setLookAndFeel (&heroTitleLook);
    subtitleLabel = make ("landingoverlay_subtitle", SignInColours::primaryText.get(), juce::Font (36.0f, juce::Font::bold));
    // The alpha of 230 equals the 0xe6 in applyThemeColours, which sets this colour again on each
    // theme change, so the two values must change together.
    bodyLabel = make ("landingoverlay_body2", SignInColours::primaryText.get().withAlpha ((juce::uint8) 230), juce::Font (24.0f, juce::Font::plain));
}

// Used by both drawLabel and getTitleFit, so the fit reported is the fit drawn. The last argument
// sets the smallest font height as a fraction of the label's own.
FittedCaption AuthLandingOverlay::HeroTitleLookAndFeel::fit (const juce::Label& label)
{
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
    const auto font = label.getFont();
    return fitCaptionInBox (label.getText(), font, area.getWidth(), area.getHeight(), font.getHeight() * titleFloorFraction);
}

void AuthLandingOverlay::HeroTitleLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // While the text is edited, the label's editor shows it, and drawing it here too would double
    // it.
    if (label.isBeingEdited())
        return;
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
    const auto fitted = fit (label);
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (label.getFont().withHeight (fitted.fontHeight));

    const auto lineHeight = fitted.fontHeight;
    const auto justification = label.getJustificationType();
    // The lines are placed as one block: two lines of height 60 in an area 150 high fill 120, so a
    // centred block starts 15 below the top. With neither flag set it starts at the top.
    auto y = area.getY();
    const auto block = lineHeight * (float) fitted.lines.size();
    if (justification.testFlags (juce::Justification::verticallyCentred))
        y += (area.getHeight() - block) * 0.5f;
    else if (justification.testFlags (juce::Justification::bottom))
        y += area.getHeight() - block;
    for (const auto& line : fitted.lines)
    {
        // Just the horizontal flags of the label are passed on, because the vertical placement is
        // already in y; within its own strip each line is centred.
        g.drawText (line, juce::Rectangle<float> (area.getX(), y, area.getWidth(), lineHeight), justification.getOnlyHorizontalFlags() | juce::Justification::verticallyCentred, false);
        y += lineHeight;
    }
}

FittedCaption AuthLandingOverlay::getTitleFit() const
{
    return titleLabel != nullptr ? HeroTitleLookAndFeel::fit (titleLabel->getLabel()) : FittedCaption {};
}

// Does nothing when the dialog exists, so setStage can call it without losing what was typed.
void AuthLandingOverlay::ensureSignupDialog()
{
    if (signupDialog != nullptr)
        return;

    signupDialog = std::make_unique<AuthSignupDialog> (this, loginUtilities);
    signupDialog->setBufferedToImage (true);
    // A change of mode lays the whole overlay out again.
    signupDialog->onModeChanged = [this]
    { resized(); };
    signupDialog->onLoginRequested = [this] (const juce::String& email, const juce::String& password)
    { requestLogin (email, password); };
    signupDialog->onSignupSuccess = [safe = juce::Component::SafePointer<AuthLandingOverlay> (this)] (const juce::String& fullName,
                                        const juce::String& email, const juce::String&, const juce::String& reply)
    {
        // Posted, so the dialog's own callback has returned before the overlay acts on the reply.
        // An overlay taken out of its parent meanwhile ignores it.
        juce::MessageManager::callAsync ([safe, reply, fullName, email]
            {
                if (auto* overlay = safe.getComponent(); overlay != nullptr && overlay->getParentComponent() != nullptr)
                    overlay->handleSignupSuccess (reply, fullName, email); });
    };
    addAndMakeVisible (*signupDialog);
}

//==============================================================================
void AuthLandingOverlay::setStage (int n)
{
    stage = n;

    for (juce::Component* c : { (juce::Component*) backgroundContainer.get(), (juce::Component*) titleLabel.get(),
             (juce::Component*) subtitleLabel.get(), (juce::Component*) bodyLabel.get(), (juce::Component*) languageDropdown.get(),
             (juce::Component*) copyrightLabel.get(), (juce::Component*) versionLabel.get() })
        if (c != nullptr)
            c->setVisible (true);

    if (signupDialog != nullptr)
        signupDialog->setVisible (n == SignUpForm || n == LogInForm);

    if (n == SignUpForm || n == LogInForm)
    {
        // Comes before setMode, which needs the dialog to exist.
        ensureSignupDialog();
        signupDialog->setMode (n == SignUpForm ? AuthSignupDialog::Mode::SignUp : AuthSignupDialog::Mode::LogIn);
    }

    if (n == Finished)
    {
        for (juce::Component* c : { (juce::Component*) signupDialog.get(), (juce::Component*) titleLabel.get(),
                 (juce::Component*) subtitleLabel.get(), (juce::Component*) bodyLabel.get(), (juce::Component*) languageDropdown.get(),
                 (juce::Component*) copyrightLabel.get(), (juce::Component*) versionLabel.get() })
            if (c != nullptr)
                c->setVisible (false);

        // Called after the stage and the visibility are settled, and followed by a return that
        // touches no member.
        if (onFinished)
            onFinished();
        return;
    }

    resized();
    toFront (true);
}

// The error card and the two-factor dialog count as open while they have a parent; the phone
// dialog and the hidden-email notice count as soon as they exist.
bool AuthLandingOverlay::hasOpenChildDialog() const
{
    if (twoFactorDialog != nullptr && twoFactorDialog->getParentComponent() != nullptr)
        return true;

    if (signupDialog != nullptr)
    {
        if (auto* card = signupDialog->getErrorDialog(); card != nullptr && card->getParentComponent() != nullptr)
            return true;
        if (signupDialog->getPhoneDialog() != nullptr || signupDialog->getHiddenEmailNotice() != nullptr)
            return true;
    }

    return false;
}

bool AuthLandingOverlay::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes the key on to the parent components.
    if (key != juce::KeyPress::escapeKey || ! isVisible())
        return false;

    // A card or child dialog takes its own Escape first; the overlay then stays.
    if (hasOpenChildDialog())
        return true;

    if (onDismissed)
        onDismissed();
    else
        setVisible (false);
    return true;
}

void AuthLandingOverlay::visibilityChanged()
{
    // A browser or phone sign-in started here does not go on behind the editor.
    if (! isVisible() && signupDialog != nullptr)
        signupDialog->abandonSocialSignIn();
}

//==============================================================================
void AuthLandingOverlay::resized()
{
    const auto w = getWidth(), h = getHeight();

    if (backgroundContainer != nullptr)
        backgroundContainer->setBounds (0, 0, w, h);

    if (signupDialog != nullptr)
    {
        // In an overlay of 1200 × 800 the free height is 700 and the dialog takes its full 640, at
        // x 680 and y 80, which leaves 40 to the right. At a height of 600 it shrinks to 500 and
        // starts at y 50. Below a width of 560 x stays at 40.
        const auto freeHeight = juce::jmax (h - 100, 0);
        const auto dialogHeight = juce::jmin (freeHeight, 640);
        signupDialog->setBounds (juce::jmax (0, w - 560) + 40, (freeHeight - dialogHeight) / 2 + 50, 480, dialogHeight);
        // Repeats the rule of setStage, so a layout at any time leaves the dialog's visibility
        // matching the stage.
        signupDialog->setVisible (stage == SignUpForm || stage == LogInForm);
    }

    // Ends 40 pixels before the dialog: at a width of 1200 it runs from 40 to 640 and the dialog
    // starts at 680.
    heroArea = { 40, 40, juce::jmax (0, w - 600), juce::jmax (h - 80, 0) };
    layoutHero();

    if (languageDropdown != nullptr)
    {
        languageDropdown->setBounds (w - 162, 12, 150, 35);
        // Raised so that the dialog or the title cannot cover it when space is tight; false leaves
        // the keyboard focus where it is.
        if (languageDropdown->getParentComponent() != nullptr)
            languageDropdown->toFront (false);
    }

    if (copyrightLabel != nullptr)
        copyrightLabel->setBounds (w - 412, h - 32, 400, 20);
    if (versionLabel != nullptr)
        versionLabel->setBounds (12, h - 32, 200, 20);
}

void AuthLandingOverlay::layoutHero()
{
    if (titleLabel == nullptr || subtitleLabel == nullptr || bodyLabel == nullptr)
        return;

    // At a width of 600 or less the hero area has no width left, and the texts are laid out over
    // the whole overlay instead.
    const auto area = heroArea.getWidth() >= 1 && heroArea.getHeight() >= 1 ? heroArea : getLocalBounds();
    // Full size from a width of 1380, half size from 1140 down. At 1260 the factor is 0.75 and the
    // title font 60.
    const auto s = juce::jlimit (0.5f, 1.0f, ((float) getWidth() - 900.0f) / 480.0f);

    titleLabel->setFont (juce::Font (80.0f * s, juce::Font::bold));
    subtitleLabel->setFont (juce::Font (36.0f * s, juce::Font::bold));
    bodyLabel->setFont (juce::Font (24.0f * s, juce::Font::plain));

    // Dividing by a negative number and subtracting moves the block down: an area 720 high leaves
    // 330 beyond the 390 the texts take, which puts the top 100 below the area's own. The 390 is
    // the body's offset of 290 plus its height of 100.
    const auto top = area.getY() - (int) ((double) (area.getHeight() - 390) / -3.3);
    titleLabel->setBounds (area.getX(), top, area.getWidth(), 150);
    subtitleLabel->setBounds (area.getX(), top + 186, area.getWidth(), 80);
    bodyLabel->setBounds (area.getX(), top + 290, area.getWidth(), 100);
}

//==============================================================================
void AuthLandingOverlay::setupLanguageDropdown()
{
    if (languageDropdown == nullptr || getParentComponent() == nullptr)
        return;

    // Same order as languageCodes. The French name is split into two literals because the A after
    // \x87 is a hex digit and would be read as part of the escape.
    languageDropdown->setItems ({ juce::CharPointer_UTF8 ("ENGLISH (EN)"), juce::CharPointer_UTF8 ("\xd0\xa0\xd0\xa3\xd0\xa1\xd0\xa1\xd0\x9a\xd0\x98\xd0\x99 (RU)"),
        juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e (JP)"), juce::CharPointer_UTF8 ("PORTUGU\xc3\x8aS (PT)"),
        juce::CharPointer_UTF8 ("DEUTSCH (DE)"), juce::CharPointer_UTF8 ("ESPA\xc3\x91OL (ES)"), juce::CharPointer_UTF8 ("FRAN\xc3\x87" "AIS (FR)") });

    auto& locale = LocaleManager::getInstance();
    // An index beyond the table falls back to the language now loaded. If its code is unknown too,
    // or the index is negative, the result is 0, English.
    auto index = getCurrentLanguageIndex (valueTreeState);
    if (index >= numLanguages)
        index = indexOfLanguageCode (locale.getCurrentLanguage());
    index = juce::jmax (0, index);

    languageDropdown->setSelectedIndex (index);
    // Loaded again just when the stored choice differs from the language in use.
    if (locale.getCurrentLanguage() != languageCodes[index])
        locale.loadEmbeddedLanguage (languageCodes[index]);

    languageDropdown->getComboBox().onChange = [safe = juce::Component::SafePointer<AuthLandingOverlay> (this)]
    {
        if (auto* overlay = safe.getComponent())
            overlay->handleLanguageSelected();
    };
}

void AuthLandingOverlay::handleLanguageSelected()
{
    const auto index = languageDropdown->getComboBox().getSelectedItemIndex();
    if (index < 0 || index >= numLanguages)
        return;

    // The parameter takes a value from 0 to 1, so the index is divided by the last one, 6: German,
    // index 4, becomes about 0.667.
    if (auto* parameter = valueTreeState.getParameter ("current_language"))
        parameter->setValueNotifyingHost ((float) index / 6.0f);
    // The state also keeps the plain index as a property. The null undo manager keeps the change
    // out of any undo history.
    valueTreeState.state.setProperty ("current_language", index, nullptr);

    auto& locale = LocaleManager::getInstance();
    if (locale.getCurrentLanguage() != languageCodes[index])
        locale.loadEmbeddedLanguage (languageCodes[index]);

    // Runs after the new language is loaded, so a listener that reads texts here gets the new
    // ones.
    if (onLanguageChanged)
        onLanguageChanged();
}

// Sets colours alone and leaves texts and layout as they are. The open dialogs are asked to
// refresh themselves, and children not built yet are skipped.
void AuthLandingOverlay::applyThemeColours()
{
    using namespace SignInColours;
    if (titleLabel != nullptr)
        titleLabel->setTextColour (primaryAccent.get());
    if (subtitleLabel != nullptr)
        subtitleLabel->setTextColour (primaryText.get());
    if (bodyLabel != nullptr)
        bodyLabel->setTextColour (primaryText.get().withAlpha ((juce::uint8) 0xe6));
    if (copyrightLabel != nullptr)
        copyrightLabel->setColour (juce::Label::textColourId, primaryText.get().withAlpha ((juce::uint8) 0xb2));
    if (versionLabel != nullptr)
        versionLabel->setColour (juce::Label::textColourId, primaryText.get().withAlpha ((juce::uint8) 0xe6));
    if (signupDialog != nullptr)
        signupDialog->refreshTheme();
    if (twoFactorDialog != nullptr)
        twoFactorDialog->refreshTheme();
}

void AuthLandingOverlay::refreshTheme()
{
    applyThemeColours();
    repaint();
}

void AuthLandingOverlay::localeChanged()
{
    // The texts change in a later message, not inside the locale's own notification; by then the
    // overlay may be gone or without a parent, and is then left alone.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<AuthLandingOverlay> (this)]
        {
            if (auto* overlay = safe.getComponent(); overlay != nullptr && overlay->getParentComponent() != nullptr)
                overlay->applyLocaleTexts(); });
}

void AuthLandingOverlay::applyLocaleTexts()
{
    titleLabel->setText (text ("landingoverlay_title"));
    subtitleLabel->setText (text ("landingoverlay_subtitle"));
    bodyLabel->setText (text ("landingoverlay_body2"));
    copyrightLabel->setText (text ("copyright_notice"), juce::dontSendNotification);
    applyThemeColours();
    repaint();
}

//==============================================================================
bool AuthLandingOverlay::signOutAndResetTokenFile()
{
    return loginUtilities.signOutAndResetTokenFile();
}

// The callback is not certain to run: it is dropped when the overlay has been deleted or removed
// from its parent before the check ends, so a caller must not wait for it. Without a callback no
// check is started.
void AuthLandingOverlay::validateTokenAsync (std::function<void (LoginUtilities::TokenCheck)> callback)
{
    if (! callback)
        return;

    juce::Component::SafePointer<AuthLandingOverlay> safe (this);
    loginUtilities.validateToken ([safe, callback] (LoginUtilities::TokenCheck check)
        {
            if (auto* overlay = safe.getComponent(); overlay != nullptr && overlay->getParentComponent() != nullptr)
                callback (check); });
}
