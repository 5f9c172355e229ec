/*
 * Drives the drawers that slide in over the open editor, together with the preset library and the
 * account sign-in, and checks that they keep out of each other's way. A drawer changes its open
 * flag as soon as it is told to, but moves and hides over time, so finishSlides() comes before a
 * check of its final place or visibility. Hosts and panels come into being at the first opening.
 * The full sign-in goes from the account drawer to the landing overlay of the host editor and
 * back, with a local HTTP server answering as the account service.
 */
#include "ui/editor/EditorTestSupport.h"

#include "account/SessionTestSupport.h"
#include "standalone/AudioSettingsDrawerPanel.h"
#include "ui/account/AccountPanelComponent.h"
#include "ui/bars/TopBarPanel.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/navigation/LibraryPanel.h"
#include "ui/navigation/OptimizationDataPanel.h"
#include "ui/settings/SettingsGeneralPanel.h"
#include "ui/theme/ColorPanel.h"

#include <thread>

using namespace EditorTest;

namespace
{
class EditorDrawers : public EditorFixture
{
protected:
    // The base fixture has to be set up before open(). Each test here starts with an editor
    // already open.
    void SetUp() override
    {
        EditorFixture::SetUp();
        open();
    }

    // Checks the progress as well, because isOpen() is already true while the drawer is still
    // moving in.
    static bool shownFully (RightSlidePanelHost* host) { return host != nullptr && host->isOpen() && host->getProgress() >= 1.0f; }
    // A null host counts as closed, since a drawer that was never opened has none.
    static bool closedFully (RightSlidePanelHost* host) { return host == nullptr || (! host->isOpen() && ! host->isVisible()); }
};
} // namespace

TEST_F (EditorDrawers, OpeningADrawerClosesTheOthers)
{
    auto& e = full();
    e.showColorPanelPopup();
    finishSlides();
    ASSERT_TRUE (shownFully (e.getColorPanelHost()));
    // The left edge is at 960 - 420 = 540, so the drawer ends flush with the right edge; it runs
    // from 40 down to 780.
    EXPECT_EQ (e.getColorPanelHost()->getBounds(), juce::Rectangle<int> (960 - 420, 40, 420, 740));
    EXPECT_TRUE (e.getColorPanel()->hostedInDrawer);

    e.openAudioSettingsDrawer();
    EXPECT_FALSE (e.isColorPanelOpen());
    finishSlides();
    EXPECT_TRUE (closedFully (e.getColorPanelHost()));
    EXPECT_TRUE (shownFully (e.getAudioSettingsHost()));

    e.openSettingsGeneralDrawer();
    finishSlides();
    EXPECT_TRUE (closedFully (e.getAudioSettingsHost()));
    EXPECT_TRUE (e.isSettingsGeneralDrawerOpen());

    e.openOptimizationDataDrawer();
    finishSlides();
    EXPECT_TRUE (closedFully (e.getSettingsGeneralHost()));
    EXPECT_TRUE (e.isOptimizationDataDrawerOpen());

    // The one exception: the general settings drawer leaves the optimisation data drawer open,
    // which then stays above it.
    e.openSettingsGeneralDrawer();
    finishSlides();
    EXPECT_TRUE (e.isOptimizationDataDrawerOpen());
    EXPECT_TRUE (e.isSettingsGeneralDrawerOpen());
    EXPECT_GT (e.getIndexOfChildComponent (e.getOptimizationDataHost()), e.getIndexOfChildComponent (e.getSettingsGeneralHost()));

    // Drawers lie above every panel.
    const auto top = e.getNumChildComponents() - 1;
    // Leaves room for one child above the drawer: with 20 children top is 19, and an index of 18
    // or 19 passes.
    EXPECT_GE (e.getIndexOfChildComponent (e.getOptimizationDataHost()), top - 1);
}

