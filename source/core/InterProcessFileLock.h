#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Holds "<file>.lock" beside a shared file while it lives, so that instances in other
    processes read, change and save the file one at a time. Taken by an exclusive create;
    a lock older than staleSeconds (either way: clocks move) belongs to an instance that died
    and is broken. Any thread; one object per update. */
class InterProcessFileLock
{
public:
    InterProcessFileLock (const juce::File& guardedFile, int waitMilliseconds, int staleSeconds);
    ~InterProcessFileLock();

    bool isHeld() const noexcept { return held; }

    /** Tests: runs each time a lock was judged stale, just before it is removed (the moment
        another instance may break it too and take a fresh one). One at a time. */
    class ScopedStaleBreakHook
    {
    public:
        explicit ScopedStaleBreakHook (std::function<void()> hook);
        ~ScopedStaleBreakHook();

        JUCE_DECLARE_NON_COPYABLE (ScopedStaleBreakHook)
    };

private:
    void breakIfStale();
    bool isStale (const juce::File& file) const;

    juce::File lockFile;
    juce::String heldContent;
    int staleSeconds = 30;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (InterProcessFileLock)
};
