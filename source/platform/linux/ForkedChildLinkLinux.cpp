#include "platform/ForkedChildLink.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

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

struct OwnEnd
{
    int fd, mode;
    unsigned long inode;
};

/** This process's ends of the child's two pipes (the one it reads, the one it writes), and both
    ends of the one pipe opened beside them, not among `pipesBefore`, that the child has no end
    of: the framework opens these for a browser and never closes them. None unless each is the
    only one that fits. */
std::vector<std::pair<int, unsigned long>> endsBesideTheChild (const std::vector<OwnEnd>& ownEnds, const std::vector<unsigned long>* pipesBefore,
    unsigned long childWritesTo, unsigned long childReadsFrom, const std::vector<unsigned long>& childHolds)
{
    std::vector<std::pair<int, unsigned long>> ends;
    std::map<unsigned long, std::vector<OwnEnd>> newPipes;
    for (const auto& end : ownEnds)
    {
        if ((end.inode == childWritesTo && end.mode == O_RDONLY) || (end.inode == childReadsFrom && end.mode == O_WRONLY))
            ends.emplace_back (end.fd, end.inode);
        // A pipe the child holds was open when it was forked (another thread's, or the child's
        // own): the framework makes its wake-up pipe only after the fork.
        else if (end.inode != childWritesTo && end.inode != childReadsFrom
                 && std::find (childHolds.begin(), childHolds.end(), end.inode) == childHolds.end()
                 && pipesBefore != nullptr && std::find (pipesBefore->begin(), pipesBefore->end(), end.inode) == pipesBefore->end())
            newPipes[end.inode].push_back (end);
    }
    if (ends.size() != 2 || ends[0].second == ends[1].second)
        return {};

    const std::vector<OwnEnd>* beside = nullptr;
    for (const auto& [inode, pipeEnds] : newPipes)
    {
        const auto reads = std::count_if (pipeEnds.begin(), pipeEnds.end(), [] (const OwnEnd& e)
            { return e.mode == O_RDONLY; });
        const auto writes = std::count_if (pipeEnds.begin(), pipeEnds.end(), [] (const OwnEnd& e)
            { return e.mode == O_WRONLY; });
        if (pipeEnds.size() != 2 || reads != 1 || writes != 1)
            continue;
        if (beside != nullptr)
            return ends; // another thread's pipe opened meanwhile: neither is closed
        beside = &pipeEnds;
    }
    if (beside != nullptr)
        for (const auto& end : *beside)
            ends.emplace_back (end.fd, end.inode);
    return ends;
}

/** The children that this thread forked (or that were handed to it when the thread that forked
    them ended), or nothing where the system does not list them. Children ending meanwhile can
    hide others from one reading, so two are joined. */
std::optional<std::vector<int>> childrenOfThisThread()
{
    const auto path = "/proc/self/task/" + std::to_string ((long) syscall (SYS_gettid)) + "/children";
    std::vector<int> children;
    for (int reading = 0; reading < 2; ++reading)
    {
        auto* file = std::fopen (path.c_str(), "r");
        if (file == nullptr)
            return std::nullopt;
        int pid = 0;
        while (std::fscanf (file, "%d", &pid) == 1)
            if (std::find (children.begin(), children.end(), pid) == children.end())
                children.push_back (pid);
        std::fclose (file);
    }
    return children;
}

