// STANDARD's block passes alone, at the default settings (1.2 ms lookahead, delayed crest
// source, no automatic times, no link) on one prepared engine: the band pass on eight channels
// of noise at band-like levels against their thresholds, and the full-band pass on stereo noise
// against a -6 dB threshold. "s_per_frame" is seconds per frame, "realtime_x" audio seconds per
// second.
#include "LimiterPassBenchSupport.h"
#include "engine/limiters/StandardLimiterBlock.h"

#include <cmath>

namespace
{
using namespace LimiterPassBench;

struct StandardBench : PassChain
{
    StandardLimiter::Settings s;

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

// The argument is the frames per call.
void standardBandPass (benchmark::State& state)
{
    StandardBench b;
    const BandNoise noise (7);
    float gains[StandardLimiterBlock::maxBandFrames][8];
    run (state, [&] (size_t at, int, int n) {
        StandardLimiterBlock::processBands (gains, noise.samplesAt (at), noise.thresholdsAt (at), n, b.engine->standardBandRing1,
            b.engine->slidingMaxPool, b.chain->standardBandState1, b.engine->standardBandWarmup1, b.timings, true,
            b.engine->standardBandPeakHolds1, b.s, rate);
        benchmark::DoNotOptimize (gains[0][0]);
    });
}

void standardFullBandPass (benchmark::State& state)
{
    StandardBench b;
    StereoNoise noise (8);
    run (state, [&] (size_t at, int start, int n) {
        StandardLimiterBlock::processFullBand (noise.gainsL.data() + start, noise.gainsR.data() + start, noise.left.data() + at,
            noise.right.data() + at, 1.0f, n, 0.5f, 1.0f, 100.0f, b.engine->standardRing1, b.engine->slidingMaxPool,
            b.chain->standardState1, b.engine->standardWarmup1, b.engine->standardPeakHolds1, b.s, rate);
    });
}
} // namespace

BENCHMARK (standardBandPass)->Arg (128)->Arg (64);
BENCHMARK (standardFullBandPass)->Arg (512)->Arg (64);
