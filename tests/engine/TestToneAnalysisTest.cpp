/*
 * Pins down the numbers the test-tone measurement rests on: the generated sine with its single
 * spike, the envelope and level helpers, and the window that analyse() cuts around the spike.
 * Expected positions are worked out in frames from the sample rate, so a changed duration or
 * threshold shows up as a shifted index. The first two window tests pass one generated signal as
 * both channels; the last builds two short channels by hand.
 */
#include "engine/TestToneAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace TestToneAnalysis;

TEST (TestToneSignal, FrequencyIsHeldToTheAudibleRange)
{
    EXPECT_EQ (clampFrequency (5.0f), 20.0f);
    EXPECT_EQ (clampFrequency (30000.0f), 20000.0f);
    EXPECT_EQ (clampFrequency (997.0f), 997.0f);
}

TEST (TestToneSignal, TwoSecondsWithTheSpikeOneSecondIn)
{
    EXPECT_EQ (frameCount (48000.0), 96000);
    EXPECT_EQ (spikeIndexFor (48000.0, 96000), 48000);
    EXPECT_EQ (frameCount (44100.0), 88200);
    // One frame leaves index 0 as the sole valid place for the spike.
    EXPECT_EQ (spikeIndexFor (0.4, 1), 0);

    const auto signal = makeSignal (1000.0f, 48000.0);
    ASSERT_EQ (signal.size(), 96000u);
    // Frame 48000 ends 1000 whole periods of 48 frames, where the sine is zero, so the level here
    // is the spike's alone.
    EXPECT_EQ (signal[48000], 1.2f);
    for (int i : { 0, 1, 12, 4799, 95999 })
        EXPECT_EQ (signal[(size_t) i], (float) (0.8 * std::sin (2.0 * M_PI * 1000.0 * i / 48000.0))) << i;
}

TEST (TestToneAnalysisMaths, RunningEnvelopeMatchesAPlainWindowedRms)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> samples (2000);
    for (auto& x : samples)
        x = dist (rng);

    const int window = 37;
    const auto envelope = runningRmsEnvelope (samples, window);
    for (size_t j = 0; j < samples.size(); ++j)
    {
        // Compares before subtracting, since size_t would wrap below zero. Until 37 samples exist
        // the mean covers those so far (36 at j = 35); j = 37 is the first to drop sample 0.
        const auto first = j + 1 >= (size_t) window ? j + 1 - (size_t) window : 0;
        double sum = 0.0;
        for (auto k = first; k <= j; ++k)
            sum += (double) samples[k] * samples[k];
        EXPECT_NEAR (envelope[j], std::sqrt (sum / (double) (j - first + 1)), 1.0e-5) << j;
    }
}

TEST (TestToneAnalysisMaths, MeanLevelFloorsAndEmptyRanges)
{
    const std::vector<float> values { 0.0f, 1.0f, 0.1f, 0.0f };
    // A start at or past the end counts as an empty range and gives -1000, far below the -100 dB
    // floor of a silent sample.
    EXPECT_DOUBLE_EQ (meanLevelDb (values, 2, 2), -1000.0);
    EXPECT_DOUBLE_EQ (meanLevelDb (values, 3, 1), -1000.0);
    // Here the end index is included: 0.0 is floored to -100 dB, 1.0 gives 0 dB and 0.1 gives -20
    // dB, a mean of -40 dB.
    EXPECT_NEAR (meanLevelDb (values, 0, 2), (-100.0 + 0.0 - 20.0) / 3.0, 1.0e-6);

    std::vector<float> bad { 1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -2.0f };
    zeroNonFinite (bad);
    EXPECT_EQ (bad, (std::vector<float> { 1.0f, 0.0f, 0.0f, -2.0f }));
}

TEST (TestToneAnalysisWindow, UnchangedSignalSettlesOnceTheSpikeLeavesTheEnvelope)
{
    // At 48 kHz: envelope 144 frames, settling run 240, tail 480. A 1 kHz sine repeats every
    // 48 frames, so its envelope is flat; the spike (on a zero crossing) lifts it by 0.13 dB
    // for 144 frames, then 240 frames within 0.1 dB settle it.
    const double fs = 48000.0;
    auto signal = makeSignal (1000.0f, fs);
    const auto result = analyse (signal, signal, fs, 48000);

    // The spike stays in the envelope for frames 48000 to 48143, the settling run is 48144 to
    // 48383, and the tail ends at 48863.
    EXPECT_EQ (result.windowEnd, 48000 + 144 + 239 + 480);
    EXPECT_EQ (result.windowStart, 48000 - 480); // the 10 ms minimum pre-roll
    EXPECT_FLOAT_EQ (result.peakLeft, 1.2f);
    EXPECT_EQ (result.peakIndexLeft, 48000);
    EXPECT_EQ (result.peakIndexRight, 48000);
    EXPECT_EQ (result.spikeIndex, 48000);
    EXPECT_EQ (result.sampleRate, fs);
    EXPECT_EQ (result.processedLeft.size(), 96000u);
}

TEST (TestToneAnalysisWindow, ASignalThatNeverSettlesGetsTheFallbackWindow)
{
    const double fs = 48000.0;
    auto signal = makeSignal (1000.0f, fs);
    // Silence has a flat envelope too, so flatness alone must not count as settled.
    std::fill (signal.begin() + 48001, signal.end(), 0.0f);
    const auto result = analyse (signal, signal, fs, 48000);

    // The fallback is 200 ms after the spike; 2107 / (2107 + 9600) gives the 18 % before it.
    EXPECT_EQ (result.windowEnd, 48000 + 9600);
    EXPECT_EQ (result.windowStart, 48000 - 2107); // 18 % of the window before the spike
}

TEST (TestToneAnalysisWindow, PeaksTakeTheFirstLargestFrameAndSilenceHasNone)
{
    std::vector<float> left (100, 0.0f), right (100, 0.0f);
    // Two equal magnitudes of opposite sign: the earlier frame wins, and the peak is reported
    // without its sign.
    left[10] = -0.5f;
    left[20] = 0.5f;
    left[30] = std::numeric_limits<float>::quiet_NaN();

    const auto result = analyse (left, right, 100.0, 50);
    EXPECT_FLOAT_EQ (result.peakLeft, 0.5f);
    EXPECT_EQ (result.peakIndexLeft, 10);
    EXPECT_EQ (result.peakRight, 0.0f);
    EXPECT_EQ (result.peakIndexRight, -1);
    EXPECT_EQ (result.processedLeft[30], 0.0f);
    EXPECT_LE (result.windowEnd, 99);
    EXPECT_GE (result.windowStart, 0);
}
