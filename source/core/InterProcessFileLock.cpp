#include "core/InterProcessFileLock.h"

#include "core/SafeFileWrite.h"
#include "platform/FolderRemovalLock.h"

namespace
{
// Removals take a moment; a holder that stops for longer than this leaves the lock in place.
constexpr int removalWaitMilliseconds = 2000;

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
    if (! held)
        return;
    const FolderRemovalLock removal (lockFile.getParentDirectory(), removalWaitMilliseconds);
    if (removal.isHeld() && lockFile.loadFileAsString() == heldContent)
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

    // Another instance may have broken the same stale lock a moment ago and taken a fresh one:
    // judged again where no other removal can come in between, only the stale lock goes.
    const FolderRemovalLock removal (lockFile.getParentDirectory(), removalWaitMilliseconds);
    if (removal.isHeld() && lockFile.loadFileAsString() == staleContent && isStale (lockFile))
        lockFile.deleteFile();
}