bool isPipe (int fd, unsigned long inode)
{
    struct stat info
    {
    };
    return fd >= 0 && fstat (fd, &info) == 0 && S_ISFIFO (info.st_mode) && (unsigned long) info.st_ino == inode;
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

std::vector<unsigned long> ForkedChildLink::openPipes()
{
    std::vector<unsigned long> pipes;
    for (auto fd : numericEntries ("/proc/self/fd"))
        if (const auto inode = pipeOf ("/proc/self/fd", fd))
            pipes.push_back (inode);
    return pipes;
}

std::unique_ptr<ForkedChildLink> ForkedChildLink::findNewChild (const std::vector<int>& childrenBefore, const std::vector<unsigned long>* pipesBefore)
{
    std::vector<OwnEnd> ownEnds;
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
            ownEnds.push_back ({ fd, flags & O_ACCMODE, inode });
        }
    }

    struct Candidate
    {
        int handle = -1, pid = 0, writeEnd = -1, readEnd = -1;
        unsigned long writesTo = 0, readsFrom = 0;
        std::vector<unsigned long> holds;
    } found;

    // The framework forks the child on the thread that makes the browser, this one: a look-alike
    // that a host thread forked meanwhile (its own helper, no new program, a pipe each way) is
    // another thread's child.
    const auto forkedHere = childrenOfThisThread();
    for (auto pid : childProcessIds())
    {
        if (std::find (childrenBefore.begin(), childrenBefore.end(), pid) != childrenBefore.end())
            continue;
        if (forkedHere && std::find (forkedHere->begin(), forkedHere->end(), pid) == forkedHere->end())
            continue;
        // Taken first: from here on the id cannot come to mean another process.
        const auto handle = openProcessHandle (pid);
        if (handle < 0)
            continue;

        const auto folder = "/proc/" + std::to_string (pid) + "/fd";
        std::vector<OwnEnd> childsEnds;
        std::map<unsigned long, Ends> childHolds;
        for (auto fd : numericEntries (folder))
        {
            const auto inode = pipeOf (folder, fd);
            if (inode == 0 || ours.count (inode) == 0)
                continue;
            const auto mode = accessModeInChild (pid, fd);
            if (mode < 0)
                continue;
            auto& ends = childHolds[inode];
            ends.reads = ends.reads || mode != O_WRONLY;
            ends.writes = ends.writes || mode != O_RDONLY;
            childsEnds.push_back ({ fd, mode, inode });
        }

        std::vector<OwnEnd> writeEnds, readEnds;
        for (const auto& end : childsEnds)
        {
            const auto& here = ours.at (end.inode);
            // A pipe another thread had just made when the child was forked (or started), both
            // of its ends open, is held whole by the child: not the child's. The child's own
            // pipes may be held by others too, by a program started while they were being
            // made, since the framework does not close them on exec.
            if (childHolds[end.inode].reads && childHolds[end.inode].writes)
                continue;
            // Pipes this process holds both ends of were only inherited by the child.
            if (end.mode == O_WRONLY && here.reads && ! here.writes)
                writeEnds.push_back (end);
            else if (end.mode == O_RDONLY && here.writes && ! here.reads)
                readEnds.push_back (end);
        }

        if (writeEnds.size() == 1 && readEnds.size() == 1 && runsAsTheBrowserChild (pid, readEnds[0].fd, writeEnds[0].fd))
        {
            // Two that both fit cannot be told apart: signalling the wrong one would end a
            // process that is not ours to end.
            if (found.handle >= 0)
            {
                close (found.handle);
                close (handle);
                return nullptr;
            }
            found = { handle, pid, writeEnds[0].fd, readEnds[0].fd, writeEnds[0].inode, readEnds[0].inode, {} };
            for (const auto& held : childHolds)
                found.holds.push_back (held.first);
            continue;
        }
        close (handle);
    }

    if (found.handle < 0)
        return nullptr;
    if (afterTheChildIsFound != nullptr)
        afterTheChildIsFound();
    const auto folder = "/proc/" + std::to_string (found.pid) + "/fd/";
    const auto writeEnd = open ((folder + std::to_string (found.writeEnd)).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const auto readEnd = open ((folder + std::to_string (found.readEnd)).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const auto writer = open ((folder + std::to_string (found.readEnd)).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // The child may have closed or reused a number since it was looked at: only the same pipes do.
    if (isPipe (writeEnd, found.writesTo) && isPipe (readEnd, found.readsFrom) && isPipe (writer, found.readsFrom))
    {
        std::unique_ptr<ForkedChildLink> link (new ForkedChildLink (found.handle, writeEnd, readEnd, writer));
        link->leftOpen = endsBesideTheChild (ownEnds, pipesBefore, found.writesTo, found.readsFrom, found.holds);
        return link;
    }
    for (auto fd : { writeEnd, readEnd, writer, found.handle })
        if (fd >= 0)
            close (fd);
    return nullptr;
}

void ForkedChildLink::closeWhatTheFrameworkLeftOpen()
{
    for (const auto& [fd, inode] : std::exchange (leftOpen, {}))
    {
        // Still the same pipe: the number was never free, so nobody else can have been given it.
        if (isPipe (fd, inode))
            close (fd);
    }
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
