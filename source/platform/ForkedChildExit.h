#pragma once

/** Makes a child process that this process forks without starting another program leave at
    its exit at once, without running the parent's clean-up of its singletons and threads.

    The framework's web view runs its browser in such a child when it is not the stand-alone
    program; there the copied clean-up takes long enough that the framework, closing the view,
    ends the child by force and then waits for it for ever. Idempotent; any thread.
*/
void makeForkedChildrenExitAtOnce();
