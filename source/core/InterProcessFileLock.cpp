#include "core/InterProcessFileLock.h"

#include "core/SafeFileWrite.h"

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

void InterProcessFileLock::breakIfStale()
{
    const auto modified = lockFile.getLastModificationTime();
    if (modified.toMilliseconds() == 0)
        return;
    const auto ageSeconds = std::abs ((juce::Time::getCurrentTime() - modified).inSeconds());
    if (ageSeconds < staleSeconds)
        return;

    // Moved aside under a private name first, so a fresh lock that replaced it just now is
    // never the one deleted.
    const auto aside = SafeFileWrite::makeTemporarySibling (lockFile);
    if (SafeFileWrite::renameReplacing (lockFile, aside))
        aside.deleteFile();
}
