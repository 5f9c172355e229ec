/*
 * Drives LoginUtilities against a local HTTP server and checks how sign-in, refresh, validation,
 * sign-up and sign-out change a session. A typical test first sets the server's reply, then starts
 * a call whose callback fills an Outcome, waits for it, and only then reads the session's fields.
 * The fixture's server, recorded sign-in events, cached account text and token data file are
 * shared by the sessions within a test, so one session's action can show up in another. Times are
 * milliseconds since the epoch, and ScopedAccountClock holds them still where a test needs exact
 * expiries.
 */
#include "account/AccountRequestFraming.h"
#include "account/SessionTestSupport.h"

#include <atomic>

using namespace AccountTest;
using Reply = LocalHttpServer::Reply;

namespace
{
// The reply paths have no leading slash, while the paths recorded in requests do; requestsTo adds
// it when comparing.
const juce::String loginPath = "api/v1/authentication/auth/login/";
const juce::String refreshPath = "api/v1/authentication/auth/refresh/";
const juce::String profilePath = "api/v1/profile/";
// Milliseconds in 64 bits, because sums such as 30 * day = 2,592,000,000 do not fit a 32-bit int.
constexpr juce::int64 hour = 3600 * 1000;
constexpr juce::int64 day = 24 * hour;

using LoginUtilitiesTest = SessionFixture;

int requestsTo (const LocalHttpServer& server, const juce::String& path)
{
    int n = 0;
    // The comparison binds tighter than the conditional, so this adds 1 for an exact path match
    // and 0 otherwise.
    for (const auto& r : server.getRequests())
        n += r.path == "/" + path ? 1 : 0;
    return n;
}
} // namespace

TEST_F (LoginUtilitiesTest, SignInTakesTheTokenAndAFailedOneSignsOut)
{
    // Real time is used here, so the value usually has a millisecond part, which the expiry check
    // below has to allow for.
    const auto now = juce::Time::currentTimeMillis();
    const auto token = jwtExpiringAt (now + 2 * hour);
    server.setReply (loginPath, Reply::json (200, "{\"token\": \"" + token + "\", \"refresh_token\": \"r1\"}"));

    LoginUtilities session;
    Outcome<std::pair<bool, juce::String>> first;
    session.login ("u@example.com", "pw", [&first] (bool ok, juce::String text)
        { first.set ({ ok, text }); });
    // The assertion ends the test if no answer comes, so the checks below never read an Outcome
    // that was not filled.
    ASSERT_TRUE (first.wait());

    EXPECT_TRUE (first.onMessageThread);
    EXPECT_EQ (first.value, std::make_pair (true, workerResultText (token, "r1")));
    EXPECT_EQ (session.token, token);
    // The expiry in the token counts whole seconds, so the milliseconds are cut off: an expiry of
    // 1,700,000,000,789 is expected back as 1,700,000,000,000.
    EXPECT_EQ (session.expirationTime, (now + 2 * hour) / 1000 * 1000);
    EXPECT_TRUE (session.refreshToken.isEmpty()) << "the owner stores the refresh token";
    EXPECT_TRUE (session.isLoggedIn());
    EXPECT_TRUE (LoginUtilities::isSignedInAnywhere());
    EXPECT_TRUE (session.isRefreshTimerRunning());

    // Filled by hand so that the later isEmpty check proves the failed login cleared the text, not
    // that it had been empty all along.
    setCachedAccountText (token);
    server.setReply (loginPath, Reply::json (401, "{\"detail\": \"Invalid email or password.\"}"));
    Outcome<std::pair<bool, juce::String>> second;
    session.login ("u@example.com", "wrong", [&second] (bool ok, juce::String text)
        { second.set ({ ok, text }); });
    ASSERT_TRUE (second.wait());
    // Lets posted sign-in events be delivered before they are counted below.
    pump();

    EXPECT_EQ (second.value, std::make_pair (false, juce::String ("Invalid email or password.")));
    EXPECT_FALSE (session.isLoggedIn());
    EXPECT_FALSE (LoginUtilities::isSignedInAnywhere());
    EXPECT_FALSE (session.isRefreshTimerRunning());
    EXPECT_TRUE (getCachedAccountText().isEmpty());
    // One event from the good login and one from the failed one. This must be an ASSERT, since the
    // next two lines index into the list.
    ASSERT_EQ (signedInEvents.size(), 2u);
    EXPECT_TRUE (static_cast<bool> (signedInEvents[0]["isLoggedIn"]));
    EXPECT_FALSE (static_cast<bool> (signedInEvents[1]["isLoggedIn"]));
}

