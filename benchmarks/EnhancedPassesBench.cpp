// ENHANCED's block passes alone, at the default settings (0.62 ms lookahead, a 30-frame running
// average at 0.45, no link) on one prepared engine: the band pass on eight channels of noise at
// band-like levels against its thresholds, and the full-band pass on stereo noise against a
// -6 dB threshold. "s_per_frame" is seconds per frame, "realtime_x" audio seconds per second.
#include "LimiterPassBenchSupport.h"
#include "engine/limiters/EnhancedLimiterBlock.h"

namespace
{
using namespace LimiterPassBench;

struct EnhancedBench : PassChain
{
    EnhancedLimiter::Settings s;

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

// The argument is the frames per call.
void enhancedBandPass (benchmark::State& state)
{
    EnhancedBench b;
    const BandNoise noise (5);
    float gains[EnhancedLimiterBlock::maxBandFrames][8];
    const EnhancedLimiter::Pass pass { b.engine->enhancedBandRing1, b.engine->enhancedMultiband1, b.engine->slidingMaxPool,
        b.chain->enhancedBandState1, b.engine->enhancedBandWarmup1 };
    run (state, [&] (size_t at, int, int n) {
        EnhancedLimiterBlock::processBands (gains, noise.samplesAt (at), noise.thresholdsAt (at), n, b.timings, true, pass, b.s, rate);
        benchmark::DoNotOptimize (gains[0][0]);
    });
}

void enhancedFullBandPass (benchmark::State& state)
{
    EnhancedBench b;
    StereoNoise noise (6);
    const EnhancedLimiter::Pass pass { b.engine->enhancedRing1, b.engine->enhancedFullBand1, b.engine->slidingMaxPool,
        b.chain->enhancedState1, b.engine->enhancedWarmup1 };
    run (state, [&] (size_t at, int start, int n) {
        EnhancedLimiterBlock::processFullBand (noise.gainsL.data() + start, noise.gainsR.data() + start, noise.left.data() + at,
            noise.right.data() + at, 1.0f, n, 0.5f, 0.3f, 18.0f, pass, b.s, rate);
    });
}
} // namespace

BENCHMARK (enhancedBandPass)->Arg (128)->Arg (64);
BENCHMARK (enhancedFullBandPass)->Arg (512)->Arg (64);
