#include "platform/ForkedChildLink.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <thread>
#include <utility>

namespace
{
/** A child of this process talking to it over a pipe each way: stdin and stdout of `cat` (as a
    host's scanner or helper is started), or, forked without a new program, one that reads until
    it is ended (as the framework's browser child of a plug-in is). */
struct PipedChild
{
    pid_t pid = -1;
    int toChild = -1, fromChild = -1;

    /** `whileAllEndsAreOpen` runs once both pipes are made, before the child is started;
        `pipeFlags` as for pipe2 (the framework's browser pipes are made without O_CLOEXEC). */
    static PipedChild start (bool runCat, const std::function<void()>& whileAllEndsAreOpen = {}, int pipeFlags = O_CLOEXEC)
    {
        int down[2], up[2];
        PipedChild child;
        if (pipe2 (down, pipeFlags) != 0 || pipe2 (up, pipeFlags) != 0)
            return child;
        if (whileAllEndsAreOpen)
            whileAllEndsAreOpen();
        child.pid = fork();
        if (child.pid == 0)
        {
            if (runCat)
            {
                dup2 (down[0], 0);
                dup2 (up[1], 1);
                execl ("/bin/cat", "cat", (char*) nullptr);
                _exit (127);
            }
            close (down[1]);
            close (up[0]);
            // Says it is ready once this process's ends are closed, as the framework's child
            // sends its window only then.
            char byte = 0;
            if (write (up[1], &byte, 1) != 1)
                _exit (1);
            // Ended by a signal, or once no writer of its pipe is left.
            for (;;)
            {
                const auto got = read (down[0], &byte, 1);
                if (got == 0 || (got < 0 && errno != EINTR))
                    _exit (0);
            }
        }
        close (down[0]);
        close (up[1]);
        child.toChild = down[1];
        child.fromChild = up[0];
        char ready = 0;
        while (! runCat && child.pid > 0 && read (child.fromChild, &ready, 1) < 0 && errno == EINTR)
        {
        }
        return child;
    }

    bool hasEnded (int waitMilliseconds)
    {
        const auto reaped = TestWait::until ([this]
            { return waitpid (pid, nullptr, WNOHANG) == pid; },
            std::chrono::milliseconds (waitMilliseconds));
        if (reaped)
            pid = -1;
        return reaped;
    }

    /** Still running now: it takes signals and has not ended. */
    bool stillRuns() const { return pid > 0 && kill (pid, 0) == 0 && waitpid (pid, nullptr, WNOHANG) == 0; }

    PipedChild() = default;
    PipedChild (PipedChild&& other) noexcept
        : pid (std::exchange (other.pid, -1)), toChild (std::exchange (other.toChild, -1)), fromChild (std::exchange (other.fromChild, -1))
    {
    }
    PipedChild& operator= (PipedChild&& other) noexcept
    {
        end();
        pid = std::exchange (other.pid, -1);
        toChild = std::exchange (other.toChild, -1);
        fromChild = std::exchange (other.fromChild, -1);
        return *this;
    }
    ~PipedChild() { end(); }

    void end()
    {
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }
        for (auto* fd : { &toChild, &fromChild })
            if (*fd >= 0)
                close (std::exchange (*fd, -1));
    }
};
} // namespace

// A host's child with a pipe each way, started on another thread just before the browser child,
// looks the same through its pipes; taken for the browser child, it would be signalled to death.
TEST (ForkedChildLink, AnotherProgramStartedJustBeforeTheForkedChildIsNeverTaken)
{
    const auto before = ForkedChildLink::childProcessIds();
    auto hosts = PipedChild::start (true);
    auto ours = PipedChild::start (false);
    ASSERT_GT (hosts.pid, 0);
    ASSERT_GT (ours.pid, 0);

    auto link = ForkedChildLink::findNewChild (before);
    ASSERT_NE (link, nullptr);
    EXPECT_TRUE (link->signal (SIGKILL));
    EXPECT_TRUE (ours.hasEnded (20000));
    EXPECT_FALSE (hosts.hasEnded (0));

    link.reset();
    ours.end();
    hosts.end();
}