// The limit is inclusive: with exactly 120,000 ms left the timer refreshes, with 121,000 ms it
// does not. A token that has already expired is still refreshed, as long as the refresh token is
// good.
TEST_F (LoginUtilitiesTest, TimerRefreshesOnlyWithinTheLastTwoMinutes)
{
    const struct
    {
        const char* name;
        juce::int64 msLeft;
        bool refreshes;
    } cases[] = {
        { "121 s left", 121000, false },
        { "120 s left", 120000, true },
        { "0 s left", 0, true },
        { "expired a minute ago", -60000, true },
    };

    server.setReply (refreshPath, Reply::json (200, "{\"token\": \"fresh\"}"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The server outlives the rounds, so requests from the previous case would otherwise spoil
        // the count at the end of this one.
        server.clearRequests();
        // Declared before the session so that the session is destroyed first and never sees the
        // clock change back.
        ScopedAccountClock clock (1'700'000'000'000);
        LoginUtilities session;
        signIn (session, "old", clock.now() + c.msLeft, "r1", clock.now() + 30 * day);

        session.timerCallback();
        EXPECT_EQ (session.isRefreshing(), c.refreshes);
        session.timerCallback(); // no second refresh while one is in flight

        if (c.refreshes)
        {
            ASSERT_TRUE (pumpUntil ([&session]
                { return ! session.isRefreshing(); }));
            EXPECT_EQ (session.token, "fresh");
            // The text "fresh" holds no readable expiry, so the session is expected to end up with
            // 30 days from the held clock: 1,700,000,000,000 + 2,592,000,000 = 1,702,592,000,000.
            EXPECT_EQ (session.expirationTime, clock.now() + 30 * day);
        }
        else
        {
            // Gives a refresh that should not have started time to reach the server and change the
            // token.
            pump (100);
            EXPECT_EQ (session.token, "old");
        }
        // Two timer calls were made, so a count of 1 also proves that the second one did not send
        // again.
        EXPECT_EQ (requestsTo (server, refreshPath), c.refreshes ? 1 : 0);
        EXPECT_TRUE (session.isLoggedIn());
    }
}

// The refresh token counts as expired as soon as the clock equals its expiry, unlike the access
// token, which is still good at that moment. The access token has a day left here, so only the
// refresh token can end the session, and it does so without asking the server.
TEST_F (LoginUtilitiesTest, TheRefreshTokensExpiryEndsTheSession)
{
    ScopedAccountClock clock (1'700'000'000'000);
    LoginUtilities session;
    signIn (session, "a", clock.now() + day, "r1", clock.now() + 1);

    // With 1 ms left the session must survive; this pins the other side of the limit.
    session.timerCallback();
    EXPECT_TRUE (session.isLoggedIn());

    clock.advance (1); // the refresh token's expiry is now
    session.timerCallback();
    EXPECT_FALSE (session.isLoggedIn());
    EXPECT_FALSE (session.isRefreshTimerRunning());
    EXPECT_EQ (server.getNumRequests(), 0);
}

// Guards against one session's sign-out silencing the renewal of every other session.
TEST_F (LoginUtilitiesTest, AnotherSessionsSignOutDoesNotStopThisOnesRenewal)
{
    server.setReply (refreshPath, Reply::json (200, "{\"token\": \"fresh\"}"));
    ScopedAccountClock clock (1'700'000'000'000);
    LoginUtilities editorA, editorB;
    signIn (editorA, "a", clock.now() + day, "ra", clock.now() + 30 * day);
    // 60 seconds left puts this token inside the two-minute window, so the timer call below has a
    // refresh to do.
    signIn (editorB, "b", clock.now() + 60000, "rb", clock.now() + 30 * day);

    // Signing out one session turns off the process-wide flag but leaves the other session's own
    // state alone. The timer must therefore go by the session's state, or editorB would stop
    // renewing.
    editorA.setLoggedIn (false);
    EXPECT_FALSE (LoginUtilities::isSignedInAnywhere());
    EXPECT_TRUE (editorB.isLoggedIn());

    editorB.timerCallback();
    ASSERT_TRUE (pumpUntil ([&editorB]
        { return ! editorB.isRefreshing(); }));
    EXPECT_EQ (editorB.token, "fresh");
    EXPECT_EQ (getCachedAccountText(), "fresh") << "a refresh updates the cached account text";
}

TEST_F (LoginUtilitiesTest, RefreshKeepsTheOldRefreshTokenAndRewritesTheFile)
{
    ScopedAccountClock clock (1'700'000'000'000);
    const auto newToken = jwtExpiringAt (clock.now() + 5 * hour);
    // The reply carries no refresh_token, so the session has to keep both r1 and its expiry.
    server.setReply (refreshPath, Reply::json (200, "{\"token\": \"" + newToken + "\"}"));

    LoginUtilities session;
    // Set before the refresh because the refresh rewrites the file, and the reader below expects
    // to find the address in it.
    session.userFullName = "Ana";
    session.userEmailAddress = "ana@example.com";
    signIn (session, "old", clock.now() + 60000, "r1", clock.now() + 10 * day);

    Outcome<std::pair<bool, juce::String>> outcome;
    session.refreshAccessToken ([&outcome] (bool ok, juce::String text)
        { outcome.set ({ ok, text }); });
    ASSERT_TRUE (outcome.wait());

    EXPECT_EQ (outcome.value, std::make_pair (true, newToken));
    EXPECT_EQ (session.refreshToken, "r1");
    EXPECT_EQ (session.refreshTokenExpirationTime, clock.now() + 10 * day);
    EXPECT_EQ (session.expirationTime, (clock.now() + 5 * hour) / 1000 * 1000);
    // The refresh token travels in the Cookie header.
    EXPECT_EQ (server.getRequests().back().header ("Cookie"), "refresh_token=r1");

    // A separate object shows that the new token reached the file and not just the first session's
    // memory.
    LoginUtilities reader;
    ASSERT_TRUE (reader.loadTokenData());
    EXPECT_EQ (reader.token, newToken);
    EXPECT_EQ (reader.refreshToken, "r1");
    EXPECT_EQ (reader.userEmailAddress, "ana@example.com");
}

// Guards against an unreachable service (or a server fault) signing the user out.
TEST_F (LoginUtilitiesTest, OfflineOrFaultyServiceLeavesSessionTokensAndFileAlone)
{
    using Check = LoginUtilities::TokenCheck;
    ScopedAccountClock clock (juce::Time::currentTimeMillis());
    LoginUtilities session;
    signIn (session, "tok", clock.now() + day, "r1", clock.now() + 30 * day);
    ASSERT_TRUE (session.saveTokenData ("Ana", "ana@example.com"));
    // Taken after the save, so that later comparisons catch any rewrite, even one that stores the
    // same tokens in another form.
    const auto before = fileBytes (getTokenDataFile());

    server.setReply (profilePath, Reply::text (503, "busy"));
    server.setReply (refreshPath, Reply::text (502, "bad gateway"));
    // The session is carried over from the first round to the second, so both kinds of failure hit
    // the same state. The server is stopped only in the second round because the first needs its
    // 503 and 502 replies.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "server fault" : "server stopped");
        if (round == 1)
            server.stop();

        Outcome<Check> validated;
        session.validateToken ([&validated] (Check check)
            { validated.set (check); });
        ASSERT_TRUE (validated.wait());
        EXPECT_EQ (validated.value, Check::unreachable);

        Outcome<bool> refreshed;
        session.refreshAccessToken ([&refreshed] (bool ok, juce::String)
            { refreshed.set (ok); });
        ASSERT_TRUE (refreshed.wait());
        // The refresh reports failure to its caller, yet the checks below require that nothing
        // else changes: only a refusal by the service may end a session, not the lack of a usable
        // answer.
        EXPECT_FALSE (refreshed.value);

        EXPECT_TRUE (session.isLoggedIn());
        EXPECT_TRUE (session.isRefreshTimerRunning());
        EXPECT_EQ (session.token, "tok");
        EXPECT_EQ (session.refreshToken, "r1");
        EXPECT_EQ (fileBytes (getTokenDataFile()), before);
    }
}

