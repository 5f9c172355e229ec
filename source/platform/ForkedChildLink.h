#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

/** A child process this process started and talks to over two pipes, held so that it can be
    ended without the pipes closing under their readers: this process opens the child's own ends
    of both pipes a second time, and holds the child by a process handle that its id being reused
    cannot fool.

    Made for the framework's browser child, which the framework reads on a thread of its own that
    never ends once its pipe is at end-of-file, and writes to without guarding against the signal
    a pipe with no reader raises. Linux; any thread.
*/
class ForkedChildLink
{
public:
    ~ForkedChildLink();

    /** The ids of this process's children now. */
    static std::vector<int> childProcessIds();

    /** Finds the child, not among `childrenBefore` and forked by the calling thread (where the
        system lists a thread's children), that writes to a pipe this process only reads
        and reads a pipe this process only writes, holding one end of each, and runs as the
        framework's browser child (this program forked, or started anew with the browser child's
        arguments), and opens its ends of both. Other processes may hold those ends too. Null
        unless exactly one child fits, with exactly one such pipe each way. */
    static std::unique_ptr<ForkedChildLink> findNewChild (const std::vector<int>& childrenBefore, const std::vector<unsigned long>* pipesBefore = nullptr);

    /** The pipes this process has open now. */
    static std::vector<unsigned long> openPipes();

    /** Closes what the framework opens for a browser and never closes, four files each: this
        process's ends of the child's pipes, and both ends of the one pipe opened beside them (its
        wake-up pipe, made after the fork) that is not among `pipesBefore`, if given, and that the
        child has no end of. Only once the framework's side of the child is deleted. */
    void closeWhatTheFrameworkLeftOpen();

    /** Sends the child a signal; false once it cannot be reached. */
    bool signal (int signalNumber) const;

    /** True once the child has ended (reaped or not): it writes nothing more. */
    bool hasEnded() const;

    /** Writes bytes into the pipe the child writes to, as if the child had sent them: all of them
        or none (small blocks only). */
    bool writeAsTheChild (const void* data, std::size_t size) const;

    /** Writes bytes into the pipe the child reads, beside this process's own writer: all of them
        or none (small blocks only). */
    bool writeToTheChild (const void* data, std::size_t size) const;

    /** Once the child has ended: reads away what this process wrote to it and it never read, so
        that the writer never waits for room. (Before that, it would take the child's input.) */
    void drainWhatTheChildDidNotRead() const;

    /** Tests only: runs in findNewChild once the child is chosen, before its ends are opened. */
    static inline void (*afterTheChildIsFound)() = nullptr;

    ForkedChildLink (const ForkedChildLink&) = delete;
    ForkedChildLink& operator= (const ForkedChildLink&) = delete;

private:
    ForkedChildLink (int processHandle, int childsWriteEnd, int childsReadEnd, int writerToChild);

    int processHandle = -1, childsWriteEnd = -1, childsReadEnd = -1, writerToChild = -1;
    std::vector<std::pair<int, unsigned long>> leftOpen;
};
