#include "core/InterProcessFileLock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int staleSeconds = 30;

/** A lock left by an instance that died an hour ago. */
juce::File plantStaleLock (const juce::File& guarded, const juce::String& content)
{
    const auto lock = guarded.getSiblingFile (guarded.getFileName() + ".lock");
    EXPECT_TRUE (lock.replaceWithText (content));
    EXPECT_TRUE (lock.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));
    return lock;
}
} // namespace

TEST (InterProcessFileLock, AStaleLockIsBrokenAndAFreshOneIsNot)
{
    TempFolder temp;
    const auto guarded = temp.folder.getChildFile ("shared.settings");
    const auto lockFile = plantStaleLock (guarded, "dead instance");

    {
        InterProcessFileLock lock (guarded, 2000, staleSeconds);
        ASSERT_TRUE (lock.isHeld());
        EXPECT_NE (lockFile.loadFileAsString(), "dead instance");

        InterProcessFileLock second (guarded, 50, staleSeconds);
        EXPECT_FALSE (second.isHeld()) << "a fresh lock was broken";
    }
    EXPECT_FALSE (lockFile.exists());
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "a moved-aside lock was left behind";
}

// Guards against two instances finding the same stale lock: the first breaks it and takes a
// fresh one, and the second, still going by what it saw, broke that fresh lock and took the
// lock as well, so both changed the file at once.
TEST (InterProcessFileLock, AFreshLockTakenWhileAStaleOneIsBrokenIsNeverBrokenToo)
{
    TempFolder temp;
    const auto guarded = temp.folder.getChildFile ("shared.settings");
    const auto lockFile = plantStaleLock (guarded, "dead instance");

    std::unique_ptr<InterProcessFileLock> other;
    int breaks = 0;
    const InterProcessFileLock::ScopedStaleBreakHook hook ([&]
        {
            // The other instance gets in first: it breaks the stale lock and takes its own.
            if (++breaks != 1)
                return;
            ASSERT_TRUE (lockFile.deleteFile());
            other = std::make_unique<InterProcessFileLock> (guarded, 0, staleSeconds);
        });

    {
        InterProcessFileLock late (guarded, 300, staleSeconds);
        ASSERT_NE (other, nullptr) << "the stale lock was never judged stale";
        ASSERT_TRUE (other->isHeld());
        EXPECT_FALSE (late.isHeld()) << "both instances hold the lock";
        EXPECT_TRUE (lockFile.existsAsFile()) << "the fresh lock was taken away";
    }
    EXPECT_EQ (breaks, 1) << "a fresh lock was judged stale";

    other.reset();
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// Instances that find the same stale lock at once, each breaking it: only one of them ever holds
// the lock at a time, and every one of them gets it in turn.
TEST (InterProcessFileLock, InstancesBreakingOneStaleLockAtOnceHoldItOneAtATime)
{
    TempFolder temp;
    const auto guarded = temp.folder.getChildFile ("shared.settings");
    constexpr int instances = 6, rounds = 40;

    for (int round = 0; round < rounds; ++round)
    {
        plantStaleLock (guarded, "dead instance " + juce::String (round));
        std::atomic<int> inside { 0 }, mostInside { 0 }, held { 0 }, ready { 0 };
        std::vector<std::thread> threads;
        for (int i = 0; i < instances; ++i)
            threads.emplace_back ([&]
                {
                    ++ready;
                    while (ready.load() < instances)
                        std::this_thread::yield();
                    const InterProcessFileLock lock (guarded, 20000, staleSeconds);
                    if (! lock.isHeld())
                        return;
                    ++held;
                    const auto now = ++inside;
                    for (auto most = mostInside.load(); now > most && ! mostInside.compare_exchange_weak (most, now);)
                    {
                    }
                    std::this_thread::yield();
                    --inside; });
        for (auto& thread : threads)
            thread.join();
        ASSERT_EQ (mostInside.load(), 1) << "round " << round << ": two instances held the lock at once";
        ASSERT_EQ (held.load(), instances) << "round " << round;
        ASSERT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "round " << round;
    }
}