// Guards against a refresh that was running when the user signed out storing its new tokens, so
// that the next start signs the user in again.
TEST_F (LoginUtilitiesTest, ASignOutWhileARefreshRunsStaysSignedOut)
{
    ScopedAccountClock clock (juce::Time::currentTimeMillis());
    // The reply handler runs on another thread while the test goes on, so the flag is atomic.
    // Shared ownership keeps it alive for as long as the handler holds its copy.
    auto answer = std::make_shared<std::atomic<bool>> (false);
    server.setReply (refreshPath, Reply::written ([answer] (const Reply::Send& send)
                                      {
            // Holds the answer back until the sign-out is complete, which makes the order of
            // events certain instead of a matter of timing.
            while (! *answer)
                juce::Thread::sleep (5);
            const juce::String body = "{\"token\": \"fresh\", \"refresh_token\": \"r2\"}";
            // The length is counted in characters, which equals the byte count because the body is
            // plain ASCII.
            const auto text = "HTTP/1.1 200 OK\r\nServer: test\r\nContent-Type: application/json\r\nContent-Length: "
                              + juce::String (body.length()) + "\r\nConnection: close\r\n\r\n" + body;
            send (text.toRawUTF8(), text.getNumBytesAsUTF8()); }));

    LoginUtilities session;
    signIn (session, "a1", clock.now() + 60000, "r1", clock.now() + 30 * day);
    ASSERT_TRUE (session.saveTokenData ("Ana", "ana@example.com"));

    Outcome<std::pair<bool, juce::String>> refreshed;
    session.refreshAccessToken ([&refreshed] (bool ok, juce::String text)
        { refreshed.set ({ ok, text }); });
    // Without this wait the sign-out could come before the request was sent, and the test would no
    // longer cover a refresh in flight.
    ASSERT_TRUE (server.waitForRequests (1));
    ASSERT_TRUE (session.signOutAndResetTokenFile());
    // Must be read before the answer is released; otherwise a file rewritten by the late tokens
    // could be taken as the signed-out state.
    const auto signedOut = fileBytes (getTokenDataFile());
    *answer = true;
    ASSERT_TRUE (refreshed.wait());

    // The server did answer 200 with new tokens, but the callback still comes and reports failure,
    // because the session was signed out meanwhile.
    EXPECT_FALSE (refreshed.value.first);
    EXPECT_TRUE (session.token.isEmpty());
    EXPECT_TRUE (session.refreshToken.isEmpty());
    EXPECT_FALSE (session.isLoggedIn());
    EXPECT_EQ (fileBytes (getTokenDataFile()), signedOut);
    LoginUtilities nextStart;
    EXPECT_FALSE (nextStart.loadTokenData());
}

