#include "platform/ForkedChildExit.h"

#include <gtest/gtest.h>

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
