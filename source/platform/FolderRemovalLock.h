#pragma once

#include <juce_core/juce_core.h>

/** Held while it lives: at most one holder per folder at a time, across processes and threads
    (an advisory lock on the folder itself, released by the system when its holder dies).

    For lock files that are taken by an exclusive create: whoever removes one (its owner, or an
    instance breaking it as stale) holds this first, checks the file is still the one it means to
    remove, and removes it. No other removal can come in between, and nothing can replace a file
    that still exists, so what was checked is what goes. Any thread.
*/
class FolderRemovalLock
{
public:
    /** Waits up to `waitMilliseconds` for the folder. */
    FolderRemovalLock (const juce::File& folder, int waitMilliseconds);
    ~FolderRemovalLock();

    bool isHeld() const noexcept { return fd >= 0; }

    FolderRemovalLock (const FolderRemovalLock&) = delete;
    FolderRemovalLock& operator= (const FolderRemovalLock&) = delete;

private:
    int fd = -1;
};
