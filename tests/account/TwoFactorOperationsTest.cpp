/*
 * Tests the second step of a sign-in, asking for a code and verifying it, with AuthTaskDispatcher
 * talking to a local server. Without a challenge the requests go to login-send-code/ and
 * verify-code/; with one they go to resend/ and exchange/ and carry the challenge as their bearer
 * token. The fixture waits for each callback and returns its result, so a test reads as a series
 * of calls. Their order matters, because the dispatcher keeps the challenge from one call to the
 * next.
 */
#include "account/AccountRequestFraming.h"
#include "account/AccountTestSupport.h"
#include "account/AuthTaskDispatcher.h"
#include "ui/foundation/LocaleManager.h"

using namespace AccountTest;
using Reply = LocalHttpServer::Reply;

namespace
{
const juce::String twoFactorPath = "api/v1/authentication/two-factor-authentication/";
// Picks the header lines to compare; others that the platform adds are left out. Matches come back
// in the order they were sent, not in this one: the two e-mail requests expect Accept and
// Content-Type in opposite order.
const juce::StringArray ourLines { "X-Korvane-Client", "X-Korvane-Auth", "Content-Type", "Accept", "Authorization" };

struct TwoFactorOperations : ServerFixture
{
    std::shared_ptr<AuthTaskDispatcher> dispatcher = std::make_shared<AuthTaskDispatcher>();

    // Turns the callback into a return value by waiting for it, and checks that it ran on the
    // thread named Pool.
    std::pair<bool, juce::String> requestCode()
    {
        Outcome<std::pair<bool, juce::String>> outcome;
        dispatcher->requestLoginTwoFactorCode ("u@example.com", [&outcome] (bool ok, juce::String text)
            { outcome.set ({ ok, text }); });
        EXPECT_TRUE (outcome.wait());
        EXPECT_EQ (outcome.threadName, "Pool");
        return outcome.value;
    }

    std::pair<bool, juce::String> verify (const juce::String& code)
    {
        Outcome<std::pair<bool, juce::String>> outcome;
        dispatcher->verifyLoginTwoFactorCode ("u@example.com", code, [&outcome] (bool ok, juce::String text)
            { outcome.set ({ ok, text }); });
        EXPECT_TRUE (outcome.wait());
        EXPECT_EQ (outcome.threadName, "Pool");
        return outcome.value;
    }

    // Calling back() on an empty vector is undefined, so with no request an empty one is returned
    // and the caller's comparison fails instead.
    LocalHttpServer::Request lastRequest() const
    {
        const auto requests = server.getRequests();
        return requests.empty() ? LocalHttpServer::Request {} : requests.back();
    }
};
} // namespace

TEST_F (TwoFactorOperations, TheFirstCodeCameWithTheChallengeAndLaterOnesAreResent)
{
    dispatcher->setTwoFactorChallenge ("ch-1", "email");
    server.setReply (twoFactorPath + "resend/", Reply::json (200, "{\"message\": \"Code sent again\"}"));

    EXPECT_EQ (requestCode(), std::make_pair (true, juce::String ("sent")));
    EXPECT_EQ (server.getNumRequests(), 0) << "the service sent the first code with its challenge";

    EXPECT_EQ (requestCode(), std::make_pair (true, juce::String ("Code sent again")));
    const auto r = lastRequest();
    EXPECT_EQ (r.path, "/" + twoFactorPath + "resend/");
    // The body names no address; the challenge in the Authorization line is what ties the request
    // to the sign-in.
    EXPECT_EQ (r.body, "{}");
    EXPECT_EQ (r.linesNamed (ourLines), juce::StringArray ({ "X-Korvane-Client: standalone", "X-Korvane-Auth: 2", "Accept: application/json",
                                            "Authorization: Bearer ch-1", "Content-Type: application/json" }));
    EXPECT_TRUE (everyLineEndsWithCrLf (r.rawHead));
}

