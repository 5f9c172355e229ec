#pragma once

#include "analysis/RealFft.h"

#include <array>
#include <complex>
#include <memory>
#include <vector>

/** The spectrum analyser's analysis: stereo pairs in, five channels of smoothed levels (dB,
    -100 .. 0) out, on P = N / 2 points spaced logarithmically from 20 Hz to just below 20 kHz.

    Channels: 0 stereo and 3 mid ((L + R) / 2), 1 left, 2 right, 4 sides ((L - R) / 2). Only L and
    R are transformed; the transform is linear, so the other channels' bins are their sums and
    differences. A frame is analysed every hop samples and holds the hop newest samples followed
    by zeros; the level constants are set for exactly that framing. The window gain and each
    point's bin position are computed only when the size, the window or the rate change.

    Message thread (or any one thread); nothing here allocates after a size change.
*/
class SpectrumAnalysis
{
public:
    static constexpr int numChannels = 5;
    static constexpr int minOrder = 10; // 1024 points
    static constexpr int maxOrder = 14; // 16384 points
    static constexpr float floorDb = -100.0f;

    enum Channel
    {
        stereo = 0,
        left,
        right,
        mid,
        sides
    };

    SpectrumAnalysis();
    ~SpectrumAnalysis();

    /** Changes the size (orders 10 to 14) and the window. The same order changes nothing, not
        even the window; another order keeps each point's level and restarts the frame empty.
        Returns true when the size changed. */
    bool setFftOrder (int order, int windowType);

    /** 0 rectangular, 1 triangular, 2 Hann, 3 Hamming, 4 Blackman, 5 Blackman-Harris, 6 flat top,
        7 Kaiser (beta 0, so the same table as rectangular); anything else is Hann. */
    void setWindowType (int windowType);

    /** The rate the pairs come at; the frequency axis follows it. Ignored unless above 0. */
    void setSampleRate (double sampleRate);

    /** Time constants in seconds, each turned into the per-frame 1 - exp(-1 / (60 t)). */
    void setAveragingTime (float seconds);
    void setAttackTime (float seconds);
    void setReleaseTime (float seconds);

    /** All levels to -100 dB and an empty frame. */
    void clear() noexcept;

    /** An empty frame, levels kept: the pairs that follow do not join those before them. */
    void restartFrame() noexcept { writePosition = 0; }

    /** One pair; analyses a frame when hop pairs have gathered. */
    void pushSample (float leftSample, float rightSample) noexcept;

    int getFftOrder() const noexcept { return order; }
    int getFftSize() const noexcept { return size; }
    int getPointCount() const noexcept { return size / 2; }
    int getHopSize() const noexcept { return hop; }
    int getWritePosition() const noexcept { return writePosition; }
    int getWindowType() const noexcept { return windowType; }
    double getSampleRate() const noexcept { return rate; }
    float getWindowGain() const noexcept { return windowGain; }
    float getAveragingCoefficient() const noexcept { return averagingCoefficient; }
    float getAttackCoefficient() const noexcept { return attackCoefficient; }
    float getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    long long getFramesAnalysed() const noexcept { return framesAnalysed; }

    /** The point count's levels of a channel, dB. */
    const float* getLevels (int channel) const noexcept { return levels[(size_t) channel].data(); }

    /** Frequency of point k: 20 x 1000^(k / P) Hz. */
    float getPointFrequency (int k) const noexcept;

    static float overlapFor (int fftSize) noexcept;
    static int hopSizeFor (int fftSize) noexcept;
    static float sizeBoostFor (int fftSize) noexcept;
    static float coefficientFor (float seconds) noexcept;

private:
    void allocateForSize();
    void rebuildWindow();
    void rebuildBinPositions();
    void analyseFrame() noexcept;
    void updateChannel (int channel) noexcept;

    int order = 11;
    int size = 2048;
    int hop = 1536;
    int windowType = 2;
    double rate = 44100.0;

    float averagingCoefficient = 0.3f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;

    std::unique_ptr<RealFft> fft;
    std::vector<float> window;
    float windowGain = 1.0f;
    std::vector<float> inputLeft, inputRight; // hop samples each
    std::vector<float> frame; // size samples
    std::vector<std::complex<float>> binsLeft, binsRight; // size / 2 + 1
    std::vector<float> magnitudes; // size / 2 + 1, one channel at a time
    std::vector<int> pointBin; // -1 at or above half the rate
    std::vector<float> pointFraction;
    std::array<std::vector<float>, numChannels> levels;
    int writePosition = 0;
    long long framesAnalysed = 0;
};
