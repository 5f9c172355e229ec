#include "ProcessorBenchSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// The whole processor on 60 s of stereo noise at 48 kHz in blocks of `block` frames, with its
// window closed (as on most buses of a session) or open. Reports the real-time factor (audio
// seconds processed per second of processing) and the mean time of one call; from 512 frames
// on also the worst single call after the first second, by the wall clock and by the thread's
// CPU clock, and at 512 the processor's own worst call, each call's least CPU time over five
// fresh runs (minOverRuns...), which the core's noise seldom reaches. Small blocks show the
// fixed cost of a call, which tracking and live hosts (and hosts that split blocks at
// automation) pay.
void processorRealTime (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int seconds = 60;
    const auto type = (int) state.range (0);
    const auto multiband = state.range (1) != 0;
    const auto displayOpen = state.range (2) != 0;
    const auto block = (int) state.range (3);

    const auto make = [&]
    {
        ProcessorBench::Instance i { std::make_unique<YSRALimiterAudioProcessor>(), {} };
        ProcessorBench::setPlain (*i.processor, "typeLimiter1Slot1", (float) type);
        ProcessorBench::setPlain (*i.processor, "tone", multiband ? 1.0f : 0.0f);
        ProcessorBench::setPlain (*i.processor, "threshold", -6.0f);
        i.processor->prepareToPlay (rate, block);
        if (displayOpen)
            i.extras = std::make_shared<YSRALimiterAudioProcessor::DisplayConsumer> (*i.processor);
        return i;
    };

    // The first processor stays while the fresh ones run, so none of them gets its memory.
    const auto first = make();
    ProcessorBench::measureRealTimeFactor (state, *first.processor, rate, block, seconds, block >= 512);
    if (block == 512)
        ProcessorBench::measureOwnWorstCall (state, make, rate, block, seconds);
    state.SetLabel ((juce::String (multiband ? "multiband type " : "full band type ") + juce::String (type)
                     + (displayOpen ? ", display open" : ""))
                        .toStdString());
}
} // namespace

// Every type at 512 frames, window closed and open; then the default type, full band and
// multiband, window closed, from one frame per call up to 4096; the other types at 16 and 64.
BENCHMARK (processorRealTime)
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 }, { 0, 1 }, { 512 } })
    ->ArgsProduct ({ { 0 }, { 0, 1 }, { 0 }, { 1, 16, 64, 4096 } })
    ->ArgsProduct ({ { 1, 2, 3 }, { 0, 1 }, { 0 }, { 16, 64 } })
    ->ArgNames ({ "type", "multiband", "display", "block" })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->UseRealTime();

namespace
{
// The same with input leveling on: one shadow (single lane) or all three (three lanes)
// running on copies of every block throughout. A 60 s baseline keeps the evaluation from
// finishing, so the shadows never stop; the third joins after its 1.25 s warm-up. At 512 also
// the processor's own worst call, as above.
void processorRealTimeWithShadows (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int seconds = 60;
    const auto lanes = (int) state.range (0);
    const auto block = (int) state.range (1);

    const auto make = [&]
    {
        ProcessorBench::Instance i { std::make_unique<YSRALimiterAudioProcessor>(), {} };
        ProcessorBench::setPlain (*i.processor, "threshold", -6.0f);
        ProcessorBench::setPlain (*i.processor, "inputLevelingEnabled", 1.0f);
        ProcessorBench::setPlain (*i.processor, "adaptShadowAnalysisMode", (float) lanes);
        ProcessorBench::setPlain (*i.processor, "adaptBaselineMs", 60000.0f);
        i.processor->prepareToPlay (rate, block);
        return i;
    };

    const auto first = make();
    ProcessorBench::measureRealTimeFactor (state, *first.processor, rate, block, seconds, block >= 512);
    auto running = 0;
    for (int k = 0; k < 3; ++k)
        running += first.processor->getShadowProcessor (k)->getRunSamplePosition() > 0 ? 1 : 0;
    state.counters["shadowsRunning"] = running;
    if (block == 512)
        ProcessorBench::measureOwnWorstCall (state, make, rate, block, seconds);
    state.SetLabel (lanes == 0 ? "input leveling, one shadow" : "input leveling, three shadows");
}
} // namespace

BENCHMARK (processorRealTimeWithShadows)
    ->ArgsProduct ({ { 0, 1 }, { 512 } })
    ->ArgsProduct ({ { 1 }, { 1, 64, 4096 } })
    ->ArgNames ({ "lanes", "block" })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->UseRealTime();

namespace
{
// The core's own share of the worst call: a fixed arithmetic loop of about one 512-frame call's
// mean, timed by the thread's CPU clock as often as 60 s of such calls, reported as the worst
// after the first 1/60 over the mean. What the core adds at random (interrupts, the host taking
// it away) shows here as it does in the processor's worst call.
void coreCallNoise (benchmark::State& state)
{
    const auto steps = (int) state.range (0);
    constexpr int calls = 60 * (48000 / 512);
    std::vector<float> values (1024, 1.0f);
    const auto call = [&]
    {
        const auto start = ProcessorBench::threadCpuSeconds();
        auto x = 0.0f;
        for (int k = 0; k < steps; ++k)
            x = x * 0.999f + values[(size_t) (k & 1023)];
        benchmark::DoNotOptimize (x);
        return ProcessorBench::threadCpuSeconds() - start;
    };
    double worst = 0.0, total = 0.0;
    for (auto _ : state)
    {
        for (int c = 0; c < calls; ++c)
        {
            const auto t = call();
            total += t;
            if (c >= calls / 60)
                worst = std::max (worst, t);
        }
    }
    const auto mean = total / (double) calls;
    state.counters["meanMicrosecondsPerCall"] = mean * 1.0e6;
    state.counters["worstCallCpuMicroseconds"] = worst * 1.0e6;
    state.counters["worstCallCpuOverMean"] = mean > 0.0 ? worst / mean : 0.0;

    // The processors' noise-rejected measure on a loop whose calls all cost the same: what it
    // leaves of the core's noise.
    ProcessorBench::reportMinOverRuns (state, "minOverRuns", 5, (size_t) calls, (size_t) calls / 60, 512.0 / 48000.0,
        [&] (int, std::vector<double>& times)
        {
            for (auto& t : times)
                t = call();
        });
}
} // namespace

BENCHMARK (coreCallNoise)->Arg (4000)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
