/*
 * Sends sign-in, sign-up, refresh, validation and profile calls through an AuthTaskDispatcher to a
 * local HTTP server, then checks what comes back and, except for profiles, what went over the
 * wire. The three operations that answer with a flag and a text share one table runner; validation
 * and profile have their own loops because their results have other types. A table case sets the
 * server's reply first, then makes a fresh dispatcher, starts the call and waits for its callback.
 * Auth events arrive later through the message loop, so they are compared after pumping it.
 */
#include "account/AccountRequestFraming.h"
#include "account/AccountTestSupport.h"
#include "account/AuthTaskDispatcher.h"
#include "account/TwoFactorErrorMessage.h"
#include "support/DeepText.h"
#include "ui/foundation/LocaleManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

using namespace AccountTest;
using Reply = LocalHttpServer::Reply;

namespace
{
// One row of a sign-in, sign-up or refresh table: the reply is what the server is told to send, ok
// and text are what the callback must then deliver.
struct TextCase
{
    const char* name;
    Road road;
    Reply reply;
    bool ok;
    juce::String text;
    int event = 0; // auth event announced, 0 for none
};

// Holds a quote, a backslash and a line feed, which JSON must escape, so a body made by plain
// joining of strings would not parse back to this value.
const juce::String password = "pa\"ss\\wo\nrd";
// Header names picked out of a request for comparison. Names that a call must not send belong here
// too: sign-in expects four lines, so a stray Cookie or Authorization line makes the lists differ.
// The expected order is that of the request, not of this list, as validation has Authorization
// before Accept.
const juce::StringArray accountPostLines { "X-Korvane-Client", "X-Korvane-Auth", "Content-Type", "Accept", "Cookie", "Authorization" };

Reply withCookie (Reply reply, const juce::String& cookie)
{
    reply.headerLines.add ("Set-Cookie: " + cookie);
    return reply;
}

struct PasswordOperations : ServerFixture
{
    /** Runs one table case of a (bool, String) operation and checks what came back. */
    void runTextCase (const TextCase& c, const juce::String& path,
        const std::function<void (AuthTaskDispatcher&, AuthTaskDispatcher::TextCallback)>& start,
        const std::function<void (const LocalHttpServer::Request&)>& checkRequest)
    {
        SCOPED_TRACE (c.name);
        server.clearRequests();
        server.setReply (path, c.reply);
        // Needs a name to stay alive until the row ends; an unnamed result would be destroyed at
        // the end of this statement, before the call starts.
        const auto refused = refuseConnectionsIf (c.road == Road::refused);

        // A new dispatcher per row keeps the listeners and the two-factor challenge of one row
        // from reaching the next, such as the challenge left by the "202 challenge" row.
        auto dispatcher = std::make_shared<AuthTaskDispatcher>();
        std::vector<int> events;
        dispatcher->addListener ([&events] (int kind, const juce::var&)
            { events.push_back (kind); });

        Outcome<std::pair<bool, juce::String>> outcome;
        start (*dispatcher, [&outcome] (bool ok, juce::String text)
            { outcome.set ({ ok, text }); });

        ASSERT_TRUE (outcome.wait());
        // Listeners are called from the message loop, not by the worker, so without this the
        // events could still be missing. It also leaves time for a wrong second callback to show
        // up in the call count.
        pump();
        EXPECT_EQ (outcome.value.first, c.ok);
        EXPECT_EQ (outcome.value.second, c.text);
        // The callback runs on the pool's worker itself, so callers of these operations have to
        // move to the message thread on their own before they touch the interface.
        EXPECT_EQ (outcome.threadName, "Pool");
        EXPECT_FALSE (outcome.onMessageThread);
        EXPECT_EQ (outcome.calls, 1);
        // An event of 0 leaves the events unchecked; it does not assert that none came. Otherwise
        // the list must hold exactly that one event.
        if (c.event != 0)
            EXPECT_EQ (events, std::vector<int> { c.event });

        if (c.road == Road::server)
        {
            const auto requests = server.getRequests();
            // The requests were cleared at the start of the row, so one in total means that a 503
            // or a time-out leads to no second attempt.
            ASSERT_EQ (requests.size(), 1u);
            EXPECT_EQ (requests[0].path, "/" + path);
            EXPECT_TRUE (everyLineEndsWithCrLf (requests[0].rawHead));
            checkRequest (requests[0]);
        }
    }
};
} // namespace