// Two forked children with a pipe each way cannot be told apart: neither is taken.
TEST (ForkedChildLink, TwoForkedChildrenThatLookAlikeAreNeitherTaken)
{
    const auto before = ForkedChildLink::childProcessIds();
    auto first = PipedChild::start (false);
    auto second = PipedChild::start (false);
    ASSERT_GT (first.pid, 0);
    ASSERT_GT (second.pid, 0);

    EXPECT_EQ (ForkedChildLink::findNewChild (before), nullptr);
    EXPECT_TRUE (first.stillRuns());
    EXPECT_TRUE (second.stillRuns());

    first.end();
    second.end();
}

// With only the other program there, nothing is taken.
TEST (ForkedChildLink, AnotherProgramAloneIsNotTaken)
{
    const auto before = ForkedChildLink::childProcessIds();
    auto hosts = PipedChild::start (true);
    ASSERT_GT (hosts.pid, 0);

    EXPECT_EQ (ForkedChildLink::findNewChild (before), nullptr);
    EXPECT_TRUE (hosts.stillRuns());
    hosts.end();
}

// The link reaches the child by its process handle, so once the child has ended its id means
// nothing to the link any more.
TEST (ForkedChildLink, AChildKilledFromOutsideReadsAsEndedAndTakesNoMoreSignals)
{
    const auto before = ForkedChildLink::childProcessIds();
    auto ours = PipedChild::start (false);
    ASSERT_GT (ours.pid, 0);
    auto link = ForkedChildLink::findNewChild (before);
    ASSERT_NE (link, nullptr);
    EXPECT_FALSE (link->hasEnded());

    kill (ours.pid, SIGKILL);
    EXPECT_TRUE (ours.hasEnded (20000)); // reaped: its id is free for reuse
    EXPECT_TRUE (link->hasEnded());
    EXPECT_FALSE (link->signal (SIGTERM));
    // The held ends keep the pipes open: a write into either still goes through.
    const char byte = 1;
    EXPECT_TRUE (link->writeToTheChild (&byte, 1));
    EXPECT_TRUE (link->writeAsTheChild (&byte, 1));
    link.reset();
    ours.end();
}

namespace
{
bool isOpenFile (int fd)
{
    return fcntl (fd, F_GETFD) != -1;
}
} // namespace

// The framework opens this process's ends of both pipes and a wake-up pipe for each browser and
// closes none of them: they go once its side is deleted, but only a pipe that is surely its.
TEST (ForkedChildLink, EndsLeftOpenBesideTheChildAreClosedOnlyWhenTheyAreSurelyItsOwn)
{
    for (const int pipesOpenedBeside : { 0, 1, 2 })
    {
        SCOPED_TRACE (pipesOpenedBeside);
        const auto before = ForkedChildLink::childProcessIds();
        const auto pipesBefore = ForkedChildLink::openPipes();
        auto ours = PipedChild::start (false);
        ASSERT_GT (ours.pid, 0);
        std::vector<std::array<int, 2>> beside ((size_t) pipesOpenedBeside);
        for (auto& ends : beside)
            ASSERT_EQ (pipe2 (ends.data(), O_CLOEXEC), 0);

        auto link = ForkedChildLink::findNewChild (before, &pipesBefore);
        ASSERT_NE (link, nullptr);
        link->closeWhatTheFrameworkLeftOpen();
        EXPECT_FALSE (isOpenFile (ours.toChild));
        EXPECT_FALSE (isOpenFile (ours.fromChild));
        ours.toChild = ours.fromChild = -1;
        for (auto& ends : beside)
            for (auto fd : ends)
            {
                // The one pipe opened beside is taken for the framework's; of two, neither is.
                EXPECT_EQ (isOpenFile (fd), pipesOpenedBeside != 1);
                if (isOpenFile (fd))
                    close (fd);
            }
        link.reset();
        ours.end();
    }
}

