#include "support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Keeps the compiler from dropping an allocation whose result is never used.
void* volatile sink = nullptr;
} // namespace

// The no-allocation checks of the audio-thread code are only as good as this counter.
TEST (AllocationCounter, CountsThisThreadsAllocationsOnly)
{
    SKIP_UNLESS_COUNTERS_AVAILABLE();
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

// Guards against allocations that bypass operator new (the framework's buffers use the C
// allocator) passing the audio-thread checks unseen.
TEST (AllocationCounter, CountsTheCAllocatorAndBufferGrowth)
{
    SKIP_UNLESS_COUNTERS_AVAILABLE();
    // Sized by setSize, as prepare does: the constructor reserves a few bytes less than
    // setSize asks for at the same shape, so growing back to it would allocate.
    juce::AudioBuffer<float> buffer;
    buffer.setSize (2, 64);
    ScopedAllocationCounter counter;

    sink = std::malloc (16);
    std::free (sink);
    sink = std::calloc (4, 16);
    sink = std::realloc (sink, 4096);
    std::free (sink);
    void* aligned = nullptr;
    ASSERT_EQ (posix_memalign (&aligned, 64, 256), 0);
    sink = aligned;
    std::free (aligned);
    EXPECT_EQ (counter.count(), 4u);

    // Shrinking and growing back within the storage is free; growing past it is not.
    buffer.setSize (2, 16, false, false, true);
    buffer.setSize (2, 64, false, false, true);
    EXPECT_EQ (counter.count(), 4u);
    buffer.setSize (2, 4096, false, false, true);
    EXPECT_GT (counter.count(), 4u);
}
