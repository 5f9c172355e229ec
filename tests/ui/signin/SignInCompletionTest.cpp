/*
 * Runs log-in, two-factor and sign-up through a real overlay against a scripted local server, then
 * compares three results: the overlay's session, the session file on disk and what the dialogs
 * show. A test first sets the server's replies, then fills in a form and clicks, then pumps the
 * message loop until a condition holds. Some tests skip the network and hand reply texts straight
 * to the overlay's result handlers. The profile request is separate from the sign-in reply, so
 * several tests delay it, fail it or let it arrive after the account has changed.
 */
#include "ui/signin/SignInTestSupport.h"

#include "account/SharedDispatchers.h"
#include "ui/foundation/CachedAccountText.h"

using namespace SignInTest;
using AccountTest::pump;
using AccountTest::pumpUntil;

namespace
{
// The tests share one overlay that already stands on the log-in form, and a counter of finished
// sign-ins.
struct SignInCompletion : OverlayFixture
{
    // The base set-up comes first and make() must run before overlay is touched. The dispatcher is
    // a shared singleton, so a challenge left by an earlier test would still be there; it is
    // emptied before the overlay is built.
    void SetUp() override
    {
        OverlayFixture::SetUp();
        SharedDispatchers::instance().getAuthDispatcher()->setTwoFactorChallenge ({}, {});
        make();
        overlay->onFinished = [this]
        { ++finished; };
        overlay->setStage (AuthLandingOverlay::LogInForm);
    }

    // Fills the log-in form without change notifications and clicks SIGN IN. triggerClick only
    // posts the click, so the short pump is what delivers it. The reply is usually still
    // outstanding on return, so callers wait with pumpUntil for the result they need.
    void logIn (const juce::String& email, const juce::String& password)
    {
        dialog().getLoginEmailField().setText (email, false);
        dialog().getLoginPasswordField().setText (password, false);
        dialog().getSignInButton().triggerClick();
        pump (10);
    }

    // Counts onFinished calls across the whole test. It is not reset by a sign-out, so a second
    // sign-in in the same test is awaited as 2.
    int finished = 0;
    // Taken once when the fixture is built, so expiry times in a test share one base. It lies
    // slightly before the moment the overlay handles a reply, which is why checks against the
    // clock need a tolerance.
    const juce::int64 now = juce::Time::currentTimeMillis();
};
} // namespace

// Guards against a sign-in that lives only in memory (lost when the window closes before the
// profile answers) and against a made-up 7-day expiry replacing the token's own.
TEST_F (SignInCompletion, LogInIsStoredAtOnceWithTheTokensOwnExpiry)
{
    // A token carries its expiry in whole seconds, so the milliseconds are cut off first to allow
    // an exact comparison later. For example, 1700000000123 becomes 1700000000, plus 3600 is
    // 1700003600, and times 1000 gives 1700003600000.
    const auto accessExpiry = (now / 1000 + 3600) * 1000;
    const auto access = AccountTest::jwtExpiringAt (accessExpiry);
    server.setReply (authPath + "login/", Reply::json (200, "{\"token\": \"" + access + "\", \"refresh_token\": \"plain-refresh\"}"));
    // The profile never completes here, so whatever is found in the session and on disk must come
    // from the log-in reply alone.
    server.setReply (profilePath, Reply::stalled());

    logIn ("ada@example.com", "pw-secret-1");
    EXPECT_FALSE (dialog().getSignInButton().isEnabled()) << "no second log-in while one runs";
    EXPECT_EQ (overlay->getPendingLoginEmail(), "ada@example.com");

    ASSERT_TRUE (pumpUntil ([this]
        { return finished == 1; }));
    auto& s = overlay->getSession();
    EXPECT_EQ (overlay->getStage(), AuthLandingOverlay::Finished);
    EXPECT_EQ (s.token, access);
    EXPECT_EQ (s.expirationTime, accessExpiry);
    EXPECT_EQ (s.refreshToken, "plain-refresh");
    // The refresh token is plain text with no expiry to read, so a default applies: 90 * 24 * 3600
    // * 1000 = 7776000000 ms. One minute of slack covers the time between building the fixture and
    // handling the reply.
    EXPECT_NEAR ((double) (s.refreshTokenExpirationTime - now), 7776000000.0, 60000.0) << "90 days without an own expiry";
    EXPECT_TRUE (s.isLoggedIn());
    EXPECT_EQ (getCachedAccountText(), access);
    EXPECT_TRUE (dialog().getSignInButton().isEnabled());
    EXPECT_TRUE (dialog().getLoginEmailField().isEmpty());

    // Read back from the file rather than from the overlay, so a session held only in memory would
    // fail here.
    const auto stored = readStoredSession();
    EXPECT_EQ (stored.token, access) << "on disk before the profile answered";
    EXPECT_EQ (stored.refreshToken, "plain-refresh");
    EXPECT_EQ (stored.expirationTime, accessExpiry);
}