// A host thread opened a pipe of its own while the view was being made, just before the fork: the
// child holds both its ends, so it is not the framework's wake-up pipe, made after the fork, and
// stays open while the wake-up pipe is closed.
TEST (ForkedChildLink, AHostThreadsPipeOpenedWhileTheViewIsMadeStaysOpen)
{
    const auto before = ForkedChildLink::childProcessIds();
    const auto pipesBefore = ForkedChildLink::openPipes();
    std::array<int, 2> hosts { -1, -1 }, wakeUp { -1, -1 };
    auto ours = PipedChild::start (
        false, [&]
        { std::thread ([&]
              { EXPECT_EQ (pipe2 (hosts.data(), O_CLOEXEC), 0); })
              .join(); });
    ASSERT_GT (ours.pid, 0);
    ASSERT_GE (hosts[0], 0);
    ASSERT_EQ (pipe2 (wakeUp.data(), O_CLOEXEC), 0);

    auto link = ForkedChildLink::findNewChild (before, &pipesBefore);
    ASSERT_NE (link, nullptr);
    link->closeWhatTheFrameworkLeftOpen();
    EXPECT_FALSE (isOpenFile (ours.toChild));
    EXPECT_FALSE (isOpenFile (ours.fromChild));
    ours.toChild = ours.fromChild = -1;
    for (auto fd : hosts)
    {
        EXPECT_TRUE (isOpenFile (fd)) << "the host thread's pipe was closed";
        if (isOpenFile (fd))
            close (fd);
    }
    for (auto fd : wakeUp)
    {
        EXPECT_FALSE (isOpenFile (fd)) << "the wake-up pipe was left open";
        if (isOpenFile (fd))
            close (fd);
    }
    link.reset();
    ours.end();
}

// A host thread started a program on two new pipes just as the browser child was forked: the
// child holds that program's ends of them too, and is still the one found.
TEST (ForkedChildLink, AForkedChildHoldingAnotherProgramsPipesTooIsStillFound)
{
    const auto before = ForkedChildLink::childProcessIds();
    int down[2], up[2];
    ASSERT_EQ (pipe2 (down, O_CLOEXEC), 0);
    ASSERT_EQ (pipe2 (up, O_CLOEXEC), 0);
    auto ours = PipedChild::start (false); // forked with all four ends open
    ASSERT_GT (ours.pid, 0);
    const auto hosts = fork();
    if (hosts == 0)
    {
        dup2 (down[0], 0);
        dup2 (up[1], 1);
        execl ("/bin/cat", "cat", (char*) nullptr);
        _exit (127);
    }
    ASSERT_GT (hosts, 0);
    close (down[0]);
    close (up[1]);

    auto link = ForkedChildLink::findNewChild (before);
    ASSERT_NE (link, nullptr);
    EXPECT_TRUE (link->signal (SIGKILL));
    EXPECT_TRUE (ours.hasEnded (20000));
    int status = 0;
    EXPECT_EQ (waitpid (hosts, &status, WNOHANG), 0) << "the host's program was ended";

    link.reset();
    ours.end();
    kill (hosts, SIGKILL);
    waitpid (hosts, nullptr, 0);
    close (down[1]);
    close (up[0]);
}

// A host thread started a program just as the framework made the browser child's pipes, which
// are not closed on exec: that program holds both ends of both for good, beside the child's own.
// The child is still the one found, and the program is left alone.
TEST (ForkedChildLink, AForkedChildWhosePipesAnotherProgramInheritedIsStillFound)
{
    const auto before = ForkedChildLink::childProcessIds();
    PipedChild hosts;
    auto ours = PipedChild::start (
        false, [&]
        { hosts = PipedChild::start (true); },
        0);
    ASSERT_GT (hosts.pid, 0);
    ASSERT_GT (ours.pid, 0);

    auto link = ForkedChildLink::findNewChild (before);
    ASSERT_NE (link, nullptr);
    EXPECT_TRUE (link->signal (SIGKILL));
    EXPECT_TRUE (ours.hasEnded (20000));
    EXPECT_FALSE (hosts.hasEnded (0)) << "the host's program was ended";

    link.reset();
    ours.end();
    hosts.end();
}

