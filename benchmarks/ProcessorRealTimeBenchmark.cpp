#include "processor/YSRALimiterAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void setPlain (YSRALimiterAudioProcessor& p, const char* id, float value)
{
    auto* param = p.getParameters().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// The whole processor on 60 s of stereo noise at 48 kHz in 512-frame blocks. Reports the
// real-time factor: audio seconds processed per second of processing.
void processorRealTime (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr int seconds = 60;
    const auto type = (int) state.range (0);
    const auto multiband = state.range (1) != 0;

    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    setPlain (*p, "typeLimiter1Slot1", (float) type);
    setPlain (*p, "tone", multiband ? 1.0f : 0.0f);
    setPlain (*p, "threshold", -6.0f);
    p->prepareToPlay (rate, block);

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
    state.SetLabel ((juce::String (multiband ? "multiband type " : "full band type ") + juce::String (type)).toStdString());
}
} // namespace

BENCHMARK (processorRealTime)
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 } })
    ->ArgNames ({ "type", "multiband" })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->UseRealTime();
