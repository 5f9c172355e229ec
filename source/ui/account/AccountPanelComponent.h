#pragma once

#include "account/MarketingConsentService.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class TargetRegistry;

/** The account page of the editor's account drawer: the signed-in state and address, log-out
    and sign-in, the product e-mail choice, a guarded fold-out for deleting the account, contact
    links, the update check and the version, copyright and trademark lines.

    It shows what its owner hands it (accountFullName, accountEmail, loggedIn, then
    updateStatusTexts) and hands every session action back through a callback; only the e-mail
    choice talks to the account service, through MarketingConsentService. While signed in it
    reads the current choice once, so an opted-in user sees "On".

    Two presentations: framed (its own rounded background with separator lines, the default)
    and carded (useSectionCards: each section on a card, for the drawer). Message thread only.
*/
class AccountPanelComponent : public juce::Component,
                              public Theme::ThemeRefreshable,
                              public LocaleListener
{
public:
    /** A card behind one section of the carded presentation; takes no clicks. */
    class SectionCard : public RoundedPanelBase
    {
    public:
        SectionCard();
    };

    /** The delete-account fold-out: a header row with a click area, and while open the warning,
        the confirmation tick and the delete button. */
    class DeleteAccountAccordionPanel : public RoundedPanelBase
    {
    public:
        DeleteAccountAccordionPanel();

        /** Places the children for the open or closed state (39 or 145 px high). */
        void layoutContent (bool expanded);

        void paint (juce::Graphics&) override;

        juce::Label headerLabel;
        juce::TextButton clickArea;
        juce::Label infoLabel;
        juce::ToggleButton confirmToggle;
        HorizontalButton deleteButton { "delete" };

        static constexpr int closedHeight = 39;
        static constexpr int openHeight = 145;
    };

    /** The parameter tree is kept for the owner; the panel reads nothing of it. May be null. */
    explicit AccountPanelComponent (juce::AudioProcessorValueTreeState* state);
    ~AccountPanelComponent() override;

    juce::String accountFullName;
    juce::String accountEmail;
    bool loggedIn = false;
    /** Carded presentation; set it, then call resized(). */
    bool useSectionCards = false;

    std::function<void()> onClose, onLogout, onSignIn, onCheckForUpdates, onDeleteAccount;

    void setUserFullName (const juce::String& name);
    void setUserEmail (const juce::String& email);
    /** Also repaints the whole panel. */
    void setLoggedIn (bool isLoggedIn);

    /** Brings the e-mail line, the status line and the two session buttons in line with the
        account data; re-lays out only when the e-mail line appears or goes. */
    void updateStatusTexts();

    /** Reads the account's current e-mail choice and shows it (nothing changes on failure). */
    void fetchEmailOptInStatus();

    void registerDemoTargets (TargetRegistry& registry);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;

    // Children, reachable for the owner's tests and the walkthrough.
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getEmailLine() noexcept { return emailLine; }
    juce::Label& getStatusLine() noexcept { return statusLine; }
    HorizontalButton& getLogoutButton() noexcept { return logoutButton; }
    HorizontalButton& getSignInButton() noexcept { return signInButton; }
    juce::Label& getEmailUpdatesTitle() noexcept { return emailUpdatesTitle; }
    RoundedDropDownContainer* getEmailOptInDropDown() noexcept { return emailOptIn.get(); }
    DeleteAccountAccordionPanel& getDeleteAccountPanel() noexcept { return deleteAccount; }
    juce::Label& getContactLabel() noexcept { return contactLabel; }
    juce::HyperlinkButton& getContactLink() noexcept { return contactLink; }
    juce::HyperlinkButton& getWebsiteLink() noexcept { return websiteLink; }
    juce::Label& getSoftwareHeader() noexcept { return softwareHeader; }
    HorizontalButton& getCheckForUpdatesButton() noexcept { return checkForUpdatesButton; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Label& getCopyrightLabel() noexcept { return copyrightLabel; }
    ToggleIconButtonComponent& getCloseButton() noexcept { return closeButton; }
    SectionCard& getSectionCard (int index) { return *sectionCards.at (static_cast<size_t> (index)); }
    bool isDeleteAccountExpanded() const noexcept { return deleteAccountExpanded; }
    const std::array<int, 4>& getSeparatorPositions() const noexcept { return separators; }
    /** How often resized() ran (tests: a status update that changes nothing lays nothing out). */
    int getLayoutCount() const noexcept { return layoutCount; }

    static constexpr int defaultWidth = 480;
    static constexpr int defaultHeight = 735;
    static constexpr int emailLineHeight = 22;
    static constexpr int relayEmailLineHeight = 36;
    static constexpr int statusLineHeight = 22;

    static const char* const contactAddress;
    static const char* const websiteHost;

private:
    void setupEmailOptInControls();
    void handleEmailOptInDropdownChanged();
    void populateEmailOptInItems();
    void setEmailOptInSelection (bool optedIn);
    int layoutEmailOptInControls (juce::Rectangle<int> area);
    void updateDeleteButtonState();
    void toggleDeleteAccountFoldOut();
    bool shouldShowAccountEmail() const;
    void applyThemeColours();
    void refreshLocalisedTexts();
    void applyLocalisedTexts();

    void layoutCarded();
    void layoutFramed();
    void layoutHeader();
    int emailLineHeightNow() const;
    void layoutFooter (juce::Rectangle<int> area);

    juce::AudioProcessorValueTreeState* parameters = nullptr;
    ZazEzaLookAndFeel lookAndFeel;

    std::array<std::unique_ptr<SectionCard>, 5> sectionCards;
    juce::Label titleLabel;
    juce::Label emailLine, statusLine;
    HorizontalButton logoutButton { "logout" }, signInButton { "sign in" };
    juce::Label emailUpdatesTitle;
    std::unique_ptr<RoundedDropDownContainer> emailOptIn;
    DeleteAccountAccordionPanel deleteAccount;
    juce::Label contactLabel;
    juce::HyperlinkButton contactLink, websiteLink;
    juce::Label softwareHeader;
    HorizontalButton checkForUpdatesButton { "check for updates" };
    juce::Label versionLabel, copyrightLabel, vstTrademarkLabel, asioTrademarkLabel;
    ToggleIconButtonComponent closeButton;

    bool deleteAccountExpanded = false;
    bool suppressOptInChange = false;
    bool consentReadForThisSignIn = false;
    /** Bumped by every change of choice the user starts; a profile read older than it is ignored. */
    int consentChangeGeneration = 0;
    std::array<int, 4> separators { -1, -1, -1, -1 };
    int layoutCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccountPanelComponent)
};
