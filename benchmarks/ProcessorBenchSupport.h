#pragma once

#include "processor/YSRALimiterAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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

    juce::AudioBuffer<float> noise (2, framesPerSecond);
    juce::Random rng (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, rng.nextFloat() * 2.0f - 1.0f);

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
