/*
 * Drives the account panel through its public accessors, callbacks and a few directly set fields,
 * against a local HTTP server that plays the account service. The fixture builds the panel with
 * the English table loaded and places it at the origin of a dark page, so panel coordinates are
 * also page and snapshot coordinates. Tests put data in through show(), switch to the carded look
 * with useCards(), and pump the message loop before checking anything that arrives as a message,
 * such as a click or a server answer. Theme and language are global, so TearDown puts them back
 * for the next test.
 */
#include "ui/account/AccountPanelComponent.h"
#include "account/SessionTestSupport.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/theme/ThemeColours.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <atomic>

using Reply = LocalHttpServer::Reply;

namespace
{
// The blanks and capitals are deliberate: the panel has to recognise the relay domain in spite of
// them, and the tests expect the address to be shown exactly as given.
const juce::String relayAddress = "  ANA.X7@PRIVATERELAY.APPLEID.COM ";

/** A panel on a dark page, as the drawer shows it, with a local account service. */
struct AccountPanel : AccountTest::SessionFixture
{
    // The panel already exists here, because fixture members are constructed before SetUp runs.
    // Giving the page the panel's default size lets whole-page snapshots and the footer positions
    // be checked against fixed numbers.
    void SetUp() override
    {
        AccountTest::SessionFixture::SetUp();
        WidgetTest::useDefaultTheme();
        page.setSize (AccountPanelComponent::defaultWidth, AccountPanelComponent::defaultHeight);
        page.addAndMakeVisible (panel);
    }

    // Reloading English can post messages to listening panels, so the loop runs once more before
    // the base fixture is taken down. The panel itself is still alive at that point, as members
    // are destroyed after TearDown.
    void TearDown() override
    {
        WidgetTest::useDefaultTheme();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        AccountTest::pump();
        AccountTest::SessionFixture::TearDown();
    }

    // Writes the fields directly and updates after each one, so the panel passes through
    // half-filled states and must end up right whatever it showed before. The signed-in flag comes
    // last: on a first sign-in the name and address are already in place when the panel sees it.
    void show (bool signedIn, const juce::String& name, const juce::String& email)
    {
        panel.accountFullName = name;
        panel.updateStatusTexts();
        panel.accountEmail = email;
        panel.updateStatusTexts();
        panel.loggedIn = signedIn;
        panel.updateStatusTexts();
        panel.repaint();
    }

    // The flag is a plain field and the panel's size does not change, so nothing else would
    // trigger a layout; resized() is called by hand.
    void useCards()
    {
        panel.useSectionCards = true;
        panel.resized();
    }

    // An opaque backdrop for snapshots. The colour is looked up at each paint, so it follows a
    // theme switch without being told.
    struct Page : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (Theme::Colours::backgroundDeep); }
    };

    /** The panel is made after the English table is loaded, as the editor makes it after start-up. */
    struct EnglishFirst
    {
        EnglishFirst() { LocaleManager::getInstance().loadEmbeddedLanguage ("en"); }
    };

    // The order of these three members matters. They are constructed top to bottom, so English is
    // loaded before the panel reads its first texts, and destroyed bottom to top, so the panel
    // goes before the page that is its parent.
    Page page;
    EnglishFirst english;
    AccountPanelComponent panel { nullptr };
};

// Called with parentheses, it keeps the four numbers inside one macro argument; a bare braced list
// would be split at its commas by EXPECT_EQ.
juce::Rectangle<int> rect (int x, int y, int w, int h)
{
    return { x, y, w, h };
}
} // namespace