// A row succeeds when the reply holds a usable token and asks for no second factor: 202 with a
// token passes, 200 with a token and a contact type does not. Failures carry the server's own
// message where one can be read, "Login failed" where the reply cannot be used, and "Network
// error" where no reply arrived.
TEST_F (PasswordOperations, SignInTable)
{
    // The delayed row expects a translated text, so it is built from the same locale strings:
    // {seconds} becomes 42, the reply's retry_after.
    auto& locale = LocaleManager::getInstance();
    // In the first row "Bearer acc-1" must come back as "acc-1", and cookie-r is taken instead of
    // body-r. In the two token rows with control characters the escapes are valid JSON, so parsing
    // succeeds and it is the token's content that is refused. Field errors turn into the member's
    // name, a colon and the entries joined by commas.
    const TextCase cases[] = {
        { "token, refresh in a cookie and the body: the cookie wins", Road::server,
            withCookie (Reply::json (200, "{\"token\": \"Bearer acc-1\", \"refresh_token\": \"body-r\"}"), "refresh_token=cookie-r; Path=/; HttpOnly"),
            true, workerResultText ("acc-1", "cookie-r"), AuthTaskDispatcher::loginSucceeded },
        { "token with the refresh token in the body", Road::server,
            Reply::json (200, "{\"token\": \"acc-1\", \"refresh_token\": \"body-r\"}"), true, workerResultText ("acc-1", "body-r"), AuthTaskDispatcher::loginSucceeded },
        { "202 without a challenge but with a token", Road::server,
            Reply::json (202, "{\"token\": \"acc-2\"}"), true, workerResultText ("acc-2", ""), AuthTaskDispatcher::loginSucceeded },
        { "wrong password", Road::server, Reply::json (401, "{\"detail\": \"Invalid email or password.\"}"), false, "Invalid email or password.", AuthTaskDispatcher::loginFailed },
        { "202 challenge", Road::server, Reply::json (202, "{\"challenge\": \"ch-1\", \"contact_type\": \" Email \"}"), false, "TWO_FACTOR_REQUIRED", AuthTaskDispatcher::loginFailed },
        { "token that still needs a second factor", Road::server,
            Reply::json (200, "{\"token\": \"acc-3\", \"two_factor_auth_contact_type\": \"SMS\"}"), false, "TWO_FACTOR_REQUIRED", AuthTaskDispatcher::loginFailed },
        { "detail object with a message", Road::server, Reply::json (400, "{\"detail\": {\"message\": \"Account disabled\"}}"), false, "Account disabled" },
        { "delayed sign-in", Road::server, Reply::json (429, "{\"detail\": {\"code\": \"login_delayed\", \"retry_after\": 42}}"),
            false, locale.getText ("login_err_delayed").replace ("{seconds}", "42") },
        { "field errors", Road::server, Reply::json (400, "{\"non_field_errors\": [\"Too short\", \"Too common\"]}"), false, "non_field_errors: Too short, Too common" },
        { "error member on a 503", Road::server, Reply::json (503, "{\"error\": \"maintenance\"}"), false, "maintenance" },
        { "500 without JSON", Road::server, Reply::text (500, "<html>oops</html>"), false, "Login failed" },
        { "malformed JSON", Road::server, Reply::json (200, "{\"token\": "), false, "Login failed" },
        { "nested 100,000 deep", Road::server, Reply::json (400, DeepText::jsonObject (DeepText::crashingDepth)), false, "Login failed" },
        { "a token that is not text", Road::server, Reply::json (200, "{\"token\": 12345}"), false, "Login failed" },
        { "a token with a line break", Road::server, Reply::json (200, "{\"token\": \"a\\r\\nX-Evil: 1\"}"), false, "Login failed" },
        { "a token with a C1 control", Road::server, Reply::json (200, "{\"token\": \"a\\u0085X-Evil: 1\"}"), false, "Login failed" },
        { "body cut short", Road::server, Reply::cut (200, "{\"token\": \"acc-4\", \"refresh_token\": \"r\"}"), false, "Login failed" },
        { "time-out", Road::server, Reply::stalled(), false, "Network error", AuthTaskDispatcher::loginFailed },
        { "refused", Road::refused, {}, false, "Network error", AuthTaskDispatcher::loginFailed },
    };

    for (const auto& c : cases)
        runTextCase (
            c, "api/v1/authentication/auth/login/",
            [] (AuthTaskDispatcher& d, AuthTaskDispatcher::TextCallback cb)
            { d.login ("user@example.com", password, std::move (cb)); },
            [] (const LocalHttpServer::Request& r)
            {
                EXPECT_EQ (r.method, "POST");
                EXPECT_EQ (r.linesNamed (accountPostLines), juce::StringArray ({ "X-Korvane-Client: standalone", "X-Korvane-Auth: 2", "Content-Type: application/json", "Accept: application/json" }));
                // Parsed instead of compared as text, so the member order and the way of escaping
                // may change without failing the test.
                const auto body = juce::JSON::parse (r.body);
                EXPECT_EQ (body["email"].toString(), "user@example.com");
                EXPECT_EQ (body["password"].toString(), password);
                EXPECT_FALSE (r.body.contains ("\n")) << "the line break travels escaped";
            });
}

