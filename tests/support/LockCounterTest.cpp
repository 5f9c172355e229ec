#include "support/LockCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

// The no-lock checks of the audio-thread code are only as good as this counter.
TEST (LockCounter, CountsThisThreadsFrameworkAndStandardLocks)
{
    SKIP_UNLESS_COUNTERS_AVAILABLE();
    juce::CriticalSection section;
    std::mutex mutex;
    ScopedLockCounter counter;
    EXPECT_EQ (counter.count(), 0u);

    {
        const juce::ScopedLock lock (section);
    }
    EXPECT_TRUE (section.tryEnter());
    section.exit();
    {
        const std::lock_guard<std::mutex> guard (mutex);
    }
    EXPECT_EQ (counter.count(), 3u);

    std::thread other ([&mutex]
        {
        for (int i = 0; i < 100; ++i)
            const std::lock_guard<std::mutex> guard (mutex); });
    const auto afterThreadStart = counter.count(); // starting a thread may lock here
    other.join();
    EXPECT_EQ (counter.count(), afterThreadStart); // the other thread's locks are not ours
}
