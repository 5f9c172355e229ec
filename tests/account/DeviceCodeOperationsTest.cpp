/*
 * Drives the two steps of a device-code sign-in, asking for a code and polling for its token,
 * through a real dispatcher against a local HTTP server. Each test first sets the server's reply
 * for a path, then calls start or poll, which pump the message loop until the callback has come.
 * After that it checks both the result handed to the callback and the request the server recorded.
 * Failed replies, time-outs and refused connections go through the same helpers.
 */
#include "account/AccountTestSupport.h"
#include "account/AuthTaskDispatcher.h"

using namespace AccountTest;
using Reply = LocalHttpServer::Reply;

namespace
{
const juce::String oauthPath = "api/v1/authentication/oauth/";
// Authorization is in the list so that its absence can be checked: a request that carried it would
// yield one line more than expected.
const juce::StringArray ourLines { "X-Korvane-Client", "X-Korvane-Auth", "Content-Type", "Accept", "Authorization" };

struct DeviceCodeOperations : ServerFixture
{
    // The base fixture is built first and destroyed last, so the client's settings point at the
    // local server for the dispatcher's whole life.
    std::shared_ptr<AuthTaskDispatcher> dispatcher = std::make_shared<AuthTaskDispatcher>();

    // The callback fills this by position with { ok, s, e }, so the order of the members matters.
    struct Started
    {
        bool ok = false;
        AuthTaskDispatcher::DeviceCodeSession session;
        juce::String error;
    };

    // Turns the asynchronous call into a blocking one. The callback writes to a local through a
    // reference, so the helper waits before it returns; the 15-second default wait is well above
    // the 3-second reply time-out of the test settings.
    Started start (const juce::String& hint, const juce::String& client, const juce::String& label)
    {
        Outcome<Started> outcome;
        dispatcher->startDeviceCode (hint, client, label, [&outcome] (bool ok, AuthTaskDispatcher::DeviceCodeSession s, juce::String e)
            { outcome.set ({ ok, s, e }); });
        EXPECT_TRUE (outcome.wait());
        // The callback arrives on the worker thread and is not passed on to the message thread, so
        // callers have to do that themselves before touching components.
        EXPECT_EQ (outcome.threadName, "Pool");
        return outcome.value;
    }

    AuthTaskDispatcher::SocialAuthResult poll (const juce::String& deviceCode)
    {
        Outcome<AuthTaskDispatcher::SocialAuthResult> outcome;
        dispatcher->pollDeviceToken (deviceCode, [&outcome] (AuthTaskDispatcher::SocialAuthResult r)
            { outcome.set (r); });
        EXPECT_TRUE (outcome.wait());
        EXPECT_EQ (outcome.threadName, "Pool");
        return outcome.value;
    }
};
} // namespace

TEST_F (DeviceCodeOperations, DeviceCodeRequestAndItsSession)
{
    server.setReply (oauthPath + "device/code/", Reply::json (200, "{\"device_code\": \"dc-1\", \"user_code\": \"AB-CD\", "
                                                                   "\"verification_uri\": \"https://a.example.com/device\", \"interval\": 0, \"expires_in\": 10}"));
    // Empty hints are replaced by defaults, "any" and "standalone", and a label of spaces only is
    // left out of the request body.
    auto started = start ({}, {}, "   ");
    ASSERT_TRUE (started.ok);
    EXPECT_EQ (started.error, "");
    EXPECT_EQ (started.session.deviceCode, "dc-1");
    EXPECT_EQ (started.session.userCode, "AB-CD");
    // The reply has no verification_uri_complete, so the plain address takes its place.
    EXPECT_EQ (started.session.verificationUriComplete, "https://a.example.com/device");
    // The reply's 0 is raised to the lowest interval, 1, and its lifetime of 10 to 30.
    EXPECT_EQ (started.session.interval, 1);
    EXPECT_EQ (started.session.expiresIn, 30);

    auto r = server.getRequests().back();
    EXPECT_EQ (r.method, "POST");
    EXPECT_EQ (r.path, "/" + oauthPath + "device/code/");
    EXPECT_EQ (juce::JSON::parse (r.body)["provider_hint"].toString(), "any");
    EXPECT_EQ (juce::JSON::parse (r.body)["client"].toString(), "standalone");
    EXPECT_FALSE (juce::JSON::parse (r.body).hasProperty ("device_label"));
    // Comparing the whole array also catches a doubled line or a bearer line.
    EXPECT_EQ (r.linesNamed (ourLines), juce::StringArray ({ "X-Korvane-Client: standalone", "X-Korvane-Auth: 2", "Accept: application/json", "Content-Type: application/json" }));
    EXPECT_TRUE (everyLineEndsWithCrLf (r.rawHead));

    // Numbers written as text count as absent; a long label is cut to 100 characters.
    server.setReply (oauthPath + "device/code/", Reply::json (200, "{\"device_code\": \"dc-2\", \"interval\": \"9\", \"expires_in\": \"99\","
                                                                   " \"verification_uri\": \"v\", \"verification_uri_complete\": \"vc\"}"));
    started = start ("google", "vst3", juce::String::repeatedString ("x", 150));
    EXPECT_EQ (started.session.interval, 5);
    EXPECT_EQ (started.session.expiresIn, 300);
    // When the reply has both addresses, the complete one wins.
    EXPECT_EQ (started.session.verificationUriComplete, "vc");
    r = server.getRequests().back();
    EXPECT_EQ (juce::JSON::parse (r.body)["device_label"].toString().length(), 100);
    EXPECT_EQ (juce::JSON::parse (r.body)["provider_hint"].toString(), "google");

    // A 200 is a failure too when it holds no device code as text; the error then names the
    // status. A reply's own error text is preferred to the status, and no reply at all reads as a
    // network error.
    const struct
    {
        const char* name;
        Reply reply;
        juce::String error;
    } failures[] = {
        { "no device code", Reply::json (200, "{\"user_code\": \"X\"}"), "HTTP 200" },
        { "a device code that is not text", Reply::json (200, "{\"device_code\": 7}"), "HTTP 200" },
        { "error object", Reply::json (400, "{\"error\": \"invalid_client\"}"), "invalid_client" },
        { "503 without JSON", Reply::text (503, "busy"), "HTTP 503" },
        { "time-out", Reply::stalled(), "Network error" },
    };
    for (const auto& f : failures)
    {
        SCOPED_TRACE (f.name);
        server.setReply (oauthPath + "device/code/", f.reply);
        started = start ({}, {}, {});
        EXPECT_FALSE (started.ok);
        EXPECT_EQ (started.error, f.error);
        // A failed start still reports the default interval of 5, while the device code stays
        // empty.
        EXPECT_EQ (started.session.interval, 5);
        EXPECT_TRUE (started.session.deviceCode.isEmpty());
    }
}

