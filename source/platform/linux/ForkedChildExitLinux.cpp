#include "platform/ForkedChildExit.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace
{
// Per thread: the framework forks its browser child on the thread that makes the view, while a
// host's other threads may fork children of their own meanwhile. A forked child runs on the copy
// of the thread that forked it, so it reads that thread's count.
thread_local int armedCount = 0;

// Set only in a child forked while held; the parent's copy stays false.
bool forkedWhileHeld = false;

void leaveAtOnceIfForkedWhileHeld()
{
    if (forkedWhileHeld)
        std::_Exit (0);
}

void leaveOnSignal (int)
{
    _exit (0);
}

void leaveAtOnceOnSignal()
{
    struct sigaction action {};
    action.sa_handler = leaveOnSignal;
    sigemptyset (&action.sa_mask);
    sigaction (SIGTERM, &action, nullptr);
}

/** WebKit's allocator, loaded into this process by the framework for its browser, runs a thread
    of its own that now and then holds the allocator's lock. A child forked while it does has
    the lock held for good, and hangs at its first allocation, before it sends its window: the
    framework waits for that window without a limit. WebKit never runs in this process (only in
    the children), so that thread is stopped for good before the first fork it could spoil; the
    children then run without it too (it only hands freed memory back to the system). */
void stopWebKitsAllocatorThread()
{
    static std::mutex lock;
    static bool stopped = false;
    static const char* const libraries[] = { "libjavascriptcoregtk-4.0.so.18", "libjavascriptcoregtk-4.1.so.0" };
    // A loaded library without the call never gains it: it is not looked up again.
    static bool lacksTheCall[std::size (libraries)] = {};
    const std::lock_guard<std::mutex> guard (lock);
    if (stopped)
        return;
    for (std::size_t i = 0; i < std::size (libraries); ++i)
    {
        if (lacksTheCall[i])
            continue;
        // Only a library already loaded: none is loaded here for this.
        if (auto* handle = dlopen (libraries[i], RTLD_LAZY | RTLD_NOLOAD))
        {
            if (auto* suspend = reinterpret_cast<void (*)()> (dlsym (handle, "pas_scavenger_suspend")))
            {
                suspend(); // returns once the thread has ended
                stopped = true;
            }
            else
                lacksTheCall[i] = true;
            dlclose (handle);
            if (stopped)
                return;
        }
    }
}

void beforeFork()
{
    if (armedCount <= 0)
        return;
    stopWebKitsAllocatorThread();
    // Registered here, after every object of the parent, so that it runs first at the child's
    // exit; in the parent it does nothing. Not in the child: a child forked while another thread
    // was registering a clean-up finds that lock held for good, and would hang there.
    std::atexit (leaveAtOnceIfForkedWhileHeld);
}

/** In the child of a process with other threads: only what a signal handler may do. */
void inForkedChild()
{
    // Safe here: beforeFork read it on this same thread just before the fork, so it is set up.
    if (armedCount <= 0)
        return;
    forkedWhileHeld = true;
    // The framework ends a child slow to leave with SIGTERM, then waits until its status reads as
    // an exit: killed by the signal, it never does, and the wait spins for good.
    leaveAtOnceOnSignal();
}

/** The stand-alone program starts its browser child as the program itself, with this first
    argument: there the child is a new program, which no fork handler reaches. */
bool isTheFrameworksBrowserChild()
{
    char arguments[256] = {};
    const auto fd = open ("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto length = read (fd, arguments, sizeof (arguments) - 1);
    close (fd);
    if (length <= 0)
        return false;
    const auto firstLength = std::strlen (arguments);
    return (ssize_t) firstLength + 1 < length && std::strcmp (arguments + firstLength + 1, "--juce-gtkwebkitfork-child") == 0;
}

// Before the framework's main sees the argument and runs the child.
[[maybe_unused]] const bool browserChildLeavesOnSignal = []
{
    if (! isTheFrameworksBrowserChild())
        return false;
    leaveAtOnceOnSignal();
    return true;
}();
} // namespace

ScopedForkedChildrenExitAtOnce::ScopedForkedChildrenExitAtOnce()
{
    static std::once_flag once;
    std::call_once (once, []
        { pthread_atfork (beforeFork, nullptr, inForkedChild); });
    ++armedCount;
}

ScopedForkedChildrenExitAtOnce::~ScopedForkedChildrenExitAtOnce()
{
    --armedCount;
}
