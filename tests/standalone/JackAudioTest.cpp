/*
 * Runs the standalone plugin holder and its window against real JACK servers that each test starts
 * for itself. A probe client connects to the holder's client, and the levels it measures show
 * whether sound or silence came through, so the tests judge the whole path from device to
 * processor and back. A server must be made the default before the holder is built, since the
 * device is opened during construction. Mute changes and connections arrive through the message
 * thread, which is why the tests pump messages while they wait.
 */
#include "standalone/CustomStandaloneFilterWindow.h"
#include "standalone/PrivateJackServer.h"
#include "standalone/StandaloneTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/WaitFor.h"
#include "ui/widgets/WidgetTestSupport.h"

using namespace StandaloneTest;

namespace
{
/** Counts what each device callback allocates, once the test says so. */
class CountingHolder : public CustomStandalonePluginHolder
{
public:
    using CustomStandalonePluginHolder::CustomStandalonePluginHolder;

    // Until counting is set, calls go straight to the base class, so allocations during start-up
    // stay out of the total. After that a counter surrounds the base call, and its result is added
    // before callbacks goes up: a test that reads 51 callbacks knows the allocations of those 51
    // blocks are in the sum.
    void audioDeviceIOCallbackWithContext (const float* const* in, int numIn, float* const* out, int numOut, int n,
        const juce::AudioIODeviceCallbackContext& context) override
    {
        if (! counting.load())
        {
            CustomStandalonePluginHolder::audioDeviceIOCallbackWithContext (in, numIn, out, numOut, n, context);
            return;
        }

        ScopedAllocationCounter counter;
        CustomStandalonePluginHolder::audioDeviceIOCallbackWithContext (in, numIn, out, numOut, n, context);
        allocations.fetch_add (counter.count());
        callbacks.fetch_add (1);
    }

    std::atomic<bool> counting { false };
    std::atomic<std::size_t> allocations { 0 };
    std::atomic<int> callbacks { 0 };
};

class JackAudioTest : public DataFolderFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a machine without jackd
        // reports a failure rather than a skip.
        if (! PrivateJackServer::isAvailable())
            GTEST_FAIL() << "jackd is not installed (scripts/setup.sh installs jackd2)";
    }

    static void setMuted (CustomStandalonePluginHolder& h, bool muted)
    {
        // Listeners of a juce::Value are told asynchronously, so muteInput follows once messages
        // are pumped. Returning before that would let a test measure the old state.
        h.shouldMuteInput = muted;
        EXPECT_TRUE (WidgetTest::pumpUntil ([&]
            { return h.muteInput.load() == muted; },
            connectTimeoutMs));
    }

    // Far more than a busy machine needs to start a client or pass a message.
    static constexpr int connectTimeoutMs = 30000;
    // Silence that lasts this many blocks in a row is the input muted, not a gap between cycles.
    static constexpr int quietBlocks = 60;
    static constexpr float soundLevel = 0.05f, silenceLevel = 1e-6f;
};
} // namespace

