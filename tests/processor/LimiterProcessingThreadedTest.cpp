#include "support/AudioRunHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace AudioRun;

// Parameters change on another thread (as host automation or the editor would) while blocks
// are processed: every change only stores values and raises requests, so the audio keeps
// coming out finite and the requests are carried out by later blocks.
TEST (LimiterProcessingThreaded, ParameterChangesWhileProcessingKeepTheOutputClean)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    p->prepareToPlay (48000.0, 256);
    setPlain (*p, "reset_level", 2.0f);

    std::atomic<bool> done { false };
    std::thread changer ([&]
        {
        juce::Random rng (11);
        const char* ids[] = { "typeLimiter1Slot1", "typeLimiter2Slot1", "tone", "threshold", "enabledSimpleLimiter2Slot1",
            "safety_enabled", "outputLevelingEnabled", "bypass", "ysraMaxFilterBufferLength", "lookaheadSimpleLimiter1Slot1",
            "force_reset" };
        while (! done.load())
        {
            auto* param = p->getParameters().getParameter (ids[rng.nextInt ((int) std::size (ids))]);
            param->setValueNotifyingHost (rng.nextFloat());
            if (rng.nextInt (20) == 0)
                p->requestEngineSettle();
            std::this_thread::yield();
        } });

    const auto in = noise (256, 1.5f);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    bool finite = true;
    for (int b = 0; b < 400; ++b)
    {
        block.copyFrom (0, 0, in.left.data(), 256);
        block.copyFrom (1, 0, in.right.data(), 256);
        p->processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                finite = finite && std::isfinite (block.getSample (c, i));
    }
    done.store (true);
    changer.join();

    EXPECT_TRUE (finite);
    // Every block ran: a settling that ends inside one (1.5 s of audio without a new request,
    // which a starved changer thread can leave) cuts that block in two.
    const auto passes = p->getBlockFigures().processedBlockCount.load();
    EXPECT_GE (passes, 400u);
    EXPECT_LE (passes, 401u);
}
