#pragma once

// What the limiter types' block-pass benchmarks share: their engine and chain, the noise they
// feed, the loop that hands a 512-frame block over in calls of a given size, and their two
// counters.
#include "engine/LimiterChain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace LimiterPassBench
{
constexpr double rate = 48000.0;
constexpr int frames = 512;
constexpr int blocks = 16;

/** One engine and chain for a type's passes; the type's own settings and the chain's
    preparation are the benchmark's. */
struct PassChain
{
    std::unique_ptr<LimiterEngine> engine = std::make_unique<LimiterEngine>();
    std::unique_ptr<LimiterChain> chain = std::make_unique<LimiterChain> (*engine);
    EngineSettings settings;
    StageTimings timings;
};

/** Eight band channels of noise at band-like levels, frame-major, and thresholds of 0.5 for
    the four bands of every frame. */
struct BandNoise
{
    std::vector<float> samples, thresholds;

    explicit BandNoise (unsigned seed)
        : samples ((size_t) (frames * blocks * 8)), thresholds ((size_t) (frames * blocks * 4), 0.5f)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-1.0f, 1.0f);
        const float level[4] = { 0.9f, 0.7f, 0.5f, 0.35f };
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = level[(i % 8) / 2] * d (rng);
    }

    const float (*samplesAt (size_t frame) const)[8] { return reinterpret_cast<const float (*)[8]> (samples.data() + 8 * frame); }
    const float (*thresholdsAt (size_t frame) const)[4] { return reinterpret_cast<const float (*)[4]> (thresholds.data() + 4 * frame); }
};

/** Stereo noise over the whole range, and room for a block's gains. */
struct StereoNoise
{
    std::vector<float> left, right, gainsL, gainsR;

    explicit StereoNoise (unsigned seed)
        : left ((size_t) (frames * blocks)), right (left.size()), gainsL ((size_t) frames), gainsR ((size_t) frames)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-1.0f, 1.0f);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = d (rng);
            right[i] = d (rng);
        }
    }
};

/** Runs the benchmark: each iteration takes the next of the noise's blocks and calls
    pass (frameInNoise, frameInBlock, count) over it in calls of the benchmark's argument, then
    sets the counters ("s_per_frame" seconds per frame, "realtime_x" audio seconds per second). */
template <typename Pass>
void run (benchmark::State& state, Pass&& pass)
{
    const auto count = (int) state.range (0);
    size_t block = 0;
    for (auto _ : state)
    {
        const auto offset = (block++ % blocks) * frames;
        for (int start = 0; start < frames; start += count)
            pass (offset + (size_t) start, start, std::min (count, frames - start));
        benchmark::ClobberMemory();
    }
    state.counters["s_per_frame"] = benchmark::Counter ((double) frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter ((double) frames / rate, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace LimiterPassBench
