// ENHANCED's block passes alone, at the default settings (0.62 ms lookahead, a 30-frame running
// average at 0.45, no link) on one prepared engine: the band pass on eight channels of noise at
// band-like levels against its thresholds, and the full-band pass on stereo noise against a
// -6 dB threshold. "s_per_frame" is seconds per frame, "realtime_x" audio seconds per second.
#include "engine/LimiterChain.h"
#include "engine/limiters/EnhancedLimiterBlock.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int frames = 512;

struct EnhancedBench
{
    std::unique_ptr<LimiterEngine> engine = std::make_unique<LimiterEngine>();
    std::unique_ptr<LimiterChain> chain = std::make_unique<LimiterChain> (*engine);
    EngineSettings settings;
    EnhancedLimiter::Settings s;
    StageTimings timings;

    EnhancedBench()
    {
        settings.tone.store (true);
        chain->prepare (rate, frames, 2, settings);
        s.lookahead = 30;
        s.averageSize = 30;
        s.averageWeight = 0.45f;
        GainComputer::computeStageTimings (timings, 0.3f, 18.0f, 0.4f, 0.6f, settings, rate);
    }
};

void counters (benchmark::State& state, int perIteration)
{
    state.counters["s_per_frame"] = benchmark::Counter ((double) perIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter ((double) perIteration / rate, benchmark::Counter::kIsIterationInvariantRate);
}

// The argument is the frames per call.
void enhancedBandPass (benchmark::State& state)
{
    EnhancedBench b;
    const auto count = (int) state.range (0);
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    constexpr int blocks = 16;
    std::vector<float> samples ((size_t) (frames * blocks * 8)), thresholds ((size_t) (frames * blocks * 4));
    const float level[4] = { 0.9f, 0.7f, 0.5f, 0.35f };
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = level[(i % 8) / 2] * d (rng);
    for (size_t i = 0; i < thresholds.size(); ++i)
        thresholds[i] = 0.5f;
    float gains[EnhancedLimiterBlock::maxBandFrames][8];
    const EnhancedLimiter::Pass pass { b.engine->enhancedBandRing1, b.engine->enhancedMultiband1, b.engine->slidingMaxPool,
        b.chain->enhancedBandState1, b.engine->enhancedBandWarmup1 };
    size_t block = 0;
    for (auto _ : state)
    {
        const auto offset = (block++ % blocks) * frames;
        for (int start = 0; start < frames; start += count)
        {
            const auto n = std::min (count, frames - start);
            EnhancedLimiterBlock::processBands (gains, reinterpret_cast<const float (*)[8]> (samples.data() + 8 * (offset + start)),
                reinterpret_cast<const float (*)[4]> (thresholds.data() + 4 * (offset + start)), n, b.timings, true, pass, b.s, rate);
            benchmark::DoNotOptimize (gains[0][0]);
        }
    }
    counters (state, frames);
}

void enhancedFullBandPass (benchmark::State& state)
{
    EnhancedBench b;
    const auto count = (int) state.range (0);
    std::mt19937 rng (6);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    constexpr int blocks = 16;
    std::vector<float> left ((size_t) (frames * blocks)), right (left.size()), gainsL (frames), gainsR (frames);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = d (rng);
        right[i] = d (rng);
    }
    const EnhancedLimiter::Pass pass { b.engine->enhancedRing1, b.engine->enhancedFullBand1, b.engine->slidingMaxPool,
        b.chain->enhancedState1, b.engine->enhancedWarmup1 };
    size_t block = 0;
    for (auto _ : state)
    {
        const auto offset = (block++ % blocks) * frames;
        for (int start = 0; start < frames; start += count)
        {
            const auto n = std::min (count, frames - start);
            EnhancedLimiterBlock::processFullBand (gainsL.data() + start, gainsR.data() + start, left.data() + offset + start,
                right.data() + offset + start, 1.0f, n, 0.5f, 0.3f, 18.0f, pass, b.s, rate);
        }
        benchmark::DoNotOptimize (gainsL.data());
    }
    counters (state, frames);
}
} // namespace

BENCHMARK (enhancedBandPass)->Arg (128)->Arg (64);
BENCHMARK (enhancedFullBandPass)->Arg (512)->Arg (64);
