#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace TestHelpers
{
/** Runs the message loop until `done` holds or `timeoutMs` has passed, and says whether it
    holds. Work that a message-thread timer picks up arrives after a delay the machine's load
    decides; a fixed pump of a few timer periods misses it on a busy machine. */
template <typename Predicate>
bool pumpMessagesUntil (Predicate&& done, int timeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! done())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** Runs the message loop until every message posted before this call has been delivered: a
    marker posted now arrives after them. `atMarker` runs in the marker, before anything posted
    later (a timer's next tick, say), so it sees the state those messages left. */
inline bool deliverPostedMessages (std::function<void()> atMarker = {}, int timeoutMs = 20000)
{
    auto arrived = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([arrived, atMarker = std::move (atMarker)]
        {
            if (atMarker)
                atMarker();
            arrived->store (true); });
    return pumpMessagesUntil ([&]
        { return arrived->load(); },
        timeoutMs);
}
} // namespace TestHelpers