TEST_F (SignInCompletion, ProfileAnswerCompletesTheStoredSession)
{
    const auto access = AccountTest::jwtExpiringAt (now + 3600000);
    server.setReply (authPath + "login/", Reply::json (200, "{\"token\": \"" + access + "\", \"refresh_token\": \"r1\"}"));
    server.setReply (profilePath, Reply::json (200, "{\"email\": \"ada@example.com\", \"full_name\": \"Ada Lovelace\"}"));

    // The address is typed in capitals while the profile returns it in lower case. The checks
    // below expect the profile's spelling, which shows that its answer replaces the typed one.
    logIn ("ADA@example.com", "pw");
    // Waits for the name and not for the finished counter, because a sign-in finishes without
    // waiting for the profile.
    ASSERT_TRUE (pumpUntil ([this]
        { return overlay->getSession().userFullName == "Ada Lovelace"; }));
    EXPECT_EQ (overlay->getSession().userEmailAddress, "ada@example.com");
    const auto stored = readStoredSession();
    EXPECT_EQ (stored.fullName, "Ada Lovelace");
    EXPECT_EQ (stored.email, "ada@example.com");
    EXPECT_EQ (stored.token, access);
}

// Guards against a failed log-in losing the typed address or leaving SIGN IN dead, and against the
// password reaching the error card.
TEST_F (SignInCompletion, FailedLogInShowsTheServiceTextAndKeepsTheAddress)
{
    // One rejected log-in: the label for failure output, the server's reply and the exact text the
    // card must show.
    struct Case
    {
        const char* name;
        Reply reply;
        juce::String shown;
    };
    // Both rows are 401 replies whose detail text is shown unchanged. The second contains a word
    // that sounds like a two-factor request, yet it must remain an ordinary error and open no code
    // dialog.
    for (const auto& c : { Case { "wrong password", Reply::json (401, "{\"detail\": \"Invalid email or password.\"}"), "Invalid email or password." },
             Case { "two-factor word in other case", Reply::json (401, "{\"detail\": \"two_factor_required\"}"), "two_factor_required" } })
    {
        SCOPED_TRACE (c.name);
        server.setReply (authPath + "login/", c.reply);
        logIn ("ada@example.com", "pw-secret-2");
        // The button is disabled while a log-in runs, so its return to enabled marks the reply as
        // handled. The loop needs this, as the next round clicks the same button.
        ASSERT_TRUE (pumpUntil ([this]
            { return dialog().getSignInButton().isEnabled(); }));
        pump();
        EXPECT_EQ (shownErrorMessage(), c.shown);
        EXPECT_FALSE (shownErrorMessage().contains ("pw-secret-2"));
        // The newest card is the last in the list. The title is the same one the sign-up form
        // uses, although this is a log-in.
        EXPECT_EQ (errorCards().back()->getTitleText(), "Signup Error");
        EXPECT_EQ (dialog().getLoginEmailField().getText(), "ada@example.com");
        EXPECT_TRUE (dialog().getLoginPasswordField().isEmpty());
        EXPECT_EQ (finished, 0);
        EXPECT_EQ (overlay->getTwoFactorDialog(), nullptr);
    }

    // From here on connections are refused, so this has to follow the rounds that need server
    // replies. The checks after it call the handler directly and need no server.
    useRefusedPort();
    logIn ("ada@example.com", "pw");
    ASSERT_TRUE (pumpUntil ([this]
        { return dialog().getSignInButton().isEnabled(); }));
    pump();
    EXPECT_EQ (shownErrorMessage(), "Network error");

    // A success without a token is no sign-in.
    const auto loginFailed = LocaleManager::getInstance().getText ("landingoverlay_login_failed");
    // The transport reports success for these, but a missing token, an empty token and unreadable
    // text must each count as a failed log-in and leave the finished counter at 0.
    for (const auto* reply : { "{}", "{\"token\": \"\"}", "not json" })
    {
        overlay->handleLoginResult (true, reply);
        EXPECT_EQ (shownErrorMessage(), loginFailed) << reply;
        EXPECT_EQ (finished, 0);
    }
    // A failure with no reply text has no service message to show, so the general log-in text is
    // used.
    overlay->handleLoginResult (false, {});
    EXPECT_EQ (shownErrorMessage(), loginFailed);
}