TEST_F (EditorDrawers, EachDrawerIsCreatedOnceAndKeptBetweenOpenings)
{
    auto& e = full();
    e.showColorPanelPopup();
    auto* host = e.getColorPanelHost();
    auto* panel = e.getColorPanel();

    // Starts with the drawer open, and each round closes and opens it again, so it is open after
    // the last one.
    for (int i = 0; i < 3; ++i)
    {
        e.toggleColorPanelPopup();
        finishSlides();
        e.toggleColorPanelPopup();
        finishSlides();
    }
    EXPECT_EQ (e.getColorPanelHost(), host);
    EXPECT_EQ (e.getColorPanel(), panel);
    EXPECT_TRUE (e.isColorPanelOpen());

    // The panel's close control closes it.
    panel->onCloseRequested();
    EXPECT_FALSE (e.isColorPanelOpen());
}

TEST_F (EditorDrawers, ColourPanelIsCompactInEditorsUnder700Px)
{
    auto& e = full();
    // The height decides: 699 is still compact, 700 is not, while the width stays at 960.
    editor->setSize (960, 699);
    e.showColorPanelPopup();
    EXPECT_TRUE (e.getColorPanel()->isCompactLayout());
    e.hideColorPanelPopup();
    finishSlides();

    editor->setSize (960, 700);
    EXPECT_TRUE (e.getColorPanel()->isCompactLayout()) << "decided only when the drawer opens";
    e.showColorPanelPopup();
    EXPECT_FALSE (e.getColorPanel()->isCompactLayout());
}

TEST_F (EditorDrawers, AudioSettingsButtonFollowsTheDrawerWhicheverPathClosesIt)
{
    // The button exists in the stand-alone program only.
    openStandalone();
    // Taken after openStandalone(), because SetUp() has already opened an editor and a reference
    // fetched earlier would mean that one.
    auto& e = full();
    auto* bar = e.getTopBar();
    ASSERT_NE (bar->getAudioSettingsButton(), nullptr);

    // The top bar's button opens it.
    bar->onAudioSettingsRequested();
    EXPECT_TRUE (bar->isAudioSettingsButtonToggled());
    EXPECT_TRUE (e.getAudioSettingsPanel()->isPreparedToShow());
    finishSlides();
    EXPECT_TRUE (bar->isAudioSettingsButtonToggled());

    using Close = std::function<void()>;
    // Each entry is one way of closing the drawer, with a name that goes into failure messages.
    // The lambdas capture by reference and look up the panel they need when called. The entries
    // for another drawer and the library close it only as a side effect of opening something else.
    const std::pair<const char*, Close> paths[] = {
        { "top bar", [&]
            { bar->onAudioSettingsClosed(); } },
        { "close control", [&]
            { e.getAudioSettingsPanel()->onCloseRequested(); } },
        { "another drawer", [&]
            { e.showColorPanelPopup(); } },
        { "toggle", [&]
            { e.toggleAudioSettingsDrawer(); } },
        { "library", [&]
            { e.showPresetLibrary(); } },
    };

    for (const auto& [name, close] : paths)
    {
        SCOPED_TRACE (name);
        e.openAudioSettingsDrawer();
        finishSlides();
        ASSERT_TRUE (shownFully (e.getAudioSettingsHost()));
        ASSERT_TRUE (bar->isAudioSettingsButtonToggled());

        close();
        finishSlides();
        EXPECT_TRUE (closedFully (e.getAudioSettingsHost()));
        EXPECT_FALSE (bar->isAudioSettingsButtonToggled());
        EXPECT_FALSE (e.getAudioSettingsPanel()->isPreparedToShow()) << "told to prepare to hide";

        // Puts away what the paths for another drawer and the library have opened, so that the
        // next round starts without them.
        e.hideColorPanelPopup();
        e.getLibraryPanel()->hide();
        finishSlides();
    }
}

