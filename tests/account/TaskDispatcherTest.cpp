/*
 * Exercises the auth and network dispatchers as thread pools: how tasks are queued, run, dropped
 * and awaited, and how auth events get from a dispatcher to its listeners. Several tests steer the
 * workers with a gate that holds tasks until it is opened, and poll the job count to learn that
 * the pool is idle. What a task refers to must outlive it, so it is declared ahead of the
 * dispatcher or the test waits for the task to end.
 */
#include "account/AuthTaskDispatcher.h"
#include "account/NetworkTaskDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
/** Holds tasks until it is opened. */
struct Gate
{
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    // Counts arrivals and does not go down, so a test can still see a task that has already
    // passed.
    int waiting = 0;

    void wait()
    {
        std::unique_lock<std::mutex> l (m);
        ++waiting;
        // Tests and tasks share one condition variable, so notify_all is needed: the thread woken
        // by notify_one could be another task.
        cv.notify_all();
        cv.wait (l, [this]
            { return open; });
    }

    bool waitForWaiters (int n)
    {
        std::unique_lock<std::mutex> l (m);
        return cv.wait_for (l, std::chrono::seconds (5), [&]
            { return waiting >= n; });
    }

    void release()
    {
        {
            // Setting the flag under the lock keeps a task from missing it between testing the
            // flag and going to sleep. The gate does not close again.
            std::lock_guard<std::mutex> l (m);
            open = true;
        }
        cv.notify_all();
    }
};

bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}
} // namespace

TEST (TaskDispatcher, QueuedTaskIsDroppedOnShutdownWithoutCallingBack)
{
    Gate gate;
    std::atomic<int> finished { 0 };
    std::atomic<bool> calledBack { false };
    std::atomic<bool> later { false };
    AuthTaskDispatcher dispatcher;

    // Both workers busy, so the third task waits in the queue.
    for (int i = 0; i < 2; ++i)
        dispatcher.queueTask ([&]
            {
                gate.wait();
                ++finished; });
    ASSERT_TRUE (gate.waitForWaiters (2));
    dispatcher.queueTask ([&calledBack]
        { calledBack = true; });

    // The shutdown waits for running tasks, so another thread has to open the gate. The delay lets
    // the shutdown drop the queued task first; with a worker freed earlier, that task could start.
    std::thread opener ([&]
        {
            juce::Thread::sleep (50);
            gate.release(); });
    dispatcher.shutdown();
    opener.join();

    EXPECT_EQ (finished.load(), 2) << "running tasks finish";
    EXPECT_TRUE (waitUntil ([&]
        { return dispatcher.getNumJobs() == 0; }));
    // Gives a task that was wrongly kept the time to run before the flag is read.
    juce::Thread::sleep (20);
    EXPECT_FALSE (calledBack.load());

    // A task queued after the shutdown runs normally.
    dispatcher.queueTask ([&later]
        { later = true; });
    EXPECT_TRUE (waitUntil ([&]
        { return later.load(); }));
}

TEST (TaskDispatcher, ThreadedAuthPoolRunsTwoAtOnceInQueueOrder)
{
    std::mutex m;
    std::vector<int> started;
    std::atomic<int> concurrent { 0 }, maxConcurrent { 0 };
    Gate firstTwo;
    AuthTaskDispatcher dispatcher;

    for (int i = 0; i < 3; ++i)
        dispatcher.queueTask ([&, i]
            {
                {
                    std::lock_guard<std::mutex> l (m);
                    started.push_back (i);
                }
                const int now = ++concurrent;
                int seen = maxConcurrent.load();
                // Raises the maximum without a lock. A failed exchange loads the current value
                // into seen: with now at 2 and seen at 1, another worker storing 2 first makes
                // seen 2 and ends the loop.
                while (now > seen && ! maxConcurrent.compare_exchange_weak (seen, now))
                {
                }
                if (i < 2)
                    firstTwo.wait();
                --concurrent; });

    ASSERT_TRUE (firstTwo.waitForWaiters (2));
    // Time for the third task to start if the pool had a worker to spare.
    juce::Thread::sleep (30);
    {
        std::lock_guard<std::mutex> l (m);
        EXPECT_EQ (started.size(), 2u) << "the third request waits for a free worker";
    }
    EXPECT_EQ (dispatcher.getNumRunningJobs(), 2);

    firstTwo.release();
    ASSERT_TRUE (waitUntil ([&]
        { return dispatcher.getNumJobs() == 0; }));
    EXPECT_EQ (maxConcurrent.load(), 2);
    std::lock_guard<std::mutex> l (m);
    ASSERT_EQ (started.size(), 3u);
    // Just the last place is fixed; the two workers may record 0 and 1 in either order.
    EXPECT_EQ (started[2], 2);
}

TEST (TaskDispatcher, ThrowingTaskLeavesTheWorkerUsable)
{
    std::atomic<int> ran { 0 };
    NetworkTaskDispatcher dispatcher;
    // An exception that leaves a thread's function ends the process, so it has to be caught around
    // the task; the counted tasks then show that the pool still works.
    for (int i = 0; i < 8; ++i)
        dispatcher.queueTask ([]
            { throw std::runtime_error ("boom"); });
    for (int i = 0; i < 8; ++i)
        dispatcher.queueTask ([&ran]
            { ++ran; });
    EXPECT_TRUE (waitUntil ([&]
        { return ran.load() == 8; }));
}