TEST_F (SignInCompletion, ChallengeOpensTheCodeDialogAndTheCodeSignsIn)
{
    // A 202 reply with a challenge is neither a sign-in nor an error: it opens the code dialog.
    // The contact type "sms" selects the "phone number" wording checked below.
    server.setReply (authPath + "login/", Reply::json (202, "{\"challenge\": \"ch-7\", \"contact_type\": \"sms\"}"));
    // The detail is an object here and not a string as in the log-in failures. The card must show
    // its inner message, "Wrong code", and not the code name.
    server.setReply (twoFactorPath + "exchange/", Reply::json (400, "{\"detail\": {\"code\": \"code_invalid\", \"message\": \"Wrong code\"}}"));
    server.setReply (profilePath, Reply::json (200, "{\"email\": \"ada@example.com\"}"));

    logIn ("ada@example.com", "pw");
    ASSERT_TRUE (pumpUntil ([this]
        { return overlay->getTwoFactorDialog() != nullptr; }));
    auto* twoFactor = overlay->getTwoFactorDialog();
    EXPECT_EQ (twoFactor->getParentComponent(), &page) << "above everything";
    EXPECT_TRUE (twoFactor->getInstructionLabel().getText().endsWith ("phone number"));
    EXPECT_EQ (twoFactor->getEmailLabel().getText(), "ada@example.com");
    EXPECT_TRUE (shownErrorMessage().isEmpty());

    // A wrong code: the service's text.
    twoFactor->getCodeField().setText ("111222", true);
    pump();
    twoFactor->getVerifyButton().triggerClick();
    pump (10);
    ASSERT_TRUE (pumpUntil ([this]
        { return shownErrorMessage() == "Wrong code"; }));
    // The code exchange is the latest request the server has seen. The challenge from the log-in
    // reply must travel as its bearer token, since no access token exists yet.
    const auto exchange = server.getRequests().back();
    EXPECT_EQ (exchange.path, "/" + twoFactorPath + "exchange/");
    EXPECT_EQ (exchange.header ("Authorization"), "Bearer ch-7");
    EXPECT_EQ (finished, 0);

    // Signing in again with the right code.
    const auto access = AccountTest::jwtExpiringAt (now + 7200000);
    // The new reply must be in place before the second attempt sends its code, or the exchange
    // would be rejected again.
    server.setReply (twoFactorPath + "exchange/", Reply::json (200, "{\"token\": \"" + access + "\", \"refresh_token\": \"r2\"}"));
    logIn ("ada@example.com", "pw");
    // A non-null dialog is not enough: the one from the first attempt may still be held after
    // leaving the page. Requiring the page as parent makes sure the code is typed into a dialog
    // that is showing.
    ASSERT_TRUE (pumpUntil ([this]
        { return overlay->getTwoFactorDialog() != nullptr && overlay->getTwoFactorDialog()->getParentComponent() == &page; }));
    overlay->getTwoFactorDialog()->getCodeField().setText ("123456", true);
    pump();
    overlay->getTwoFactorDialog()->getVerifyButton().triggerClick();
    pump (10);
    ASSERT_TRUE (pumpUntil ([this]
        { return finished == 1; }));
    EXPECT_EQ (overlay->getSession().token, access);
    EXPECT_EQ (readStoredSession().token, access);
}

