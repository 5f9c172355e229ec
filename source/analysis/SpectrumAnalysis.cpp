/*
 * Turns a stream of stereo pairs into smoothed levels on a logarithmic frequency axis. Pairs
 * gather in two buffers of hop samples, and the pair that fills them runs the whole analysis
 * inside its own pushSample call: window, two transforms, then for each channel the magnitudes,
 * their interpolation at the points and the smoothing. The window gain and the bin positions are
 * tables derived from size, window type and rate, so changing one of these has to rebuild what
 * depends on it before the next frame.
 */
#include "analysis/SpectrumAnalysis.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

// Averaging keeps the 0.3 of its member initialiser until setAveragingTime is called; only attack
// and release are derived from times here.
SpectrumAnalysis::SpectrumAnalysis()
{
    setAttackTime (0.01f);
    setReleaseTime (0.2f);
    allocateForSize();
    for (auto& l : levels)
        std::fill (l.begin(), l.end(), floorDb);
}

SpectrumAnalysis::~SpectrumAnalysis() = default;

float SpectrumAnalysis::overlapFor (int fftSize) noexcept
{
    switch (fftSize)
    {
        case 4096:
            return 0.6f;
        case 8192:
            return 0.65f;
        case 16384:
            return 0.85f;
        default:
            return 0.25f;
    }
}

// The number of new samples per frame: 2048 gives 0.75 x 2048 = 1536, and 16384 gives 0.15 x 16384
// = 2457.6, rounded to 2458.
int SpectrumAnalysis::hopSizeFor (int fftSize) noexcept
{
    return (int) std::lround ((1.0f - overlapFor (fftSize)) * (float) fftSize);
}

float SpectrumAnalysis::sizeBoostFor (int fftSize) noexcept
{
    return fftSize <= 2048 ? 1.0f : fftSize <= 8192 ? 2.0f
                                                    : 12.0f;
}

// The share of the remaining distance covered in one step of 1/60 s: 0.2 s gives 1 - exp(-1 / 12),
// about 0.08, and 0.01 s about 0.81. A time of 0 gives 1, an immediate jump.
float SpectrumAnalysis::coefficientFor (float seconds) noexcept
{
    return 1.0f - std::exp (-1.0f / (seconds * 60.0f));
}

void SpectrumAnalysis::setAveragingTime (float seconds)
{
    averagingCoefficient = coefficientFor (seconds);
}

void SpectrumAnalysis::setAttackTime (float seconds)
{
    attackCoefficient = coefficientFor (seconds);
}

void SpectrumAnalysis::setReleaseTime (float seconds)
{
    releaseCoefficient = coefficientFor (seconds);
}

float SpectrumAnalysis::getPointFrequency (int k) const noexcept
{
    return 20.0f * std::pow (1000.0f, (float) k / (float) getPointCount());
}

bool SpectrumAnalysis::setFftOrder (int newOrder, int newWindowType)
{
    if (newOrder == order || newOrder < minOrder || newOrder > maxOrder)
        return false;

    const auto oldLevels = levels;
    order = newOrder;
    size = 1 << order;
    windowType = newWindowType;
    allocateForSize();

    // Point k keeps the old point k's level.
    for (int c = 0; c < numChannels; ++c)
    {
        auto& l = levels[(size_t) c];
        std::fill (l.begin(), l.end(), floorDb);
        // From order 11 to 12, the 1024 old levels fill points 0 to 1023 and points 1024 to 2047
        // stay at the floor; a smaller size drops the levels beyond its last point.
        std::copy_n (oldLevels[(size_t) c].begin(), std::min (l.size(), oldLevels[(size_t) c].size()), l.begin());
    }
    return true;
}

// Order and size must be set before this runs, and hop before the input buffers, whose length it
// is. The write position goes back to 0 because it may lie beyond the end of a shorter hop.
void SpectrumAnalysis::allocateForSize()
{
    fft = std::make_unique<RealFft> (order);
    hop = hopSizeFor (size);
    inputLeft.assign ((size_t) hop, 0.0f);
    inputRight.assign ((size_t) hop, 0.0f);
    frame.assign ((size_t) size, 0.0f);
    binsLeft.assign ((size_t) size / 2 + 1, {});
    binsRight.assign ((size_t) size / 2 + 1, {});
    magnitudes.assign ((size_t) size / 2 + 1, 0.0f);
    for (auto& l : levels)
        l.resize ((size_t) size / 2, floorDb);
    writePosition = 0;
    rebuildWindow();
    rebuildBinPositions();
}

void SpectrumAnalysis::setWindowType (int newWindowType)
{
    windowType = newWindowType;
    rebuildWindow();
}

void SpectrumAnalysis::rebuildWindow()
{
    using W = juce::dsp::WindowingFunction<float>;
    const auto method = windowType >= 0 && windowType < (int) W::numWindowingMethods ? (W::WindowingMethod) windowType : W::hann;
    window.assign ((size_t) size, 0.0f);
    W::fillWindowingTables (window.data(), (size_t) size, method, true, 0.0f);

    double sumOfSquares = 0.0;
    for (auto w : window)
        sumOfSquares += (double) w * (double) w;

    const auto o = overlapFor (size);
    const auto n = (float) size;
    // A rectangular window of 2048 ones has a sum of squares of 2048, so the gain is 1 / 1.5625 x
    // 4096 / 2048 = 1.28. The lower bound on the sum prevents a division by zero.
    windowGain = (float) ((1.0 / ((1.0 + o) * (1.0 + o))) * ((double) n / 1024.0 * (double) n) / std::max (sumOfSquares, 1.0e-12));
}

