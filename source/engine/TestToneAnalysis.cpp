/*
 * Builds a sine with a single spike in it and examines the processed result. analyse cleans both
 * channels, finds their peaks, then turns them into short RMS envelopes. The level just before the
 * spike serves as reference, and the scan from the spike onwards looks for the place where the
 * envelope returns to it. That place sets the end of the display window, and the distance from the
 * spike to it sets the start.
 */
#include "engine/TestToneAnalysis.h"

#include <algorithm>
#include <cmath>

namespace TestToneAnalysis
{
namespace
{
    int roundToInt (double x) noexcept
    {
        return (int) std::lround (x);
    }

    double levelDb (double x) noexcept
    {
        // The inner floor keeps log10 away from 0; the outer one decides the result, as 1e-7 alone
        // would give -140 dB.
        return std::max (-100.0, 20.0 * std::log10 (std::max (x, 1.0e-7)));
    }

    void findPeak (const std::vector<float>& samples, float& peak, int32_t& index) noexcept
    {
        peak = 0.0f;
        index = -1;
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const auto magnitude = std::abs (samples[i]);
            // The strict comparison keeps the first of several equal peaks, and leaves the index
            // at -1 for an all-zero or empty signal.
            if (magnitude > peak)
            {
                peak = magnitude;
                index = (int32_t) i;
            }
        }
    }
} // namespace

float clampFrequency (float frequencyHz) noexcept
{
    return std::clamp (frequencyHz, 20.0f, 20000.0f);
}

int frameCount (double sampleRate) noexcept
{
    return std::max (0, roundToInt (2.0 * sampleRate));
}

int spikeIndexFor (double sampleRate, int numFrames) noexcept
{
    // With no frames the upper bound becomes 0 rather than -1, so the clamp range stays valid. At
    // 44100 Hz the signal has 88200 frames and the spike is at 44100.
    return std::clamp (roundToInt (sampleRate), 0, std::max (0, numFrames - 1));
}

std::vector<float> makeSignal (float frequencyHz, double sampleRate)
{
    const auto n = frameCount (sampleRate);
    const auto f = (double) clampFrequency (frequencyHz);
    std::vector<float> signal ((size_t) n);

    for (int i = 0; i < n; ++i)
        signal[(size_t) i] = (float) (0.8 * std::sin (2.0 * M_PI * f * i / sampleRate));

    if (n > 0)
        signal[(size_t) spikeIndexFor (sampleRate, n)] = 1.2f;
    return signal;
}

std::vector<float> runningRmsEnvelope (const std::vector<float>& samples, int window)
{
    window = std::max (1, window);
    std::vector<float> envelope (samples.size());
    double sum = 0.0;

    for (size_t j = 0; j < samples.size(); ++j)
    {
        sum += (double) samples[j] * samples[j];
        // Takes out the sample that has just left the window: with a window of 3, frame 3 drops
        // sample 0.
        if (j >= (size_t) window)
            sum -= (double) samples[j - (size_t) window] * samples[j - (size_t) window];

        const auto count = std::min (j + 1, (size_t) window);
        // Rounding in the running sum can leave a tiny negative residue after loud passages.
        envelope[j] = (float) std::sqrt (std::max (0.0, sum) / (double) count);
    }
    return envelope;
}

void zeroNonFinite (std::vector<float>& samples) noexcept
{
    for (auto& x : samples)
        if (! std::isfinite (x))
            x = 0.0f;
}

double meanLevelDb (const std::vector<float>& values, int start, int end)
{
    if (start >= end)
        return -1000.0;

    double sum = 0.0;
    for (int i = start; i <= end; ++i)
        sum += levelDb (values[(size_t) i]);
    return sum / (double) (end - start + 1);
}

TestToneResult analyse (std::vector<float> left, std::vector<float> right, double fs, int spikeIndex)
{
    TestToneResult result;
    // Must come before the envelopes: one NaN would stay in the running sum for all later frames.
    zeroNonFinite (left);
    zeroNonFinite (right);

    // The shorter channel bounds every index used on both envelopes.
    const auto n = (int) std::min (left.size(), right.size());
    result.sampleRate = fs;
    result.spikeIndex = spikeIndex;
    findPeak (left, result.peakLeft, result.peakIndexLeft);
    findPeak (right, result.peakRight, result.peakIndexRight);

    if (n > 0)
    {
        const auto envelopeWindow = std::max (8, roundToInt (fs * 0.003));
        const auto eL = runningRmsEnvelope (left, envelopeWindow);
        const auto eR = runningRmsEnvelope (right, envelopeWindow);

        // Reference: the level just before the spike.
        const auto pre = std::max (32, roundToInt (fs * 0.05));
        const auto a = std::min (std::max (0, spikeIndex - pre), n - 1);
        // A spike at frame 0 or 1 has nothing usable before it, so a equals b and the reference
        // becomes -1000. No level, floored at -100, can come near that, and the scan ends in the
        // fallback.
        const auto b = std::min (spikeIndex < 2 ? 0 : spikeIndex - 1, n - 1);
        const auto reference = a < b ? (meanLevelDb (eL, a, b) + meanLevelDb (eR, a, b)) / 2.0 : -1000.0;

        // Settled once the level stays within 0.1 dB of the reference for a run of frames.
        const auto run = std::max (8, roundToInt (fs * 0.005));
        const auto span = roundToInt (fs * 0.3);
        const auto fallback = roundToInt (fs * 0.2);
        const auto tail = std::max (8, roundToInt (fs * 0.01));
        // This end stands when the signal stops in the middle of a run still too short to count as
        // settled.
        auto end = std::min (spikeIndex + span, n - 1);
        int count = 0;

        for (int j = std::max (0, spikeIndex); j < n; ++j)
        {
            const auto level = levelDb (((double) eL[(size_t) j] + eR[(size_t) j]) / 2.0);
            if (std::abs (level - reference) <= 0.1)
            {
                if (++count >= run)
                {
                    end = std::min (n - 1, j + tail);
                    break;
                }
            }
            else
            {
                count = 0;
            }
        }

        // No run was open at the last frame, so the window ends 0.2 s after the spike, or at the
        // last frame if that is sooner.
        if (count == 0)
            end = std::min (spikeIndex + std::min (span, fallback), n - 1);

        // The spike sits at 18 % of the window.
        const auto distance = std::max (1, end - spikeIndex);
        // Solves before / (before + after) = 0.18. At 44100 Hz with the 8820-frame fallback, r is
        // 1936, and the window runs from 42164 to 52920.
        const auto r = roundToInt (distance * 0.18 / 0.82);
        const auto s = roundToInt (fs * 0.01);
        // The lead-in is held between 10 ms and 150 ms, so the 18 % share gives way for very short
        // or very long distances.
        const auto preRoll = r < s ? s : std::min (r, roundToInt (fs * 0.15));

        result.windowStart = std::max (0, spikeIndex - preRoll);
        result.windowEnd = end;
    }

    // Moved only now, since the peaks and envelopes above still read these vectors.
    result.processedLeft = std::move (left);
    result.processedRight = std::move (right);
    return result;
}
} // namespace TestToneAnalysis