// Checks exact pixel positions, so any changed margin or row height shows up here first. One panel
// is laid out framed and then carded, which also covers switching the look of a live panel.
TEST_F (AccountPanel, HeaderAndSectionsInBothPresentations)
{
    EXPECT_EQ (panel.getBounds(), rect (0, 0, 480, 735));
    EXPECT_EQ (panel.getTitleLabel().getBounds(), rect (12, 12, 200, 28));
    // The header is packed from the right edge: the close button ends at 470, 10 short of 480, and
    // the next two buttons end at 432 and 334, leaving gaps of 8.
    EXPECT_EQ (panel.getCloseButton().getBounds(), rect (440, 10, 30, 30));
    EXPECT_EQ (panel.getLogoutButton().getBounds(), rect (342, 11, 90, 28));
    EXPECT_EQ (panel.getSignInButton().getBounds(), rect (244, 11, 90, 28));
    EXPECT_EQ (panel.getTitleLabel().getText(), "ACCOUNT");
    EXPECT_EQ (panel.getCloseButton().getIconMode(), ToggleIconButtonComponent::outline);

    // Framed: separators, the fold-out across the content width, the footer on the bottom edge.
    show (true, "Ana Lima", "ana@example.com");
    EXPECT_FALSE (panel.getSectionCard (0).isVisible());
    // Content runs from 12 to 468, hence the width of 456. The rows stack downwards: the e-mail
    // line ends at 74 where the status line starts, that one ends at 96, and the separator follows
    // 18 lower at 114, with another 18 before the next section.
    EXPECT_EQ (panel.getEmailLine().getBounds(), rect (12, 52, 456, 22));
    EXPECT_EQ (panel.getStatusLine().getBounds(), rect (12, 74, 456, 22));
    EXPECT_EQ (panel.getSeparatorPositions()[0], 114);
    EXPECT_EQ (panel.getEmailUpdatesTitle().getBounds(), rect (12, 132, 456, 16));
    EXPECT_EQ (panel.getEmailOptInDropDown()->getBounds(), rect (12, 152, 180, 30));
    EXPECT_EQ (panel.getSeparatorPositions()[1], 200);
    EXPECT_EQ (panel.getDeleteAccountPanel().getBounds(), rect (12, 218, 456, 39));
    EXPECT_EQ (panel.getSeparatorPositions()[2], 283);
    EXPECT_EQ (panel.getContactLink().getBounds(), rect (12, 325, 145, 24));
    EXPECT_EQ (panel.getWebsiteLink().getBounds(), rect (177, 325, 291, 24));
    EXPECT_EQ (panel.getSeparatorPositions()[3], 373);
    EXPECT_EQ (panel.getCheckForUpdatesButton().getBounds(), rect (12, 423, 180, 30));
    EXPECT_EQ (panel.getVersionLabel().getBounds(), rect (12, 663, 456, 15));
    EXPECT_EQ (panel.getCopyrightLabel().getBottom() + 30, 735 - 12) << "two trademark lines below it";

    // Carded: five cards, 5 px apart, contents inset by 12.
    useCards();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (panel.getSectionCard (i).isVisible());
    // A card is 450 wide (480 less 15 on either side) and its contents 426. This one is 60 high: 8
    // + 22 + 22 + 8. It ends at 112, so the next starts at 117.
    EXPECT_EQ (panel.getSectionCard (0).getBounds(), rect (15, 52, 450, 60));
    EXPECT_EQ (panel.getEmailLine().getBounds(), rect (27, 60, 426, 22));
    EXPECT_EQ (panel.getSectionCard (1).getBounds(), rect (15, 117, 450, 66));
    // The fold-out sits between cards 1 and 2 and keeps the same 5 px rhythm: 183 + 5 = 188, and
    // 188 + 39 + 5 = 232 for the card below.
    EXPECT_EQ (panel.getDeleteAccountPanel().getBounds(), rect (15, 188, 450, 39));
    EXPECT_EQ (panel.getSectionCard (2).getBounds(), rect (15, 232, 450, 72));
    EXPECT_EQ (panel.getContactLink().getBounds(), rect (273, 240, 180, 22));
    EXPECT_EQ (panel.getContactLabel().getBounds(), rect (27, 240, 238, 22));
    EXPECT_EQ (panel.getSectionCard (3).getBounds(), rect (15, 309, 450, 74));
    EXPECT_EQ (panel.getCheckForUpdatesButton().getBounds(), rect (27, 343, 180, 30));
    EXPECT_EQ (panel.getSectionCard (4).getBounds(), rect (15, 388, 450, 88));
    EXPECT_EQ (panel.getVersionLabel().getBounds(), rect (27, 396, 426, 15));
    // Cards replace the separators, and a position of -1 stands for a line that is not drawn.
    EXPECT_EQ (panel.getSeparatorPositions()[0], -1);
}