TEST_F (EditorDrawers, OptimisationDataDrawerMirrorsItselfIntoNav4)
{
    auto& e = full();
    auto* nav4 = parameters().getParameter ("nav4_button");

    e.openOptimizationDataDrawer();
    EXPECT_GT (nav4->getValue(), 0.5f) << "set at once";
    finishSlides();
    EXPECT_GT (nav4->getValue(), 0.5f);

    struct Writes : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++count; }
        void parameterGestureChanged (int, bool) override {}
        int count = 0;
    } writes;
    // Added after the opening, so that only the writes made by closing are counted: one when the
    // toggle clears the parameter, and none when the slide ends.
    nav4->addListener (&writes);

    e.toggleOptimizationDataDrawer();
    EXPECT_LT (nav4->getValue(), 0.5f) << "cleared at once";
    finishSlides();
    EXPECT_LT (nav4->getValue(), 0.5f);
    EXPECT_EQ (writes.count, 1) << "the second clear is skipped";
    nav4->removeListener (&writes);

    // Its page's close control closes it too.
    e.openOptimizationDataDrawer();
    e.getOptimizationDataPanel()->onCloseRequested();
    EXPECT_FALSE (e.isOptimizationDataDrawerOpen());
}

TEST_F (EditorDrawers, OpeningADrawerSlidesTheLibraryOut)
{
    auto& e = full();
    e.showPresetLibrary();
    ASSERT_TRUE (e.getLibraryPanel()->isOpen());
    EXPECT_GT (e.getIndexOfChildComponent (e.getTopBar()), e.getIndexOfChildComponent (e.getLibraryPanel()))
        << "the top bar stays above the library";

    e.openSettingsGeneralDrawer();
    EXPECT_FALSE (e.getLibraryPanel()->isOpen());

    // And the library closes the drawers.
    finishSlides();
    e.showPresetLibrary();
    EXPECT_FALSE (e.isSettingsGeneralDrawerOpen());

    // The preset button toggles the library's preset page.
    e.getTopBar()->onPresetButtonClicked();
    EXPECT_FALSE (e.getLibraryPanel()->isOpen());
    e.getTopBar()->onPresetButtonClicked();
    EXPECT_TRUE (e.getLibraryPanel()->isOpen());
    EXPECT_EQ (e.getLibraryPanel()->getCurrentPageId(), "presets");
}

TEST_F (EditorDrawers, AccountDrawerHostsTheAccountPanel)
{
    auto& e = full();
    e.showColorPanelPopup();
    finishSlides();

    e.showAccountPanelPopup();
    EXPECT_FALSE (e.isColorPanelOpen()) << "the account popup closes the drawers";
    // Fetched after the first showing, which creates them. The second showing further down must
    // give back these same pointers.
    auto* host = e.getAccountPanelHost();
    auto* panel = e.getAccountPanel();
    ASSERT_NE (host, nullptr);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (host->getContent(), panel);
    EXPECT_TRUE (panel->useSectionCards);
    EXPECT_FALSE (panel->loggedIn) << "no token file: signed out";
    EXPECT_TRUE (panel->getSignInButton().isEnabled());
    EXPECT_FALSE (panel->getLogoutButton().isEnabled());
    finishSlides();
    EXPECT_TRUE (shownFully (host));
    // The panel's bounds are relative to its host, so equality with the host's local bounds means
    // that it fills the drawer.
    EXPECT_EQ (panel->getBounds(), host->getLocalBounds());

    // A second opening creates nothing new and shows fresh data.
    e.hideAccountPanelPopup();
    finishSlides();
    e.showAccountPanelPopup();
    EXPECT_EQ (e.getAccountPanelHost(), host);
    EXPECT_EQ (e.getAccountPanel(), panel);

    // Close and sign-in actions.
    panel->onClose();
    EXPECT_FALSE (e.isAccountPanelOpen());
    e.toggleAccountPanelPopup();
    EXPECT_TRUE (e.isAccountPanelOpen());
    panel->onSignIn();
    EXPECT_FALSE (e.isAccountPanelOpen());
    EXPECT_TRUE (editor->getLandingOverlay()->isVisible());
    EXPECT_EQ (editor->getLandingOverlay()->getStage(), 3);

    // The library closes the account popup.
    e.showAccountPanelPopup();
    e.showPresetLibrary();
    EXPECT_FALSE (e.isAccountPanelOpen());
}

