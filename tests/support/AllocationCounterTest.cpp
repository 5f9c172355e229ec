#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

// The no-allocation checks of the audio-thread code are only as good as this counter.
TEST (AllocationCounter, CountsThisThreadsAllocationsOnly)
{
    ScopedAllocationCounter counter;
    EXPECT_EQ (counter.count(), 0u);

    auto p = std::make_unique<int> (3);
    std::vector<float> v (100);
    EXPECT_EQ (counter.count(), 2u);

    std::thread other ([]
        { std::vector<int> w (10); });
    const auto afterThreadStart = counter.count(); // starting a thread may allocate here
    other.join();
    EXPECT_EQ (counter.count(), afterThreadStart); // the other thread's vector is not ours
}