// An ordinary address is shown only together with a full name, while a relay address is shown even
// without one and takes a taller line for its explanatory note. Signed out, the line is hidden
// whatever the data says.
TEST_F (AccountPanel, TheEmailLineIsZeroOrdinaryOrRelayHigh)
{
    useCards();
    const struct
    {
        const char* name;
        bool signedIn;
        juce::String fullName, email;
        // Expected height of the e-mail line; 0 means hidden.
        int height;
    } cases[] = {
        { "signed out", false, "Ana", "ana@example.com", 0 },
        { "no full name, ordinary address", true, "", "ana@example.com", 0 },
        { "full name and address", true, "Ana", "ana@example.com", 22 },
        { "relay address without a name", true, "", relayAddress, 36 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        show (c.signedIn, c.fullName, c.email);
        EXPECT_EQ (panel.getEmailLine().isVisible(), c.height > 0);
        // The card shrinks and grows with the line: padding of 8 above and below plus the 22 px
        // status line gives 38 when hidden, 60 for an ordinary address and 74 for a relay one.
        EXPECT_EQ (panel.getSectionCard (0).getHeight(), 8 + c.height + 22 + 8);
        if (c.height > 0)
            EXPECT_EQ (panel.getEmailLine().getHeight(), c.height);
    }

    // These checks rely on the relay case being last in the table, since its data is still on the
    // panel.
    const auto& line = panel.getEmailLine();
    EXPECT_EQ (line.getText(), "ACCOUNT EMAIL: " + relayAddress + "\n" + LocaleManager::getInstance().getText ("accountpanel_hidden_email_note"));
    EXPECT_EQ (line.findColour (juce::Label::textColourId), Theme::Colours::accentViolet.get());

    show (true, "Ana", "ana@example.com");
    EXPECT_EQ (line.getText(), "ACCOUNT EMAIL: ana@example.com");
    EXPECT_EQ (line.findColour (juce::Label::textColourId), Theme::Colours::textPrimary.get().withAlpha ((juce::uint8) 242));

    // The same data again lays nothing out; showing or hiding the line does.
    const auto layouts = panel.getLayoutCount();
    panel.updateStatusTexts();
    EXPECT_EQ (panel.getLayoutCount(), layouts);
    // Signing out takes the line from 22 px to hidden, which must cost exactly one layout.
    panel.setLoggedIn (false);
    EXPECT_EQ (panel.getLayoutCount(), layouts + 1);
}

// Before the first update both buttons are enabled and the status is blank. After it exactly one
// of the two is usable, the other being disabled and dimmed.
TEST_F (AccountPanel, StatusAndSessionButtonsFollowTheSignedInState)
{
    EXPECT_TRUE (panel.getStatusLine().getText().isEmpty()) << "nothing until the owner's first update";
    EXPECT_TRUE (panel.getLogoutButton().isEnabled());
    EXPECT_TRUE (panel.getSignInButton().isEnabled());

    int logouts = 0, signIns = 0;
    panel.onLogout = [&logouts]
    { ++logouts; };
    panel.onSignIn = [&signIns]
    { ++signIns; };

    show (false, {}, {});
    EXPECT_EQ (panel.getStatusLine().getText(), "LOG IN STATUS: LOGGED OUT");
    EXPECT_FALSE (panel.getLogoutButton().isEnabled());
    EXPECT_NEAR (panel.getLogoutButton().getAlpha(), 0.4f, 0.01f);
    EXPECT_TRUE (panel.getSignInButton().isEnabled());
    EXPECT_NEAR (panel.getSignInButton().getAlpha(), 1.0f, 0.01f);
    // triggerClick() only posts the click, so the callback has not run until the loop is pumped.
    panel.getSignInButton().triggerClick();
    AccountTest::pump();
    EXPECT_EQ (signIns, 1);
    EXPECT_FALSE (panel.getSignInButton().getToggleState()) << "an action leaves no pressed look behind";

    show (true, "Ana", "ana@example.com");
    EXPECT_EQ (panel.getStatusLine().getText(), "LOG IN STATUS: LOGGED IN");
    EXPECT_TRUE (panel.getLogoutButton().isEnabled());
    EXPECT_FALSE (panel.getSignInButton().isEnabled());
    EXPECT_NEAR (panel.getSignInButton().getAlpha(), 0.4f, 0.01f);
    panel.getLogoutButton().triggerClick();
    AccountTest::pump();
    EXPECT_EQ (logouts, 1);
}

// Deleting takes three things: an open fold-out, a ticked confirmation and an owner that has set
// onDeleteAccount. The test removes them in turn.
TEST_F (AccountPanel, TheFoldOutGuardsTheDeleteButton)
{
    auto& foldOut = panel.getDeleteAccountPanel();
    EXPECT_EQ (foldOut.getHeight(), 39);
    EXPECT_FALSE (foldOut.deleteButton.isVisible());
    // Only the right end of the header row reacts to clicks: the inner area runs from 10 to 446,
    // so a 145 px wide target starts at 301.
    EXPECT_EQ (foldOut.clickArea.getBounds(), rect (10 + 436 - 145, 8, 145, 23));

    foldOut.clickArea.triggerClick();
    AccountTest::pump();
    ASSERT_TRUE (panel.isDeleteAccountExpanded());
    // The open height is where the delete button ends: 115 + 30 = 145. The rows above it are 39 to
    // 75 for the text and 79 to 107 for the tick box.
    EXPECT_EQ (foldOut.getHeight(), 145);
    EXPECT_EQ (foldOut.infoLabel.getBounds(), rect (10, 39, 436, 36));
    EXPECT_EQ (foldOut.confirmToggle.getBounds(), rect (10, 79, 436, 28));
    EXPECT_EQ (foldOut.deleteButton.getBounds(), rect (10, 115, 200, 30));

    // Ticked, but no owner can delete an account: the button stays disabled and does nothing.
    foldOut.confirmToggle.triggerClick();
    AccountTest::pump();
    EXPECT_TRUE (foldOut.confirmToggle.getToggleState());
    EXPECT_FALSE (foldOut.deleteButton.isEnabled());
    EXPECT_NEAR (foldOut.deleteButton.getAlpha(), 0.45f, 0.01f);

    int deletions = 0;
    panel.onDeleteAccount = [&deletions]
    { ++deletions; };
    // Both clicks are queued and delivered in order by the one pump below. Toggling after the
    // callback is set makes the panel work out the button's state with an owner present.
    foldOut.confirmToggle.triggerClick(); // off
    foldOut.confirmToggle.triggerClick(); // on again, now with an owner
    AccountTest::pump();
    EXPECT_TRUE (foldOut.deleteButton.isEnabled());
    foldOut.deleteButton.triggerClick();
    AccountTest::pump();
    EXPECT_EQ (deletions, 1);

    // Closing unticks; reopening shows a disabled button.
    foldOut.clickArea.triggerClick();
    AccountTest::pump();
    EXPECT_EQ (foldOut.getHeight(), 39);
    EXPECT_FALSE (foldOut.confirmToggle.getToggleState());
    foldOut.clickArea.triggerClick();
    AccountTest::pump();
    // The owner is still set here, so it is the cleared tick alone that keeps the button disabled.
    EXPECT_FALSE (foldOut.deleteButton.isEnabled());
}

// Index 0 is On and index 1 is Off. The box shows the new choice while the request runs and falls
// back to the previous one if it cannot be sent or is refused.
TEST_F (AccountPanel, ConsentRoundTrip)
{
    auto& combo = panel.getEmailOptInDropDown()->getComboBox();
    EXPECT_EQ (panel.getEmailOptInDropDown()->getSelectedIndex(), 1) << "Off until known";
    EXPECT_EQ (panel.getEmailOptInDropDown()->getItemText (0), "On");

    // No token anywhere: back to Off before the handler returns.
    combo.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (panel.getEmailOptInDropDown()->getSelectedIndex(), 1);
    EXPECT_TRUE (combo.isEnabled());

    setCachedAccountText ("tok-1");
    server.setReply ("api/v1/profile/", Reply::json (200, "{\"email\": \"ana@example.com\", \"is_email_notifications_enabled\": false}"));
    server.setReply ("api/v1/profile/marketing/consent/", Reply::json (200, "{\"success\": true}"));
    combo.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_FALSE (panel.getEmailOptInDropDown()->isEnabled()) << "disabled while the request runs";
    ASSERT_TRUE (AccountTest::pumpUntil ([this]
        { return panel.getEmailOptInDropDown()->isEnabled(); }));
    // The scripted profile still says false, so On can only come from the accepted change.
    EXPECT_EQ (panel.getEmailOptInDropDown()->getSelectedIndex(), 0);
    // The consent request follows a profile read, so it is the last one recorded.
    EXPECT_TRUE (static_cast<bool> (juce::JSON::parse (server.getRequests().back().body)["enabled"]));

    server.setReply ("api/v1/profile/marketing/consent/", Reply::json (401, "{\"detail\": \"expired\"}"));
    combo.setSelectedItemIndex (1, juce::sendNotificationSync);
    ASSERT_TRUE (AccountTest::pumpUntil ([this]
        { return panel.getEmailOptInDropDown()->isEnabled(); }));
    EXPECT_EQ (panel.getEmailOptInDropDown()->getSelectedIndex(), 0) << "a refused change puts the other choice back";
}

// Guards against an opted-in user seeing "Off" because the panel never asked.
TEST_F (AccountPanel, ASignedInPanelShowsTheCurrentChoice)
{
    // The token has to be cached before show(), because becoming signed in is what starts the
    // read.
    setCachedAccountText ("tok-1");
    server.setReply ("api/v1/profile/", Reply::json (200, "{\"email\": \"ana@example.com\", \"is_email_notifications_enabled\": true}"));
    show (true, "Ana", "ana@example.com");
    ASSERT_TRUE (AccountTest::pumpUntil ([this]
        { return panel.getEmailOptInDropDown()->getSelectedIndex() == 0; }));
    // show() updates the panel three times, but only the last update sees it signed in, so one
    // read is expected.
    EXPECT_EQ (server.getNumRequests(), 1);

    panel.updateStatusTexts();
    // A request that must not happen cannot be waited for, so the loop simply runs for a while to
    // give a wrong one time to arrive.
    AccountTest::pump (100);
    EXPECT_EQ (server.getNumRequests(), 1) << "read once per sign-in";
}

// Guards against a consent answer, or the current choice read for a sign-in, reaching a panel
// that was closed while the request ran.
TEST_F (AccountPanel, AnAnswerAfterThePanelClosedFindsItGone)
{
    setCachedAccountText ("tok-1");
    // Shared ownership, because the writers that poll this flag run on the server's own threads
    // and must not depend on this function's locals.
    auto release = std::make_shared<std::atomic<bool>> (false);
    // Builds a reply that is held back until the flag is set. It has to be a written reply: its
    // writer runs on a separate thread, leaving the server free to accept the next request
    // meanwhile. The writer sends the head too, and Content-Length counts UTF-8 bytes, not
    // characters.
    const auto heldAnswer = [release] (const juce::String& body)
    {
        return Reply::written ([release, body] (const Reply::Send& send)
            {
                while (! *release)
                    juce::Thread::sleep (5);
                const auto text = "HTTP/1.1 200 OK\r\nServer: test\r\nContent-Type: application/json\r\nContent-Length: "
                                  + juce::String (body.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n" + body;
                send (text.toRawUTF8(), text.getNumBytesAsUTF8()); });
    };
    server.setReply ("api/v1/profile/", heldAnswer ("{\"email\": \"ana@example.com\", \"is_email_notifications_enabled\": true}"));
    server.setReply ("api/v1/profile/marketing/consent/", heldAnswer ("{\"success\": true}"));

    {
        Page drawer;
        drawer.setSize (AccountPanelComponent::defaultWidth, AccountPanelComponent::defaultHeight);
        // Declared after its parent, so on an early exit from this block the panel is still
        // destroyed first.
        auto closing = std::make_unique<AccountPanelComponent> (nullptr);
        drawer.addAndMakeVisible (*closing);
        closing->loggedIn = true;
        closing->updateStatusTexts(); // reads the current choice
        closing->getEmailOptInDropDown()->getComboBox().setSelectedItemIndex (0, juce::sendNotificationSync);
        // Both requests are profile reads, one for the sign-in and one that precedes the consent
        // change. Waiting for them makes sure the panel is destroyed with both answers
        // outstanding.
        ASSERT_TRUE (server.waitForRequests (2));
        closing.reset();
    }

    *release = true;
    // The third request is the consent itself: the change the user made still goes out although
    // its panel is gone. The flag is already set, so this answer is not held.
    ASSERT_TRUE (server.waitForRequests (3)) << "the consent was sent after its profile read";
    // Gives the late answers time to reach the message thread, where a callback still holding the
    // destroyed panel would do its damage.
    AccountTest::pump (300);
    // The held profile says true, so an answer delivered to the wrong panel would show here as
    // index 0.
    EXPECT_EQ (panel.getEmailOptInDropDown()->getSelectedIndex(), 1) << "another panel is not touched";
}

// Texts are replaced in place on a live panel. The drop-down's entries are translated too, and
// that must not disturb which one is selected.
TEST_F (AccountPanel, ALanguageSwitchKeepsTheChoiceAndNeedsAParent)
{
    auto& locale = LocaleManager::getInstance();
    show (false, {}, {});
    setCachedAccountText ({});

    // Never added to a parent, unlike the fixture's panel, so it shows the other side of the rule.
    AccountPanelComponent orphan (nullptr);
    ASSERT_TRUE (locale.loadEmbeddedLanguage ("de"));
    AccountTest::pump (50);

    EXPECT_EQ (panel.getTitleLabel().getText(), locale.getText ("accountpanel_title"));
    EXPECT_EQ (panel.getEmailOptInDropDown()->getItemText (1), locale.getText ("mobilesettings_option_off"));
    EXPECT_EQ (panel.getEmailOptInDropDown()->getSelectedIndex(), 1);
    EXPECT_EQ (panel.getStatusLine().getText(), locale.getText ("accountpanel_login_status") + locale.getText ("accountpanel_logged_out"));
    EXPECT_EQ (orphan.getTitleLabel().getText(), "ACCOUNT") << "a panel without a parent keeps its texts";
}

// Guards against the e-mail section's caption being upper-cased by the C library, which leaves
// accented and Cyrillic letters as they are ("NOUVEAUTéS", a Russian caption in lower case).
TEST_F (AccountPanel, TheEmailCaptionIsUpperCaseInEveryLanguage)
{
    auto& locale = LocaleManager::getInstance();
    show (false, {}, {});
    const struct
    {
        const char* language;
        const char* caption;
    } cases[] = {
        { "de", "E-MAIL-NEUIGKEITEN" },
        { "fr", "NOUVEAUTÉS PAR E-MAIL" },
        { "ru", "НОВОСТИ ПО E-MAIL" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        ASSERT_TRUE (locale.loadEmbeddedLanguage (c.language));
        AccountTest::pump (50);
        // The captions are UTF-8 literals with non-ASCII letters, so they need fromUTF8; the plain
        // String constructor expects ASCII.
        EXPECT_EQ (panel.getEmailUpdatesTitle().getText(), juce::String::fromUTF8 (c.caption));
    }
    // Russian is still loaded from the last case, so this covers the caption set by the
    // constructor rather than by a language change.
    AccountPanelComponent fresh (nullptr);
    EXPECT_EQ (fresh.getEmailUpdatesTitle().getText(), juce::String::fromUTF8 ("НОВОСТИ ПО E-MAIL")) << "as built";
}

// Registered targets carry actions that a walkthrough can run without a mouse. The lookups that
// are dereferenced next use an action directly, so a disabled button does not block signing out.
TEST_F (AccountPanel, WalkthroughActionsReachTheOwner)
{
    TargetRegistry registry;
    panel.registerDemoTargets (registry);
    int logouts = 0, closes = 0;
    panel.onLogout = [&logouts]
    { ++logouts; };
    panel.onClose = [&closes]
    { ++closes; };

    show (false, {}, {});
    // Must be an ASSERT, as the next line dereferences the result.
    ASSERT_NE (registry.findTarget ("button.account.signOut"), nullptr);
    registry.findTarget ("button.account.signOut")->action();
    EXPECT_EQ (logouts, 1) << "even while the log-out button is disabled";
    registry.findTarget ("button.account.close")->action();
    AccountTest::pump();
    EXPECT_EQ (closes, 1);
    EXPECT_NE (registry.findTarget ("panel.account"), nullptr);
    EXPECT_NE (registry.findTarget ("button.account.deleteAccount"), nullptr);
}

// Renders the four combinations of theme and look from one panel, saves them as images and checks
// a few pixels rather than comparing whole pictures, which would depend on font rendering.
TEST_F (AccountPanel, SnapshotsInTheDefaultAndABrightTheme)
{
    for (const auto bright : { false, true })
        for (const auto cards : { false, true })
        {
            SCOPED_TRACE (juce::String (bright ? "bright" : "default") + (cards ? " carded" : " framed"));
            if (bright)
                WidgetTest::useBrightTheme();
            else
                WidgetTest::useDefaultTheme();
            // The theme changes under an existing panel, so it has to pick up the new colours
            // before it is drawn.
            panel.refreshTheme();
            panel.useSectionCards = cards;
            panel.resized();
            show (true, "", relayAddress);
            // The panel is reused and stays open after the first pass; clicking regardless would
            // close it again on the second.
            if (! panel.isDeleteAccountExpanded())
                panel.getDeleteAccountPanel().clickArea.triggerClick();
            AccountTest::pump (30);

            const auto image = WidgetTest::snapshot (page);
            WidgetTest::savePng (image, juce::String ("account-panel-") + (bright ? "bright" : "default") + (cards ? "-carded" : "-framed"));
            ASSERT_TRUE (image.isValid());

            // The relay address is drawn in the highlight colour.
            const auto highlight = Theme::Colours::accentViolet.get();
            // The tolerance of 60 admits blended glyph edges, and the search is limited to the
            // e-mail line so that the same colour elsewhere cannot satisfy it.
            EXPECT_GT (WidgetTest::countPixels (
                           image, [highlight] (juce::Colour c)
                           { return WidgetTest::near (c, highlight, 60); },
                           panel.getEmailLine().getBounds()),
                20);
            // Compares a pixel on the line with one 3 px above it. Carded panels are left out,
            // since their separator position is -1 and lies outside the image.
            if (! cards)
                EXPECT_FALSE (WidgetTest::near (WidgetTest::pixel (image, 200, panel.getSeparatorPositions()[1]),
                    WidgetTest::pixel (image, 200, panel.getSeparatorPositions()[1] - 3), 3))
                    << "separator line drawn";
        }
}
