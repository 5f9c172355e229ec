#pragma once

#include <juce_events/juce_events.h>

#include <chrono>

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
} // namespace TestHelpers