// Both sign-ins use the same dispatcher, because the subject is the state it keeps between them.
// The contact type is trimmed and put in lower case: " Email " becomes "email" and " SMS" becomes
// "sms".
TEST_F (PasswordOperations, SignInKeepsTheChallengeAndTheContactTypeForTheSecondFactor)
{
    auto dispatcher = std::make_shared<AuthTaskDispatcher>();
    Outcome<bool> done;

    server.setReply ("api/v1/authentication/auth/login/", Reply::json (202, "{\"challenge\": \"ch-1\", \"contact_type\": \" Email \"}"));
    dispatcher->login ("u@example.com", "pw", [&done] (bool ok, juce::String)
        { done.set (ok); });
    ASSERT_TRUE (done.wait());
    // The challenge has to be stored before the callback runs, since it is read here as soon as
    // the wait is over.
    EXPECT_TRUE (dispatcher->hasTwoFactorChallenge());
    EXPECT_EQ (dispatcher->getTwoFactorContactType(), "email");

    // A token reply that still asks for a second factor ends the challenge but names the channel.
    Outcome<bool> again;
    server.setReply ("api/v1/authentication/auth/login/", Reply::json (200, "{\"token\": \"t\", \"two_factor_auth_contact_type\": \" SMS\"}"));
    dispatcher->login ("u@example.com", "pw", [&again] (bool ok, juce::String)
        { again.set (ok); });
    ASSERT_TRUE (again.wait());
    // The second reply has no challenge member, so the ch-1 kept from the first must be gone; left
    // in place, it would belong to an earlier sign-in.
    EXPECT_FALSE (dispatcher->hasTwoFactorChallenge());
    EXPECT_EQ (dispatcher->getTwoFactorContactType(), "sms");
}

TEST_F (PasswordOperations, TheVst3PluginNamesItselfInTheClientLine)
{
    // The wrapper type is a process-wide static that decides the client line. The tables expect
    // "standalone" there, so the old value is kept to be put back.
    const auto previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST3;

    auto dispatcher = std::make_shared<AuthTaskDispatcher>();
    Outcome<bool> done;
    server.setReply ("api/v1/authentication/auth/register/", Reply::json (201, "{}"));
    dispatcher->registerAccount ("a@example.com", "pw", "A", [&done] (bool ok, juce::String)
        { done.set (ok); });
    ASSERT_TRUE (done.wait());
    // Put back after the wait and not right after the call, as the worker may still be building
    // the request until then.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].header ("X-Korvane-Client"), "vst3");
}

