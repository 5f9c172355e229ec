/*
 * Checks MarketingConsentService against a local HTTP server: which requests it sends, and what it
 * reports when one of them fails. An update first reads the profile with a GET and then stores the
 * choice with a PUT, so a failure in the first step must keep the second from being sent. The
 * tests provide a token through the cached account text or the token data file, and one of them
 * swaps the static threadLauncher, which is shared by the whole process. Results come back through
 * a callback into an Outcome.
 */
#include "account/MarketingConsentService.h"
#include "account/SessionTestSupport.h"

using namespace AccountTest;
using Reply = LocalHttpServer::Reply;

namespace
{
const juce::String profilePath = "api/v1/profile/";
const juce::String consentPath = "api/v1/profile/marketing/consent/";
// Names the header lines to pick out of a request. Names listed here but absent from an expected
// list are thereby checked not to have been sent, as with Content-Type on the GET.
const juce::StringArray ourLines { "X-Korvane-Client", "X-Korvane-Auth", "Content-Type", "Accept", "Authorization" };

using MarketingConsent = SessionFixture;

// Bundles the callback's two arguments, because an Outcome holds a single value. The profile is
// kept as a copy, as the callback only gets a reference.
struct Result
{
    bool ok = false;
    MarketingConsentService::Profile profile;
};
} // namespace

TEST_F (MarketingConsent, FailureTable)
{
    // The stored choice is false while the test asks for true, so a true in the result can only
    // come from a successful update.
    const juce::String profile = "{\"email\": \"ana@example.com\", \"full_name\": \"Ana\", \"is_email_notifications_enabled\": false}";
    const struct
    {
        const char* name;
        Road road;
        Reply profileReply;
        // Left empty in the rows that fail on the profile, where the PUT is never reached.
        Reply consentReply;
        // Once the PUT gets a 2xx status, only an explicit "success": false makes it a failure; an
        // empty 204 or a reply without that field counts as stored.
        bool ok;
        // May be empty on a failure too: the row with an empty address expects no text, so callers
        // have to go by the flag. That row also shows that an empty "email" is not replaced by
        // "user_email".
        juce::String error;
        // How far the update got: 0 when no connection was made, 1 when it stopped after the
        // profile, 2 when the PUT was sent.
        int requests;
    } cases[] = {
        { "profile rejected", Road::server, Reply::json (401, "{\"detail\": \"expired\"}"), {}, false, "HTTP 401", 1 },
        { "no connection", Road::refused, {}, {}, false, "HTTP 0", 0 },
        { "profile not an object", Road::server, Reply::json (200, "[1]"), {}, false, "Invalid profile response", 1 },
        { "profile without an address", Road::server, Reply::json (200, "{\"email\": \"\", \"user_email\": \"x@example.com\"}"), {}, false, "", 1 },
        { "consent rejected", Road::server, Reply::json (200, profile), Reply::json (401, "{}"), false, "HTTP 401", 2 },
        { "consent refused with a reason", Road::server, Reply::json (200, profile), Reply::json (200, "{\"success\": false, \"error\": \"Nope\"}"), false, "Nope", 2 },
        { "consent refused with an empty reason", Road::server, Reply::json (200, profile), Reply::json (200, "{\"success\": false, \"error\": \"\"}"),
            false, "Unable to update communication preference", 2 },
        { "consent refused without a reason", Road::server, Reply::json (200, profile), Reply::json (200, "{\"success\": false}"), false, "Preference update failed", 2 },
        { "consent stored", Road::server, Reply::json (200, profile), Reply::json (200, "{\"success\": true}"), true, "", 2 },
        { "consent stored, reply not JSON", Road::server, Reply::json (200, profile), Reply::text (204, ""), true, "", 2 },
        { "consent stored, reply without success", Road::server, Reply::json (200, profile), Reply::json (200, "{}"), true, "", 2 },
    };

    setCachedAccountText ("tok-1");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.clearRequests();
        server.setReply (profilePath, c.profileReply);
        server.setReply (consentPath, c.consentReply);
        // The returned object is kept in a variable so that the refusal lasts through the wait
        // below and ends with this round.
        const auto refused = refuseConnectionsIf (c.road == Road::refused);

        Outcome<Result> outcome;
        MarketingConsentService::updateConsentAsync (true, {}, [&outcome] (bool ok, const MarketingConsentService::Profile& p)
            { outcome.set ({ ok, p }); });
        ASSERT_TRUE (outcome.wait());

        EXPECT_TRUE (outcome.onMessageThread);
        EXPECT_EQ (outcome.value.ok, c.ok);
        EXPECT_EQ (outcome.value.profile.errorMessage, c.error);
        EXPECT_EQ (outcome.value.profile.emailOptIn, c.ok) << "the requested value on success, else as read";
        if (c.requests == 2)
            EXPECT_EQ (outcome.value.profile.email, "ana@example.com");

        const auto requests = server.getRequests();
        // Ends the test on a wrong count, which keeps the indexing below within bounds.
        ASSERT_EQ (static_cast<int> (requests.size()), c.requests);
        if (c.requests >= 1)
        {
            EXPECT_EQ (requests[0].method, "GET");
            EXPECT_EQ (requests[0].path, "/" + profilePath);
            EXPECT_EQ (requests[0].linesNamed (ourLines), juce::StringArray ({ "Authorization: Bearer tok-1", "Accept: application/json" }));
        }
        if (c.requests == 2)
        {
            EXPECT_EQ (requests[1].method, "PUT");
            EXPECT_EQ (requests[1].path, "/" + consentPath);
            EXPECT_EQ (requests[1].linesNamed (ourLines), juce::StringArray ({ "Authorization: Bearer tok-1", "Content-Type: application/json", "Accept: application/json" }));
            const auto body = juce::JSON::parse (requests[1].body);
            EXPECT_TRUE (static_cast<bool> (body["enabled"]));
            // The call passed no source, so this is the default the service fills in.
            EXPECT_EQ (body["source"].toString(), "desktop_app");
            EXPECT_TRUE (everyLineEndsWithCrLf (requests[1].rawHead));
        }
    }
}