TEST_F (EditorDrawers, AccountDataComesFromTheSessionOrTheTokenFile)
{
    auto& e = full();
    auto data = e.collectAccountPopupData();
    EXPECT_FALSE (data.signedIn);
    EXPECT_TRUE (data.userFullName.isEmpty());

    // The host editor's session, as the sign-in flow leaves it.
    auto& session = editor->getLandingOverlay()->getSession();
    session.token = "a.b.c";
    session.expirationTime = juce::Time::currentTimeMillis() + 60000;
    session.userFullName = "Ada Lovelace";
    session.userEmailAddress = "ada@example.com";
    data = e.collectAccountPopupData();
    EXPECT_TRUE (data.signedIn);
    EXPECT_EQ (data.userFullName, "Ada Lovelace");
    EXPECT_EQ (data.userEmailAddress, "ada@example.com");

    // The token and the names are still set; one millisecond past the expiry is enough to count as
    // signed out.
    session.expirationTime = juce::Time::currentTimeMillis() - 1;
    EXPECT_FALSE (e.collectAccountPopupData().signedIn);

    // Without a host editor, the token file is read.
    Editor alone (*processor, parameters());
    EXPECT_FALSE (alone.collectAccountPopupData().signedIn);
}

// Guards against the real editor's account drawer not showing a sign-in made against the service,
// and against its token check leaving a session the service refuses on screen.
TEST_F (EditorDrawers, SignInFromTheAccountDrawerShowsTheSignedInState)
{
    using Reply = LocalHttpServer::Reply;
    // Written without a leading slash, as setReply() is given it; recorded requests have one, so
    // the counter below adds it.
    const juce::String profilePath = "api/v1/profile/";
    LocalHttpServer server;
    const ScopedAccountServiceSettings pointed (AccountTest::settingsFor (server.baseAddress()));
    const auto token = AccountTest::jwtExpiringAt (juce::Time::currentTimeMillis() + 2 * 3600 * 1000);
    server.setReply ("api/v1/authentication/auth/login/", Reply::json (200, "{\"token\": \"" + token + "\", \"refresh_token\": \"r1\"}"));
    server.setReply (profilePath, Reply::json (200, "{\"email\": \"ada@example.com\", \"email_opt_in\": true}"));
    // Asks the server anew at each call, so it can serve as a waiting condition. A request counts
    // only if both the path and the bearer token match.
    const auto bearerRequestsToProfile = [&server, &profilePath, &token]
    {
        int n = 0;
        for (const auto& request : server.getRequests())
            n += request.path == "/" + profilePath && request.header ("Authorization") == "Bearer " + token ? 1 : 0;
        return n;
    };

    auto& e = full();
    e.showAccountPanelPopup();
    auto* panel = e.getAccountPanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_FALSE (panel->loggedIn);

    // The drawer's sign-in button starts the flow on the host editor's overlay.
    panel->getSignInButton().triggerClick();
    // triggerClick() only posts the click, so the overlay appears once messages are pumped.
    auto* overlay = editor->getLandingOverlay();
    ASSERT_TRUE (pumpUntil ([overlay]
        { return overlay->isVisible(); }));
    EXPECT_EQ (overlay->getStage(), 3);
    EXPECT_FALSE (e.isAccountPanelOpen());

    // The flow signs in with the overlay's session, stores it and finishes.
    auto& session = overlay->getSession();
    bool answered = false, signedIn = false;
    session.login ("ada@example.com", "pw", [&answered, &signedIn] (bool ok, juce::String)
        {
            answered = true;
            signedIn = ok; });
    ASSERT_TRUE (pumpUntil ([&answered]
        { return answered; },
        15000));
    ASSERT_TRUE (signedIn);
    session.refreshToken = "r1";
    // The LL suffix makes the product 64 bits wide: 30 days are 2,592,000,000 ms, more than a
    // 32-bit int can hold (2,147,483,647). The two hours above, 7,200,000 ms, fit without it.
    session.refreshTokenExpirationTime = juce::Time::currentTimeMillis() + 30LL * 24 * 3600 * 1000;
    session.userFullName = "Ada Lovelace";
    session.userEmailAddress = "ada@example.com";
    // Saved to disk before the flow finishes; the check at the end of the test that no token can
    // be loaded means something only because one was stored here.
    ASSERT_TRUE (session.saveTokenData (session.userFullName, session.userEmailAddress));
    overlay->onFinished();

    ASSERT_TRUE (e.isAccountPanelOpen());
    EXPECT_TRUE (panel->loggedIn);
    EXPECT_EQ (panel->accountFullName, "Ada Lovelace");
    EXPECT_EQ (panel->getStatusLine().getText(), "LOG IN STATUS: LOGGED IN");
    EXPECT_TRUE (panel->getEmailLine().isVisible());
    EXPECT_EQ (panel->getEmailLine().getText(), "ACCOUNT EMAIL: ada@example.com");
    EXPECT_TRUE (panel->getLogoutButton().isEnabled());
    EXPECT_FALSE (panel->getSignInButton().isEnabled());

    // The drawer checks the token with the service (and reads the e-mail choice); an accepted
    // token keeps the signed-in state.
    ASSERT_TRUE (pumpUntil ([&bearerRequestsToProfile]
        { return bearerRequestsToProfile() >= 2; },
        15000));
    // The condition above is about requests received, not about replies the editor has dealt with.
    // The extra 200 ms let a wrong sign-out show itself.
    pump (200);
    EXPECT_TRUE (panel->loggedIn);
    EXPECT_TRUE (session.isLoggedIn());

    // Opened again after the service has refused the token, the drawer signs out.
    server.setReply (profilePath, Reply::json (401, "{\"detail\": \"Invalid token.\"}"));
    // The drawer has to be closed first, as it is a new opening that makes it check the token
    // again.
    e.hideAccountPanelPopup();
    e.showAccountPanelPopup();
    EXPECT_TRUE (pumpUntil ([panel]
        { return ! panel->loggedIn; },
        15000));
    EXPECT_EQ (panel->getStatusLine().getText(), "LOG IN STATUS: LOGGED OUT");
    EXPECT_TRUE (panel->getSignInButton().isEnabled());
    EXPECT_FALSE (panel->getEmailLine().isVisible());
    EXPECT_FALSE (LoginUtilities().loadTokenData()) << "no session survives on disk";
    // Empties the cached account text, so that nothing of this sign-in is carried into other
    // tests.
    setCachedAccountText ({});
}

