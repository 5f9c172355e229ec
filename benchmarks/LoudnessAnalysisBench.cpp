#include "analysis/AnalysisWorker.h"
#include "analysis/FixedFirBank.h"
#include "analysis/GeneratedAnalysisCore.h"
#include "analysis/KWeightingFilter.h"
#include "analysis/LoudnessMeter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Every benchmark here handles one second of stereo audio per iteration; the "x_real_time"
// counter is seconds of audio analysed per second of processing on one core.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int framesPerSecond = 48000;

std::vector<float> programme (int frames, double frequency, double amplitude)
{
    std::vector<float> x ((size_t) frames);
    unsigned state = 12345u;
    for (int i = 0; i < frames; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const double noise = ((state >> 8) / 16777216.0 - 0.5) * 0.1;
        x[(size_t) i] = (float) (amplitude * std::sin (2.0 * 3.141592653589793 * frequency * i / sampleRate) + noise);
    }
    return x;
}

void setRealTimeCounter (benchmark::State& state, double audioSecondsPerIteration)
{
    state.counters["x_real_time"] = benchmark::Counter (audioSecondsPerIteration * (double) state.iterations(),
        benchmark::Counter::kIsRate);
}

// The whole road of one analysis worker: ring, slices of 512 frames, momentary, short-term and
// integrated loudness, loudness range and true peak. Arg: minutes already measured, since the
// integrated and range work grows with the history.
void FullAnalysisPerSecondAt48k (benchmark::State& state)
{
    const auto left = programme (framesPerSecond, 997.0, 0.3);
    const auto right = programme (framesPerSecond, 1499.0, 0.2);

    AnalysisWorker worker;
    worker.prepare (sampleRate, 512, AnalysisWorker::Threading::callerDrives);
    for (int second = 0; second < 60 * state.range (0); ++second)
    {
        for (int done = 0; done < framesPerSecond; done += 4800)
        {
            worker.pushStereo (left.data() + done, right.data() + done, 4800);
            while (worker.process())
            {
            }
        }
    }

    for (auto _ : state)
    {
        for (int done = 0; done < framesPerSecond; done += 4800)
        {
            worker.pushStereo (left.data() + done, right.data() + done, 4800);
            while (worker.process())
            {
            }
        }
        benchmark::DoNotOptimize (worker.getFigures());
    }
    setRealTimeCounter (state, 1.0);
}
BENCHMARK (FullAnalysisPerSecondAt48k)->Arg (0)->Arg (10)->Unit (benchmark::kMillisecond);

void KWeightingPerSecondAt48k (benchmark::State& state)
{
    std::vector<double> block (2 * 512, 0.25);
    KWeightingFilter filter;
    filter.setDesignRate (sampleRate);
    for (auto _ : state)
    {
        for (int done = 0; done < framesPerSecond; done += 512)
            filter.process (block.data(), 512, block.data());
        benchmark::DoNotOptimize (block.data());
    }
    setRealTimeCounter (state, 1.0);
}
BENCHMARK (KWeightingPerSecondAt48k)->Unit (benchmark::kMicrosecond);

void TruePeakPerSecond (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const auto l = programme (512, 997.0, 0.5);
    const std::vector<double> left (l.begin(), l.end()), right (l.begin(), l.end());
    FixedFirBank bank;
    const int blocks = (int) std::ceil (rate / 512.0);
    for (auto _ : state)
    {
        double peakLeft = 0.0, peakRight = 0.0;
        for (int b = 0; b < blocks; ++b)
            bank.interpolatePeaks (left.data(), right.data(), 512, rate, peakLeft, peakRight);
        benchmark::DoNotOptimize (peakLeft);
    }
    setRealTimeCounter (state, 1.0);
}
BENCHMARK (TruePeakPerSecond)->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMicrosecond);

// The audio thread's light momentary meter, in host blocks of 512.
void LoudnessMeterPerSecondAt48k (benchmark::State& state)
{
    const auto left = programme (framesPerSecond, 997.0, 0.3);
    LoudnessMeter meter;
    meter.prepare (sampleRate);
    for (auto _ : state)
    {
        for (int done = 0; done + 512 <= framesPerSecond; done += 512)
            benchmark::DoNotOptimize (meter.process (left.data() + done, left.data() + done, 512));
    }
    setRealTimeCounter (state, 1.0);
}
BENCHMARK (LoudnessMeterPerSecondAt48k)->Unit (benchmark::kMicrosecond);
} // namespace
