#pragma once

#include <cstdint>
#include <vector>

/** What an off-line test-tone run hands back to the editor: the processed signal, its peaks and
    a display window around the spike that ends where the signal has settled. */
struct TestToneResult
{
    std::vector<float> processedLeft, processedRight;
    double sampleRate = 0.0;
    float peakLeft = 0.0f, peakRight = 0.0f;
    float signalSeconds = 2.0f;
    int32_t peakIndexLeft = -1, peakIndexRight = -1;
    int32_t windowStart = 0, windowEnd = 0;
    int32_t spikeIndex = 0;
};

/** The test signal and the analysis of its processed form. Pure functions, any thread. */
namespace TestToneAnalysis
{
/** The played frequency: the request held to 20 Hz .. 20 kHz. */
float clampFrequency (float frequencyHz) noexcept;

/** Frames of the two-second signal at a rate. */
int frameCount (double sampleRate) noexcept;

/** The spike's frame: one second in, within the signal. */
int spikeIndexFor (double sampleRate, int numFrames) noexcept;

/** 0.8-amplitude sine (computed in double) with one 1.2 sample at the spike. */
std::vector<float> makeSignal (float frequencyHz, double sampleRate);

/** Per frame, the RMS of the last min(j + 1, window) samples, from a running sum. */
std::vector<float> runningRmsEnvelope (const std::vector<float>& samples, int window);

/** Every non-finite value becomes 0. */
void zeroNonFinite (std::vector<float>& samples) noexcept;

/** Mean of the dB levels (floored at -100) over start .. end inclusive; -1000 when start >= end. */
double meanLevelDb (const std::vector<float>& values, int start, int end);

/** Fills the peaks, the spike and the display window from the processed channels, which it
    takes over (after zeroing non-finite values). */
TestToneResult analyse (std::vector<float> left, std::vector<float> right, double sampleRate, int spikeIndex);
} // namespace TestToneAnalysis
