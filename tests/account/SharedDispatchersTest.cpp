#include "account/SharedDispatchers.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (SharedDispatchers, TwoProcessorsKeepThePoolsUntilTheSecondReleases)
{
    SharedDispatchers holder;
    std::weak_ptr<AuthTaskDispatcher> first = holder.getAuthDispatcher();

    holder.acquire();
    holder.acquire();
    EXPECT_EQ (holder.getUserCount(), 2);

    holder.release();
    EXPECT_FALSE (holder.isShutDown());
    EXPECT_FALSE (first.expired());
    EXPECT_TRUE (holder.hasNetworkDispatcher());

    holder.release();
    EXPECT_TRUE (holder.isShutDown());
    EXPECT_TRUE (first.expired()) << "the last release deletes the auth dispatcher";
    EXPECT_FALSE (holder.hasNetworkDispatcher());

    // Extra releases change nothing.
    holder.release();
    EXPECT_EQ (holder.getUserCount(), 0);
    EXPECT_TRUE (holder.isShutDown());

    // A later request brings both back, without a user.
    auto again = holder.getAuthDispatcher();
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (holder.hasNetworkDispatcher());
    EXPECT_FALSE (holder.isShutDown());
    EXPECT_EQ (holder.getUserCount(), 0);

    // And the next acquire/release pair shuts them down again.
    std::weak_ptr<AuthTaskDispatcher> weakAgain = again;
    again.reset();
    holder.acquire();
    holder.release();
    EXPECT_TRUE (weakAgain.expired());
}

TEST (SharedDispatchers, AcquireAfterShutdownRecreatesThePools)
{
    std::atomic<bool> ran { false };
    SharedDispatchers holder;
    holder.acquire();
    holder.release();
    ASSERT_TRUE (holder.isShutDown());

    holder.acquire();
    EXPECT_FALSE (holder.isShutDown());
    EXPECT_TRUE (holder.hasNetworkDispatcher());
    holder.getAuthDispatcher()->queueTask ([&ran]
        { ran = true; });
    TestWait::until ([&]
        { return ran.load(); });
    EXPECT_TRUE (ran.load());
    holder.release();
}

TEST (SharedDispatchers, LastReleaseDropsQueuedTasksWithoutCallingBack)
{
    std::atomic<bool> calledBack { false };
    std::atomic<int> busy { 0 }, toldToStop { 0 };
    SharedDispatchers holder;
    holder.acquire();
    auto auth = holder.getAuthDispatcher();

    // Both workers stay busy until the shutdown asks their jobs to stop, which the pool does only
    // after it has removed the queued task: no timing decides whether that task could start.
    for (int i = 0; i < AuthTaskDispatcher::numThreads; ++i)
        auth->queueTask ([&busy, &toldToStop]
            {
                auto stop = TaskDispatcher::getCurrentTaskStopSignal();
                ++busy;
                // Bounded, so that a shutdown that never tells its jobs fails instead of hanging.
                const auto giveUp = juce::Time::getMillisecondCounter() + 10000;
                while (stop != nullptr && ! stop->isStopRequested() && juce::Time::getMillisecondCounter() < giveUp)
                    juce::Thread::sleep (1);
                if (stop != nullptr && stop->isStopRequested())
                    ++toldToStop; });
    while (busy.load() < AuthTaskDispatcher::numThreads)
        juce::Thread::sleep (1);
    auth->queueTask ([&calledBack]
        { calledBack = true; });
    std::weak_ptr<AuthTaskDispatcher> weak = auth;
    auth.reset();

    holder.release();

    EXPECT_TRUE (weak.expired());
    EXPECT_FALSE (calledBack.load());
    EXPECT_EQ (toldToStop.load(), AuthTaskDispatcher::numThreads);
}

// Guards against getAuthDispatcher handing out a dispatcher that a concurrent last release deletes.
TEST (SharedDispatchers, ThreadedRequestsRacingTheLastReleaseNeverUseADeletedDispatcher)
{
    // Declared first: tasks may still run while the holder is destroyed.
    std::atomic<bool> stop { false };
    std::atomic<int> queued { 0 }, ran { 0 };
    SharedDispatchers holder;

    std::thread requester ([&]
        {
            while (! stop)
            {
                if (auto auth = holder.getAuthDispatcher())
                {
                    auth->queueTask ([&ran] { ++ran; });
                    ++queued;
                }
            } });

    std::thread processors ([&]
        {
            for (int i = 0; i < 60; ++i)
            {
                holder.acquire();
                juce::Thread::sleep (1);
                holder.release();
            }
            stop = true; });

    processors.join();
    requester.join();

    EXPECT_GT (queued.load(), 0);
    EXPECT_LE (ran.load(), queued.load());
    EXPECT_EQ (holder.getUserCount(), 0);
}
