#pragma once

#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/ProcessorTestHelpers.h"

#include <atomic>
#include <thread>
#include <vector>

namespace AdaptiveTest
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** Stereo pink noise near -20 dBFS RMS that steps between -22 and -18 dB every three seconds. */
class SteppedPinkNoise
{
public:
    void fill (juce::AudioBuffer<float>& block)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto level = (position++ / (int64_t) (3 * rate)) % 2 == 0 ? 0.079f : 0.126f;
            for (int c = 0; c < block.getNumChannels(); ++c)
                block.setSample (c, i, next ((size_t) c) * level);
        }
    }

private:
    float next (size_t channel)
    {
        // Paul Kellet's economy filter: white noise to about -3 dB per octave, RMS near 1.
        auto& b = state[channel];
        const auto white = random.nextFloat() * 2.0f - 1.0f;
        b[0] = 0.99765f * b[0] + white * 0.0990460f;
        b[1] = 0.96300f * b[1] + white * 0.2965164f;
        b[2] = 0.57000f * b[2] + white * 1.0526913f;
        return (b[0] + b[1] + b[2] + white * 0.1848f) * 0.55f;
    }

    juce::Random random { 23 };
    float state[2][3] {};
    int64_t position = 0;
};

/** A prepared processor with input leveling on, a 5 dB/s ramp and a 1 s baseline. */
struct LevelingRun
{
    std::unique_ptr<YSRALimiterAudioProcessor> p = TestHelpers::makeProcessor();
    SteppedPinkNoise noise;
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
    int64_t processed = 0;

    explicit LevelingRun (int laneMode, bool levelingOn = true)
    {
        TestHelpers::setPlain (*p, "adaptShadowAnalysisMode", (float) laneMode);
        TestHelpers::setPlain (*p, "adaptRampRateDbSec", 5.0f);
        TestHelpers::setPlain (*p, "adaptBaselineMs", 1000.0f);
        TestHelpers::setPlain (*p, "inputLevelingEnabled", levelingOn ? 1.0f : 0.0f);
        p->prepareToPlay (rate, blockSize);
    }

    void processBlock()
    {
        noise.fill (block);
        p->processBlock (block, midi);
        processed += blockSize;
    }

    /** Processes until `done` holds or `seconds` of audio have passed; true when it held. */
    template <typename Done>
    bool runUntil (Done&& done, double seconds = 30.0)
    {
        const auto limit = processed + (int64_t) (seconds * rate);
        while (processed < limit)
        {
            processBlock();
            if (done())
                return true;
        }
        return false;
    }
};

/** An audio thread feeding a run's processor blocks of the given sizes in turn (odd, one-frame
    and empty ones) until stopped, counting what its blocks allocate and lock. */
class AudioThreadFeed
{
public:
    AudioThreadFeed (LevelingRun& run, std::vector<int> sizes)
        : thread ([this, &run, sizes]
            {
            juce::AudioBuffer<float> block (2, blockSize);
            for (size_t b = 0; ! stopping.load(); ++b)
            {
                block.setSize (2, sizes[b % sizes.size()], false, false, true);
                run.noise.fill (block);
                {
                    ScopedAllocationCounter counter;
                    ScopedLockCounter lockCounter;
                    run.p->processBlock (block, run.midi);
                    allocations += counter.count();
                    locks += lockCounter.count();
                }
                blocks.store ((int64_t) b + 1);
            } })
    {
    }
    ~AudioThreadFeed() { stop(); }

    void stop()
    {
        stopping.store (true);
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int64_t> blocks { 0 };
    std::atomic<std::size_t> allocations { 0 }, locks { 0 };

private:
    std::atomic<bool> stopping { false };
    std::thread thread;
};
} // namespace AdaptiveTest