// Success needs no token here: a 200 or 201 with an object and no error detail counts, so {"id":
// 7} gives two empty tokens. A detail member turns even a 200 into a failure. Other members of an
// error object are reported by name, so {"message": "boom"} gives "message: boom".
TEST_F (PasswordOperations, SignUpTable)
{
    const TextCase cases[] = {
        { "created with tokens", Road::server, Reply::json (201, "{\"token\": \"t1\", \"refresh_token\": \"r1\"}"), true, workerResultText ("t1", "r1") },
        { "created without tokens", Road::server, Reply::json (200, "{\"id\": 7}"), true, workerResultText ("", "") },
        { "address taken", Road::server, Reply::json (400, "{\"email\": [\"already exists\"]}"), false, "email: already exists" },
        { "detail on a 200", Road::server, Reply::json (200, "{\"detail\": \"Registration closed\"}"), false, "Registration closed" },
        // An error page is no account, whatever it holds.
        { "500 with an object", Road::server, Reply::json (500, "{\"message\": \"boom\"}"), false, "message: boom" },
        { "503 without JSON", Road::server, Reply::text (503, "busy"), false, "Signup failed" },
        { "malformed JSON", Road::server, Reply::json (201, "{"), false, "Signup failed" },
        { "an array", Road::server, Reply::json (201, "[\"ok\"]"), false, "Signup failed" },
        { "time-out", Road::server, Reply::stalled(), false, "Network error" },
        { "refused", Road::refused, {}, false, "Network error" },
    };

    for (const auto& c : cases)
        runTextCase (
            c, "api/v1/authentication/auth/register/",
            [] (AuthTaskDispatcher& d, AuthTaskDispatcher::TextCallback cb)
            { d.registerAccount ("new@example.com", password, "Ana\nLima", std::move (cb)); },
            [] (const LocalHttpServer::Request& r)
            {
                EXPECT_EQ (r.method, "POST");
                EXPECT_EQ (r.linesNamed (accountPostLines), juce::StringArray ({ "X-Korvane-Client: standalone", "X-Korvane-Auth: 2", "Content-Type: application/json", "Accept: application/json" }));
                const auto body = juce::JSON::parse (r.body);
                auto* object = body.getDynamicObject();
                // Ends this lambda alone if the body is not an object, before the null pointer is
                // used below.
                ASSERT_NE (object, nullptr);
                // The set keeps its members in insertion order, so looking them up by index checks
                // the order in which they are written. The count of four rules out extra members.
                const auto& members = object->getProperties();
                ASSERT_EQ (members.size(), 4);
                EXPECT_EQ (members.getName (0).toString(), "email");
                EXPECT_EQ (members.getName (2).toString(), "confirm_password");
                EXPECT_EQ (body["password"].toString(), password);
                EXPECT_EQ (body["confirm_password"].toString(), password);
                EXPECT_EQ (body["full_name"].toString(), "Ana\nLima");
            });
}

