#include "platform/ForkedChildExit.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <pthread.h>

namespace
{
std::atomic<int> armedCount { 0 };

void leaveAtOnce()
{
    std::_Exit (0);
}

void inForkedChild()
{
    // Registered after every object of the parent: runs first at exit, and ends the process.
    if (armedCount.load() > 0)
        std::atexit (leaveAtOnce);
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
