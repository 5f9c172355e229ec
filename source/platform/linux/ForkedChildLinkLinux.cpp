#include "platform/ForkedChildLink.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace
{
std::string readSmallFile (const std::string& path)
{
    std::string text;
    if (auto* file = std::fopen (path.c_str(), "r"))
    {
        char buffer[512];
        std::size_t got = 0;
        while ((got = std::fread (buffer, 1, sizeof (buffer), file)) > 0)
            text.append (buffer, got);
        std::fclose (file);
    }
    return text;
}

std::vector<int> numericEntries (const std::string& folder)
{
    std::vector<int> numbers;
    if (auto* dir = opendir (folder.c_str()))
    {
        while (auto* entry = readdir (dir))
        {
            char* end = nullptr;
            const auto value = std::strtol (entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0')
                numbers.push_back ((int) value);
        }
        closedir (dir);
    }
    return numbers;
}

/** The pipe an open file of `fdFolder` is, or 0. */
unsigned long pipeOf (const std::string& fdFolder, int fd)
{
    char target[64] = {};
    const auto length = readlink ((fdFolder + "/" + std::to_string (fd)).c_str(), target, sizeof (target) - 1);
    if (length <= 0)
        return 0;
    unsigned long inode = 0;
    return std::sscanf (target, "pipe:[%lu]", &inode) == 1 ? inode : 0;
}

/** O_RDONLY, O_WRONLY or O_RDWR of a child's open file, or -1. */
int accessModeInChild (int pid, int fd)
{
    const auto info = readSmallFile ("/proc/" + std::to_string (pid) + "/fdinfo/" + std::to_string (fd));
    const auto at = info.find ("flags:");
    if (at == std::string::npos)
        return -1;
    return (int) (std::strtoul (info.c_str() + at + 6, nullptr, 8) & O_ACCMODE);
}

struct Ends
{
    bool reads = false, writes = false;
};

std::vector<std::string> argumentsOf (const std::string& cmdlinePath)
{
    std::vector<std::string> arguments;
    const auto text = readSmallFile (cmdlinePath);
    for (std::size_t at = 0; at < text.size();)
    {
        const auto end = text.find ('\0', at);
        arguments.push_back (text.substr (at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return arguments;
}

/** True if `pid` is this program forked and still running as it (the framework's child in a
    plug-in), or this program started anew as the framework's browser child with these two ends
    (in the stand-alone program). A host's helper or scanner with a pipe each way is neither. */
bool runsAsTheBrowserChild (int pid, int readEnd, int writeEnd)
{
    const auto arguments = argumentsOf ("/proc/" + std::to_string (pid) + "/cmdline");
    if (arguments.empty())
        return false;
    if (arguments.size() >= 4 && arguments[1] == "--juce-gtkwebkitfork-child")
        return arguments[2] == std::to_string (readEnd) && arguments[3] == std::to_string (writeEnd);
    return arguments == argumentsOf ("/proc/self/cmdline");
}

int openProcessHandle (int pid)
{
#ifdef SYS_pidfd_open
    return (int) syscall (SYS_pidfd_open, pid, 0);
#else
    (void) pid;
    return -1;
#endif
}
} // namespace

ForkedChildLink::ForkedChildLink (int handle, int writeEnd, int readEnd, int writer)
    : processHandle (handle), childsWriteEnd (writeEnd), childsReadEnd (readEnd), writerToChild (writer)
{
}

ForkedChildLink::~ForkedChildLink()
{
    for (auto fd : { childsWriteEnd, childsReadEnd, writerToChild, processHandle })
        if (fd >= 0)
            close (fd);
}

std::vector<int> ForkedChildLink::childProcessIds()
{
    std::vector<int> children;
    const auto self = (int) getpid();
    for (auto pid : numericEntries ("/proc"))
    {
        const auto stat = readSmallFile ("/proc/" + std::to_string (pid) + "/stat");
        const auto close = stat.rfind (')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf (stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == self)
            children.push_back (pid);
    }
    return children;
}

std::unique_ptr<ForkedChildLink> ForkedChildLink::findNewChild (const std::vector<int>& childrenBefore)
{
    std::map<unsigned long, Ends> ours;
    for (auto fd : numericEntries ("/proc/self/fd"))
    {
        if (const auto inode = pipeOf ("/proc/self/fd", fd))
        {
            const auto flags = fcntl (fd, F_GETFL);
            if (flags < 0)
                continue;
            auto& ends = ours[inode];
            ends.reads = ends.reads || (flags & O_ACCMODE) != O_WRONLY;
            ends.writes = ends.writes || (flags & O_ACCMODE) != O_RDONLY;
        }
    }

    struct Candidate
    {
        int handle = -1, pid = 0, writeEnd = -1, readEnd = -1;
    } found;

    for (auto pid : childProcessIds())
    {
        if (std::find (childrenBefore.begin(), childrenBefore.end(), pid) != childrenBefore.end())
            continue;
        // Taken first: from here on the id cannot come to mean another process.
        const auto handle = openProcessHandle (pid);
        if (handle < 0)
            continue;

        const auto folder = "/proc/" + std::to_string (pid) + "/fd";
        std::vector<int> writeEnds, readEnds;
        for (auto fd : numericEntries (folder))
        {
            const auto inode = pipeOf (folder, fd);
            const auto pipe = ours.find (inode);
            if (inode == 0 || pipe == ours.end())
                continue;
            const auto mode = accessModeInChild (pid, fd);
            // Pipes this process holds both ends of were only inherited by the child.
            if (mode == O_WRONLY && pipe->second.reads && ! pipe->second.writes)
                writeEnds.push_back (fd);
            else if (mode == O_RDONLY && pipe->second.writes && ! pipe->second.reads)
                readEnds.push_back (fd);
        }

        if (writeEnds.size() == 1 && readEnds.size() == 1 && runsAsTheBrowserChild (pid, readEnds[0], writeEnds[0]))
        {
            // Two that both fit cannot be told apart: signalling the wrong one would end a
            // process that is not ours to end.
            if (found.handle >= 0)
            {
                close (found.handle);
                close (handle);
                return nullptr;
            }
            found = { handle, pid, writeEnds[0], readEnds[0] };
            continue;
        }
        close (handle);
    }

    if (found.handle < 0)
        return nullptr;
    const auto folder = "/proc/" + std::to_string (found.pid) + "/fd/";
    const auto writeEnd = open ((folder + std::to_string (found.writeEnd)).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const auto readEnd = open ((folder + std::to_string (found.readEnd)).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const auto writer = open ((folder + std::to_string (found.readEnd)).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writeEnd >= 0 && readEnd >= 0 && writer >= 0)
        return std::unique_ptr<ForkedChildLink> (new ForkedChildLink (found.handle, writeEnd, readEnd, writer));
    for (auto fd : { writeEnd, readEnd, writer, found.handle })
        if (fd >= 0)
            close (fd);
    return nullptr;
}

bool ForkedChildLink::signal (int signalNumber) const
{
#ifdef SYS_pidfd_send_signal
    return syscall (SYS_pidfd_send_signal, processHandle, signalNumber, nullptr, 0) == 0;
#else
    (void) signalNumber;
    return false;
#endif
}

bool ForkedChildLink::hasEnded() const
{
    pollfd entry { processHandle, POLLIN, 0 };
    return poll (&entry, 1, 0) > 0;
}

bool ForkedChildLink::writeAsTheChild (const void* data, std::size_t size) const
{
    // Below the size a pipe writes at once: never a part of it.
    if (size > PIPE_BUF)
        return false;
    return write (childsWriteEnd, data, size) == (ssize_t) size;
}

bool ForkedChildLink::writeToTheChild (const void* data, std::size_t size) const
{
    if (size > PIPE_BUF)
        return false;
    return write (writerToChild, data, size) == (ssize_t) size;
}

void ForkedChildLink::drainWhatTheChildDidNotRead() const
{
    char buffer[4096];
    while (read (childsReadEnd, buffer, sizeof (buffer)) > 0)
    {
    }
}