// A host thread forked a helper of its own (no new program, a pipe each way) while the view was
// being made: it looks like the browser child in everything but the thread that forked it. Alone
// it would be taken and signalled to death; beside the browser child, neither would be taken.
TEST (ForkedChildLink, ALookAlikeForkedOnAHostThreadIsNeverTaken)
{
    if (access ("/proc/thread-self/children", R_OK) != 0)
        GTEST_SKIP() << "the system does not list a thread's children";
    for (const bool oursForkedToo : { false, true })
    {
        SCOPED_TRACE (oursForkedToo);
        const auto before = ForkedChildLink::childProcessIds();
        PipedChild hosts;
        std::promise<void> started, done;
        // The host's thread lives on: a thread that ends hands its children to another.
        std::thread hostThread ([&]
            {
                hosts = PipedChild::start (false);
                started.set_value();
                done.get_future().wait(); });
        started.get_future().wait();
        PipedChild ours;
        if (oursForkedToo)
            ours = PipedChild::start (false);
        EXPECT_GT (hosts.pid, 0);
        EXPECT_EQ (ours.pid > 0, oursForkedToo);

        auto link = hosts.pid > 0 && (ours.pid > 0) == oursForkedToo ? ForkedChildLink::findNewChild (before) : nullptr;
        EXPECT_EQ (link != nullptr, oursForkedToo);
        if (link != nullptr && oursForkedToo)
        {
            EXPECT_TRUE (link->signal (SIGKILL));
            EXPECT_TRUE (ours.hasEnded (20000));
        }
        EXPECT_FALSE (hosts.hasEnded (0)) << "the host's helper was ended";

        link.reset();
        done.set_value();
        hostThread.join();
        ours.end();
        hosts.end();
    }
}

namespace
{
PipedChild* swapping = nullptr;

/** Asks the child to put another pipe's read end in place of the one it reads (same number), and
    waits until it has. */
void childSwapsItsReadEnd()
{
    const char swap = 's';
    ASSERT_EQ (write (swapping->toChild, &swap, 1), 1);
    char done = 0;
    while (read (swapping->fromChild, &done, 1) < 0 && errno == EINTR)
    {
    }
    EXPECT_EQ (done, 'd');
}
} // namespace

// Between looking at the child's open files and opening them, the child closed a number and got
// another pipe at it: the link would talk to a stranger, and take other ends of ours for its own.
TEST (ForkedChildLink, AChildWhoseEndWasReplacedMeanwhileIsNotHeld)
{
    const auto before = ForkedChildLink::childProcessIds();
    const auto pipesBefore = ForkedChildLink::openPipes();
    int down[2], up[2];
    ASSERT_EQ (pipe2 (down, 0), 0);
    ASSERT_EQ (pipe2 (up, 0), 0);
    PipedChild ours;
    ours.pid = fork();
    if (ours.pid == 0)
    {
        close (down[1]);
        close (up[0]);
        char byte = 'r';
        if (write (up[1], &byte, 1) != 1 || read (down[0], &byte, 1) != 1)
            _exit (1);
        int other[2];
        if (pipe (other) != 0 || dup2 (other[0], down[0]) != down[0])
            _exit (1);
        byte = 'd';
        if (write (up[1], &byte, 1) != 1)
            _exit (1);
        for (;;)
            pause();
    }
    ASSERT_GT (ours.pid, 0);
    close (down[0]);
    close (up[1]);
    ours.toChild = down[1];
    ours.fromChild = up[0];
    char ready = 0;
    ASSERT_EQ (read (ours.fromChild, &ready, 1), 1);

    swapping = &ours;
    ForkedChildLink::afterTheChildIsFound = childSwapsItsReadEnd;
    auto link = ForkedChildLink::findNewChild (before, &pipesBefore);
    ForkedChildLink::afterTheChildIsFound = nullptr;
    swapping = nullptr;
    EXPECT_EQ (link, nullptr) << "held a pipe the child no longer has";
    link.reset();
    ours.end();
}
