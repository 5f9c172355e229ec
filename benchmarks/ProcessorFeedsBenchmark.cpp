#include "ProcessorBenchSupport.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace
{
enum FeedMode
{
    feedsDetached,
    displaysOnly,
    displaysAndAnalysisWorkers,
    displaysAndLightMeters
};

const char* feedModeName (int mode)
{
    switch (mode)
    {
        case feedsDetached:
            return "feeds detached";
        case displaysOnly:
            return "display rings and hub";
        case displaysAndAnalysisWorkers:
            return "displays + loudness workers";
        default:
            return "displays + light loudness meters";
    }
}

// The whole processor on 30 s of stereo noise at 48 kHz in 512-frame blocks, with the metering
// side detached or fed in one of its modes. Reports the real-time factor of the audio thread:
// audio seconds processed per second of processing (the worker threads run beside it).
void processorWithFeeds (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr int seconds = 30;
    const auto type = (int) state.range (0);
    const auto multiband = state.range (1) != 0;
    const auto mode = (int) state.range (2);

    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    ProcessorBench::setPlain (*p, "typeLimiter1Slot1", (float) type);
    ProcessorBench::setPlain (*p, "tone", multiband ? 1.0f : 0.0f);
    ProcessorBench::setPlain (*p, "threshold", -6.0f);
    ProcessorBench::setPlain (*p, "loudnessMeterEnabled", mode == displaysAndAnalysisWorkers ? 1.0f : 0.0f);
    // Input leveling also starts the adaptive drive; only the light meters are wanted here, so
    // it is measured as the host would see it.
    ProcessorBench::setPlain (*p, "inputLevelingEnabled", mode == displaysAndLightMeters ? 1.0f : 0.0f);
    p->prepareToPlay (rate, block);
    if (mode == feedsDetached)
        p->detachFeeds();
    // The display modes measure the processor with its editor open.
    std::optional<YSRALimiterAudioProcessor::DisplayConsumer> display;
    if (mode != feedsDetached)
        display.emplace (*p);

    ProcessorBench::measureRealTimeFactor (state, *p, rate, block, seconds);
    state.SetLabel ((juce::String (multiband ? "multiband type " : "full band type ") + juce::String (type) + ", "
                     + feedModeName (mode))
                        .toStdString());
}
} // namespace

BENCHMARK (processorWithFeeds)
    ->ArgsProduct ({ { 0, 3 }, { 0, 1 }, { feedsDetached, displaysOnly, displaysAndAnalysisWorkers, displaysAndLightMeters } })
    ->ArgNames ({ "type", "multiband", "feeds" })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->UseRealTime();
