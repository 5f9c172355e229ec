/*
 * Turns each audio block into health figures: a fall into silence, samples beyond full scale, and
 * processing time against the block's own duration. The signal tests and the timing test run
 * independently and meet in anyIssue, which is recomputed from the three sticky flags. endBlock
 * measures from the tick stored by beginBlock, so the two must bracket the processing. The silence
 * test also needs the level of the block before, carried over in a plain member.
 */
#include "analysis/AudioHealthMonitor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

void AudioHealthMonitor::beginBlock() noexcept
{
    blockStartTicks = juce::Time::getHighResolutionTicks();
}

bool AudioHealthMonitor::analyseBlock (const juce::AudioBuffer<float>& buffer) noexcept
{
    return analyseChannels (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

bool AudioHealthMonitor::analyseChannels (const float* const* channels, int numChannels, int numSamples) noexcept
{
    double sumOfSquares = 0.0;
    const int channelCount = channels != nullptr ? std::max (numChannels, 0) : 0;
    const int sampleCount = std::max (numSamples, 0);

    for (int c = 0; c < channelCount; ++c)
        for (int i = 0; i < sampleCount; ++i)
            sumOfSquares += (double) channels[c][i] * (double) channels[c][i];

    // With no samples this is 0 / 0: not a number, which keeps the next block from counting as
    // a drop into silence.
    const double rms = std::sqrt (sumOfSquares / (double) (channelCount * sampleCount));

    // Two thresholds make this an abrupt fall: 0.5 then 0.00005 counts, but 0.5, 0.0005, 0 does
    // not, because 0.0005 is not above 0.001. The starting level equals the threshold, so a silent
    // first block does not count either.
    if (previousBlockRms > silenceBeforeRms && rms < silenceRms)
    {
        dropout.store (true, std::memory_order_relaxed);
        dropoutCount.fetch_add (1, std::memory_order_relaxed);
    }
    previousBlockRms = rms;

    bool clipped = false;
    // Exactly 1.0 passes, and the search ends at the first hit, so a block adds at most one to the
    // count.
    for (int c = 0; c < channelCount && ! clipped; ++c)
        for (int i = 0; i < sampleCount; ++i)
            if (std::abs (channels[c][i]) > 1.0f)
            {
                clipped = true;
                break;
            }

    if (clipped)
    {
        spike.store (true, std::memory_order_relaxed);
        spikeCount.fetch_add (1, std::memory_order_relaxed);
    }

    // A flag raised by an earlier block, overrun included, still makes this return true until
    // reset().
    updateAnyIssue();
    return anyIssue.load (std::memory_order_relaxed);
}

void AudioHealthMonitor::endBlock (int samples, double sampleRateHz) noexcept
{
    const auto ticks = juce::Time::getHighResolutionTicks() - blockStartTicks;
    recordBlockTime (juce::Time::highResolutionTicksToSeconds (ticks) * 1000.0, samples, sampleRateHz);
}

void AudioHealthMonitor::recordBlockTime (double t, int samples, double sampleRateHz) noexcept
{
    lastBlockMs.store (t, std::memory_order_relaxed);
    const double average = averageBlockMs.load (std::memory_order_relaxed);
    // Starts from 0, so a first block of 10 ms gives an average of 1 ms.
    averageBlockMs.store ((1.0 - averagingCoefficient) * average + averagingCoefficient * t, std::memory_order_relaxed);
    maximumBlockMs.store (std::max (maximumBlockMs.load (std::memory_order_relaxed), t), std::memory_order_relaxed);

    // 512 samples at 48000 Hz last about 10.67 ms, so the overrun flag rises from about 10.45 ms.
    const double durationMs = samples * 1000.0 / sampleRateHz;
    // A block of no samples (or an unusable rate) has no duration to load or overrun.
    if (! (durationMs > 0.0) || ! std::isfinite (durationMs))
        return;

    loadPercent.store (t / durationMs * 100.0, std::memory_order_relaxed);

    if (t >= overrunFraction * durationMs)
    {
        overrun.store (true, std::memory_order_relaxed);
        overrunCount.fetch_add (1, std::memory_order_relaxed);
        updateAnyIssue();
    }
}

// The timing figures and the previous block's level keep their values.
void AudioHealthMonitor::reset() noexcept
{
    dropoutCount.store (0, std::memory_order_relaxed);
    spikeCount.store (0, std::memory_order_relaxed);
    overrunCount.store (0, std::memory_order_relaxed);
    dropout.store (false, std::memory_order_relaxed);
    spike.store (false, std::memory_order_relaxed);
    overrun.store (false, std::memory_order_relaxed);
    anyIssue.store (false, std::memory_order_relaxed);
}

void AudioHealthMonitor::updateAnyIssue() noexcept
{
    anyIssue.store (dropout.load (std::memory_order_relaxed) || spike.load (std::memory_order_relaxed)
                        || overrun.load (std::memory_order_relaxed),
        std::memory_order_relaxed);
}
