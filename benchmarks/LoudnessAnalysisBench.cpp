#include "analysis/AnalysisWorker.h"
#include "analysis/FixedFirBank.h"
#include "analysis/GeneratedAnalysisCore.h"
#include "analysis/KWeightingFilter.h"
#include "analysis/LoudnessMeter.h"

#include <benchmark/benchmark.h>

#include <array>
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

// What the meters run on every block: 512 frames through the weighting with the sums of
// squares, two filters at once (four channels, as a meter pair does) or one (two channels).
// Arg 0: the rate (at 48 kHz the high-pass numerator's products drop out, at 44.1 kHz not);
// arg 1 of the pair: the copy (0 narrow, 1 AVX2, 2 AVX-512, each where the processor has it).
void KWeightingPairBlock512 (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const auto form = state.range (1);
    KWeightingFilter::useWideVectors (form > 0);
    KWeightingFilter::useAvx512 (form > 1);
    const auto aLeft = programme (512, 997.0, 0.3), aRight = programme (512, 1499.0, 0.2);
    const auto bLeft = programme (512, 211.0, 0.5), bRight = programme (512, 3001.0, 0.1);
    KWeightingFilter a, b;
    a.setDesignRate (rate);
    b.setDesignRate (rate);
    std::array<double, 4> sums {};
    for (auto _ : state)
    {
        KWeightingFilter::filterAndSumSquaresPair (a, aLeft.data(), aRight.data(), 19200.0, b, bLeft.data(),
            bRight.data(), 19200.0, 512, sums);
        benchmark::DoNotOptimize (sums);
    }
    KWeightingFilter::useWideVectors (true);
    KWeightingFilter::useAvx512 (true);
    setRealTimeCounter (state, 512.0 / rate);
}
BENCHMARK (KWeightingPairBlock512)->ArgsProduct ({ { 48000, 44100 }, { 0, 1, 2 } })->Unit (benchmark::kMicrosecond);

// Two meter pairs' weighting in one pass (eight channels, as two shadows' meters run), the
// same args; its time beside twice the pair's shows what the pass saves.
void KWeightingFourBlock512 (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const auto form = state.range (1);
    KWeightingFilter::useWideVectors (form > 0);
    KWeightingFilter::useAvx512 (form > 1);
    const std::vector<float> channels[8] { programme (512, 997.0, 0.3), programme (512, 1499.0, 0.2),
        programme (512, 211.0, 0.5), programme (512, 3001.0, 0.1), programme (512, 499.0, 0.3),
        programme (512, 1201.0, 0.2), programme (512, 307.0, 0.4), programme (512, 2503.0, 0.1) };
    KWeightingFilter filter[4];
    for (auto& f : filter)
        f.setDesignRate (rate);
    KWeightingFilter* const filters[4] { &filter[0], &filter[1], &filter[2], &filter[3] };
    const float* const left[4] { channels[0].data(), channels[2].data(), channels[4].data(), channels[6].data() };
    const float* const right[4] { channels[1].data(), channels[3].data(), channels[5].data(), channels[7].data() };
    const double divisors[4] { 19200.0, 19200.0, 19200.0, 19200.0 };
    for (auto _ : state)
    {
        std::array<double, 8> sums {};
        KWeightingFilter::filterAndAddSquaresFour (filters, left, right, divisors, 512, sums);
        benchmark::DoNotOptimize (sums);
    }
    KWeightingFilter::useWideVectors (true);
    KWeightingFilter::useAvx512 (true);
    setRealTimeCounter (state, 512.0 / rate);
}
BENCHMARK (KWeightingFourBlock512)->ArgsProduct ({ { 48000, 44100 }, { 0, 1, 2 } })->Unit (benchmark::kMicrosecond);

void KWeightingBlock512 (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const auto left = programme (512, 997.0, 0.3), right = programme (512, 1499.0, 0.2);
    KWeightingFilter filter;
    filter.setDesignRate (rate);
    for (auto _ : state)
    {
        double sumLeft = 0.0, sumRight = 0.0;
        filter.filterAndSumSquares (left.data(), right.data(), 512, 19200.0, sumLeft, sumRight);
        benchmark::DoNotOptimize (sumLeft);
        benchmark::DoNotOptimize (sumRight);
    }
    setRealTimeCounter (state, 512.0 / rate);
}
BENCHMARK (KWeightingBlock512)->Arg (48000)->Arg (44100)->Unit (benchmark::kMicrosecond);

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
