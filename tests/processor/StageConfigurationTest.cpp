// Stage configuration as the processor drives it: requests raised from any thread reach the
// engine, and configuring again changes only what the settings changed.
#include "support/AudioRunHelpers.h"

#include <gtest/gtest.h>

using namespace AudioRun;

namespace
{
/** Stands in for the display side and runs `action` once, inside the first block it sees:
    what another thread can do while a block runs. */
struct ActionInsideBlock : EngineDisplayFeed
{
    std::function<void()> action;

    void feedBlock (const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>&, int,
        int) noexcept override
    {
        if (auto a = std::exchange (action, nullptr))
            a();
    }
};
} // namespace

// Guards against a configuration request raised while a block runs being cleared at the end
// of that block: the last value of a drag never reached the engine.
TEST (StageConfiguration, ARequestRaisedDuringABlockIsCarriedOutByTheNext)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    p->prepareToPlay (48000.0, 256);
    const auto in = noise (256, 0.5f);
    run (*p, in, 256);
    ASSERT_EQ (p->getEngine().blockLeveling.blockSize, 32);

    ActionInsideBlock feed;
    feed.action = [&p]
    { setPlain (*p, "outputBlockSize", 640.0f); };
    auto* const original = std::exchange (p->displayFeed, &feed);
    run (*p, in, 256);
    p->displayFeed = original;
    ASSERT_EQ (feed.action, nullptr);

    run (*p, in, 256);
    EXPECT_EQ (p->getEngine().blockLeveling.blockSize, 640);
}
