#pragma once

#include "core/DoubleArray.h"

#include <array>
#include <vector>

/** Oversamples a stereo block so that peaks between samples become visible: the interpolation
    stage of the true-peak measurement.

    The factor L brings the rate to at least 192 kHz (below 384 kHz) for rates from 1500 Hz up;
    rates of 192 kHz and more are not oversampled. Each band's filter is a Kaiser-windowed sinc
    of 24·L taps reaching 12 input samples to each side, so every input sample reappears
    unchanged 12 input samples later. Each band keeps its own history per channel, so blocks
    join without a seam. Runs on the analysis worker's thread; one thread at a time.
*/
class FixedFirBank
{
public:
    /** Oversampling bands, highest factor first; the ninth (factor 1) has no filter. */
    static constexpr int numFilterBands = 8;
    static constexpr int inputTapsPerPhase = 24;
    static constexpr int historyFrames = inputTapsPerPhase - 1;
    static constexpr double kaiserBeta = 7.856158;

    /** 0 to 7 for the bands with a filter (factors 256 down to 2), 8 for no oversampling. */
    static int bandFor (double sampleRateHz) noexcept;
    static int factorFor (double sampleRateHz) noexcept;

    /** The 24·factor taps of a band's filter (factor 2 to 256); shared, built on first use. */
    static const std::vector<double>& tapsFor (int factor);

    /** All histories back to zero. */
    void clear() noexcept;

    /** Oversamples an n-row, two-column block into an (n·L)-row, two-column block (n rows when
        L is 1). */
    void interpolate (const DoubleArray& block, DoubleArray& oversampled, double sampleRateHz);

    /** Runs the same filter on two channel arrays but keeps only the largest magnitude of each
        oversampled channel; a channel whose values are all not-a-number gives not-a-number. */
    void interpolatePeaks (const double* left, const double* right, int numFrames, double sampleRateHz,
        double& peakLeft, double& peakRight) noexcept;

    /** Whether the filter kernels may use the processor's wider vectors (by default where it
        has them); the results are the same either way. For tests that cover both forms; not
        while audio runs. Returns whether they are used. */
    static bool useWideVectors (bool wanted) noexcept;

private:
    static constexpr int chunkFrames = 512;

    template <typename Sink>
    void run (const double* left, const double* right, int numFrames, double sampleRateHz, Sink&& sink) noexcept;

    // Per band, per channel: the last 23 input samples, oldest first.
    std::array<std::array<double, 2 * historyFrames>, numFilterBands> history {};
    std::array<double, historyFrames + chunkFrames> extendedLeft {}, extendedRight {};
    std::array<double, chunkFrames> phaseLeft {}, phaseRight {};
};
