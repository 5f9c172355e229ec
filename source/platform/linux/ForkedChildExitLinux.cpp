#include "platform/ForkedChildExit.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace
{
std::atomic<int> armedCount { 0 };

void leaveAtOnce()
{
    std::_Exit (0);
}

void leaveOnSignal (int)
{
    _exit (0);
}

void inForkedChild()
{
    if (armedCount.load() <= 0)
        return;
    // Registered after every object of the parent: runs first at exit, and ends the process.
    std::atexit (leaveAtOnce);
    // The framework ends a child slow to leave with SIGTERM, then waits until its status reads as
    // an exit: killed by the signal, it never does, and the wait spins for good.
    struct sigaction action {};
    action.sa_handler = leaveOnSignal;
    sigemptyset (&action.sa_mask);
    sigaction (SIGTERM, &action, nullptr);
}
} // namespace

ScopedForkedChildrenExitAtOnce::ScopedForkedChildrenExitAtOnce()
{
    static std::once_flag once;
    std::call_once (once, []
        { pthread_atfork (nullptr, nullptr, inForkedChild); });
    armedCount.fetch_add (1);
}

ScopedForkedChildrenExitAtOnce::~ScopedForkedChildrenExitAtOnce()
{
    armedCount.fetch_sub (1);
}
