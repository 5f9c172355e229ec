#pragma once

#include "processor/YSRALimiterAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace ProcessorBench
{
inline void setPlain (YSRALimiterAudioProcessor& p, const char* id, float value)
{
    auto* param = p.getParameters().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** The CPU time the calling thread has run, in seconds. */
inline double threadCpuSeconds() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** One second of the stereo noise every real-time measurement plays, the same on every call. */
inline juce::AudioBuffer<float> noiseSecond (int framesPerSecond)
{
    juce::AudioBuffer<float> noise (2, framesPerSecond);
    juce::Random rng (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, rng.nextFloat() * 2.0f - 1.0f);
    return noise;
}

/** Per-call CPU times of `runs` runs of one deterministic pass, reduced to each call's least
    time over the runs. An interrupt or the host taking the core lands on a call of one run at
    random and seldom on the same call of every run, so the least time is what the call costs
    itself: work the pass does at that call (a periodic update, a first use, a slow path on
    its values) is there in every run and survives; what happens once in the process and not
    once per run (the first use of code or of a table every instance shares) does not, and
    stays for the raw figures and page faults beside. `timeRun (r, times)` fills `times` with
    run r's calls. Reports, after the first second (`firstCall` on), the worst least time over
    the mean least time, the worst one in microseconds, where it starts in seconds, and how
    many calls are over six times the mean, under `prefix`. */
template <typename TimeRun>
inline void reportMinOverRuns (benchmark::State& state, const std::string& prefix, int runs, size_t calls, size_t firstCall,
    double secondsPerCall, TimeRun&& timeRun)
{
    std::vector<double> least (calls, 0.0), times (calls, 0.0);
    for (int r = 0; r < runs; ++r)
    {
        timeRun (r, times);
        for (size_t c = 0; c < calls; ++c)
            least[c] = r == 0 ? times[c] : std::min (least[c], times[c]);
    }
    if (firstCall >= calls)
        return;
    double total = 0.0, worst = 0.0;
    size_t worstCall = firstCall;
    for (size_t c = firstCall; c < calls; ++c)
    {
        total += least[c];
        if (least[c] > worst)
        {
            worst = least[c];
            worstCall = c;
        }
    }
    const auto mean = total / (double) (calls - firstCall);
    size_t over = 0;
    for (size_t c = firstCall; c < calls; ++c)
        over += least[c] > 6.0 * mean ? 1 : 0;
    state.counters[prefix + "WorstCallCpuOverMean"] = mean > 0.0 ? worst / mean : 0.0;
    state.counters[prefix + "WorstCallCpuMicroseconds"] = worst * 1.0e6;
    state.counters[prefix + "WorstCallAtSecond"] = (double) worstCall * secondsPerCall;
    state.counters[prefix + "CallsOverSixTimesMean"] = (double) over;
    state.counters[prefix + "Runs"] = runs;
}

/** A prepared processor and what it runs with (a display consumer, say), which goes first. */
struct Instance
{
    std::unique_ptr<YSRALimiterAudioProcessor> processor;
    std::shared_ptr<void> extras;
};

/** The processor's own worst call, with the core's noise left out: `runs` fresh processors from
    `make` (identical settings, prepared), each over the same `seconds` of noise in blocks of
    `block` frames, every call timed by the thread's CPU clock, reduced as reportMinOverRuns
    does under "minOverRuns". Every processor lives to the end, so no run gets memory an
    earlier run touched. The most page faults of one run after its first second beside. */
template <typename Make>
inline void measureOwnWorstCall (benchmark::State& state, Make&& make, double rate, int block, int seconds, int runs = 5)
{
    const auto framesPerSecond = (int) rate;
    const auto blocksPerSecond = framesPerSecond / block;
    const auto noise = noiseSecond (framesPerSecond);
    juce::AudioBuffer<float> second (2, framesPerSecond);
    juce::AudioBuffer<float> view;
    juce::MidiBuffer midi;
    std::vector<Instance> instances;
    instances.reserve ((size_t) runs);
    long mostFaults = 0;

    reportMinOverRuns (state, "minOverRuns", runs, (size_t) seconds * (size_t) blocksPerSecond, (size_t) blocksPerSecond,
        block / rate,
        [&] (int, std::vector<double>& times)
        {
            instances.push_back (make());
            auto& p = *instances.back().processor;
            rusage before {}, after {};
            getrusage (RUSAGE_THREAD, &before);
            size_t call = 0;
            for (int s = 0; s < seconds; ++s)
            {
                if (s == 1)
                    getrusage (RUSAGE_THREAD, &before);
                second.makeCopyOf (noise, true);
                for (int b = 0; b < blocksPerSecond; ++b)
                {
                    float* channels[2] = { second.getWritePointer (0, b * block), second.getWritePointer (1, b * block) };
                    view.setDataToReferTo (channels, 2, block);
                    const auto callStart = threadCpuSeconds();
                    p.processBlock (view, midi);
                    times[call++] = threadCpuSeconds() - callStart;
                }
                benchmark::DoNotOptimize (second.getReadPointer (0)[0]);
            }
            getrusage (RUSAGE_THREAD, &after);
            mostFaults = std::max (mostFaults, (after.ru_minflt - before.ru_minflt) + (after.ru_majflt - before.ru_majflt));
        });
    if (seconds > 1)
        state.counters["minOverRunsMostPageFaultsAfterFirstSecond"] = (double) mostFaults;
    instances.clear();
}

/** Runs a prepared processor over `seconds` of stereo noise in blocks of `block` frames per
    benchmark iteration and reports the real-time factor (audio seconds per processing second)
    and the mean time of one call in microseconds. Each call gets a view of the host's buffer,
    as a host hands one over, so nothing but the processor is timed per call.

    With `timeEachCall`, every call is also timed on its own and the worst call after the first
    second is reported, in microseconds and as a multiple of the mean call: by the wall clock,
    and in a second run by the thread's own CPU clock, which leaves out time the thread waited
    for a core (on a shared machine other programs put most of the wall-clock worst there). The
    second run also gives the worst over the second's blocks of each block's median call (the
    same noise plays every second) as a multiple of the mean, and the page faults after the
    first second: a processor's own slow calls show there, a core's random stalls do not. */
inline void measureRealTimeFactor (benchmark::State& state, YSRALimiterAudioProcessor& p, double rate, int block, int seconds,
    bool timeEachCall = false)
{
    using Clock = std::chrono::steady_clock;
    const auto framesPerSecond = (int) rate;
    const auto blocksPerSecond = framesPerSecond / block;

    const auto noise = noiseSecond (framesPerSecond);

    // A second of audio at a time, processed in place through views of its blocks.
    juce::AudioBuffer<float> second (2, framesPerSecond);
    juce::AudioBuffer<float> view;
    juce::MidiBuffer midi;
    double audioSeconds = 0.0, processingSeconds = 0.0, worstCallSeconds = 0.0;
    int64_t calls = 0;

    for (auto _ : state)
    {
        for (int s = 0; s < seconds; ++s)
        {
            second.makeCopyOf (noise, true);
            const auto start = Clock::now();
            auto callStart = start;
            for (int b = 0; b < blocksPerSecond; ++b)
            {
                float* channels[2] = { second.getWritePointer (0, b * block), second.getWritePointer (1, b * block) };
                view.setDataToReferTo (channels, 2, block);
                p.processBlock (view, midi);
                if (timeEachCall)
                {
                    const auto callEnd = Clock::now();
                    if (s > 0)
                        worstCallSeconds = std::max (worstCallSeconds, std::chrono::duration<double> (callEnd - callStart).count());
                    callStart = callEnd;
                }
            }
            processingSeconds += std::chrono::duration<double> (Clock::now() - start).count();
            benchmark::DoNotOptimize (second.getReadPointer (0)[0]);
        }
        audioSeconds += blocksPerSecond * block * seconds / rate;
        calls += (int64_t) blocksPerSecond * seconds;
    }

    const auto meanCallSeconds = calls > 0 ? processingSeconds / (double) calls : 0.0;
    state.counters["realTimeFactor"] = processingSeconds > 0.0 ? audioSeconds / processingSeconds : 0.0;
    state.counters["meanMicrosecondsPerCall"] = meanCallSeconds * 1.0e6;
    if (timeEachCall)
    {
        state.counters["worstCallMicroseconds"] = worstCallSeconds * 1.0e6;
        state.counters["worstCallOverMean"] = meanCallSeconds > 0.0 ? worstCallSeconds / meanCallSeconds : 0.0;

        // A run of its own: the CPU clock is a system call, kept out of the mean. Every second
        // plays the same noise, so a block of it that is slow every time (the processor's own
        // cost) shows in the median of its calls, where a core's own stalls (interrupts, the
        // host taking the core) at random calls do not; page faults are counted beside.
        double worstCpuSeconds = 0.0;
        std::vector<double> callSeconds ((size_t) std::max (0, seconds - 1) * (size_t) blocksPerSecond);
        rusage before {}, after {};
        getrusage (RUSAGE_THREAD, &before);
        for (int s = 0; s < seconds; ++s)
        {
            if (s == 1)
                getrusage (RUSAGE_THREAD, &before);
            second.makeCopyOf (noise, true);
            for (int b = 0; b < blocksPerSecond; ++b)
            {
                float* channels[2] = { second.getWritePointer (0, b * block), second.getWritePointer (1, b * block) };
                view.setDataToReferTo (channels, 2, block);
                const auto callStart = threadCpuSeconds();
                p.processBlock (view, midi);
                const auto callTime = threadCpuSeconds() - callStart;
                if (s > 0)
                {
                    worstCpuSeconds = std::max (worstCpuSeconds, callTime);
                    callSeconds[(size_t) (s - 1) * (size_t) blocksPerSecond + (size_t) b] = callTime;
                }
            }
            benchmark::DoNotOptimize (second.getReadPointer (0)[0]);
        }
        getrusage (RUSAGE_THREAD, &after);
        state.counters["worstCallCpuMicroseconds"] = worstCpuSeconds * 1.0e6;
        state.counters["worstCallCpuOverMean"] = meanCallSeconds > 0.0 ? worstCpuSeconds / meanCallSeconds : 0.0;

        double worstBlockSeconds = 0.0;
        std::vector<double> ofBlock ((size_t) std::max (0, seconds - 1));
        for (int b = 0; b < blocksPerSecond && ! ofBlock.empty(); ++b)
        {
            for (size_t s = 0; s < ofBlock.size(); ++s)
                ofBlock[s] = callSeconds[s * (size_t) blocksPerSecond + (size_t) b];
            std::nth_element (ofBlock.begin(), ofBlock.begin() + (std::ptrdiff_t) (ofBlock.size() / 2), ofBlock.end());
            worstBlockSeconds = std::max (worstBlockSeconds, ofBlock[ofBlock.size() / 2]);
        }
        state.counters["worstBlockMedianCpuOverMean"] = meanCallSeconds > 0.0 ? worstBlockSeconds / meanCallSeconds : 0.0;
        // A one-second run has no second after the first: its count would hold the first one's.
        if (seconds > 1)
            state.counters["pageFaultsAfterFirstSecond"] = (double) ((after.ru_minflt - before.ru_minflt) + (after.ru_majflt - before.ru_majflt));
    }
}
} // namespace ProcessorBench