void SpectrumAnalysis::setSampleRate (double sampleRate)
{
    if (sampleRate > 0.0 && sampleRate != rate)
    {
        rate = sampleRate;
        rebuildBinPositions();
    }
}

void SpectrumAnalysis::rebuildBinPositions()
{
    const auto points = getPointCount();
    pointBin.assign ((size_t) points, -1);
    pointFraction.assign ((size_t) points, 0.0f);
    const auto binWidth = (float) (rate / (double) size);
    const auto nyquist = rate * 0.5;

    for (int k = 0; k < points; ++k)
    {
        const auto f = getPointFrequency (k);
        if (f < 0.0f || (double) f >= nyquist)
            continue;

        // At 44100 Hz and size 2048 a bin is 21.53 Hz wide, so point 512 (632.5 Hz) lies at 29.37:
        // bin 29, fraction 0.37. The limit of size / 2 - 1 keeps bin b + 1, which updateChannel
        // also reads, inside the magnitudes.
        const auto x = f / binWidth;
        const auto b = std::min ((int) x, size / 2 - 1);
        pointBin[(size_t) k] = b;
        pointFraction[(size_t) k] = x - (float) b;
    }
}

void SpectrumAnalysis::clear() noexcept
{
    for (auto& l : levels)
        std::fill (l.begin(), l.end(), floorDb);
    writePosition = 0;
}

void SpectrumAnalysis::pushSample (float leftSample, float rightSample) noexcept
{
    inputLeft[(size_t) writePosition] = leftSample;
    inputRight[(size_t) writePosition] = rightSample;
    if (++writePosition >= hop)
    {
        analyseFrame();
        writePosition = 0;
    }
}

void SpectrumAnalysis::analyseFrame() noexcept
{
    const auto g = windowGain;
    // The transform leaves its input alone and both channels overwrite just the first hop samples,
    // so clearing the tail once serves both.
    std::fill (frame.begin() + hop, frame.end(), 0.0f);

    for (int i = 0; i < hop; ++i)
        frame[(size_t) i] = inputLeft[(size_t) i] * window[(size_t) i] * g;
    fft->forward (frame.data(), binsLeft.data());

    for (int i = 0; i < hop; ++i)
        frame[(size_t) i] = inputRight[(size_t) i] * window[(size_t) i] * g;
    fft->forward (frame.data(), binsRight.data());

    for (int c = 0; c < numChannels; ++c)
        updateChannel (c);
    ++framesAnalysed;
}

// Needs the bins of both transforms. The magnitudes are scratch space that the next channel
// overwrites, so a channel's levels must be finished before the call returns.
void SpectrumAnalysis::updateChannel (int channel) noexcept
{
    const auto half = size / 2;
    const auto scale = 2.0f / (float) size * sizeBoostFor (size);

    for (int j = 0; j <= half; ++j)
    {
        const auto l = binsLeft[(size_t) j];
        const auto r = binsRight[(size_t) j];
        std::complex<float> x;
        switch (channel)
        {
            case left:
                x = l;
                break;
            case right:
                x = r;
                break;
            case sides:
                x = (l - r) * 0.5f;
                break;
            default: // stereo and mid
                x = (l + r) * 0.5f;
                break;
        }
        magnitudes[(size_t) j] = std::abs (x) * scale;
    }
    // The factor 2 in the scale stands for the mirrored negative frequency, which bin 0 does not
    // have.
    magnitudes[0] *= 0.5f;
    magnitudes[(size_t) half - 1] *= 0.5f;
    magnitudes[(size_t) half] *= 0.5f;

    const auto a = averagingCoefficient;
    auto* level = levels[(size_t) channel].data();
    const auto points = getPointCount();
    constexpr float dbToLog = 0.05f * 2.302585093f; // 10^(x / 20) = exp(x ln10 / 20)

    for (int k = 0; k < points; ++k)
    {
        const auto b = pointBin[(size_t) k];
        auto m = 0.0f;
        // A point at or above half the rate has no bin; its magnitude stays 0, so its level falls
        // to the floor at the release speed.
        if (b >= 0)
        {
            const auto r = pointFraction[(size_t) k];
            m = (1.0f - r) * magnitudes[(size_t) b] + r * magnitudes[(size_t) b + 1];
        }

        auto s = level[k];
        // Averaging works on linear magnitudes, so the stored dB level is converted back first.
        // The floor counts as exactly 0, not as 0.00001.
        const auto p = s > floorDb ? std::exp (s * dbToLog) : 0.0f;
        const auto t = (1.0f - a) * p + a * m;
        // Written so that a NaN from a non-finite input reads as silence instead of poisoning the level.
        const auto u = ! (t > 0.0f) ? floorDb : std::clamp (20.0f * std::log10 (t), floorDb, 0.0f);
        // With a = 0.3, a magnitude of 0.1 on a level at the floor averages to 0.03, or -30.5 dB;
        // an attack coefficient of 0.81 then lifts the level from -100 to about -43.6 dB.
        s += (u - s) * (u > s ? attackCoefficient : releaseCoefficient);
        level[k] = s;
    }
}
