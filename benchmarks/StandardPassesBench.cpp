// STANDARD's block passes alone, at the default settings (1.2 ms lookahead, delayed crest
// source, no automatic times, no link) on one prepared engine: the band pass on eight channels
// of noise at band-like levels against their thresholds, and the full-band pass on stereo noise
// against a -6 dB threshold. "s_per_frame" is seconds per frame, "realtime_x" audio seconds per
// second.
#include "engine/LimiterChain.h"
#include "engine/limiters/StandardLimiterBlock.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int frames = 512;

struct StandardBench
{
    std::unique_ptr<LimiterEngine> engine = std::make_unique<LimiterEngine>();
    std::unique_ptr<LimiterChain> chain = std::make_unique<LimiterChain> (*engine);
    EngineSettings settings;
    StandardLimiter::Settings s;
    StageTimings timings;

    StandardBench()
    {
        settings.typeLimiter1Slot1.store (2);
        chain->prepare (rate, frames, 2, settings);
        chain->configureEngineStages (settings);
        s.lookahead = 58;
        s.autoEnvMode = 1;
        s.crestCoef = (float) std::exp (-1000.0 / (rate * 18.0));
        GainComputer::computeStageTimings (timings, 1.0f, 100.0f, 0.4f, 0.6f, settings, rate);
    }
};

void counters (benchmark::State& state, int perIteration)
{
    state.counters["s_per_frame"] = benchmark::Counter ((double) perIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter ((double) perIteration / rate, benchmark::Counter::kIsIterationInvariantRate);
}

// The argument is the frames per call.
void standardBandPass (benchmark::State& state)
{
    StandardBench b;
    const auto count = (int) state.range (0);
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    constexpr int blocks = 16;
    std::vector<float> samples ((size_t) (frames * blocks * 8)), thresholds ((size_t) (frames * blocks * 4));
    const float level[4] = { 0.9f, 0.7f, 0.5f, 0.35f };
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = level[(i % 8) / 2] * d (rng);
    for (size_t i = 0; i < thresholds.size(); ++i)
        thresholds[i] = 0.5f;
    float gains[StandardLimiterBlock::maxBandFrames][8];
    size_t block = 0;
    for (auto _ : state)
    {
        const auto offset = (block++ % blocks) * frames;
        for (int start = 0; start < frames; start += count)
        {
            const auto n = std::min (count, frames - start);
            StandardLimiterBlock::processBands (gains, reinterpret_cast<const float (*)[8]> (samples.data() + 8 * (offset + start)),
                reinterpret_cast<const float (*)[4]> (thresholds.data() + 4 * (offset + start)), n, b.engine->standardBandRing1,
                b.engine->slidingMaxPool, b.chain->standardBandState1, b.engine->standardBandWarmup1, b.timings, true,
                b.engine->standardBandPeakHolds1, b.s, rate);
            benchmark::DoNotOptimize (gains[0][0]);
        }
    }
    counters (state, frames);
}

void standardFullBandPass (benchmark::State& state)
{
    StandardBench b;
    const auto count = (int) state.range (0);
    std::mt19937 rng (8);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    constexpr int blocks = 16;
    std::vector<float> left ((size_t) (frames * blocks)), right (left.size()), gainsL (frames), gainsR (frames);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = d (rng);
        right[i] = d (rng);
    }
    size_t block = 0;
    for (auto _ : state)
    {
        const auto offset = (block++ % blocks) * frames;
        for (int start = 0; start < frames; start += count)
        {
            const auto n = std::min (count, frames - start);
            StandardLimiterBlock::processFullBand (gainsL.data() + start, gainsR.data() + start, left.data() + offset + start,
                right.data() + offset + start, 1.0f, n, 0.5f, 1.0f, 100.0f, b.engine->standardRing1, b.engine->slidingMaxPool,
                b.chain->standardState1, b.engine->standardWarmup1, b.engine->standardPeakHolds1, b.s, rate);
        }
        benchmark::DoNotOptimize (gainsL.data());
    }
    counters (state, frames);
}
} // namespace

BENCHMARK (standardBandPass)->Arg (128)->Arg (64);
BENCHMARK (standardFullBandPass)->Arg (512)->Arg (64);
