#include "account/DispatcherListeners.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
void pump (int milliseconds = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

void notifyFromAnotherThread (DispatcherListeners& listeners, int kind)
{
    std::thread other ([&]
        { listeners.notify (kind, {}); });
    other.join();
}
} // namespace

// Guards against a notification posted from a worker reaching a listener that was removed, or
// whose registry was destroyed, before the message thread delivered it.
TEST (DispatcherListeners, OffThreadNotificationsReachOnlyListenersStillThereAtDelivery)
{
    std::vector<int> calls;
    DispatcherListeners listeners;
    const int removed = listeners.add ([&] (int kind, const juce::var&)
        { calls.push_back (-kind); });
    listeners.add ([&] (int kind, const juce::var&)
        { calls.push_back (kind); });

    notifyFromAnotherThread (listeners, 1);
    EXPECT_TRUE (calls.empty()) << "delivery waits for the message thread";
    listeners.remove (removed);
    pump();
    EXPECT_EQ (calls, std::vector<int> { 1 });

    auto doomed = std::make_unique<DispatcherListeners>();
    doomed->add ([&] (int kind, const juce::var&)
        { calls.push_back (kind); });
    notifyFromAnotherThread (*doomed, 2);
    doomed.reset();
    pump();
    EXPECT_EQ (calls, std::vector<int> { 1 }) << "nothing is delivered for a registry that has gone";
}

TEST (DispatcherListeners, OnTheMessageThreadAListenerRemovedByAnEarlierOneIsNotCalled)
{
    std::vector<int> calls;
    DispatcherListeners listeners;
    int second = 0;
    listeners.add ([&] (int, const juce::var&)
        {
            calls.push_back (1);
            listeners.remove (second);
            listeners.add ([&] (int, const juce::var&)
                { calls.push_back (3); }); });
    second = listeners.add ([&] (int, const juce::var&)
        { calls.push_back (2); });

    listeners.notify (0, {});
    EXPECT_EQ (calls, std::vector<int> { 1 }) << "neither the removed nor the newly added listener is called";
}

// Workers notify without pause while the message thread adds and removes listeners; a listener
// must never be called after its removal. Runs under ThreadSanitizer too (scripts/tsan.sh).
// The workers keep at most a few notifications in flight (a listener that stays counts the
// deliveries): unbounded posting outruns the message thread and the queue grows for minutes.
TEST (DispatcherListenersThreaded, RemovedListenersAreNeverCalledWhileWorkersNotify)
{
    DispatcherListeners listeners;
    std::atomic<int> inFlight { 0 };
    listeners.add ([&] (int, const juce::var&)
        { inFlight.fetch_sub (1); });

    std::atomic<bool> stop { false };
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w)
        workers.emplace_back ([&, w]
            {
                while (! stop.load())
                {
                    if (inFlight.load() >= 16)
                    {
                        std::this_thread::yield();
                        continue;
                    }
                    inFlight.fetch_add (1);
                    listeners.notify (w, {});
                    // A short pause between posts: two workers posting back to back against the
                    // message thread hung in the kernel's priority-inheriting lock hand-over on
                    // some machines, inside the framework's message queue.
                    std::this_thread::sleep_for (std::chrono::microseconds (50));
                } });

    int lateCalls = 0, calls = 0;
    for (int round = 0; round < 100; ++round)
    {
        auto removed = std::make_shared<bool> (false);
        const auto callsBefore = calls;
        const int id = listeners.add ([&, removed] (int, const juce::var&)
            {
                ++calls;
                if (*removed)
                    ++lateCalls; });
        // Until it has been called (bounded, so a starved worker cannot hang the test).
        for (int waited = 0; calls == callsBefore && waited < 200; ++waited)
            pump (1);
        listeners.remove (id);
        *removed = true;
        pump (1);
    }

    stop = true;
    for (auto& w : workers)
        w.join();
    pump (50);

    EXPECT_GT (calls, 0);
    EXPECT_EQ (lateCalls, 0);
}
