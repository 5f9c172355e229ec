#pragma once

#include "processor/YSRALimiterAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace ProcessorBench
{
inline void setPlain (YSRALimiterAudioProcessor& p, const char* id, float value)
{
    auto* param = p.getParameters().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** Runs a prepared processor over `seconds` of stereo noise in blocks of `block` frames per
    benchmark iteration and reports the real-time factor: audio seconds per processing second. */
inline void measureRealTimeFactor (benchmark::State& state, YSRALimiterAudioProcessor& p, double rate, int block, int seconds)
{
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
                p.processBlock (buffer, midi);
            }
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        audioSeconds += blocksPerSecond * block * seconds / rate;
    }

    state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
} // namespace ProcessorBench
