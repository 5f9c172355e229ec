#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Guards against the counters' allocator and mutex replacements going into a sanitizer build:
// the sanitizer's runtime died before main, or freed memory it had never handed out.
TEST (CountersUnderSanitizer, ReplaceNothingAndSayTheyCountNothing)
{
    EXPECT_FALSE (countersAvailable);

    ScopedAllocationCounter allocations;
    ScopedLockCounter locks;

    std::vector<std::string> texts;
    for (int i = 0; i < 100; ++i)
        texts.emplace_back (200, 'x');
    auto* grown = static_cast<char*> (std::realloc (std::malloc (16), 4096));
    ASSERT_NE (grown, nullptr);
    grown[4095] = 1;
    std::free (grown);
    void* aligned = nullptr;
    ASSERT_EQ (posix_memalign (&aligned, 64, 256), 0);
    std::free (aligned);

    std::mutex mutex;
    std::thread other ([&]
        { const std::lock_guard<std::mutex> guard (mutex); });
    {
        const std::lock_guard<std::mutex> guard (mutex);
    }
    other.join();

    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_EQ (locks.count(), 0u);
}
