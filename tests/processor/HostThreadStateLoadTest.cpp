#include "support/AllocationCounter.h"
#include "support/AudioRunHelpers.h"
#include "support/LockCounter.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

using namespace AudioRun;

namespace
{
juce::MemoryBlock savedState (const std::vector<std::pair<const char*, float>>& settings)
{
    YSRALimiterAudioProcessor source;
    for (const auto& [id, value] : settings)
        setPlain (source, id, value);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}

/** Runs `in` in blocks of `block` frames, counting what the audio thread allocates and locks. */
Signal runCounted (YSRALimiterAudioProcessor& p, const Signal& in, int block, std::size_t& allocations, std::size_t& locks)
{
    Signal out { std::vector<float> (in.left.size()), std::vector<float> (in.right.size()) };
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < in.size(); start += block)
    {
        const auto n = std::min (block, in.size() - start);
        buffer.setSize (2, n, false, false, true);
        buffer.copyFrom (0, 0, in.left.data() + start, n);
        buffer.copyFrom (1, 0, in.right.data() + start, n);
        {
            ScopedAllocationCounter allocationCounter;
            ScopedLockCounter lockCounter;
            p.processBlock (buffer, midi);
            allocations += allocationCounter.count();
            locks += lockCounter.count();
        }
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, out.left.begin() + start);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, out.right.begin() + start);
    }
    return out;
}
} // namespace

// Guards against a state a host loads from one of its own threads between two blocks reaching
// the audio differently from one loaded on the message thread, or making the next blocks
// allocate or lock: the engine settles and takes the new settings either way, and the new
// latency reaches the host through the message thread.
TEST (HostThreadStateLoad, AStateLoadedBetweenBlocksFromAHostThreadGivesTheSameAudio)
{
    const auto state = savedState ({ { "typeLimiter1Slot1", 2.0f }, { "tone", 1.0f }, { "threshold", -10.0f },
        { "standardLookaheadL1S1", 3.0f } });
    const auto in = noise (6000, 1.2f, 21);
    const Signal first { { in.left.begin(), in.left.begin() + 2000 }, { in.right.begin(), in.right.begin() + 2000 } };
    const Signal rest { { in.left.begin() + 2000, in.left.end() }, { in.right.begin() + 2000, in.right.end() } };

    YSRALimiterAudioProcessor onMessageThread, onHostThread;
    for (auto* p : { &onMessageThread, &onHostThread })
    {
        p->prepareToPlay (48000.0, 256);
        run (*p, first, 256);
    }

    onMessageThread.setStateInformation (state.getData(), (int) state.getSize());
    std::thread host ([&]
        { onHostThread.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();

    std::size_t allocations = 0, locks = 0, unused = 0;
    const auto expected = runCounted (onMessageThread, rest, 256, unused, unused);
    const auto loadedThere = runCounted (onHostThread, rest, 256, allocations, locks);
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    for (int i = 0; i < rest.size(); ++i)
    {
        ASSERT_EQ (loadedThere.left[(size_t) i], expected.left[(size_t) i]) << "frame " << i;
        ASSERT_EQ (loadedThere.right[(size_t) i], expected.right[(size_t) i]) << "frame " << i;
    }

    // STANDARD at 3 ms: the host hears of the new latency once the message thread runs.
    const auto latency = (int) (48000.0 * 3.0 / 1000.0 + 0.5);
    EXPECT_EQ (onMessageThread.getLatencySamples(), latency);
    EXPECT_TRUE (TestHelpers::pumpMessagesUntil ([&]
        { return onHostThread.getLatencySamples() == latency; }));
}
