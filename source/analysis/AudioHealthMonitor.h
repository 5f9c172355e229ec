#pragma once

#include <atomic>
#include <cstdint>

namespace juce
{
template <typename Type>
class AudioBuffer;
}

/** Watches each processed block for a sudden drop to silence, samples above full scale and
    processing that took nearly the whole block duration.

    Fed on the audio thread (beginBlock, analyseBlock, endBlock); the optimisation panel reads
    the figures and clears them on the message thread. Every figure is an atomic. Flags stay set
    once raised until reset().
*/
class AudioHealthMonitor
{
public:
    static constexpr double silenceBeforeRms = 0.001;
    static constexpr double silenceRms = 1.0e-4;
    static constexpr double overrunFraction = 0.98;
    static constexpr double averagingCoefficient = 0.1;

    /** Audio thread: remembers when the block started. */
    void beginBlock() noexcept;

    /** Audio thread: the silence and full-scale tests on the processed block; returns anyIssue. */
    bool analyseBlock (const juce::AudioBuffer<float>& buffer) noexcept;

    /** The same tests on plain channel pointers. */
    bool analyseChannels (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Audio thread: block timing since beginBlock and the overrun test. */
    void endBlock (int samples, double sampleRateHz) noexcept;

    /** The timing and overrun test for a block that took elapsedMs. */
    void recordBlockTime (double elapsedMs, int samples, double sampleRateHz) noexcept;

    /** Message thread: clears the three counts and the four flags. */
    void reset() noexcept;

    std::atomic<bool> anyIssue { false };
    std::atomic<bool> dropout { false };
    std::atomic<bool> spike { false };
    std::atomic<bool> overrun { false };

    std::atomic<double> lastBlockMs { 0.0 };
    std::atomic<double> averageBlockMs { 0.0 };
    std::atomic<double> maximumBlockMs { 0.0 };
    std::atomic<double> loadPercent { 0.0 };

    std::atomic<int32_t> dropoutCount { 0 };
    std::atomic<int32_t> spikeCount { 0 };
    std::atomic<int32_t> overrunCount { 0 };

private:
    void updateAnyIssue() noexcept;

    int64_t blockStartTicks = 0;
    double previousBlockRms = silenceBeforeRms;
};
