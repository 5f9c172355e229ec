/*
 * Signs in through the real editor: typed keys go to the focused field, the dialog asks a local
 * HTTP server, and the outcome is read from the overlay, the account drawer, the pending action
 * and the token file. The account service is pointed at that server before an editor opens, and a
 * test sets its replies before it presses Return. Much of this finishes on the message loop, so
 * states are pumped and polled for.
 */
#include "ui/editor/EditorTestSupport.h"

#include "ui/signin/SignInTestSupport.h"
#include "ui/account/AccountPanelComponent.h"
#include "ui/signin/AuthSignupDialog.h"

using namespace EditorTest;
using WidgetTest::Window;
using Reply = LocalHttpServer::Reply;

namespace
{
// The sign-in fields take the keyboard focus: these tests run on a display of their own.
class SignInFlowFocus : public EditorFixture
{
protected:
    // The language is loaded before the editor opens, so its texts start in English whatever an
    // earlier test left behind. The window wraps the editor once it has its size.
    void SetUp() override
    {
        EditorFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        host = &open();
        host->setSize (1380, 900);
        window = std::make_unique<Window> (*host);
    }

    // The window holds a reference to the editor, so it goes first, before the base fixture is
    // torn down.
    void TearDown() override
    {
        window.reset();
        EditorFixture::TearDown();
    }

    AuthLandingOverlay& overlay() { return *host->getLandingOverlay(); }
    AuthSignupDialog& dialog() { return *overlay().getSignupDialog(); }

    /** Keys delivered to the focused component through the window, as the display sends them. */
    void typeKeys (const juce::String& text)
    {
        for (auto c : text)
            host->getPeer()->handleKeyPress (juce::KeyPress (0, juce::ModifierKeys(), c));
        pump (5);
    }

    void pressKey (int keyCode)
    {
        host->getPeer()->handleKeyPress (juce::KeyPress (keyCode));
        pump (5);
    }

    void openOverlayFromTheDrawer()
    {
        full().showAccountPanelPopup();
        // triggerClick posts the click to the message loop, hence the pumping before the overlay
        // is expected.
        full().getAccountPanel()->getSignInButton().triggerClick();
    pump (10);
        // ASSERT_TRUE in a helper returns from the helper, not from the test: after a failure here
        // the test body still goes on.
        ASSERT_TRUE (pumpUntil ([this]
            { return overlay().isVisible(); }));
    }

    void typeCredentials (const juce::String& email, const juce::String& password)
    {
        // Focus is checked before each text, since keys go to whichever component holds it and
        // could otherwise land in the wrong field.
        ASSERT_TRUE (window->giveFocusTo (dialog().getLoginEmailField()));
        typeKeys (email);
        ASSERT_TRUE (window->giveFocusTo (dialog().getLoginPasswordField()));
        typeKeys (password);
    }

    LocalHttpServer server;
    // Must stay below the server: members are built in order of declaration, and this one reads
    // the server's address. They are destroyed in reverse, so it also goes before the server does.
    ScopedAccountServiceSettings pointed { AccountTest::settingsFor (server.baseAddress()) };
    MasterEditor* host = nullptr;
    std::unique_ptr<Window> window;
};
} // namespace