TEST_F (SignInCompletion, VerificationAnswersTable)
{
    // A reply text and the token pair the session must hold after it.
    struct Case
    {
        const char* reply;
        juce::String token, refresh;
    };
    // The two-factor handler reads replies more loosely than the log-in handler: text that is not
    // JSON is taken whole as the token. When both names are present, access_token wins over token,
    // so the second row gives a1. A missing refresh token leaves an empty string.
    for (const auto& c : { Case { "not json", "not json", "" }, Case { "{\"access_token\": \"a1\", \"token\": \"t1\"}", "a1", "" },
             Case { "{\"token\": \"t2\", \"refresh_token\": \"r2\"}", "t2", "r2" } })
    {
        SCOPED_TRACE (c.reply);
        // Each row ends in the Finished stage, so without going back first the stage check would
        // pass on the previous row's result.
        overlay->setStage (AuthLandingOverlay::LogInForm);
        overlay->handleTwoFactorResult (true, c.reply);
        EXPECT_EQ (overlay->getSession().token, c.token);
        EXPECT_EQ (overlay->getSession().refreshToken, c.refresh);
        EXPECT_EQ (overlay->getStage(), AuthLandingOverlay::Finished);
    }

    // This refresh token carries its own expiry, which must be used in place of the 90-day
    // default. It is in seconds and the session keeps milliseconds, so 2000000000 becomes
    // 2000000000000.
    const auto refresh = AccountTest::jwtWithPayload ("{\"exp\": 2000000000}");
    overlay->handleTwoFactorResult (true, "{\"token\": \"t3\", \"refresh_token\": \"" + refresh + "\"}");
    EXPECT_EQ (overlay->getSession().refreshTokenExpirationTime, 2000000000000LL);

    overlay->handleTwoFactorResult (false, {});
    EXPECT_EQ (shownErrorMessage(), LocaleManager::getInstance().getText ("landingoverlay_verification_failed"));
}

TEST_F (SignInCompletion, ProfileFieldsTable)
{
    // A profile reply and the name and address expected after it is merged into an existing
    // session.
    struct Case
    {
        const char* profile;
        juce::String name, email;
    };
    // An empty full_name is passed over, and first_name with last_name comes before fullName,
    // giving "Ada" and not "Other". A username can supply the address. An email that is present
    // but empty keeps the old address even though user_email has one. In the last row the parts
    // are joined with a space and only the ends are trimmed: " Ada " and "King " become "Ada
    // King" with two spaces.
    for (const auto& c : { Case { R"({"full_name": "", "first_name": "Ada", "last_name": "", "fullName": "Other"})", "Ada", "old@x.org" },
             Case { R"({"username": "u@x.org"})", "Old Name", "u@x.org" },
             Case { R"({"name": "N", "user_email": "e@x.org", "email": ""})", "N", "old@x.org" },
             Case { R"({"firstName": " Ada ", "lastName": "King "})", "Ada  King", "old@x.org" } })
    {
        SCOPED_TRACE (c.profile);
        // A reference into the overlay, so the handler's changes are visible through it. The old
        // values are put back for every row, which lets a row show which of them survive.
        auto& s = overlay->getSession();
        s.token = "t";
        s.userFullName = "Old Name";
        s.userEmailAddress = "old@x.org";
        overlay->handleProfileResult (true, juce::JSON::parse (c.profile));
        EXPECT_EQ (s.userFullName, c.name);
        EXPECT_EQ (s.userEmailAddress, c.email);
    }

    // Neither a failed request, even with a usable body, nor a successful one whose body is not an
    // object may touch the session.
    overlay->getSession().userFullName = "Kept";
    overlay->handleProfileResult (false, juce::JSON::parse (R"({"full_name": "X"})"));
    overlay->handleProfileResult (true, juce::var ("text"));
    EXPECT_EQ (overlay->getSession().userFullName, "Kept");
}

// Guards against a sign-up reply with an empty token signing the user in with nothing.
TEST_F (SignInCompletion, SignUpWithoutUsableTokenGoesToTheLogInForm)
{
    overlay->setStage (AuthLandingOverlay::SignUpForm);
    // An empty body, an empty token beside a real refresh token, and a reply with no token at all
    // must end alike: the account may exist, but nobody is signed in.
    for (const auto* reply : { "", "{\"token\": \"\", \"refresh_token\": \"r\"}", "{\"message\": \"created\"}" })
    {
        SCOPED_TRACE (reply);
        // The previous round left the dialog in log-in mode, so it is turned back to make the
        // switch observable. Only the dialog's mode changes; the overlay's stage stays SignUpForm.
        dialog().setMode (AuthSignupDialog::Mode::SignUp);
        overlay->handleSignupSuccess (reply);
        EXPECT_EQ (dialog().getMode(), AuthSignupDialog::Mode::LogIn);
        EXPECT_EQ (overlay->getStage(), AuthLandingOverlay::SignUpForm);
        EXPECT_TRUE (overlay->getSession().token.isEmpty());
        EXPECT_EQ (finished, 0);
    }
}

