// Cost per stereo frame of the engine's per-sample building blocks at 48 kHz in 512-frame
// blocks. "s_per_frame" is seconds per stereo frame (SI prefixes: n = nanoseconds);
// "realtime_x" is audio seconds processed per second of work.
#include "engine/BlockLevelingUnit.h"
#include "engine/GainComputer.h"
#include "engine/MultibandCrossover.h"
#include "engine/SlidingMaxFilterPool.h"
#include "engine/StereoLevelingUnit.h"
#include "engine/limiters/SimpleLimiter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockFrames = 512;

struct StereoNoise
{
    std::vector<float> left, right;

    StereoNoise()
    {
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> d (-1.0f, 1.0f);
        for (int i = 0; i < blockFrames; ++i)
        {
            left.push_back (d (rng));
            right.push_back (d (rng));
        }
    }
};

void setCounters (benchmark::State& state)
{
    state.counters["s_per_frame"] = benchmark::Counter ((double) blockFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter ((double) blockFrames / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void slidingMax (benchmark::State& state)
{
    const StereoNoise in;
    SlidingMaxFilterPool pool;
    int owner = 0;
    pool.setLengths (&owner, 2, 48000);
    const auto window = (int) state.range (0);

    for (auto _ : state)
    {
        float acc = 0.0f;
        for (int i = 0; i < blockFrames; ++i)
        {
            acc += pool.process (&owner, 0, window, in.left[(size_t) i]);
            acc += pool.process (&owner, 1, window, in.right[(size_t) i]);
        }
        benchmark::DoNotOptimize (acc);
    }
    setCounters (state);
}
BENCHMARK (slidingMax)->Arg (33)->Arg (720);

void crossover (benchmark::State& state)
{
    const StereoNoise in;
    MultibandCrossover x;
    x.prepare (sampleRate, blockFrames);
    juce::AudioBuffer<float> input (2, 1);
    BandBuffers bands;
    for (auto& b : bands.bands)
        b.setSize (2, 1);

    for (auto _ : state)
    {
        for (int i = 0; i < blockFrames; ++i)
        {
            input.setSample (0, 0, in.left[(size_t) i]);
            input.setSample (1, 0, in.right[(size_t) i]);
            x.process (input, bands);
        }
        benchmark::DoNotOptimize (bands.bands[3].getReadPointer (1)[0]);
    }
    setCounters (state);
}
BENCHMARK (crossover);

// The multiband split of a block as the chain runs it: the crossover and the band thresholds
// of 128-frame runs, with the processor's wider vectors (1) or without (0).
void splitRuns (benchmark::State& state)
{
    const StereoNoise in;
    std::array<MultibandCrossover, 4> crossovers;
    juce::AudioBuffer<float> input (2, 1);
    BandBuffers bands;
    for (auto& b : bands.bands)
        b.setSize (2, 1);
    for (auto& c : crossovers)
        c.prepare (sampleRate, blockFrames);
    GainComputer gc { crossovers, input, bands };
    EngineSettings settings;
    settings.tone.store (true);
    gc.prepareBlock (0.5f, 1.4f, 0.48f, 0, false, 0.0f, settings);
    const auto wide = MultibandCrossover::useWideVectors (state.range (0) != 0);
    if (wide != (state.range (0) != 0))
        state.SkipWithError ("no wider vectors on this processor");

    constexpr int chunk = 128;
    float samples[chunk][8], thresholds[chunk][4];
    int modes[chunk];
    GainComputerFrame frame;
    for (auto _ : state)
    {
        for (int start = 0; start < blockFrames; start += chunk)
            gc.prepareFrames (frame, in.left.data() + start, in.right.data() + start, 0.9f, chunk, 0, samples, thresholds, modes);
        benchmark::DoNotOptimize (thresholds[chunk - 1][3]);
    }
    MultibandCrossover::useWideVectors (true);
    setCounters (state);
}
BENCHMARK (splitRuns)->Arg (0)->Arg (1);

// A leveling unit fed frame by frame, its own output as the reference, as the chain feeds it.
template <typename Unit>
void runFrameByFrame (benchmark::State& state, Unit& u, const StereoNoise& in)
{
    for (auto _ : state)
    {
        for (int i = 0; i < blockFrames; ++i)
        {
            float io[2] = { in.left[(size_t) i], in.right[(size_t) i] };
            const float* ref[2] = { &io[0], &io[1] };
            float* out[2] = { &io[0], &io[1] };
            u.process (ref, ref, out);
            benchmark::DoNotOptimize (io[0]);
        }
    }
    setCounters (state);
}

void stereoLevelingUnit (benchmark::State& state)
{
    const StereoNoise in;
    StereoLevelingUnit u;
    u.prepare (sampleRate, blockFrames);
    u.ceiling = 1.0f;

    runFrameByFrame (state, u, in);
}
BENCHMARK (stereoLevelingUnit);

void blockLevelingUnit (benchmark::State& state)
{
    const StereoNoise in;
    BlockLevelingUnit u;
    u.prepare (sampleRate, blockFrames);
    u.blockSize = 32;
    u.overlap = 16;
    u.ceiling = 1.0f;
    u.referenceMode = 2;
    u.updateDerivedValues();
    u.reset();

    runFrameByFrame (state, u, in);
}
BENCHMARK (blockLevelingUnit);
} // namespace

namespace
{
// SIMPLE's full-band pass at its defaults (no knee, 0.02 ms attack, 40 ms release, 0.3 ms
// lookahead) on the lookahead maxima of full-scale noise against a -6 dB threshold: the levels
// change every few frames and every gain lies below 1. The argument is the calls per 512 frames.
void simpleFullBandPass (benchmark::State& state)
{
    constexpr int window = 15;
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> noiseL (blockFrames * 16 + window), noiseR (noiseL.size());
    for (size_t i = 0; i < noiseL.size(); ++i)
    {
        noiseL[i] = std::abs (d (rng));
        noiseR[i] = std::abs (d (rng));
    }
    std::vector<float> peaksL (blockFrames * 16), peaksR (peaksL.size());
    for (size_t i = 0; i < peaksL.size(); ++i)
    {
        peaksL[i] = *std::max_element (noiseL.begin() + (long) i, noiseL.begin() + (long) i + window);
        peaksR[i] = *std::max_element (noiseR.begin() + (long) i, noiseR.begin() + (long) i + window);
    }
    std::vector<float> gainsL (blockFrames), gainsR (blockFrames);
    SimpleLimiter::SmootherState smoother;
    const auto calls = (int) state.range (0); // per 512 frames
    const auto frames = blockFrames / calls;
    size_t block = 0;
    for (auto _ : state)
    {
        const auto offset = (block++ % 16) * blockFrames;
        for (int c = 0; c < calls; ++c)
            SimpleLimiter::processFullBandType1Block (gainsL.data() + c * frames, gainsR.data() + c * frames,
                peaksL.data() + offset + c * frames, peaksR.data() + offset + c * frames, frames, 0.5f, 0.0f, 0.00002f, 0.04f,
                0.0f, smoother, sampleRate);
        benchmark::DoNotOptimize (gainsL.data());
        benchmark::DoNotOptimize (gainsR.data());
    }
    setCounters (state);
}
} // namespace
// In 512-frame calls, and in calls of 64 and 16 frames.
BENCHMARK (simpleFullBandPass)->Arg (1)->Arg (8)->Arg (32);