TEST (TaskDispatcher, JobsAreNamedAfterTheDispatcherAndRunOnPoolThreads)
{
    struct Case
    {
        std::unique_ptr<TaskDispatcher> dispatcher;
        const char* jobName;
    };
    Case cases[] = {
        { std::make_unique<AuthTaskDispatcher>(), "AuthTaskDispatcher job" },
        { std::make_unique<NetworkTaskDispatcher>(), "NetworkTaskDispatcher job" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.jobName);
        Gate gate;
        juce::String threadName;
        std::mutex m;
        c.dispatcher->queueTask ([&]
            {
                {
                    std::lock_guard<std::mutex> l (m);
                    threadName = juce::Thread::getCurrentThread() != nullptr ? juce::Thread::getCurrentThread()->getThreadName() : "";
                }
                // Keeps the job in the pool while its name is read.
                gate.wait(); });
        ASSERT_TRUE (gate.waitForWaiters (1));
        EXPECT_EQ (c.dispatcher->getJobNames(), juce::StringArray (c.jobName));
        gate.release();
        // The dispatcher outlives the gate, the name and the mutex of this loop body, so the job
        // must be over before they are destroyed.
        ASSERT_TRUE (waitUntil ([&]
            { return c.dispatcher->getNumJobs() == 0; }));
        std::lock_guard<std::mutex> l (m);
        EXPECT_EQ (threadName, "Pool");
    }
}

TEST (TaskDispatcher, MoveOnlyTasksAreAccepted)
{
    std::atomic<int> value { 0 };
    AuthTaskDispatcher dispatcher;
    // A lambda that holds a unique_ptr cannot be copied, so a queue of std::function would not
    // compile with it.
    auto payload = std::make_unique<int> (42);
    dispatcher.queueTask ([p = std::move (payload), &value]
        { value = *p; });
    EXPECT_TRUE (waitUntil ([&]
        { return value.load() == 42; }));
}

TEST (TaskDispatcher, DestructionWaitsForARunningTask)
{
    std::atomic<bool> finished { false };
    {
        Gate started;
        AuthTaskDispatcher dispatcher;
        dispatcher.queueTask ([&]
            {
                started.wait(); // returns at once once opened below
                juce::Thread::sleep (2300); // longer than the shutdown's own wait
                finished = true; });
        started.release();
        // The gate is open already, but the arrival count shows that the task has begun; still
        // queued, it could be dropped by the destruction.
        ASSERT_TRUE (started.waitForWaiters (1));
    }
    EXPECT_TRUE (finished.load()) << "the worker was not stopped half-way";
}

// Guards against the pool killing a worker by force when it is slow to end after its last task:
// the task's captures are destroyed after it stopped counting as a job, and a killed thread
// can die half-way through freeing them (seen as a crash under heavy load).
TEST (TaskDispatcher, DestructionNeverKillsAWorkerStillReleasingATask)
{
    struct SlowToRelease
    {
        std::atomic<bool>* released;
        ~SlowToRelease()
        {
            if (released == nullptr)
                return;
            juce::Thread::sleep (700); // longer than the framework pool's grace before a kill
            released->store (true);
        }
    };

    std::atomic<bool> ran { false }, released { false };
    {
        NetworkTaskDispatcher dispatcher;
        auto capture = std::make_shared<SlowToRelease>();
        capture->released = &released;
        // Moving the pointer leaves the task as sole owner, so the slow destructor runs where the
        // task is released and not in the test.
        dispatcher.queueTask ([&ran, c = std::move (capture)]
            { ran = true; });
        ASSERT_TRUE (waitUntil ([&]
            { return dispatcher.getNumJobs() == 0 || released.load(); }));
    }
    EXPECT_TRUE (ran.load());
    EXPECT_TRUE (released.load()) << "the worker was stopped before it had released its task";
}

TEST (TaskDispatcher, AuthEventsReachListenersOnTheMessageThreadAndDieWithTheDispatcher)
{
    auto dispatcher = std::make_shared<AuthTaskDispatcher>();
    std::vector<std::pair<int, juce::String>> received;
    bool onMessageThread = true;
    dispatcher->addListener ([&] (int kind, const juce::var& payload)
        {
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            received.emplace_back (kind, payload["token"].toString()); });
    const int removed = dispatcher->addListener ([&] (int, const juce::var&)
        { received.emplace_back (-1, ""); });
    dispatcher->removeListener (removed);

    auto* payload = new juce::DynamicObject();
    payload->setProperty ("token", "t1");
    dispatcher->postAuthEvent (AuthTaskDispatcher::refreshSucceeded, juce::var (payload));
    EXPECT_TRUE (received.empty()) << "posting returns before delivery";

    // From a worker, notifyListeners posts to the message thread.
    dispatcher->queueTask ([d = dispatcher.get()]
        { d->notifyListeners (AuthTaskDispatcher::refreshFailed, {}); });
    ASSERT_TRUE (waitUntil ([&]
        { return dispatcher->getNumJobs() == 0; }));

    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    ASSERT_EQ (received.size(), 2u);
    EXPECT_EQ (received[0], std::make_pair ((int) AuthTaskDispatcher::refreshSucceeded, juce::String ("t1")));
    EXPECT_EQ (received[1].first, (int) AuthTaskDispatcher::refreshFailed);
    EXPECT_TRUE (onMessageThread);

    // An event still queued when its dispatcher goes is dropped.
    dispatcher->postAuthEvent (AuthTaskDispatcher::tokenRejected, {});
    // The event is posted but no message loop has run since, so the dispatcher is gone by the time
    // of delivery and the count must stay at 2.
    dispatcher.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (received.size(), 2u);
}