// Each row gives a reply and the full result expected from it. An "error" text serves as both code
// and message, whereas a detail object supplies them separately, "slow_down" and "Wait". Without
// either, both are made from the status: "http_503" and "HTTP 503". Status 0 means that no HTTP
// reply came. In the granted row the token loses its "Bearer " prefix and the email its spaces.
TEST_F (DeviceCodeOperations, PollTable)
{
    const struct
    {
        const char* name;
        Road road;
        Reply reply;
        bool success;
        juce::String errorCode, errorMessage, accessToken, email;
        int status;
    } cases[] = {
        { "granted", Road::server, Reply::json (200, "{\"token\": \"Bearer t1\", \"refresh_token\": \"r1\", \"user\": {\"email\": \" u@example.com \"},"
                                                     " \"approved_via\": \" Apple \", \"two_factor_auth_contact_type\": \"Email\"}"),
            true, "", "", "t1", "u@example.com", 200 },
        { "pending", Road::server, Reply::json (400, "{\"error\": \"authorization_pending\"}"), false, "authorization_pending", "authorization_pending", "", "", 400 },
        { "slow down with a detail", Road::server, Reply::json (400, "{\"detail\": {\"code\": \"slow_down\", \"message\": \"Wait\"}}"), false, "slow_down", "Wait", "", "", 400 },
        { "503 without JSON", Road::server, Reply::text (503, "busy"), false, "http_503", "HTTP 503", "", "", 503 },
        // A granted sign-in carries a token; an empty 2xx is not one.
        { "200 without a token", Road::server, Reply::json (200, "{}"), false, "http_200", "HTTP 200", "", "", 200 },
        { "200 with an empty token", Road::server, Reply::json (200, "{\"token\": \"\"}"), false, "http_200", "HTTP 200", "", "", 200 },
        { "200 with a numeric token", Road::server, Reply::json (200, "{\"token\": 5}"), false, "http_200", "HTTP 200", "", "", 200 },
        { "time-out", Road::server, Reply::stalled(), false, "network_error", "Network error", "", "", 0 },
        { "refused", Road::refused, {}, false, "network_error", "Network error", "", "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Emptied for each row, so that the last request read below cannot be one left by an
        // earlier row.
        server.clearRequests();
        server.setReply (oauthPath + "device/token/", c.reply);
        // Null for the server road. Otherwise it must stay alive until the poll has ended, because
        // the closed port is in force only while it exists.
        const auto refused = refuseConnectionsIf (c.road == Road::refused);

        const auto result = poll ("dc-1");
        EXPECT_EQ (result.success, c.success);
        EXPECT_EQ (result.statusCode, c.status);
        EXPECT_EQ (result.errorCode, c.errorCode);
        EXPECT_EQ (result.errorMessage, c.errorMessage);
        EXPECT_EQ (result.accessToken, c.accessToken);
        EXPECT_EQ (result.email, c.email);

        // A refused connection never reaches the server, so its list is empty and has no last
        // element to read.
        if (c.road == Road::server)
        {
            const auto r = server.getRequests().back();
            EXPECT_EQ (r.path, "/" + oauthPath + "device/token/");
            EXPECT_EQ (juce::JSON::parse (r.body)["device_code"].toString(), "dc-1");
            // The device code in the body is what identifies this request; it goes out without a
            // bearer line.
            EXPECT_TRUE (r.header ("Authorization").isEmpty());
        }
    }
}

// Both values are trimmed and put in lower case, so " SMS " becomes "sms". The dispatcher keeps
// the contact type after the poll, yet a granted sign-in leaves no two-factor challenge open.
TEST_F (DeviceCodeOperations, AGrantedPollStoresTheContactType)
{
    server.setReply (oauthPath + "device/token/", Reply::json (200, "{\"token\": \"t1\", \"approved_via\": \" Phone\", \"two_factor_auth_contact_type\": \" SMS \"}"));
    const auto result = poll ("dc-1");
    ASSERT_TRUE (result.success);
    EXPECT_EQ (result.approvedVia, "phone");
    EXPECT_EQ (result.contactType, "sms");
    EXPECT_EQ (dispatcher->getTwoFactorContactType(), "sms");
    EXPECT_FALSE (dispatcher->hasTwoFactorChallenge());
}