// The failing rows share one text, even when the server explains itself with "Token is expired",
// so the reason does not reach the caller. A reply without a new refresh token is still a success,
// with the second part left empty.
TEST_F (PasswordOperations, RefreshTable)
{
    const juce::String failed = "Failed to refresh token";
    const TextCase cases[] = {
        { "new tokens", Road::server, Reply::json (200, "{\"token\": \"n1\", \"refresh_token\": \"r2\"}"), true, workerResultText ("n1", "r2"), AuthTaskDispatcher::refreshSucceeded },
        { "new access token only", Road::server, Reply::json (200, "{\"token\": \"Bearer n1\"}"), true, workerResultText ("n1", ""), AuthTaskDispatcher::refreshSucceeded },
        { "expired refresh token", Road::server, Reply::json (401, "{\"detail\": \"Token is expired\"}"), false, failed, AuthTaskDispatcher::refreshFailed },
        { "no token in the reply", Road::server, Reply::json (200, "{}"), false, failed, AuthTaskDispatcher::refreshFailed },
        { "empty token", Road::server, Reply::json (200, "{\"token\": \"\"}"), false, failed },
        { "503 without JSON", Road::server, Reply::text (503, "busy"), false, failed },
        { "malformed JSON", Road::server, Reply::json (200, "{\"token\""), false, failed },
        { "time-out", Road::server, Reply::stalled(), false, failed, AuthTaskDispatcher::refreshFailed },
        { "refused", Road::refused, {}, false, failed, AuthTaskDispatcher::refreshFailed },
    };

    for (const auto& c : cases)
        runTextCase (
            c, "api/v1/authentication/auth/refresh/",
            [] (AuthTaskDispatcher& d, AuthTaskDispatcher::TextCallback cb)
            { d.refreshToken ("old-r", std::move (cb)); },
            [] (const LocalHttpServer::Request& r)
            {
                EXPECT_EQ (r.method, "POST");
                // The refresh token travels in the Cookie line, so the body is an empty object and
                // must not repeat it.
                EXPECT_EQ (r.body, "{}");
                EXPECT_EQ (r.linesNamed (accountPostLines),
                    juce::StringArray ({ "X-Korvane-Client: standalone", "X-Korvane-Auth: 2", "Content-Type: application/json", "Accept: application/json", "Cookie: refresh_token=old-r" }));
            });
}

TEST_F (PasswordOperations, ATokenWithALineBreakNeverReachesAHeader)
{
    auto dispatcher = std::make_shared<AuthTaskDispatcher>();
    Outcome<bool> refreshed;
    // Copied into a header as it is, this value would end the Cookie line and start one named
    // X-Evil. The token below tries the same on the Authorization line with a lone line feed.
    dispatcher->refreshToken ("r\r\nX-Evil: 1", [&refreshed] (bool ok, juce::String)
        { refreshed.set (ok); });
    Outcome<AuthTaskDispatcher::TokenCheck> checked;
    dispatcher->validateToken ("t\nX-Evil: 1", [&checked] (AuthTaskDispatcher::TokenCheck check)
        { checked.set (check); });

    // Both callbacks must still come although nothing is sent, so that callers are not left
    // waiting.
    ASSERT_TRUE (refreshed.wait());
    ASSERT_TRUE (checked.wait());
    EXPECT_FALSE (refreshed.value);
    EXPECT_EQ (checked.value, AuthTaskDispatcher::TokenCheck::rejected) << "such a token can never be accepted";
    EXPECT_EQ (server.getNumRequests(), 0);
}