TEST_F (SignInCompletion, SignUpWithTokensSignsInAndStores)
{
    const auto access = AccountTest::jwtExpiringAt (now + 3600000);
    server.setReply (authPath + "register/", Reply::json (201, "{\"token\": \"" + access + "\", \"refresh_token\": \"r5\"}"));
    server.setReply (profilePath, Reply::json (200, "{\"email\": \"new@x.org\", \"full_name\": \"New User\"}"));
    overlay->setStage (AuthLandingOverlay::SignUpForm);
    dialog().getFullNameField().setText ("New User", false);
    dialog().getEmailField().setText ("new@x.org", false);
    dialog().getPasswordField().setText ("Abcdefg1", false);
    dialog().getConfirmField().setText ("Abcdefg1", false);
    dialog().getSignUpButton().triggerClick();
    // The pump delivers the click, after which the button must be disabled and relabelled while
    // the request is under way.
    pump (10);
    EXPECT_FALSE (dialog().getSignUpButton().isEnabled());
    EXPECT_EQ (dialog().getSignUpButton().getButtonText(), "Creating account...");

    ASSERT_TRUE (pumpUntil ([this]
        { return finished == 1; }));
    EXPECT_EQ (overlay->getSession().token, access);
    EXPECT_TRUE (overlay->getSession().isLoggedIn());
    EXPECT_EQ (readStoredSession().token, access);
    EXPECT_TRUE (dialog().getPasswordField().isEmpty());
    // The name can reach the file after the sign-in has finished, so it gets a wait of its own.
    ASSERT_TRUE (pumpUntil ([this]
        { return readStoredSession().fullName == "New User"; }));
}

TEST_F (SignInCompletion, ProfileAfterTheOverlayWentChangesNothing)
{
    server.setReply (profilePath, Reply::json (200, "{\"full_name\": \"Late\"}"));
    // A token is put in directly so that the profile can be requested without a log-in.
    overlay->getSession().token = "t";
    overlay->fetchUserProfileAndPersist();
    // Destroys the overlay with its request still open. The pump afterwards gives the answer time
    // to arrive, when it must neither reach the destroyed overlay nor write to the file.
    overlay.reset();
    pump (300);
    EXPECT_NE (readStoredSession().fullName, "Late");
}

// Guards against the signed-out account's name and address being stored beside the tokens of
// an account signed up afterwards in the same window (the profile may never answer).
TEST_F (SignInCompletion, SignUpAfterSignOutStoresNothingOfThePreviousAccount)
{
    const auto first = AccountTest::jwtExpiringAt (now + 3600000);
    server.setReply (authPath + "login/", Reply::json (200, "{\"token\": \"" + first + "\", \"refresh_token\": \"r1\"}"));
    server.setReply (profilePath, Reply::json (200, "{\"email\": \"ada@example.com\", \"full_name\": \"Ada Lovelace\"}"));
    logIn ("ada@example.com", "pw");
    // The first account must be complete on disk before the sign-out, otherwise there would be no
    // old name and address that could leak into the second one.
    ASSERT_TRUE (pumpUntil ([this]
        { return readStoredSession().fullName == "Ada Lovelace"; }));

    ASSERT_TRUE (overlay->signOutAndResetTokenFile());
    overlay->setStage (AuthLandingOverlay::SignUpForm);

    const auto second = AccountTest::jwtExpiringAt (now + 7200000);
    server.setReply (authPath + "register/", Reply::json (201, "{\"token\": \"" + second + "\", \"refresh_token\": \"r2\"}"));
    // The second profile request fails, so it cannot overwrite leftovers of the first account and
    // hide them.
    server.setReply (profilePath, Reply::json (500, "{\"detail\": \"down\"}"));
    // Forgets the first account's profile request, so that the search below can only match the one
    // made for the second account.
    server.clearRequests();
    dialog().getFullNameField().setText ("Grace Hopper", false);
    dialog().getEmailField().setText ("grace@example.org", false);
    dialog().getPasswordField().setText ("Abcdefg1", false);
    dialog().getConfirmField().setText ("Abcdefg1", false);
    dialog().getSignUpButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([this]
        { return finished == 2; }));
    // Waits until the profile request has reached the server; the pump after it leaves time for
    // the 500 answer to be handled before the file is read.
    ASSERT_TRUE (pumpUntil ([this]
        {
            for (const auto& r : server.getRequests())
                if (r.path.contains ("profile"))
                    return true;
            return false;
        }));
    pump (50);

    const auto stored = readStoredSession();
    EXPECT_EQ (stored.token, second);
    EXPECT_NE (stored.fullName, "Ada Lovelace");
    EXPECT_NE (stored.email, "ada@example.com");
    // With no profile to take it from, the expected address is the one typed into the sign-up
    // form.
    EXPECT_EQ (stored.email, "grace@example.org");
    EXPECT_NE (overlay->getSession().userEmailAddress, "ada@example.com");
}

