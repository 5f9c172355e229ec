#include "platform/ForkedChildExit.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// Forks a child that ends through exit (3) and returns the status its parent sees.
int exitStatusOfAForkedChild()
{
    const auto pid = fork();
    if (pid == 0)
        std::exit (3);

    int status = 0;
    waitpid (pid, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

/** Forks a child that waits to be ended, ends it with SIGTERM and tells whether the status its
    parent sees is an exit (rather than death by the signal). */
bool aTerminatedForkedChildReportsAnExit()
{
    int ready[2];
    EXPECT_EQ (pipe (ready), 0);
    const auto pid = fork();
    if (pid == 0)
    {
        close (ready[0]);
        const char byte = 1;
        if (write (ready[1], &byte, 1) != 1)
            std::_Exit (9);
        for (;;)
            pause();
    }
    close (ready[1]);
    // The child is past the fork once it has written: the signal then meets its own handling.
    char byte = 0;
    EXPECT_EQ (read (ready[0], &byte, 1), 1);
    close (ready[0]);
    kill (pid, SIGTERM);
    int status = 0;
    EXPECT_EQ (waitpid (pid, &status, 0), pid);
    return WIFEXITED (status);
}
} // namespace

// Guards against the browser child's quick exit leaking into every later fork of a plug-in host,
// whose own children would then all report success.
TEST (ForkedChildExit, OnlyChildrenForkedWhileHeldLeaveAtOnce)
{
    EXPECT_EQ (exitStatusOfAForkedChild(), 3);
    {
        const ScopedForkedChildrenExitAtOnce held;
        EXPECT_EQ (exitStatusOfAForkedChild(), 0);
    }
    EXPECT_EQ (exitStatusOfAForkedChild(), 3);
}

// Guards against a plug-in host's own children, forked on its threads while a view is being made
// on another, losing their exit status and their death by SIGTERM.
TEST (ForkedChildExit, ChildrenForkedOnAnotherThreadWhileHeldKeepTheirNormalExit)
{
    const ScopedForkedChildrenExitAtOnce held;
    int status = -1;
    bool reportsAnExit = true;
    std::thread ([&]
        {
            status = exitStatusOfAForkedChild();
            reportsAnExit = aTerminatedForkedChildReportsAnExit(); })
        .join();
    EXPECT_EQ (status, 3);
    EXPECT_FALSE (reportsAnExit);
    EXPECT_EQ (exitStatusOfAForkedChild(), 0) << "this thread's children still leave at once";
}

namespace
{
void doNothingAtExit()
{
}
} // namespace

// Guards against the browser child hanging for good before it sends its window, and the view's
// constructor with it: forked while another thread was registering a clean-up at exit (as a host
// thread does the first time it reaches a static object, or loading a library), the child found
// that lock held for good.
TEST (ForkedChildExit, ChildrenForkedWhileAnotherThreadRegistersCleanUpsAlwaysStart)
{
    constexpr int forks = 400;
    // In a process of its own: the clean-ups registered here would burden this one to its end.
    const auto trial = fork();
    if (trial == 0)
    {
        std::atomic<bool> forking { true };
        std::thread registering ([&]
            {
                for (int i = 0; i < 1000000 && forking.load(); ++i)
                    std::atexit (doNothingAtExit); });
        int ended = 0;
        {
            const ScopedForkedChildrenExitAtOnce held;
            for (; ended < forks; ++ended)
            {
                const auto pid = fork();
                // Reaped only if it got past the fork to its own code (an exit through the
                // clean-ups would meet that lock too: there the framework's SIGTERM ends it).
                if (pid == 0)
                    _exit (0);
                if (pid < 0)
                    break;
                if (! TestWait::until ([pid]
                        { return waitpid (pid, nullptr, WNOHANG) == pid; }))
                {
                    kill (pid, SIGKILL);
                    waitpid (pid, nullptr, 0);
                    break;
                }
            }
        }
        forking = false;
        registering.join();
        _exit (ended == forks ? 0 : 1);
    }
    ASSERT_GT (trial, 0);
    int status = -1;
    const auto finished = TestWait::until ([&]
        { return waitpid (trial, &status, WNOHANG) == trial; },
        std::chrono::minutes (5));
    if (! finished)
    {
        kill (trial, SIGKILL);
        waitpid (trial, &status, 0);
    }
    EXPECT_TRUE (finished && WIFEXITED (status) && WEXITSTATUS (status) == 0) << "a child hung at its start";
}

// Guards against closing a web view hanging for good when its browser child is slow to leave (a
// loaded machine): the framework then ends it with SIGTERM and waits until the status reads as
// an exit, which a child killed by the signal never gives.
TEST (ForkedChildExit, AChildForkedWhileHeldLeavesOnSigtermAsAnExit)
{
    {
        const ScopedForkedChildrenExitAtOnce held;
        EXPECT_TRUE (aTerminatedForkedChildReportsAnExit());
    }
    EXPECT_FALSE (aTerminatedForkedChildReportsAnExit()) << "other children keep the signal's default";
}

namespace
{
constexpr const char* readyPipeVariable = "KORVANE_BROWSER_CHILD_READY_FD";
} // namespace

// Not a test of its own: what the program runs when started as the stand-alone program starts its
// browser child, until a signal ends it.
TEST (ForkedChildExitProgram, WaitsForASignal)
{
    const auto* ready = std::getenv (readyPipeVariable);
    if (ready == nullptr)
        GTEST_SKIP() << "runs only as a child of the ForkedChildExit tests";
    const char byte = 1;
    if (write (std::atoi (ready), &byte, 1) != 1)
        std::_Exit (9);
    for (;;)
        pause();
}

// Guards against the stand-alone program's browser child, a new program rather than a fork,
// dying by SIGTERM: the framework's wait for it then never sees an exit.
TEST (ForkedChildExit, TheStandAloneProgramsBrowserChildLeavesOnSigtermAsAnExit)
{
    int ready[2];
    ASSERT_EQ (pipe (ready), 0);
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto pid = fork();
    if (pid == 0)
    {
        close (ready[0]);
        setenv (readyPipeVariable, std::to_string (ready[1]).c_str(), 1);
        execl (self.toRawUTF8(), self.toRawUTF8(), "--juce-gtkwebkitfork-child", "--gtest_filter=ForkedChildExitProgram.*", (char*) nullptr);
        std::_Exit (8);
    }
    close (ready[1]);
    char byte = 0;
    // Past its start once it has written: its signal handling is what the program set up.
    ASSERT_EQ (read (ready[0], &byte, 1), 1);
    close (ready[0]);
    kill (pid, SIGTERM);
    int status = 0;
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    EXPECT_TRUE (WIFEXITED (status)) << "ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
    EXPECT_EQ (WIFEXITED (status) ? WEXITSTATUS (status) : -1, 0);
}