// Three answers are kept apart. Valid needs a 200 with a JSON object and no detail member;
// rejected covers 401, 403 and a 200 with a detail; the other rows are unreachable. The difference
// matters because a rejection announces tokenRejected, while an unreachable server announces
// nothing.
TEST_F (PasswordOperations, ValidationTellsARefusalFromNoAnswer)
{
    using Check = AuthTaskDispatcher::TokenCheck;
    const struct
    {
        const char* name;
        Road road;
        Reply reply;
        Check expected;
    } cases[] = {
        { "profile", Road::server, Reply::json (200, "{\"email\": \"u@example.com\"}"), Check::valid },
        { "detail with 200", Road::server, Reply::json (200, "{\"detail\": \"Invalid token\"}"), Check::rejected },
        { "401 with JSON", Road::server, Reply::json (401, "{\"detail\": \"Token expired\"}"), Check::rejected },
        { "403 without JSON", Road::server, Reply::text (403, "forbidden"), Check::rejected },
        { "500 with an error object", Road::server, Reply::json (500, "{\"detail\": \"database down\"}"), Check::unreachable },
        { "503 without JSON", Road::server, Reply::text (503, "busy"), Check::unreachable },
        // Refusals of the request, not of the token: a proxy's sign-in, a time-out, a rate limit.
        { "407 from a proxy", Road::server, Reply::text (407, "proxy sign-in"), Check::unreachable },
        { "408", Road::server, Reply::json (408, "{\"detail\": \"Request timeout\"}"), Check::unreachable },
        { "429 with an error object", Road::server, Reply::json (429, "{\"detail\": \"Request was throttled.\"}"), Check::unreachable },
        { "a portal page with 200", Road::server, Reply::text (200, "<html>sign in to the wifi</html>"), Check::unreachable },
        { "malformed JSON", Road::server, Reply::json (200, "{\"email\""), Check::unreachable },
        // Guards against a hostile reply exhausting the stack in the JSON parser.
        { "nested 100,000 deep", Road::server, Reply::json (200, DeepText::jsonObject (DeepText::crashingDepth)), Check::unreachable },
        { "an array with 200", Road::server, Reply::json (200, "[{\"email\": \"u@example.com\"}]"), Check::unreachable },
        { "time-out", Road::server, Reply::stalled(), Check::unreachable },
        { "refused", Road::refused, {}, Check::unreachable },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.clearRequests();
        server.setReply ("api/v1/profile/", c.reply);
        const auto refused = refuseConnectionsIf (c.road == Road::refused);

        auto dispatcher = std::make_shared<AuthTaskDispatcher>();
        std::vector<int> events;
        dispatcher->addListener ([&events] (int kind, const juce::var&)
            { events.push_back (kind); });

        Outcome<Check> outcome;
        dispatcher->validateToken ("tok-1", [&outcome] (Check check)
            { outcome.set (check); });
        ASSERT_TRUE (outcome.wait());
        pump();

        EXPECT_EQ (outcome.value, c.expected);
        EXPECT_EQ (outcome.threadName, "Pool");
        // Compared for all rows, unlike in the text tables, so a 500 or a time-out that announced
        // a rejection would fail here as well.
        EXPECT_EQ (events, c.expected == Check::rejected ? std::vector<int> { AuthTaskDispatcher::tokenRejected } : std::vector<int> {});

        if (c.road == Road::server)
        {
            const auto requests = server.getRequests();
            ASSERT_EQ (requests.size(), 1u);
            EXPECT_EQ (requests[0].method, "GET");
            EXPECT_EQ (requests[0].path, "/api/v1/profile/");
            // The two client lines and Content-Type are absent from this GET; their names are in
            // the list, so sending one of them would fail the comparison.
            EXPECT_EQ (requests[0].linesNamed (accountPostLines), juce::StringArray ({ "Authorization: Bearer tok-1", "Accept: application/json" }));
            EXPECT_TRUE (everyLineEndsWithCrLf (requests[0].rawHead));
        }
    }
}

// Unlike the other calls, this one hands its result over on the message thread, and it passes on
// the parsed reply even when it fails.
TEST_F (PasswordOperations, ProfileArrivesOnTheMessageThread)
{
    const struct
    {
        const char* name;
        Road road;
        Reply reply;
        bool ok;
        // Separate from ok: a 401 with a detail object arrives as false with an object, while a
        // page that is not JSON or a refused connection gives false without one.
        bool replyIsObject;
    } cases[] = {
        { "profile", Road::server, Reply::json (200, "{\"email\": \"u@example.com\", \"full_name\": \"U\"}"), true, true },
        { "rejected token", Road::server, Reply::json (401, "{\"detail\": \"Token expired\"}"), false, true },
        { "server fault with an object", Road::server, Reply::json (500, "{\"full_name\": \"\"}"), false, true },
        { "not JSON", Road::server, Reply::text (200, "<html/>"), false, false },
        { "refused", Road::refused, {}, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.setReply ("api/v1/profile/", c.reply);
        const auto refused = refuseConnectionsIf (c.road == Road::refused);

        auto dispatcher = std::make_shared<AuthTaskDispatcher>();
        Outcome<std::pair<bool, juce::var>> outcome;
        dispatcher->getProfile ("tok-1", [&outcome] (bool ok, juce::var reply)
            { outcome.set ({ ok, reply }); });
        ASSERT_TRUE (outcome.wait());

        EXPECT_TRUE (outcome.onMessageThread);
        EXPECT_EQ (outcome.value.first, c.ok);
        EXPECT_EQ (outcome.value.second.isObject(), c.replyIsObject);
        if (c.ok)
            EXPECT_EQ (outcome.value.second["email"].toString(), "u@example.com");
    }
}
