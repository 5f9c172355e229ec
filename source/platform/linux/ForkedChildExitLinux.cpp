#include "platform/ForkedChildExit.h"

#include <cstdlib>
#include <mutex>
#include <pthread.h>

namespace
{
void leaveAtOnce()
{
    std::_Exit (0);
}

void inForkedChild()
{
    // Registered after every object of the parent: runs first at exit, and ends the process.
    std::atexit (leaveAtOnce);
}
} // namespace

void makeForkedChildrenExitAtOnce()
{
    static std::once_flag once;
    std::call_once (once, []
        { pthread_atfork (nullptr, nullptr, inForkedChild); });
}
