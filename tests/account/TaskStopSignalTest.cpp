/*
 * Follows a stop request from a dispatcher's shutdown down to the work it has to end. A bare
 * signal with listeners comes first, then the signal each task finds through
 * getCurrentTaskStopSignal, and last a real request that stalls on a local server until the
 * shutdown cancels its stream. Tasks run on a worker thread, so their results come back through
 * atomics or under a mutex and are read after a wait.
 */
#include "account/StreamWatchdog.h"
#include "account/TaskDispatcher.h"
#include "support/LocalHttpServer.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace
{
struct CountingListener final : TaskStopSignal::Listener
{
    std::atomic<int> told { 0 };
    void stopRequested() override { ++told; }
};
} // namespace

TEST (TaskStopSignal, ListenersAreToldOnceIncludingLateOnesButNotRemovedOnes)
{
    TaskStopSignal signal;
    CountingListener early, removed, late;
    signal.addListener (early);
    signal.addListener (removed);
    signal.removeListener (removed);
    EXPECT_FALSE (signal.isStopRequested());

    signal.requestStop();
    // A repeated request must not reach the listeners again: early stays at 1, where a signal that
    // repeated itself would leave 2.
    signal.requestStop();
    EXPECT_TRUE (signal.isStopRequested());
    EXPECT_EQ (early.told.load(), 1);
    EXPECT_EQ (removed.told.load(), 0);

    signal.addListener (late);
    EXPECT_EQ (late.told.load(), 1) << "a listener added after the stop is told at once";
    // The listeners are declared after the signal and so destroyed before it; removing them first
    // leaves it no reference to a dead object.
    signal.removeListener (late);
    signal.removeListener (early);
}

TEST (TaskStopSignal, EachTaskHasItsOwnSignalAndOnlyShutdownRaisesIt)
{
    EXPECT_EQ (TaskDispatcher::getCurrentTaskStopSignal(), nullptr) << "no signal outside a task";

    std::mutex m;
    std::vector<std::shared_ptr<TaskStopSignal>> seen;
    std::atomic<int> done { 0 };
    {
        // The dispatcher lives only in this block, so its destructor has run before seen is read
        // without the lock.
        TaskDispatcher dispatcher ("Signals", 1);
        for (int i = 0; i < 2; ++i)
            dispatcher.queueTask ([&]
                {
                    const std::lock_guard<std::mutex> l (m);
                    seen.push_back (TaskDispatcher::getCurrentTaskStopSignal());
                    // Counted after the push, so a count of 2 means that both signals are in the
                    // vector.
                    ++done; });
        ASSERT_TRUE (TestWait::until ([&]
            { return done.load() == 2; }));
    }

    ASSERT_EQ (seen.size(), 2u);
    ASSERT_NE (seen[0], nullptr);
    ASSERT_NE (seen[1], nullptr);
    // These pointers compare by address. The vector keeps both signals alive, so the second cannot
    // have reused the address of the first.
    EXPECT_NE (seen[0], seen[1]);
    EXPECT_FALSE (seen[0]->isStopRequested()) << "a task that ended before the shutdown is not told";
}

// Guards against a closing plug-in waiting on a stalled server: the shutdown must reach the
// watchdog of the request its task is blocked in.
TEST (TaskStopSignal, ShutdownCancelsTheStreamOfARunningRequest)
{
    LocalHttpServer server;
    server.setReply ("stall", LocalHttpServer::Reply::stalled());
    std::atomic<bool> finished { false }, cancelled { false }, shutDown { false }, endedBeforeShutdown { false };
    std::atomic<int> status { -1 };
    // Declared after the server and the flags, and so destroyed before them, because its task
    // holds references to them.
    TaskDispatcher dispatcher ("Stalled", 1);

    dispatcher.queueTask ([&]
        {
            juce::WebInputStream stream (juce::URL (server.baseAddress() + "stall"), false);
            stream.withConnectionTimeout (120000);
            const StreamWatchdog watchdog (stream, 120000); // far beyond the test's waits
            stream.connect (nullptr);
            status = stream.getStatusCode();
            // Read once connect has returned: true means that the stream ended by itself, before
            // anyone asked for a stop.
            endedBeforeShutdown = ! shutDown.load();
            cancelled = watchdog.cancelledStream();
            finished = true; });

    // The request must have reached the server first; otherwise the shutdown could come before
    // there is a stream to cancel.
    ASSERT_TRUE (server.waitForRequests (1));
    // Set before the call, since the shutdown can release the task at once and the task then reads
    // this flag.
    shutDown = true;
    dispatcher.shutdown();
    EXPECT_TRUE (TestWait::until ([&]
        { return finished.load(); }));
    EXPECT_FALSE (endedBeforeShutdown.load()) << "the stall held until the shutdown, status " << status.load();
    EXPECT_TRUE (cancelled.load());
}