// Guards against a session whose refresh token another session (or program) has already traded
// for a new one staying on the refused old one for ever.
TEST_F (LoginUtilitiesTest, ASessionTakesOverTokensAnotherOneRenewedFirst)
{
    ScopedAccountClock clock (juce::Time::currentTimeMillis());
    // Writes the token file the way another session or program would. The access token gets only
    // 60 seconds, so sessions that load it are due for a refresh. A failed ASSERT in here leaves
    // just the lambda, not the test.
    const auto storeSession = [&clock] (const juce::String& access, const juce::String& refresh, const juce::String& email)
    {
        LoginUtilities writer;
        writer.token = access;
        writer.expirationTime = clock.now() + 60000;
        writer.refreshToken = refresh;
        writer.refreshTokenExpirationTime = clock.now() + 30 * day;
        ASSERT_TRUE (writer.saveTokenData ("Ana", email));
    };
    storeSession ("a1", "r1", "ana@example.com");

    server.setReply (profilePath, Reply::json (200, "{}"));
    // All three start from the same stored a1 and r1, then fall out of step as the first one
    // renews.
    LoginUtilities first, second, third;
    for (auto* session : { &first, &second, &third })
    {
        ASSERT_TRUE (session->loadTokenData());
        session->userEmailAddress = "ana@example.com";
    }

    // The service renews once and then refuses the refresh token it replaced.
    server.queueReply (refreshPath, Reply::json (200, "{\"token\": \"a2\", \"refresh_token\": \"r2\"}"));
    // The queued reply is used up by the first refresh; this standing one answers those that
    // follow.
    server.setReply (refreshPath, Reply::json (401, "{\"detail\": \"Token is blacklisted\"}"));
    Outcome<std::pair<bool, juce::String>> renewed, refused;
    first.refreshAccessToken ([&renewed] (bool ok, juce::String text)
        { renewed.set ({ ok, text }); });
    ASSERT_TRUE (renewed.wait());
    ASSERT_EQ (renewed.value, std::make_pair (true, juce::String ("a2")));

    // This session still holds r1, which the service now refuses. It is expected to find a2 and r2
    // in the file and report success with them, so the caller never learns of the 401.
    second.refreshAccessToken ([&refused] (bool ok, juce::String text)
        { refused.set ({ ok, text }); });
    ASSERT_TRUE (refused.wait());
    EXPECT_EQ (refused.value, std::make_pair (true, juce::String ("a2")));
    EXPECT_EQ (second.refreshToken, "r2");
    EXPECT_EQ (second.expirationTime, first.expirationTime);
    // One request from the first session and the refused one from the second.
    EXPECT_EQ (requestsTo (server, refreshPath), 2);

    // A refresh that is due takes the stored renewal instead of sending the replaced token.
    third.timerCallback();
    EXPECT_FALSE (third.isRefreshing());
    EXPECT_EQ (third.token, "a2");
    EXPECT_EQ (third.refreshToken, "r2");
    EXPECT_EQ (requestsTo (server, refreshPath), 2);

    // Another account's stored session is not taken.
    storeSession ("b1", "rb", "bo@example.com");
    // The file now holds tokens for a different address, so the refused refresh has nothing to
    // take over. It must fail and leave a2 and r2 in place.
    Outcome<bool> other;
    second.refreshAccessToken ([&other] (bool ok, juce::String)
        { other.set (ok); });
    ASSERT_TRUE (other.wait());
    EXPECT_FALSE (other.value);
    EXPECT_EQ (second.token, "a2");
    EXPECT_EQ (second.refreshToken, "r2");
}

