#include "processor/YSRALimiterAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void setPlainValue (YSRALimiterAudioProcessor& p, const char* id, float value)
{
    auto* param = p.getParameters().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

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
    setPlainValue (*p, "typeLimiter1Slot1", (float) type);
    setPlainValue (*p, "tone", multiband ? 1.0f : 0.0f);
    setPlainValue (*p, "threshold", -6.0f);
    setPlainValue (*p, "loudnessMeterEnabled", mode == displaysAndAnalysisWorkers ? 1.0f : 0.0f);
    // Input leveling also starts the adaptive drive; only the light meters are wanted here, so
    // it is measured as the host would see it.
    setPlainValue (*p, "inputLevelingEnabled", mode == displaysAndLightMeters ? 1.0f : 0.0f);
    p->prepareToPlay (rate, block);
    if (mode == feedsDetached)
        p->detachFeeds();

    juce::AudioBuffer<float> noise (2, (int) rate);
    juce::Random rng (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, rng.nextFloat() * 2.0f - 1.0f);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const auto blocksPerSecond = (int) rate / block;
    double audioSeconds = 0.0;

    for (auto _ : state)
    {
        for (int s = 0; s < seconds; ++s)
        {
            for (int b = 0; b < blocksPerSecond; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, noise, c, b * block, block);
                p->processBlock (buffer, midi);
            }
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        audioSeconds += blocksPerSecond * block * seconds / rate;
    }

    state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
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