TEST_F (MarketingConsent, WithoutATokenTheAnswerComesAtOnce)
{
    Outcome<Result> outcome;
    MarketingConsentService::updateConsentAsync (true, "desktop_app", [&outcome] (bool ok, const MarketingConsentService::Profile& p)
        { outcome.set ({ ok, p }); });
    // Asks whether the answer is already there instead of waiting, since waiting would also accept
    // one that came later.
    ASSERT_TRUE (outcome.arrived()) << "before updateConsentAsync returns";
    EXPECT_FALSE (outcome.value.ok);
    EXPECT_EQ (outcome.value.profile.errorMessage, "No auth token available");
    pump();
    EXPECT_EQ (server.getNumRequests(), 0);
}

// Guards against a request thread that cannot start leaving the caller waiting for ever.
TEST_F (MarketingConsent, AThreadThatCannotStartReportsFailure)
{
    // A token is needed to get as far as the launcher; without one the call would fail earlier,
    // for another reason.
    setCachedAccountText ("tok-1");
    const auto previous = MarketingConsentService::threadLauncher;
    MarketingConsentService::threadLauncher = [] (std::function<void()>)
    { return false; };

    Outcome<Result> outcome;
    MarketingConsentService::updateConsentAsync (false, {}, [&outcome] (bool ok, const MarketingConsentService::Profile& p)
        { outcome.set ({ ok, p }); });
    // Restored before the first assertion, because a failed ASSERT returns at once and would leave
    // the failing launcher in place for later tests.
    MarketingConsentService::threadLauncher = previous;

    ASSERT_TRUE (outcome.arrived());
    EXPECT_FALSE (outcome.value.ok);
    EXPECT_FALSE (outcome.value.profile.errorMessage.isEmpty());
}

// Guards against looking up the token signing the process in, validating or rewriting the file.
TEST_F (MarketingConsent, TheStoredTokenIsReadWithoutSideEffects)
{
    ScopedAccountClock clock (juce::Time::currentTimeMillis());
    LoginUtilities writer;
    writer.token = "stored-token";
    writer.expirationTime = clock.now() + 3600000;
    // The token is expected to be found even though the terms are stored as not accepted.
    writer.termsAccepted = false;
    ASSERT_TRUE (writer.saveTokenData ({}, {}));
    const auto before = fileBytes (getTokenDataFile());
    const auto signedInBefore = LoginUtilities::isSignedInAnywhere();

    EXPECT_EQ (MarketingConsentService::currentAuthToken(), "stored-token");
    // Gives events, requests or file writes set off by the lookup time to happen before the checks
    // that there were none.
    pump (200);
    EXPECT_EQ (fileBytes (getTokenDataFile()), before);
    EXPECT_EQ (server.getNumRequests(), 0);
    EXPECT_EQ (LoginUtilities::isSignedInAnywhere(), signedInBefore);
    EXPECT_TRUE (signedInEvents.empty());

    // Moves the clock to 1 ms past the stored expiry of 3,600,000 ms.
    clock.advance (3600001);
    EXPECT_TRUE (MarketingConsentService::currentAuthToken().isEmpty()) << "an expired token is no token";

    // The cached text is returned although the token in the file has expired.
    setCachedAccountText ("cached");
    EXPECT_EQ (MarketingConsentService::currentAuthToken(), "cached");
}

TEST_F (MarketingConsent, TheProfileTellsTheCurrentChoice)
{
    setCachedAccountText ("tok-1");
    // The rows cover the other field names a profile may use. In the second,
    // "isEmailNotificationsEnabled" wins over "email_notifications_enabled", and "username" serves
    // as the address. In the third no choice is given, which reads as not opted in.
    const struct
    {
        const char* reply;
        bool optedIn;
        const char* email;
        const char* name;
    } cases[] = {
        { "{\"user_email\": \"a@example.com\", \"name\": \"A\", \"email_notifications_enabled\": true}", true, "a@example.com", "A" },
        { "{\"username\": \"b@example.com\", \"isEmailNotificationsEnabled\": true, \"email_notifications_enabled\": false}", true, "b@example.com", "" },
        { "{\"email\": \"c@example.com\"}", false, "c@example.com", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reply);
        server.setReply (profilePath, Reply::json (200, c.reply));
        Outcome<Result> outcome;
        MarketingConsentService::fetchProfileAsync ([&outcome] (bool ok, const MarketingConsentService::Profile& p)
            { outcome.set ({ ok, p }); });
        ASSERT_TRUE (outcome.wait());
        // This tells that the profile was read, not what was chosen: the third row is a success
        // with the choice off.
        EXPECT_TRUE (outcome.value.ok);
        EXPECT_EQ (outcome.value.profile.emailOptIn, c.optedIn);
        EXPECT_EQ (outcome.value.profile.email, c.email);
        EXPECT_EQ (outcome.value.profile.fullName, c.name);
    }
}