TEST_F (JackAudioTest, TheHolderRunsAMonoDeviceThroughTheProcessorAndFollowsARateChange)
{
    PrivateJackServer at44 (44100, 256, 1, 2);
    PrivateJackServer at48 (48000, 256, 1, 2);
    ASSERT_TRUE (at44.isRunning() && at48.isRunning());
    at44.makeDefault();

    auto holder = std::make_unique<CountingHolder>();
    ASSERT_TRUE (holder->hasOpenDevice()) << holder->getDeviceError();
    auto* device = holder->deviceManager.getCurrentAudioDevice();
    EXPECT_EQ (device->getTypeName(), "JACK");
    // The device learns of its connections from the server, later on the message thread.
    EXPECT_TRUE (WidgetTest::pumpUntil ([&]
        { return device->getActiveInputChannels().countNumberOfSetBits() == 1; },
        connectTimeoutMs))
        << device->getActiveInputChannels().countNumberOfSetBits() << " active inputs";
    EXPECT_DOUBLE_EQ (holder->getPreparedSampleRate(), 44100.0);
    EXPECT_DOUBLE_EQ (holder->processor->getSampleRate(), 44100.0);

    // Held by pointer so that it can be destroyed before the switch to the second server.
    auto probeHolder = std::make_unique<JackProbe> (at44.getName(), 0.25f);
    auto& probe = *probeHolder;
    ASSERT_TRUE (probe.isOpen());
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return probe.connectTo ("Korvane Limiter"); },
        connectTimeoutMs));

    // Muted (the first-run default): the processor hears silence.
    EXPECT_TRUE (probe.waitForSilence (silenceLevel, quietBlocks));

    setMuted (*holder, false);
    // The counted stretch covers unmuted blocks, the change to muted and muted blocks; start-up
    // and connecting lie before it.
    holder->counting.store (true);
    EXPECT_TRUE (probe.waitForSound (soundLevel, true));
    // Measured again once the sound runs, so both sides see the same steady sine.
    EXPECT_TRUE (probe.waitForSound (soundLevel, true));
    // The one input must feed both outputs alike: for a left peak of 0.2 the right may differ by
    // 0.004 at most.
    EXPECT_NEAR (probe.peakRight(), probe.peakLeft(), 0.02f * probe.peakLeft());

    setMuted (*holder, true);
    EXPECT_TRUE (probe.waitForSilence (silenceLevel, quietBlocks));
    // Without this floor, a total of zero allocations could come from too few counted blocks. At
    // 256 frames and 44100 Hz, 51 blocks are about 0.3 s of audio.
    EXPECT_TRUE (TestWait::until ([&]
        { return holder->callbacks.load() > 50; }));
    holder->counting.store (false);
    EXPECT_GT (holder->callbacks.load(), 50);
    EXPECT_EQ (holder->allocations.load(), 0u);

    // The same device on a server running at 48 kHz: released and prepared again. (The JACK
    // library serves one server per process at a time: every client of the first goes first.)
    setMuted (*holder, false);
    probeHolder.reset();
    holder->deviceManager.closeAudioDevice();
    at48.makeDefault();
    holder->deviceManager.restartLastAudioDevice();
    ASSERT_TRUE (holder->hasOpenDevice());
    EXPECT_TRUE (WidgetTest::pumpUntil ([&]
        { return holder->deviceManager.getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits() == 1; },
        connectTimeoutMs));
    EXPECT_DOUBLE_EQ (holder->getPreparedSampleRate(), 48000.0);
    EXPECT_DOUBLE_EQ (holder->processor->getSampleRate(), 48000.0);

    JackProbe probe48 (at48.getName(), 0.25f);
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return probe48.connectTo ("Korvane Limiter"); },
        connectTimeoutMs));
    EXPECT_TRUE (probe48.waitForSound (soundLevel, true))
        << probe48.blocksMeasured() << " probe blocks, prepared " << holder->isPrepared() << ", muted " << holder->muteInput.load()
        << ", inputs " << holder->deviceManager.getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits()
        << ", running " << holder->deviceManager.getCurrentAudioDevice()->isPlaying();

    holder.reset();
}

TEST_F (JackAudioTest, ResetToDefaultStateKeepsTheAudioRunning)
{
    PrivateJackServer server (48000, 128, 2, 2);
    ASSERT_TRUE (server.isRunning());
    server.makeDefault();

    auto window = std::make_unique<CustomStandaloneFilterWindow> ("Korvane Limiter", juce::Colours::black);
    window->onQuitRequested = [] {};
    auto& holder = *window->getPluginHolder();
    ASSERT_TRUE (holder.hasOpenDevice());
    EXPECT_FALSE (window->deviceNotice.isVisible());
    window->setInputMuted (false);
    EXPECT_TRUE (WidgetTest::pumpUntil ([&]
        { return ! holder.muteInput.load(); },
        connectTimeoutMs));

    JackProbe probe (server.getName(), 0.25f);
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return probe.connectTo ("Korvane Limiter"); },
        connectTimeoutMs));
    EXPECT_TRUE (probe.waitForSound (soundLevel, false));

    // Puts a state file on disk first, so that its absence after the reset shows that the reset
    // removed it.
    holder.savePluginState();
    window->resetToDefaultState();
    EXPECT_FALSE (pluginStateFile().existsAsFile());
    EXPECT_TRUE (holder.isPrepared());
    EXPECT_EQ (holder.deviceManager.getCurrentAudioDevice()->getTypeName(), "JACK");
    // The test does not connect the probe again, so sound here means that the reset left the audio
    // connections working.
    EXPECT_TRUE (probe.waitForSound (soundLevel, false));

    window.reset();
    // Lets messages still queued after the window's destruction run while the server and the
    // fixture exist.
    WidgetTest::pump (10);
}
