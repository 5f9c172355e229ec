/*
 * Runs the account panel: sign-in state, e-mail address, newsletter choice, account deletion,
 * contact links and version details. The panel performs no account action itself; its buttons call
 * callbacks set by the owner, which may be empty. Setters store a value and go through
 * updateStatusTexts(), which rewords the lines, switches the buttons and reads the newsletter
 * choice once per sign-in. Replies from the consent service arrive later, so they hold a
 * SafePointer to the panel and a generation counter drops outdated ones. A language change
 * rewrites the texts through a posted message, not inside the notification.
 */
#include "ui/account/AccountPanelComponent.h"

#include "account/PrivateRelayEmail.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/widgets/UpperCaseText.h"
#include "ui/theme/ThemeColours.h"

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

const char* const closeIconSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
                                 R"(<path d="M0 0h24v24H0z" fill="none"/>)"
                                 R"(<path fill="#ffffff" d="M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12z"/></svg>)";

#ifdef JucePlugin_VersionString
const char* const versionNumber = JucePlugin_VersionString;
#else
const char* const versionNumber = "";
#endif

// Shared look of the panel's plain labels: no border, and clicks pass through to whatever lies
// behind.
void setUpLabel (juce::Label& label, juce::Font font, juce::Justification justification)
{
    label.setFont (font);
    label.setJustificationType (justification);
    label.setInterceptsMouseClicks (false, false);
    label.setBorderSize ({});
}

/** Calls the callback when there is one. */
void callIfSet (const std::function<void()>& callback)
{
    if (callback)
        callback();
}
} // namespace

const char* const AccountPanelComponent::contactAddress = "support@korvane.com";
const char* const AccountPanelComponent::websiteHost = "www.korvane.com";

//==============================================================================
AccountPanelComponent::SectionCard::SectionCard()
    : RoundedPanelBase (15.0f)
{
    setBorderThickness (1.4f);
    // The cards are only background; clicks on them go through to the component behind.
    setInterceptsMouseClicks (false, false);
}

AccountPanelComponent::DeleteAccountAccordionPanel::DeleteAccountAccordionPanel()
    : RoundedPanelBase (15.0f)
{
    setUpLabel (headerLabel, juce::Font (14.0f, juce::Font::bold), juce::Justification::centredLeft);
    addAndMakeVisible (headerLabel);

    clickArea.setButtonText ({});
    // Nearly transparent, so the header shows through while the button still takes the clicks that
    // open and close the fold-out.
    clickArea.setAlpha (0.01f);
    clickArea.setWantsKeyboardFocus (false);
    clickArea.setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (clickArea);

    setUpLabel (infoLabel, juce::Font (13.0f), juce::Justification::topLeft);
    // The info text, the toggle and the delete button are added hidden; layoutContent() shows them
    // when the section is opened.
    addChildComponent (infoLabel);
    addChildComponent (confirmToggle);

    deleteButton.setFontHeight (14.0f);
    deleteButton.setClickingTogglesState (false);
    addChildComponent (deleteButton);
}

// Places the header row and, when expanded, stacks the hidden parts below it. The caller has to
// give the panel its own size first, as the widths and the header height are taken from it.
void AccountPanelComponent::DeleteAccountAccordionPanel::layoutContent (bool expanded)
{
    const auto innerWidth = juce::jmax (0, getWidth() - 20);
    const auto innerHeight = juce::jmax (0, getHeight() - 16);
    // A third of the inner width, but at least 56 and never more than there is. A panel 320 wide
    // has 300 inside: the label gets 200 and the click area 100 from x 210. At 70 wide, only 50
    // are inside and all of it goes to the click area.
    const auto clickWidth = juce::jmin (innerWidth, juce::jmax (56, innerWidth / 3));
    const auto headerHeight = juce::jmin (23, innerHeight);

    headerLabel.setBounds (10, 8, innerWidth - clickWidth, headerHeight);
    clickArea.setBounds (10 + innerWidth - clickWidth, 8, clickWidth, headerHeight);

    infoLabel.setVisible (expanded);
    confirmToggle.setVisible (expanded);
    deleteButton.setVisible (expanded);

    if (! expanded)
    {
        deleteButton.setBounds ({});
        return;
    }

    // With the full header of 23 the info text starts at 39, the toggle at 79 and the button at
    // 115, ending at 145. These heights are fixed, so the owner has to make the expanded panel
    // tall enough.
    auto y = 8 + headerHeight + 8;
    infoLabel.setBounds (10, y, innerWidth, 36);
    y += 36 + 4;
    confirmToggle.setBounds (10, y, innerWidth, 28);
    y += 28 + 8;
    deleteButton.setBounds (10, y, juce::jmin (innerWidth, 200), 30);
}