TEST_F (LoginUtilitiesTest, ARejectedTokenSignsOutAndAnAcceptedOneSignsIn)
{
    using Check = LoginUtilities::TokenCheck;
    ScopedAccountClock clock (juce::Time::currentTimeMillis());
    LoginUtilities session;
    // The fields are set directly and the session is never signed in, so the isLoggedIn check
    // after the first validation shows that an accepted token signs it in.
    session.token = "tok";
    session.expirationTime = clock.now() + day;

    server.setReply (profilePath, Reply::json (200, "{\"email\": \"u@example.com\"}"));
    Outcome<Check> accepted;
    session.validateToken ([&accepted] (Check check)
        { accepted.set (check); });
    ASSERT_TRUE (accepted.wait());
    EXPECT_EQ (accepted.value, Check::valid);
    EXPECT_TRUE (session.isLoggedIn());

    server.setReply (profilePath, Reply::json (401, "{\"detail\": \"Token expired\"}"));
    Outcome<Check> rejected;
    session.validateToken ([&rejected] (Check check)
        { rejected.set (check); });
    ASSERT_TRUE (rejected.wait());
    EXPECT_EQ (rejected.value, Check::rejected);
    EXPECT_FALSE (session.isLoggedIn());
    EXPECT_EQ (session.token, "tok") << "signing out leaves the tokens to the owner";
}

TEST_F (LoginUtilitiesTest, ValidationWithoutAnUnexpiredTokenSendsNothing)
{
    ScopedAccountClock clock (1'700'000'000'000);
    // Two cases: no token with an expiry of 0, and a token that expired 1 ms ago. The explicit
    // int64 keeps both list elements the same type, which the loop's deduction needs.
    for (const auto expires : { juce::int64 (0), clock.now() - 1 })
    {
        LoginUtilities session;
        session.token = expires == 0 ? juce::String() : juce::String ("tok");
        session.expirationTime = expires;

        // Capturing a local by reference works here because the callback is expected to run inside
        // validateToken. The flag turns true only for a rejected result.
        bool called = false;
        session.validateToken ([&called] (LoginUtilities::TokenCheck check)
            { called = check == LoginUtilities::TokenCheck::rejected; });
        EXPECT_TRUE (called) << "answered before validateToken returns";
    }
    // Leaves time for a request sent by mistake to show up before the count is checked.
    pump();
    EXPECT_EQ (server.getNumRequests(), 0);

    LoginUtilities session;
    session.token = "tok";
    session.expirationTime = clock.now();
    EXPECT_FALSE (session.isTokenExpired()) << "an expiry equal to now has not passed";
}

