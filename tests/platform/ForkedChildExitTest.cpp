#include "platform/ForkedChildExit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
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
