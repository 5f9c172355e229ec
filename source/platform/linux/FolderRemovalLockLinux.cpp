/*
 * Holds an exclusive flock() on the folder itself, polled about every millisecond until the wait
 * runs out.
 */
#include "platform/FolderRemovalLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FolderRemovalLock::FolderRemovalLock (const juce::File& folder, int waitMilliseconds)
{
    const auto handle = open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMilliseconds);
    for (;;)
    {
        if (flock (handle, LOCK_EX | LOCK_NB) == 0)
        {
            fd = handle;
            return;
        }
        // Checked after a try, so a wait of 0 still makes one attempt; other errors give up at
        // once.
        if ((errno != EWOULDBLOCK && errno != EINTR) || juce::Time::getMillisecondCounter() > deadline)
            break;
        juce::Thread::sleep (1);
    }
    close (handle);
}

FolderRemovalLock::~FolderRemovalLock()
{
    if (fd >= 0)
        close (fd); // releases the lock
}
