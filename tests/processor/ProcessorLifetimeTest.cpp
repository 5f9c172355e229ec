/*
 * Creates and destroys processors and checks what they share and leave running. A user count on
 * the shared dispatchers follows the number of live processors, and the dispatchers shut down when
 * it reaches zero. The threaded tests repeat the cycle 200 times, with destruction at different
 * stages: unprepared, prepared, after audio on another thread, and with an adaptive run active.
 * Where a data root is overridden, the override is set before the first processor is made.
 */
#include "account/SharedDispatchers.h"
#include "platform/CommonDataRoot.h"
#include "support/ProcessorTestHelpers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

using namespace TestHelpers;

TEST (ProcessorLifetime, RegistersTheProductMigrationsInOrder)
{
    // Destruction runs in reverse order, so the processor goes while the override and the folder
    // are still in place.
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    auto p = makeProcessor();

    const auto& definitions = p->getMigrations().definitions();
    ASSERT_EQ (definitions.size(), 2u);
    EXPECT_EQ (definitions[0].id, "2026-09-soft-column-stale-copies-v1");
    EXPECT_EQ (definitions[1].id, "2026-09-soft-column-presets-v1");
}

TEST (ProcessorLifetime, DispatchersLiveUntilTheLastProcessorGoes)
{
    auto& holder = SharedDispatchers::instance();
    // Counted relative to the start, because other users in the same test process may already be
    // registered.
    const auto usersBefore = holder.getUserCount();

    auto first = makeProcessor();
    auto second = makeProcessor();
    EXPECT_EQ (holder.getUserCount(), usersBefore + 2);

    first.reset();
    EXPECT_FALSE (holder.isShutDown());
    second.reset();
    EXPECT_EQ (holder.getUserCount(), usersBefore);
    if (usersBefore == 0)
        EXPECT_TRUE (holder.isShutDown());
}

// Guards against leaks, hangs and races in construction and destruction, with and without
// audio running on another thread.
TEST (ProcessorLifetimeThreaded, CreatedAndDestroyedManyTimes)
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    const auto usersBefore = SharedDispatchers::instance().getUserCount();

    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ (SharedDispatchers::instance().getUserCount(), usersBefore) << i;
        auto p = makeProcessor();
        // Mode 0 destroys an unprepared processor, mode 1 a prepared one that never ran, and mode
        // 2 one that has processed blocks and been released.
        const auto mode = i % 3;
        if (mode == 0)
            continue;

        p->prepareToPlay (48000.0, 256);
        if (mode == 1)
            continue;

        std::atomic<bool> stop { false };
        std::thread audio ([&]
            {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (! stop.load())
            {
                buffer.clear();
                p->processBlock (buffer, midi);
            } });
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        // The order matters: the audio thread uses the processor, the flag and the buffer loop by
        // reference, so it must be stopped and joined before the release and before any of them is
        // destroyed.
        stop.store (true);
        audio.join();
        p->releaseResources();
        EXPECT_GE (p->getReportedLatencySamples(), 0);
    }

    EXPECT_EQ (SharedDispatchers::instance().getUserCount(), usersBefore);
}

// Guards against the adaptive evaluation thread outliving its processor or hanging its
// destruction: processors destroyed with runs active join it every time.
TEST (ProcessorLifetimeThreaded, DestroyedWithAdaptiveRunsActiveJoinsTheEvaluationThread)
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (5);

    for (int i = 0; i < 200; ++i)
    {
        auto p = makeProcessor();
        setPlain (*p, "inputLevelingEnabled", 1.0f);
        // Alternates between both settings, so each gets 100 of the 200 destructions.
        setPlain (*p, "adaptShadowAnalysisMode", (float) (i % 2));
        p->prepareToPlay (48000.0, 512);
        for (int b = 0; b < 3; ++b)
        {
            // Refilled for each block because processBlock writes its output over the input; the
            // noise lies between -0.1 and 0.1.
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 512; ++s)
                    buffer.setSample (c, s, random.nextFloat() * 0.2f - 0.1f);
            p->processBlock (buffer, midi);
        }
        // Without an active run and a live thread the reset below would not exercise the join, so
        // both are required first.
        ASSERT_TRUE (p->adaptiveRunActive.load()) << i;
        ASSERT_TRUE (p->isAdaptiveEvaluationThreadRunning()) << i;
        p.reset();
    }
}