TEST_F (SignInFlowFocus, TypedLogInFromTheDrawerSignsInAndReopensTheDrawer)
{
    const auto access = AccountTest::jwtExpiringAt (juce::Time::currentTimeMillis() + 3600000);
    server.setReply ("api/v1/authentication/auth/login/", Reply::json (200, "{\"token\": \"" + access + "\", \"refresh_token\": \"r1\"}"));
    server.setReply ("api/v1/profile/", Reply::json (200, "{\"email\": \"ada@example.com\", \"full_name\": \"Ada Lovelace\"}"));

    openOverlayFromTheDrawer();
    EXPECT_EQ (overlay().getStage(), AuthLandingOverlay::LogInForm);
    EXPECT_TRUE (dialog().getLoginEmailField().isShowing());
    WidgetTest::savePng (WidgetTest::snapshot (*host), "flow-login-form", "signin");

    typeCredentials ("ada@example.com", "s3cret!");
    EXPECT_EQ (dialog().getLoginEmailField().getText(), "ada@example.com");
    EXPECT_EQ (dialog().getLoginPasswordField().getDisplayedText(), "*******");
    pressKey (juce::KeyPress::returnKey);

    ASSERT_TRUE (pumpUntil ([this]
        { return ! overlay().isVisible(); },
        15000));
    auto* panel = full().getAccountPanel();
    ASSERT_TRUE (pumpUntil ([this, panel]
        { return full().isAccountPanelOpen() && panel->loggedIn && panel->accountEmail == "ada@example.com"; },
        15000));

    // The editor's start-up update check may reach the same server first: find the log-in.
    const auto requests = server.getRequests();
    const auto login = std::find_if (requests.begin(), requests.end(), [] (const auto& r)
        { return r.path.contains ("auth/login"); });
    // Guards the dereference below: without a log-in request the search gives end().
    ASSERT_NE (login, requests.end());
    EXPECT_EQ (juce::JSON::parse (login->body)["email"].toString(), "ada@example.com");
    // The log-in reply carries no name, so this one shows that the profile reply was fetched and
    // written to the token file as well.
    ASSERT_TRUE (pumpUntil ([]
        { return SignInTest::readStoredSession().fullName == "Ada Lovelace"; }));
}

// Guards against the overlay trapping the user: Escape from a focused field leaves it.
TEST_F (SignInFlowFocus, EscapeFromAFieldLeavesTheOverlayAndDropsThePendingAction)
{
    int ran = 0;
    // Keeps the callback as the pending action and shows the overlay at once: the next check does
    // not pump.
    host->requestSignIn ([&ran]
        { ++ran; });
    ASSERT_TRUE (overlay().isVisible());
    ASSERT_TRUE (window->giveFocusTo (dialog().getLoginEmailField()));
    typeKeys ("ada");
    pressKey (juce::KeyPress::escapeKey);
    EXPECT_FALSE (overlay().isVisible());
    EXPECT_FALSE (host->hasPendingAfterSignInAction());

    // A later sign-in runs no stale action.
    overlay().setVisible (true);
    // Finished ends a sign-in, so an action still held would run here and raise the count.
    overlay().setStage (AuthLandingOverlay::Finished);
    EXPECT_EQ (ran, 0);
}

// Guards against a migration card's sign-in doing nothing, and against the overlay staying up
// after the pending action ran.
TEST_F (SignInFlowFocus, MigrationSignInRunsTheActionAndHidesTheOverlay)
{
    ASSERT_TRUE (processor->onSignInRequested != nullptr);
    processor->onSignInRequested();
    ASSERT_TRUE (pumpUntil ([this]
        { return overlay().isVisible(); }));
    EXPECT_TRUE (host->hasPendingAfterSignInAction());
    EXPECT_EQ (overlay().getStage(), AuthLandingOverlay::LogInForm);

    const auto access = AccountTest::jwtExpiringAt (juce::Time::currentTimeMillis() + 3600000);
    // No refresh token and no profile reply this time: the token alone must be enough to finish.
    server.setReply ("api/v1/authentication/auth/login/", Reply::json (200, "{\"token\": \"" + access + "\"}"));
    typeCredentials ("ada@example.com", "pw");
    pressKey (juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([this]
        { return ! overlay().isVisible(); },
        15000));
    // With an action pending, the sign-in ends by running it; the first test, without one, ends
    // with the drawer open.
    EXPECT_FALSE (host->hasPendingAfterSignInAction());
    EXPECT_FALSE (full().isAccountPanelOpen()) << "the action replaced the drawer";
}