TEST_F (LoginUtilitiesTest, ADestroyedSessionDropsItsResultsButASignUpStillArrives)
{
    server.setReply (loginPath, Reply::json (200, "{\"token\": \"t\"}"));
    server.setReply (refreshPath, Reply::json (200, "{\"token\": \"t\"}"));
    server.setReply (profilePath, Reply::json (200, "{}"));
    server.setReply ("api/v1/authentication/auth/register/", Reply::json (201, "{}"));

    // Both this counter and signedUp live outside the block below, since callbacks may run after
    // the session is gone.
    int dropped = 0;
    Outcome<bool> signedUp;
    {
        LoginUtilities session;
        session.token = "tok";
        // The token has to be unexpired, or validateToken would answer at once and add to the
        // dropped count.
        session.expirationTime = juce::Time::currentTimeMillis() + day;
        session.login ("u@example.com", "pw", [&dropped] (bool, juce::String)
            { ++dropped; });
        session.refreshAccessToken ([&dropped] (bool, juce::String)
            { ++dropped; });
        session.validateToken ([&dropped] (LoginUtilities::TokenCheck)
            { ++dropped; });
        session.signup ("U", "u@example.com", "pw", [&signedUp] (bool ok, juce::String)
            { signedUp.set (ok); });
    }

    ASSERT_TRUE (signedUp.wait());
    // Login, refresh, validation and sign-up make four: destroying the session drops the results
    // but the requests still go out.
    ASSERT_TRUE (server.waitForRequests (4));
    // Gives late results time to arrive, so that a count of 0 means they were dropped and not
    // merely slow.
    pump (300);
    EXPECT_TRUE (signedUp.value);
    EXPECT_EQ (dropped, 0);
}

TEST_F (LoginUtilitiesTest, EverySignedInCallPostsItsEventAndRestartsTheTimer)
{
    LoginUtilities session;
    session.setLoggedIn (true);
    // Repeats a state the session already has; the second event below shows that the call is not
    // skipped as unchanged.
    session.setLoggedIn (true);
    pump();
    ASSERT_EQ (signedInEvents.size(), 2u);
    EXPECT_TRUE (static_cast<bool> (signedInEvents[1]["isLoggedIn"]));
    EXPECT_TRUE (session.isRefreshTimerRunning());

    // From another thread the change is posted to the message thread.
    std::thread ([&session]
        { session.setLoggedIn (false); })
        .join();
    // The thread has finished, but its change waits in the message queue until the message thread
    // runs, so the old state is still seen here.
    EXPECT_TRUE (session.isLoggedIn());
    ASSERT_TRUE (pumpUntil ([&session]
        { return ! session.isLoggedIn(); }));
    EXPECT_FALSE (session.isRefreshTimerRunning());
}

TEST (LoginUtilitiesExpiry, TokenExpiryIsReadOnlyFromANumericExpClaim)
{
    juce::int64 ms = 0;
    // The fraction is cut off, not rounded: 1234.9 seconds become 1234, which gives 1,234,000 ms.
    EXPECT_TRUE (parseJwtExpiryMillis (jwtWithPayload ("{\"exp\": 1234.9}"), ms));
    EXPECT_EQ (ms, 1234000);

    // In order: zero, no exp at all, a number given as text, a number far beyond 64 bits, and a
    // payload that is not an object.
    const char* unusable[] = { "{\"exp\": 0}", "{\"sub\": \"x\"}", "{\"exp\": \"1234\"}", "{\"exp\": 1e300}", "[1]" };
    for (auto* payload : unusable)
    {
        SCOPED_TRACE (payload);
        EXPECT_FALSE (parseJwtExpiryMillis (jwtWithPayload (payload), ms));
    }
    // A token must have exactly three parts, so two and four are both refused. The last case has
    // three, but its middle part is not Base64.
    EXPECT_FALSE (parseJwtExpiryMillis ("a.b", ms));
    EXPECT_FALSE (parseJwtExpiryMillis ("a.b.c.d", ms));
    EXPECT_FALSE (parseJwtExpiryMillis ("x.%%%.y", ms));

    ScopedAccountClock clock (1'700'000'000'000);
    // An unreadable token falls back to the default, given in seconds: 60.0 adds 60,000 ms to the
    // clock. A readable expiry wins even when it is long past, so the next line expects 5000.
    EXPECT_EQ (expiryFromTokenOrDefault ("opaque", 60.0), clock.now() + 60000);
    EXPECT_EQ (expiryFromTokenOrDefault (jwtWithPayload ("{\"exp\": 5}"), 60.0), 5000);
}
