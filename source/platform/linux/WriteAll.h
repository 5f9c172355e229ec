#pragma once

#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace PlatformLinux
{
/** Writes every byte to a file descriptor, carrying on after interrupted or partial writes. */
inline bool writeAll (int fd, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t> (written);
    }
    return true;
}
} // namespace PlatformLinux