//==============================================================================
AccountPanelComponent::AccountPanelComponent (juce::AudioProcessorValueTreeState* state)
    : parameters (state)
{
    setLookAndFeel (&lookAndFeel);

    // The cards are added before the other children, which puts them at the back; they start
    // hidden.
    for (auto& card : sectionCards)
    {
        card = std::make_unique<SectionCard>();
        addChildComponent (*card);
    }

    setUpLabel (titleLabel, juce::Font (16.0f, juce::Font::bold), juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    for (auto* line : { &emailLine, &statusLine })
        setUpLabel (*line, juce::Font (14.0f), juce::Justification::centredLeft);
    addChildComponent (emailLine);
    addAndMakeVisible (statusLine);

    for (auto* button : { &logoutButton, &signInButton, &checkForUpdatesButton })
    {
        button->setFontHeight (14.0f);
        // Actions, not switches: a pressed look would stay behind after the click.
        button->setClickingTogglesState (false);
        addAndMakeVisible (*button);
    }

    setupEmailOptInControls();
    addAndMakeVisible (deleteAccount);
    deleteAccount.setBorderThickness (1.4f);

    setUpLabel (contactLabel, juce::Font (14.0f), juce::Justification::centredLeft);
    addAndMakeVisible (contactLabel);
    contactLink.setButtonText (contactAddress);
    // The link's text and its target are built from the same constant, so the two cannot differ.
    contactLink.setURL (juce::URL (juce::String ("mailto:") + contactAddress));
    websiteLink.setButtonText (websiteHost);
    websiteLink.setURL (juce::URL (juce::String ("https://") + websiteHost + "/"));
    for (auto* link : { &contactLink, &websiteLink })
    {
        link->setFont (juce::Font (14.0f), false, juce::Justification::centredLeft);
        addAndMakeVisible (*link);
    }

    setUpLabel (softwareHeader, juce::Font (16.0f, juce::Font::bold), juce::Justification::centredLeft);
    addAndMakeVisible (softwareHeader);

    vstTrademarkLabel.setText ("VST is a trademark of Steinberg Media Technologies GmbH, Registered in Europe and other countries.", juce::dontSendNotification);
    asioTrademarkLabel.setText ("ASIO is a trademark of Steinberg Media Technologies GmbH, Registered in Europe and other countries.", juce::dontSendNotification);
    setUpLabel (versionLabel, juce::Font (10.0f, juce::Font::bold), juce::Justification::centredLeft);
    setUpLabel (copyrightLabel, juce::Font (10.0f, juce::Font::bold), juce::Justification::centredLeft);
    for (auto* label : { &vstTrademarkLabel, &asioTrademarkLabel })
        setUpLabel (*label, juce::Font (10.0f), juce::Justification::centredLeft);
    for (auto* label : { &versionLabel, &copyrightLabel, &vstTrademarkLabel, &asioTrademarkLabel })
        addAndMakeVisible (*label);

    closeButton.setIconMode (ToggleIconButtonComponent::outline);
    closeButton.setIconSvg (closeIconSvg);
    closeButton.setClickingTogglesState (false);
    addAndMakeVisible (closeButton);

    closeButton.onClick = [this]
    { callIfSet (onClose); };
    logoutButton.onClick = [this]
    { callIfSet (onLogout); };
    signInButton.onClick = [this]
    { callIfSet (onSignIn); };
    checkForUpdatesButton.onClick = [this]
    { callIfSet (onCheckForUpdates); };
    // The header only folds and unfolds; deleting takes the tick and then the button, each handled
    // below.
    deleteAccount.clickArea.onClick = [this]
    { toggleDeleteAccountFoldOut(); };
    deleteAccount.confirmToggle.onClick = [this]
    { updateDeleteButtonState(); };
    deleteAccount.deleteButton.onClick = [this]
    {
        // The tick is read again at the moment of the click, so the owner's callback does not
        // depend on the button's enabled state alone.
        if (deleteAccount.confirmToggle.getToggleState())
            callIfSet (onDeleteAccount);
    };

    // Comes after setupEmailOptInControls(), because the drop-down must exist for its entries to
    // be worded. Setting the size afterwards triggers the first layout, when every child is in
    // place.
    applyLocalisedTexts();
    updateDeleteButtonState();
    LocaleManager::getInstance().addListener (this);
    setSize (defaultWidth, defaultHeight);
    applyThemeColours();
}

AccountPanelComponent::~AccountPanelComponent()
{
    LocaleManager::getInstance().removeListener (this);
    // The handler's SafePointer turns null only in the Component base destructor, after this
    // class's members are gone. Clearing the handler here keeps a late change from reaching a
    // half-destroyed panel.
    if (emailOptIn != nullptr)
        emailOptIn->getComboBox().onChange = nullptr;
    // The look-and-feel is a member and dies before the Component base, which must not be left
    // pointing at it.
    setLookAndFeel (nullptr);
}

//==============================================================================
void AccountPanelComponent::setUserFullName (const juce::String& name)
{
    accountFullName = name;
    updateStatusTexts();
}

void AccountPanelComponent::setUserEmail (const juce::String& email)
{
    accountEmail = email;
    updateStatusTexts();
}

void AccountPanelComponent::setLoggedIn (bool isLoggedIn)
{
    loggedIn = isLoggedIn;
    updateStatusTexts();
    repaint();
}

bool AccountPanelComponent::shouldShowAccountEmail() const
{
    // An ordinary address is shown only beside a known full name; a private relay address is shown
    // even without one. Signed out, or with an empty address, nothing is shown.
    return loggedIn && accountEmail.isNotEmpty() && (accountFullName.isNotEmpty() || isPrivateRelayEmail (accountEmail));
}

// Brings everything that depends on name, address and sign-in state up to date in one pass. It can
// be called repeatedly: the layout runs again only if the e-mail line needs it, and the newsletter
// choice is not read twice for one sign-in.
void AccountPanelComponent::updateStatusTexts()
{
    const auto shown = shouldShowAccountEmail();
    const auto relay = isPrivateRelayEmail (accountEmail);

    juce::String line;
    if (shown)
    {
        line = text ("accountpanel_account_email") + accountEmail;
        if (relay)
            line << "\n"
                 << text ("accountpanel_hidden_email_note");
    }
    emailLine.setText (line, juce::dontSendNotification);
    // The relay note is long: three lines of a smaller font fill the taller line instead of
    // being squeezed into it.
    emailLine.setFont (juce::Font (relay && shown ? 11.5f : 14.0f));
    emailLine.setJustificationType (relay && shown ? juce::Justification::topLeft : juce::Justification::centredLeft);
    emailLine.setColour (juce::Label::textColourId, relay ? Theme::Colours::accentViolet.get() : Theme::Colours::textPrimary.get().withAlpha ((juce::uint8) 242));

    // Has to be worked out before setVisible(), which would hide the difference. The second half
    // covers a line that stays visible but needs another height, as when an ordinary address is
    // replaced by a relay address with its note.
    const auto relaidOut = emailLine.isVisible() != shown || (shown && emailLine.getHeight() != emailLineHeightNow());
    emailLine.setVisible (shown);
    if (relaidOut)
        resized();

    statusLine.setText (text ("accountpanel_login_status") + text (loggedIn ? "accountpanel_logged_in" : "accountpanel_logged_out"),
        juce::dontSendNotification);

    // Exactly one of the two buttons is enabled at a time, and the other is dimmed.
    logoutButton.setEnabled (loggedIn);
    logoutButton.setAlpha (loggedIn ? 1.0f : 0.4f);
    signInButton.setEnabled (! loggedIn);
    signInButton.setAlpha (loggedIn ? 0.4f : 1.0f);
    logoutButton.repaint();
    signInButton.repaint();

    // The current choice is read once per sign-in; a signed-out panel forgets it.
    if (! loggedIn)
        consentReadForThisSignIn = false;
    else if (! consentReadForThisSignIn)
    {
        // Set before the request goes out, so further updates, such as a name or address arriving
        // right after the sign-in, do not start a second one. It stays set if the read fails;
        // signing out clears it.
        consentReadForThisSignIn = true;
        fetchEmailOptInStatus();
    }
}

//==============================================================================
void AccountPanelComponent::setupEmailOptInControls()
{
    setUpLabel (emailUpdatesTitle, juce::Font (12.0f, juce::Font::bold), juce::Justification::centredLeft);
    emailUpdatesTitle.setMinimumHorizontalScale (0.75f);
    emailUpdatesTitle.setText (toDisplayUpperCase (text ("communication_preferences_email_title")), juce::dontSendNotification);
    addAndMakeVisible (emailUpdatesTitle);

    // On a repeated call the old drop-down leaves the panel before its replacement takes over the
    // pointer and deletes it.
    if (emailOptIn != nullptr)
        removeChildComponent (emailOptIn.get());
    emailOptIn = std::make_unique<RoundedDropDownContainer>();
    emailOptIn->setTextScale (13.0f);
    addAndMakeVisible (*emailOptIn);

    populateEmailOptInItems();
    // Shows "off" until the service has answered with the stored choice.
    setEmailOptInSelection (false);

    juce::Component::SafePointer<AccountPanelComponent> safe (this);
    emailOptIn->getComboBox().onChange = [safe]
    {
        if (safe != nullptr)
            safe->handleEmailOptInDropdownChanged();
    };
}

void AccountPanelComponent::populateEmailOptInItems()
{
    if (emailOptIn == nullptr)
        return;

    // While the flag is set, handleEmailOptInDropdownChanged() returns at once, so filling the
    // list is not taken for a choice by the user. The setter restores the earlier value on leaving
    // the scope.
    const juce::ScopedValueSetter<bool> quiet (suppressOptInChange, true);
    emailOptIn->setItems ({ text ("mobilesettings_option_on"), text ("mobilesettings_option_off") });
    emailOptIn->setTooltip (text ("communication_preferences_email_optin"));
}

void AccountPanelComponent::setEmailOptInSelection (bool optedIn)
{
    if (emailOptIn == nullptr)
        return;

    const juce::ScopedValueSetter<bool> quiet (suppressOptInChange, true);
    // Index 0 is "on" and 1 is "off", the order in which populateEmailOptInItems() adds them; the
    // change handler relies on the same order.
    emailOptIn->setSelectedIndex (optedIn ? 0 : 1);
    emailOptIn->applyComboThemeColours();
    emailOptIn->scheduleAsyncComboThemeSync();
}

// Sends the user's choice to the service. The drop-down already shows the new value, which is
// taken back if the service refuses it.
void AccountPanelComponent::handleEmailOptInDropdownChanged()
{
    if (suppressOptInChange || emailOptIn == nullptr)
        return;

    const auto index = emailOptIn->getSelectedIndex();
    // Anything else, such as no selection, is not a choice and sends nothing.
    if (index != 0 && index != 1)
        return;

    // Locked until the reply comes, so the user cannot start a second change while the first is
    // under way. Raising the counter makes a profile read that is still pending worthless.
    emailOptIn->setEnabled (false);
    ++consentChangeGeneration;
    const auto requested = index == 0;

    juce::Component::SafePointer<AccountPanelComponent> safe (this);
    MarketingConsentService::updateConsentAsync (requested, "desktop_app", [safe, requested] (bool success, const MarketingConsentService::Profile&)
        {
            if (safe == nullptr || safe->emailOptIn == nullptr)
                return;
            // With two options, the earlier choice is the opposite of the requested one: if
            // turning it on fails, the list goes back to "off". The setter keeps this correction
            // from being sent as a new change.
            if (! success)
                safe->setEmailOptInSelection (! requested);
            // Unlocked after success and failure alike; otherwise one failed request would leave
            // the list disabled.
            safe->emailOptIn->setEnabled (true); });
}

void AccountPanelComponent::fetchEmailOptInStatus()
{
    juce::Component::SafePointer<AccountPanelComponent> safe (this);
    // Remembers the counter at the start. If the read starts at 0 and the user picks an option
    // before the reply, the counter is 1 by then and the reply is dropped. A failed read leaves
    // the list as it is.
    const auto generation = consentChangeGeneration;
    MarketingConsentService::fetchProfileAsync ([safe, generation] (bool success, const MarketingConsentService::Profile& profile)
        {
            // A choice the user made meanwhile wins over what was read before it.
            if (safe == nullptr || ! success || safe->consentChangeGeneration != generation)
                return;
            safe->setEmailOptInSelection (profile.emailOptIn); });
}

//==============================================================================
void AccountPanelComponent::toggleDeleteAccountFoldOut()
{
    deleteAccountExpanded = ! deleteAccountExpanded;
    // Folding up removes the tick, so opening the section again asks for a fresh confirmation.
    if (! deleteAccountExpanded)
        deleteAccount.confirmToggle.setToggleState (false, juce::dontSendNotification);
    // Called by hand because the tick was changed without notification, so the toggle's own
    // handler did not run.
    updateDeleteButtonState();
    resized();
    repaint();
}

// The constructor runs this before the owner can have set its callback, so the result there is
// "disabled". It is worked out again at each folding and each click on the toggle, by which time
// the callback should be in place.
void AccountPanelComponent::updateDeleteButtonState()
{
    // Without an owner that can delete an account the button offers nothing to press.
    const auto enabled = deleteAccountExpanded && deleteAccount.confirmToggle.getToggleState() && onDeleteAccount != nullptr;
    deleteAccount.deleteButton.setEnabled (enabled);
    deleteAccount.deleteButton.setAlpha (enabled ? 1.0f : 0.45f);
}

//==============================================================================
void AccountPanelComponent::registerDemoTargets (TargetRegistry& registry)
{
    // The registry may call the actions later, so each one checks this pointer first and does
    // nothing once the panel is gone.
    juce::Component::SafePointer<AccountPanelComponent> safe (this);
    registry.registerPanel ("panel.account", this, {});
    registry.registerButton ("button.account.close", &closeButton, [safe]
        {
            if (safe != nullptr)
                safe->closeButton.triggerClick(); },
        {});
    registry.registerButton ("button.account.signOut", &logoutButton, [safe]
        {
            // Calls the owner's callback directly, without a click on the button; sign-in and the
            // update check do the same.
            if (safe != nullptr)
                callIfSet (safe->onLogout); },
        {});
    registry.registerButton ("button.account.login", &signInButton, [safe]
        {
            if (safe != nullptr)
                callIfSet (safe->onSignIn); },
        {});
    registry.registerButton ("button.account.checkForUpdates", &checkForUpdatesButton, [safe]
        {
            if (safe != nullptr)
                callIfSet (safe->onCheckForUpdates); },
        {});
    registry.registerButton ("button.account.deleteAccount", &deleteAccount.deleteButton, [safe]
        {
            // Goes through the button instead of the callback, so the tick is still required: a
            // disabled button ignores the posted click, and its handler reads the toggle again.
            if (safe != nullptr)
                safe->deleteAccount.deleteButton.triggerClick(); },
        {});
}

//==============================================================================
void AccountPanelComponent::localeChanged()
{
    // The work is posted to the message queue and runs after the notification has returned. By
    // then the panel may have been deleted or taken out of its parent, and in both cases nothing
    // is done.
    juce::Component::SafePointer<AccountPanelComponent> safe (this);
    juce::MessageManager::callAsync ([safe]
        {
            if (safe != nullptr && safe->getParentComponent() != nullptr)
                safe->refreshLocalisedTexts(); });
}

void AccountPanelComponent::refreshLocalisedTexts()
{
    applyLocalisedTexts();
    // The e-mail and status lines mix translated words with account data, so applyLocalisedTexts()
    // leaves them to this call. The layout comes last, once texts and colours are settled.
    updateStatusTexts();
    applyThemeColours();
    resized();
}

void AccountPanelComponent::applyLocalisedTexts()
{
    titleLabel.setText (text ("accountpanel_title"), juce::dontSendNotification);
    // The button type takes one text per toggle state; as this button does not toggle, both are
    // the same.
    logoutButton.setToggleTexts (text ("accountpanel_logout"), text ("accountpanel_logout"));
    signInButton.setToggleTexts (text ("loginform_sign_in"), text ("loginform_sign_in"));
    emailUpdatesTitle.setText (toDisplayUpperCase (text ("communication_preferences_email_title")), juce::dontSendNotification);

    // Read before the list is filled again and put back afterwards, so a change of language keeps
    // the choice shown. Both steps run with the change handler silenced, so nothing is sent to the
    // service.
    const auto optedIn = emailOptIn != nullptr && emailOptIn->getSelectedIndex() == 0;
    populateEmailOptInItems();
    setEmailOptInSelection (optedIn);

    contactLabel.setText (text ("accountpanel_contact"), juce::dontSendNotification);
    softwareHeader.setText (text ("accountpanel_software_updates"), juce::dontSendNotification);
    versionLabel.setText ((text ("update_version_prefix") + versionNumber).trim(), juce::dontSendNotification);
    checkForUpdatesButton.setToggleTexts (text ("accountpanel_check_for_updates"), text ("accountpanel_check_for_updates"));
    deleteAccount.headerLabel.setText (text ("accountpanel_delete_account_button"), juce::dontSendNotification);
    deleteAccount.infoLabel.setText (text ("accountpanel_delete_account_info"), juce::dontSendNotification);
    deleteAccount.confirmToggle.setButtonText (text ("accountpanel_delete_account_confirm_toggle"));
    deleteAccount.deleteButton.setToggleTexts (text ("accountpanel_delete_account_button"), text ("accountpanel_delete_account_button"));
    copyrightLabel.setText (text ("copyright_notice"), juce::dontSendNotification);
}
