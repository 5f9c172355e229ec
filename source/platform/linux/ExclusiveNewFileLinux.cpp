/*
 * Guards one descriptor from create() through write() to close(), with -1 for none; the destructor
 * closes it without a sync.
 */
#include "platform/ExclusiveNewFile.h"
#include "platform/linux/WriteAll.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ExclusiveNewFile::~ExclusiveNewFile()
{
    if (fd >= 0)
        ::close (fd);
}

bool ExclusiveNewFile::create (const juce::File& file)
{
    if (fd >= 0 || file == juce::File())
        return false;

    // O_EXCL also refuses a symbolic link at that name, even a dangling one.
    fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
        S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    return fd >= 0;
}

bool ExclusiveNewFile::write (const void* data, size_t numBytes)
{
    return fd >= 0 && PlatformLinux::writeAll (fd, data, numBytes);
}

bool ExclusiveNewFile::close()
{
    if (fd < 0)
        return false;
    const bool synced = ::fsync (fd) == 0;
    // Runs even after a failed sync, so the descriptor is not leaked.
    const bool closed = ::close (fd) == 0;
    fd = -1;
    return synced && closed;
}