TEST_F (TwoFactorOperations, CodeRequestTableWithoutAChallenge)
{
    const struct
    {
        const char* name;
        Reply reply;
        // Status 200 alone is not success: the reply must be JSON and hold no detail. So "{}"
        // succeeds with an empty text, while the bare text "ok" fails.
        bool ok;
        juce::String text;
    } cases[] = {
        { "sent with a message", Reply::json (200, "{\"message\": \"Code sent\"}"), true, "Code sent" },
        { "sent without a message", Reply::json (200, "{}"), true, "" },
        { "a message that is not text", Reply::json (200, "{\"message\": 5}"), true, "" },
        { "detail with 200", Reply::json (200, "{\"detail\": \"Unknown address\"}"), false, "Unknown address" },
        { "locked", Reply::json (429, "{\"detail\": {\"code\": \"too_many_requests\"}}"), false, LocaleManager::getInstance().getText ("twofactor_err_locked") },
        { "not JSON with 200", Reply::text (200, "ok"), false, "2FA request failed" },
        { "empty with 200", Reply::text (200, ""), false, "2FA request failed" },
        { "500 without JSON", Reply::text (500, "boom"), false, "2FA request failed" },
        { "time-out", Reply::stalled(), false, "Network error" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without this, a case that sent nothing would be checked against the request of the case
        // before it.
        server.clearRequests();
        server.setReply (twoFactorPath + "login-send-code/", c.reply);
        EXPECT_EQ (requestCode(), std::make_pair (c.ok, c.text));

        const auto r = lastRequest();
        EXPECT_EQ (r.path, "/" + twoFactorPath + "login-send-code/");
        EXPECT_EQ (juce::JSON::parse (r.body)["email"].toString(), "u@example.com");
        EXPECT_EQ (r.linesNamed (ourLines), juce::StringArray ({ "X-Korvane-Client: standalone", "X-Korvane-Auth: 2", "Accept: application/json", "Content-Type: application/json" }));
    }

    // Here the connection itself fails, whereas the stalled case connects and waits in vain; both
    // must give the same text.
    useRefusedPort();
    EXPECT_EQ (requestCode(), std::make_pair (false, juce::String ("Network error")));
}

TEST_F (TwoFactorOperations, VerificationByEmailTable)
{
    // Shared by the two cases where the service answers 200 without a usable token, so the user is
    // not shown a success that signs nobody in.
    const juce::String updateApp = "Sign-in could not be completed. Please update the app.";
    const struct
    {
        const char* name;
        Reply reply;
        // Unlike a code request, a verification needs a token to succeed. The token may also be
        // JSON text that holds the pair itself: the third case yields x1 and y1, not the text
        // around them.
        bool ok;
        juce::String text;
    } cases[] = {
        { "tokens", Reply::json (200, "{\"token\": \"t1\", \"refresh_token\": \"r1\"}"), true, workerResultText ("t1", "r1") },
        { "an access token member", Reply::json (200, "{\"access_token\": \"a1\"}"), true, workerResultText ("a1", "") },
        { "tokens inside the token text", Reply::json (200, "{\"token\": \"{\\\"access_token\\\": \\\"x1\\\", \\\"refresh_token\\\": \\\"y1\\\"}\"}"), true, workerResultText ("x1", "y1") },
        // The reply itself is never a token.
        { "no token at all", Reply::json (200, "{\"message\": \"verified\"}"), false, updateApp },
        { "a token that is not text", Reply::json (200, "{\"token\": {\"value\": \"t\"}}"), false, updateApp },
        { "wrong code", Reply::json (400, "{\"detail\": {\"code\": \"code_invalid\", \"message\": \"Wrong code\"}}"), false, "Wrong code" },
        { "detail with 200", Reply::json (200, "{\"detail\": \"No\"}"), false, "No" },
        { "not JSON", Reply::text (200, "<p>"), false, "2FA verification failed" },
        { "time-out", Reply::stalled(), false, "Network error" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.clearRequests();
        server.setReply (twoFactorPath + "verify-code/", c.reply);
        // Blanks at the ends and in the middle reveal any clean-up of the code on its way to the
        // server.
        EXPECT_EQ (verify (" 123 456 "), std::make_pair (c.ok, c.text));

        const auto r = lastRequest();
        EXPECT_EQ (r.path, "/" + twoFactorPath + "verify-code/");
        const auto body = juce::JSON::parse (r.body);
        EXPECT_EQ (body["verification_code"].toString(), " 123 456 ") << "unchanged on the e-mail road";
        EXPECT_EQ (r.linesNamed (ourLines), juce::StringArray ({ "X-Korvane-Client: standalone", "X-Korvane-Auth: 2", "Content-Type: application/json", "Accept: application/json" }));
    }
}

TEST_F (TwoFactorOperations, TheChallengeSurvivesAWrongCodeAndEndsWithAnExpiredOne)
{
    dispatcher->setTwoFactorChallenge ("ch-1", "email");
    // Queued in the order of the two verify calls: the first reply refuses only the code, the
    // second ends the challenge.
    server.queueReply (twoFactorPath + "exchange/", Reply::json (400, "{\"detail\": {\"code\": \"code_invalid\", \"message\": \"Wrong code\"}}"));
    server.queueReply (twoFactorPath + "exchange/", Reply::json (400, "{\"detail\": {\"code\": \"challenge_expired\"}}"));

    EXPECT_EQ (verify (" 111222 "), std::make_pair (false, juce::String ("Wrong code")));
    auto r = lastRequest();
    EXPECT_EQ (r.path, "/" + twoFactorPath + "exchange/");
    EXPECT_EQ (juce::JSON::parse (r.body)["code"].toString(), "111222") << "trimmed on the challenge road";
    EXPECT_EQ (r.header ("Authorization"), "Bearer ch-1");
    // A mistyped code must leave the challenge in place, or the user could not try again with it.
    EXPECT_TRUE (dispatcher->hasTwoFactorChallenge());

    EXPECT_EQ (verify ("111222"), std::make_pair (false, LocaleManager::getInstance().getText ("twofactor_err_expired")));
    EXPECT_FALSE (dispatcher->hasTwoFactorChallenge());

    server.setReply (twoFactorPath + "login-send-code/", Reply::json (200, "{}"));
    // The result does not matter here; the call is made for the path it takes now that the
    // challenge is gone.
    requestCode();
    EXPECT_EQ (lastRequest().path, "/" + twoFactorPath + "login-send-code/") << "the next code request starts over";
}

TEST_F (TwoFactorOperations, ASuccessfulExchangeEndsTheChallengeAndNoConnectionKeepsIt)
{
    dispatcher->setTwoFactorChallenge ("ch-1", "sms");
    useRefusedPort();
    // The service never saw this attempt, so the challenge is still unused and must stay for the
    // next one.
    EXPECT_EQ (verify ("1"), std::make_pair (false, juce::String ("Network error")));
    EXPECT_TRUE (dispatcher->hasTwoFactorChallenge());

    // Ends the old override before the new one is built. Assignment alone would construct the new
    // object first and destroy the old one after it, so the two scopes would overlap.
    settings.reset();
    settings = std::make_unique<ScopedAccountServiceSettings> (settingsFor (server.baseAddress()));
    server.setReply (twoFactorPath + "exchange/", Reply::json (200, "{\"token\": \"Bearer t9\", \"refresh_token\": \"r9\"}"));
    // The "Bearer " in front of the token is taken off: "Bearer t9" arrives as t9.
    EXPECT_EQ (verify ("1"), std::make_pair (true, workerResultText ("t9", "r9")));
    EXPECT_FALSE (dispatcher->hasTwoFactorChallenge());
    EXPECT_EQ (dispatcher->getTwoFactorContactType(), "sms") << "clearing keeps the contact type";
}
