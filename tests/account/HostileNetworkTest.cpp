#include "account/AccountHttp.h"
#include "account/AccountTestSupport.h"
#include "account/AuthTaskDispatcher.h"
#include "account/SharedDispatchers.h"

#include <atomic>
#include <future>

using namespace AccountTest;
using Reply = LocalHttpServer::Reply;

namespace
{
using Check = AuthTaskDispatcher::TokenCheck;
const juce::String profilePath = "api/v1/profile/";

/** A 200 head and then body bytes, in chunks with a pause after each, until the client stops
    reading, the announced length is sent (when one is announced) or the server stops. */
Reply streamingBody (std::shared_ptr<std::atomic<juce::int64>> counter, juce::int64 announcedLength, size_t chunkBytes, int pauseMs)
{
    return Reply::written ([counter, announcedLength, chunkBytes, pauseMs] (const Reply::Send& send)
        {
            juce::String head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
            if (announcedLength > 0)
                head << "Content-Length: " << announcedLength << "\r\n";
            head << "Connection: close\r\n\r\n";
            if (! send (head.toRawUTF8(), head.getNumBytesAsUTF8()))
                return;

            // A valid start, then spaces: whatever part arrives could be mistaken for a reply.
            const std::string start = "{\"email\": \"u@example.com\"}";
            const std::string spaces (chunkBytes, ' ');
            if (! send (start.data(), start.size()))
                return;
            for (auto sent = static_cast<juce::int64> (start.size()); announcedLength <= 0 || sent < announcedLength;
                 sent += static_cast<juce::int64> (chunkBytes))
            {
                if (! send (spaces.data(), spaces.size()))
                    return;
                *counter += static_cast<juce::int64> (chunkBytes);
                if (pauseMs > 0)
                    juce::Thread::sleep (pauseMs);
            } });
}

Reply redirectTo (int status, const juce::String& location)
{
    return { status, { "Location: " + location }, {} };
}

struct HostileNetwork : ServerFixture
{
    /** Validates "tok-1"; nullopt when no answer came within the time. */
    std::optional<Check> validate (int timeoutMs = 15000)
    {
        auto dispatcher = std::make_shared<AuthTaskDispatcher>();
        Outcome<Check> outcome;
        dispatcher->validateToken ("tok-1", [&outcome] (Check check)
            { outcome.set (check); });
        const auto arrived = outcome.wait (timeoutMs);
        server.stop(); // ends an endless answer, so that the dispatcher can go
        return arrived ? std::optional<Check> (outcome.value) : std::nullopt;
    }
};
} // namespace

// Guards against a reply that never ends, or is far larger than any reply of the service, being
// read into memory for ever, and against a part of it being read as the whole.
TEST_F (HostileNetwork, RepliesThatNeverEndOrNeverFitAreNoAnswer)
{
    const struct
    {
        const char* name;
        juce::int64 announcedLength;
        size_t chunkBytes;
        int pauseMs;
    } cases[] = {
        { "endless, as fast as it goes", 0, 65536, 0 },
        { "100 MB announced", 100 * 1024 * 1024, 65536, 0 },
        // 250 bytes a second: above the transport's low-speed limit, so only a limit on the whole
        // reply ends it.
        { "endless slow drip", 0, 5, 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LocalHttpServer hostile;
        const ScopedAccountServiceSettings pointed (settingsFor (hostile.baseAddress()));
        auto sent = std::make_shared<std::atomic<juce::int64>> (0);
        hostile.setReply (profilePath, streamingBody (sent, c.announcedLength, c.chunkBytes, c.pauseMs));

        auto dispatcher = std::make_shared<AuthTaskDispatcher>();
        Outcome<Check> outcome;
        dispatcher->validateToken ("tok-1", [&outcome] (Check check)
            { outcome.set (check); });
        EXPECT_TRUE (outcome.wait (15000)) << "the request must end by itself";
        hostile.stop();
        ASSERT_TRUE (outcome.wait (60000));

        EXPECT_EQ (outcome.value, Check::unreachable);
        EXPECT_LT (sent->load(), 32 * 1024 * 1024) << "the client stops reading long before";
    }
}

// Guards against a redirect to another host, where the bearer line does not go along, turning that
// host's refusal into the service's refusal of the token (and so signing the user out).
TEST_F (HostileNetwork, RedirectsAreFollowedWithinTheServiceOnly)
{
    LocalHttpServer elsewhere;
    elsewhere.setReply (profilePath, Reply::json (401, "{\"detail\": \"Authentication credentials were not provided.\"}"));
    server.setReply (profilePath, redirectTo (302, elsewhere.baseAddress() + profilePath));
    EXPECT_EQ (validate(), Check::unreachable);
    for (const auto& request : elsewhere.getRequests())
        EXPECT_TRUE (request.header ("Authorization").isEmpty());

    // Within the service a redirect is followed, with the bearer line, relative or absolute.
    LocalHttpServer service;
    const ScopedAccountServiceSettings pointed (settingsFor (service.baseAddress()));
    service.setReply ("old/profile/", redirectTo (301, "/api/v1/profile/"));
    service.setReply ("moved/", redirectTo (307, service.baseAddress() + "old/profile/"));
    service.setReply (profilePath, Reply::json (200, "{\"email\": \"u@example.com\"}"));
    const auto reply = sendAccountRequest (makeAuthorisedGet ("moved/", "tok-2"));
    EXPECT_TRUE (reply.connected);
    EXPECT_EQ (reply.statusCode, 200);
    EXPECT_EQ (reply.json["email"].toString(), "u@example.com");
    const auto requests = service.getRequests();
    ASSERT_EQ (requests.size(), 3u);
    EXPECT_EQ (requests[2].path, "/api/v1/profile/");
    for (const auto& request : requests)
        EXPECT_EQ (request.header ("Authorization"), "Bearer tok-2");

    // A loop ends after five redirects, as a reply without a profile.
    service.setReply ("loop/", redirectTo (302, "/loop/"));
    service.clearRequests();
    const auto looped = sendAccountRequest (makeAuthorisedGet ("loop/", "tok-2"));
    EXPECT_EQ (looped.statusCode, 302);
    EXPECT_EQ (service.getNumRequests(), 6);
}

// Guards against the last plug-in instance's release (on the host's message thread) waiting for a
// request that the service never answers.
TEST_F (HostileNetwork, TheLastReleaseDoesNotWaitForTheNetwork)
{
    auto slow = settingsFor (server.baseAddress());
    slow.requestTimeoutMs = 20000;
    slow.replyTimeoutMs = 60000;

    const ScopedAccountServiceSettings patient (slow);
    server.setReply (profilePath, Reply::stalled());

    auto holder = std::make_shared<SharedDispatchers>();
    holder->acquire();
    Outcome<Check> outcome;
    holder->getAuthDispatcher()->validateToken ("tok-1", [&outcome] (Check check)
        { outcome.set (check); });
    ASSERT_TRUE (server.waitForRequests (1));

    auto released = std::async (std::launch::async, [holder]
        { holder->release(); });
    const auto inTime = released.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    EXPECT_TRUE (inTime) << "the release waited for the stalled request";
    server.stop();
    released.wait();

    ASSERT_TRUE (outcome.wait());
    EXPECT_EQ (outcome.value, Check::unreachable) << "a cancelled request says nothing about the token";
}
