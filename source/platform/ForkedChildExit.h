#pragma once

/** While one of these exists, a child process that its thread forks without starting another
    program leaves at its exit at once, without running the parent's clean-up of its singletons
    and threads, and on SIGTERM it leaves the same way, with an exit status.

    The framework's web view forks its browser child in its constructor when it is not the
    stand-alone program; there the copied clean-up takes long enough that the framework, closing
    the view, ends the child by force and then waits for it for ever. It ends a child slow to
    leave (a loaded machine) with SIGTERM, and its wait ends only on an exit. Held only around that
    construction, on its thread, so the host's own forked children keep their normal exit.

    Before the first such fork, the allocator thread that loading WebKit starts here is stopped
    for good: forked while it held its lock, the child would hang before sending its window.

    The stand-alone program starts its browser child as the program itself, anew, with the
    framework's child argument: there SIGTERM is handled the same way from before main.
*/
class ScopedForkedChildrenExitAtOnce
{
public:
    ScopedForkedChildrenExitAtOnce();
    ~ScopedForkedChildrenExitAtOnce();

    ScopedForkedChildrenExitAtOnce (const ScopedForkedChildrenExitAtOnce&) = delete;
    ScopedForkedChildrenExitAtOnce& operator= (const ScopedForkedChildrenExitAtOnce&) = delete;
};
