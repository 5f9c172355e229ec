#include "core/InterProcessFileLock.h"

#include "core/SafeFileWrite.h"
#include "platform/ExclusiveFileMove.h"

namespace
{
// Set only by a test, before any lock is taken.
std::function<void()>& staleBreakHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

InterProcessFileLock::ScopedStaleBreakHook::ScopedStaleBreakHook (std::function<void()> hook)
{
    staleBreakHook() = std::move (hook);
}

InterProcessFileLock::ScopedStaleBreakHook::~ScopedStaleBreakHook()
{
    staleBreakHook() = nullptr;
}

InterProcessFileLock::InterProcessFileLock (const juce::File& guardedFile, int waitMilliseconds, int staleAfterSeconds)
    : lockFile (guardedFile.getSiblingFile (guardedFile.getFileName() + ".lock")), staleSeconds (staleAfterSeconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMilliseconds);
    const auto content = juce::String (juce::SystemStats::getComputerName()) + " " + juce::Uuid().toString();

    for (;;)
    {
        if (SafeFileWrite::createWithText (lockFile, content))
        {
            held = true;
            heldContent = content;
            return;
        }
        breakIfStale();
        if (juce::Time::getMillisecondCounter() > deadline)
            return;
        juce::Thread::sleep (2);
    }
}

InterProcessFileLock::~InterProcessFileLock()
{
    // Only our own lock goes: a stale-lock breaker may have replaced it meanwhile.
    if (held && lockFile.loadFileAsString() == heldContent)
        lockFile.deleteFile();
}

bool InterProcessFileLock::isStale (const juce::File& file) const
{
    const auto modified = file.getLastModificationTime();
    if (modified.toMilliseconds() == 0)
        return false;
    return std::abs ((juce::Time::getCurrentTime() - modified).inSeconds()) >= staleSeconds;
}

void InterProcessFileLock::breakIfStale()
{
    const auto staleContent = lockFile.loadFileAsString();
    if (! isStale (lockFile))
        return;

    if (const auto& hook = staleBreakHook())
        hook();

    // Moved aside under a private name first. Another instance may have broken the same stale
    // lock a moment ago and taken a fresh one: what was moved is then not the stale lock, and
    // goes back untouched.
    const auto aside = SafeFileWrite::makeTemporarySibling (lockFile);
    if (! SafeFileWrite::renameReplacing (lockFile, aside))
        return;
    if (isStale (aside) && aside.loadFileAsString() == staleContent)
        aside.deleteFile();
    else if (! moveFileIfTargetAbsent (aside, lockFile))
        aside.deleteFile();
}