TEST_F (EditorDrawers, SignOutFromTheDrawerShowsTheSignedOutState)
{
    auto& e = full();
    e.showAccountPanelPopup();
    auto* panel = e.getAccountPanel();
    // Puts the panel into a signed-in state by hand, so that the logout has something to clear.
    panel->accountFullName = "Ada";
    panel->loggedIn = true;
    panel->updateStatusTexts();

    panel->onLogout();
    EXPECT_FALSE (panel->loggedIn);
    EXPECT_TRUE (panel->accountFullName.isEmpty());
    EXPECT_TRUE (e.isAccountPanelOpen()) << "the drawer stays open";
}

TEST_F (EditorDrawers, OpenersCalledOnAnotherThreadArePostedAndDroppedOnceTheEditorHasGone)
{
    auto& e = full();
    // The call only posts its work. No messages are pumped between join() and the check, so the
    // drawer cannot exist yet; it is built once pumpUntil() lets the message thread run.
    std::thread worker ([&e]
        { e.openOptimizationDataDrawer(); });
    worker.join();
    EXPECT_EQ (e.getOptimizationDataHost(), nullptr) << "nothing is built off the message thread";
    EXPECT_TRUE (pumpUntil ([&]
        { return e.isOptimizationDataDrawerOpen(); }));

    // These four calls wait in the queue while the editor is deleted. The pump after the reset
    // then gives them their turn, and none may act on the editor that has gone.
    std::thread late ([&e]
        {
            e.showColorPanelPopup();
            e.hideOptimizationDataDrawer();
            e.showAccountPanelPopup();
            e.toggleSettingsGeneralDrawer(); });
    late.join();
    editor.reset();
    pump (50);
    EXPECT_FALSE (parameterOn ("nav4_button")) << "the closing editor cleared it; no posted call set it again";
}
