#pragma once

#include "account/AccountServiceSettings.h"
#include "support/LocalHttpServer.h"
#include "ui/foundation/LocaleManager.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace AccountTest
{
/** Runs the message loop until the condition holds or the time is up. Message thread. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 15000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** Runs the message loop for a while, to let anything posted arrive. */
inline void pump (int ms = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** A callback's result, whatever thread it arrives on, with the thread it came on. */
template <typename Value>
struct Outcome
{
    void set (Value v)
    {
        const std::lock_guard<std::mutex> l (lock);
        value = std::move (v);
        auto* thread = juce::Thread::getCurrentThread();
        threadName = thread != nullptr ? thread->getThreadName() : juce::String();
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        ++calls;
    }

    bool arrived() const
    {
        const std::lock_guard<std::mutex> l (lock);
        return calls > 0;
    }

    /** Waits (pumping the message loop) for the callback. */
    bool wait (int timeoutMs = 15000)
    {
        return pumpUntil ([this]
            { return arrived(); },
            timeoutMs);
    }

    mutable std::mutex lock;
    Value value {};
    juce::String threadName;
    bool onMessageThread = false;
    int calls = 0;
};

/** Settings that point the account client at a local server, with short time-outs. */
inline AccountServiceSettings settingsFor (const juce::String& baseAddress)
{
    AccountServiceSettings settings;
    settings.baseAddress = baseAddress;
    settings.requestTimeoutMs = 1000;
    settings.deviceCodeTimeoutMs = 1000;
    settings.replyTimeoutMs = 3000;
    return settings;
}

/** How a table case reaches the service. */
enum class Road
{
    /** The server answers with the case's reply. */
    server,
    /** Nothing listens on the port. */
    refused
};

/** Points the client at a closed port while the result lives, when asked to. */
inline std::unique_ptr<ScopedAccountServiceSettings> refuseConnectionsIf (bool refuse)
{
    if (! refuse)
        return nullptr;
    return std::make_unique<ScopedAccountServiceSettings> (
        settingsFor ("http://127.0.0.1:" + juce::String (LocalHttpServer::closedPort()) + "/"));
}

/** A local server and the account client pointed at it. */
struct ServerFixture : ::testing::Test
{
    void SetUp() override { LocaleManager::getInstance().loadEmbeddedLanguage ("en"); }

    LocalHttpServer server;
    std::unique_ptr<ScopedAccountServiceSettings> settings = std::make_unique<ScopedAccountServiceSettings> (settingsFor (server.baseAddress()));

    /** Points the client at a closed port for the rest of the test. */
    void useRefusedPort()
    {
        settings.reset();
        settings = refuseConnectionsIf (true);
    }
};

/** True when no line of the raw head ends without CR. */
inline bool everyLineEndsWithCrLf (const juce::String& rawHead)
{
    for (int i = 0; i < rawHead.length(); ++i)
        if (rawHead[i] == '\n' && (i == 0 || rawHead[i - 1] != '\r'))
            return false;
    return rawHead.endsWith ("\r\n");
}
} // namespace AccountTest
