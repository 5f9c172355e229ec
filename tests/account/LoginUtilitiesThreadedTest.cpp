#include "account/SessionTestSupport.h"

using namespace AccountTest;
using Reply = LocalHttpServer::Reply;

namespace
{
using AccountSessionThreaded = SessionFixture;
}

// Sessions are made, used and destroyed while their requests run on the pool threads and
// their results cross to the message thread; run under ThreadSanitizer by scripts/tsan.sh.
TEST_F (AccountSessionThreaded, SessionsComeAndGoWhileRequestsAreInFlight)
{
    server.setReply ("api/v1/authentication/auth/login/", Reply::json (200, "{\"token\": \"t-login\", \"refresh_token\": \"r\"}"));
    server.setReply ("api/v1/authentication/auth/refresh/", Reply::json (200, "{\"token\": \"t-fresh\", \"refresh_token\": \"r2\"}"));
    server.setReply ("api/v1/profile/", Reply::json (200, "{\"email\": \"u@example.com\"}"));

    constexpr int rounds = 6;
    constexpr int sessionsPerRound = 4;
    int answered = 0;
    int expected = 0;

    for (int round = 0; round < rounds; ++round)
    {
        std::vector<std::unique_ptr<LoginUtilities>> sessions;
        for (int i = 0; i < sessionsPerRound; ++i)
        {
            auto session = std::make_unique<LoginUtilities>();
            session->token = "t" + juce::String (i);
            session->expirationTime = juce::Time::currentTimeMillis() + 3600000;
            session->refreshToken = "r" + juce::String (i);
            session->refreshTokenExpirationTime = juce::Time::currentTimeMillis() + 7200000;

            session->login ("u@example.com", "pw", [&answered] (bool, juce::String)
                { ++answered; });
            session->refreshAccessToken ([&answered] (bool, juce::String)
                { ++answered; });
            session->validateToken ([&answered] (LoginUtilities::TokenCheck)
                { ++answered; });
            // Changes of state from another thread are posted to the message thread.
            std::thread ([s = session.get()]
                { s->setLoggedIn (true); })
                .join();
            sessions.push_back (std::move (session));
        }

        // Half of the sessions go before their answers arrive, half wait for them.
        sessions.erase (sessions.begin(), sessions.begin() + sessionsPerRound / 2);
        expected += 3 * (sessionsPerRound - sessionsPerRound / 2);
        ASSERT_TRUE (pumpUntil ([&]
            { return answered >= expected; }));

        for (auto& s : sessions)
            EXPECT_TRUE (s->isLoggedIn());
    }

    ASSERT_TRUE (server.waitForRequests (rounds * sessionsPerRound * 3));
    pump (200);
    EXPECT_EQ (answered, expected) << "results of destroyed sessions are dropped";
}
