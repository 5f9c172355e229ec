#include "support/AllocationCounter.h"
#include "support/AudioRunHelpers.h"
#include "support/LockCounter.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>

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

// Guards against the message thread's later install of a host-thread load settling the engine a
// second time: it cleared the delay lines while audio played, a dropout of a lookahead at some
// moment after the load, and restarted the settling.
TEST (HostThreadStateLoad, TheMessageThreadsInstallOfAHostThreadLoadLeavesTheAudioAlone)
{
    const auto state = savedState ({ { "typeLimiter1Slot1", 2.0f }, { "threshold", -10.0f }, { "standardLookaheadL1S1", 3.0f } });
    const auto in = noise (12000, 1.2f, 22);
    auto part = [&] (int from, int to)
    { return Signal { { in.left.begin() + from, in.left.begin() + to }, { in.right.begin() + from, in.right.begin() + to } }; };

    YSRALimiterAudioProcessor onMessageThread, onHostThread;
    for (auto* p : { &onMessageThread, &onHostThread })
    {
        p->prepareToPlay (48000.0, 256);
        run (*p, part (0, 2000), 256);
    }

    onMessageThread.setStateInformation (state.getData(), (int) state.getSize());
    std::thread host ([&]
        { onHostThread.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();

    std::size_t unused = 0;
    for (auto [from, to] : { std::pair { 2000, 6000 }, std::pair { 6000, 12000 } })
    {
        const auto expected = runCounted (onMessageThread, part (from, to), 256, unused, unused);
        const auto loadedThere = runCounted (onHostThread, part (from, to), 256, unused, unused);
        // Bit for bit until the install; after it within -80 dB, as the install takes the values
        // through the tree once more. A second settling there cleared the delay lines: 0.04 off.
        const auto tolerance = from == 2000 ? 0.0f : 1.0e-4f;
        for (int i = 0; i < to - from; ++i)
        {
            ASSERT_NEAR (loadedThere.left[(size_t) i], expected.left[(size_t) i], tolerance) << "frame " << from + i;
            ASSERT_NEAR (loadedThere.right[(size_t) i], expected.right[(size_t) i], tolerance) << "frame " << from + i;
        }
        // Between the two parts the message thread installs the host thread's load.
        ASSERT_TRUE (TestHelpers::pumpMessagesUntil ([&]
            { return onHostThread.getLatencySamples() == onMessageThread.getLatencySamples(); }));
    }
}

namespace
{
/** Makes one host call from a thread of its own at the moment the message thread's install of a
    host-thread load swaps the live tree: after the install took the parameters' values, before
    the parameters are joined to the new tree. Counts the swaps. */
struct HostCallDuringInstall : juce::ValueTree::Listener
{
    std::function<void()> hostCall;
    int swaps = 0;

    void valueTreeRedirected (juce::ValueTree&) override
    {
        ++swaps;
        if (auto call = std::exchange (hostCall, nullptr))
            std::thread (call).join();
    }
};

float plainValue (YSRALimiterAudioProcessor& p, const char* id)
{
    auto* param = p.getParameters().getParameter (id);
    return param->convertFrom0to1 (param->getValue());
}
} // namespace

// Guards against the message thread's install of an earlier host-thread load putting back the
// values it took before a later host call: a state load or a parameter change the host made
// meanwhile was undone, and the later load's own install then kept the undone values.
TEST (HostThreadStateLoad, AHostCallMadeWhileAnEarlierLoadIsInstalledWins)
{
    const auto off = savedState ({ { "inputLevelingEnabled", 0.0f }, { "threshold", -10.0f } });
    const auto on = savedState ({ { "inputLevelingEnabled", 1.0f }, { "threshold", -4.0f } });

    struct Case
    {
        const char* name;
        bool loadsState;
    };
    for (const auto& c : { Case { "a state load", true }, Case { "a parameter change", false } })
    {
        SCOPED_TRACE (c.name);
        YSRALimiterAudioProcessor p;
        p.prepareToPlay (48000.0, 256);
        std::thread ([&]
            { p.setStateInformation (off.getData(), (int) off.getSize()); })
            .join();
        ASSERT_EQ (plainValue (p, "inputLevelingEnabled"), 0.0f);

        HostCallDuringInstall hook;
        hook.hostCall = [&]
        {
            if (c.loadsState)
                p.setStateInformation (on.getData(), (int) on.getSize());
            else
                setPlain (p, "inputLevelingEnabled", 1.0f);
        };
        auto& tree = p.getParameters().state;
        tree.addListener (&hook);
        // The later load is installed with a second swap; a parameter change waits for none.
        const auto swaps = c.loadsState ? 2 : 1;
        EXPECT_TRUE (TestHelpers::pumpMessagesUntil ([&]
            { return hook.swaps >= swaps; }));
        tree.removeListener (&hook);
        ASSERT_EQ (hook.hostCall, nullptr) << "the host call was made during the install";

        EXPECT_EQ (plainValue (p, "inputLevelingEnabled"), 1.0f);
        if (c.loadsState)
            EXPECT_EQ (plainValue (p, "threshold"), -4.0f);

        // What the host saves next holds the same.
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        YSRALimiterAudioProcessor reloaded;
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (plainValue (reloaded, "inputLevelingEnabled"), 1.0f);
    }
}