// Guards against a slow profile answer of an earlier sign-in renaming the account signed in
// after it: the late name and address would be stored beside the newer account's tokens.
TEST_F (SignInCompletion, LateProfileOfAnEarlierSignInChangesNothing)
{
    // The flags are shared by the test and the reply function, which may run on another thread,
    // hence atomics. Shared ownership keeps them alive if the reply function outlasts the test
    // body after a failed assertion.
    auto release = std::make_shared<std::atomic<bool>> (false);
    auto sent = std::make_shared<std::atomic<bool>> (false);
    // The queued reply serves the first profile request only; later ones get the fixed reply set
    // below. It holds the answer back until release is set, or for at most 2000 * 5 ms = 10
    // seconds, so a failed test cannot hang the server.
    server.queueReply (profilePath, Reply::written ([release, sent] (const Reply::Send& send)
        {
            for (int i = 0; i < 2000 && ! *release; ++i)
                juce::Thread::sleep (5);
            const juce::String body ("{\"email\": \"ada@example.com\", \"full_name\": \"Ada Lovelace\"}");
            // The response is written by hand, so its length must be the body's size in UTF-8
            // bytes for the client to know where it ends.
            const auto text = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + juce::String (body.getNumBytesAsUTF8())
                              + "\r\nConnection: close\r\n\r\n" + body;
            send (text.toRawUTF8(), text.getNumBytesAsUTF8());
            *sent = true; }));
    server.setReply (profilePath, Reply::json (200, "{\"email\": \"grace@example.org\", \"full_name\": \"Grace Hopper\"}"));

    const auto first = AccountTest::jwtExpiringAt (now + 3600000);
    server.setReply (authPath + "login/", Reply::json (200, "{\"token\": \"" + first + "\", \"refresh_token\": \"r1\"}"));
    logIn ("ada@example.com", "pw");
    ASSERT_TRUE (pumpUntil ([this]
        { return finished == 1; }));
    // The first account's request must have arrived before the sign-out. Otherwise the second
    // account's request could take the held reply and the test would check the wrong order.
    ASSERT_TRUE (pumpUntil ([this]
        {
            for (const auto& r : server.getRequests())
                if (r.path.contains ("profile"))
                    return true;
            return false;
        }));

    ASSERT_TRUE (overlay->signOutAndResetTokenFile());
    overlay->setStage (AuthLandingOverlay::LogInForm);
    const auto second = AccountTest::jwtExpiringAt (now + 7200000);
    server.setReply (authPath + "login/", Reply::json (200, "{\"token\": \"" + second + "\", \"refresh_token\": \"r2\"}"));
    logIn ("grace@example.org", "pw");
    ASSERT_TRUE (pumpUntil ([this]
        { return finished == 2 && readStoredSession().fullName == "Grace Hopper"; }));

    *release = true;
    // Only now is the old answer let go, after the newer account is complete on disk. Waiting for
    // sent and then pumping gives the overlay its chance to act on it, so the unchanged values
    // below mean it was ignored.
    ASSERT_TRUE (pumpUntil ([sent]
        { return sent->load(); }));
    pump (200);

    const auto stored = readStoredSession();
    EXPECT_EQ (stored.token, second);
    EXPECT_EQ (stored.fullName, "Grace Hopper");
    EXPECT_EQ (stored.email, "grace@example.org");
    EXPECT_EQ (overlay->getSession().userFullName, "Grace Hopper");
}
