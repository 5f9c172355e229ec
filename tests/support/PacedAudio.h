#pragma once

#include "processor/YSRALimiterAudioProcessor.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

/** A device's audio thread: `signal` (seconds → left and right sample) through the processor in
    512-frame blocks at `rate`, each block when its time has come, so the rings fill as they do
    while a host plays. With `prepare`, the processor is prepared first and released after. */
class PacedAudio
{
public:
    using Signal = std::function<std::pair<float, float> (double seconds)>;

    PacedAudio (YSRALimiterAudioProcessor& p, double sampleRate, Signal signalToPlay, bool prepare = true)
        : processor (p)
        , rate (sampleRate)
        , signal (std::move (signalToPlay))
        , prepared (prepare)
    {
        if (prepared)
            processor.prepareToPlay (rate, blockSize);
        thread = std::thread ([this]
            { run(); });
    }

    ~PacedAudio()
    {
        running = false;
        thread.join();
        if (prepared)
            processor.releaseResources();
    }

private:
    static constexpr int blockSize = 512;

    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::nanoseconds ((juce::int64) (blockSize * 1.0e9 / rate));
        auto next = std::chrono::steady_clock::now();
        juce::int64 frame = 0;
        while (running)
        {
            for (int i = 0; i < blockSize; ++i, ++frame)
            {
                const auto [left, right] = signal ((double) frame / rate);
                buffer.setSample (0, i, left);
                buffer.setSample (1, i, right);
            }
            processor.processBlock (buffer, midi);
            // Pacing the stand-in device, not waiting for anything.
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    YSRALimiterAudioProcessor& processor;
    const double rate;
    const Signal signal;
    const bool prepared;
    std::atomic<bool> running { true };
    std::thread thread;
};
