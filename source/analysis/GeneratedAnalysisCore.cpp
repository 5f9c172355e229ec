/*
 * Measures the loudness and true peak of a stereo stream, setting its stages up on demand.
 * Properties count only once copied to working values, and changed filter coefficients wait behind
 * a request flag for the next loudness block. That block filters the input into work buffers and
 * feeds the statistics, whereas the peak path interpolates the unfiltered input. Loudness must
 * come first for a batch, because its first-time set-up clears the interpolator and takes over the
 * stored rate.
 */
#include "analysis/GeneratedAnalysisCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

GeneratedAnalysisCore::GeneratedAnalysisCore()
    : weightedLeft ((size_t) maxChunkFrames), weightedRight ((size_t) maxChunkFrames)
{
}

GeneratedAnalysisCore& GeneratedAnalysisCore::initDefaults() noexcept
{
    if (! defaultsWritten)
    {
        channelWeights = { 1.0, 1.0, 1.0, 1.41, 1.41 };
        sampleRateHz = 44100.0;
        workingWeights = channelWeights;
        workingRateHz = sampleRateHz;
        coreSetUp = false;
        statisticsStatus = StageStatus::notSetUp;
        defaultsWritten = true;
    }
    return *this;
}

// Does not take over a rate stored earlier, so call it before setSampleRate, which then updates
// the stages at once.
void GeneratedAnalysisCore::setUp() noexcept
{
    initDefaults();
    coreSetUp = true;
}

void GeneratedAnalysisCore::setSampleRate (double rate) noexcept
{
    initDefaults();
    sampleRateHz = rate;
    if (coreSetUp)
        recomputeStages();
}

void GeneratedAnalysisCore::recomputeStages() noexcept
{
    workingRateHz = sampleRateHz;
    workingWeights = channelWeights;

    // A new preparation is a new stream: interpolating across it would carry the last run's
    // peaks into the first slice of the next.
    bank.clear();

    if (statisticsStatus == StageStatus::setUp)
    {
        statisticsRedesignRequested = true;
        if (kWeightingStatus == StageStatus::setUp)
            kWeighting.resetStates();
    }

    resetStatistics();
}

void GeneratedAnalysisCore::resetStatistics() noexcept
{
    statistics.reset (workingRateHz);
    kWeighting.setDesignRate (workingRateHz);
    // A filter not yet set up needs no request, since its setUp designs the coefficients anyway.
    if (kWeightingStatus == StageStatus::setUp)
        kWeightingRedesignRequested = true;
}

void GeneratedAnalysisCore::setUpStatisticsStage() noexcept
{
    leftWeight = workingWeights[0];
    rightWeight = workingWeights[1];
    bank.clear();
    resetStatistics();
    // Clearing the long-term results is what sets a first set-up, or a restart after release,
    // apart from a mere rate change.
    statistics.clearLongTerm();
    statisticsStatus = StageStatus::setUp;
}

void GeneratedAnalysisCore::processBlockB (double numFrames, const double* left, int leftCount, const double* right,
    int rightCount, double* outLeft, int* outLeftCount, double* outRight,
    int* outRightCount)
{
    initDefaults();

    // The clamp comes before the cast because converting an out-of-range double to int is
    // undefined; NaN fails the test and gives 0. A count of 512.9 with 512 and 500 values
    // available ends as 500.
    int n = numFrames >= 1.0 ? (int) std::min (numFrames, (double) std::numeric_limits<int>::max()) : 0;
    n = std::max (0, std::min ({ n, leftCount, rightCount }));
    if (left == nullptr || right == nullptr)
        n = 0;

    // The set-up steps run for an empty block too. The working copies come first, since the stages
    // below read them.
    if (! coreSetUp)
    {
        coreSetUp = true;
        recomputeStages();
    }

    if (statisticsStatus != StageStatus::setUp)
        setUpStatisticsStage();

    if (statisticsRedesignRequested)
    {
        statisticsRedesignRequested = false;
        leftWeight = workingWeights[0];
        rightWeight = workingWeights[1];
    }

    if (kWeightingStatus != StageStatus::setUp)
    {
        kWeighting.setUp();
        kWeightingStatus = StageStatus::setUp;
    }

    if (kWeightingRedesignRequested)
    {
        kWeightingRedesignRequested = false;
        kWeighting.redesign();
    }

    // Long calls go through in chunks so the working arrays are never overrun.
    for (int done = 0; done < n;)
    {
        const int m = std::min (maxChunkFrames, n - done);
        kWeighting.processChannels (left + done, right + done, weightedLeft.data(), weightedRight.data(), m);
        statistics.update (weightedLeft.data(), weightedRight.data(), m, leftWeight, rightWeight);
        done += m;
    }

    // The outputs may be the input arrays themselves, as memmove permits overlap.
    if (outLeft != nullptr && n > 0)
        std::memmove (outLeft, left, sizeof (double) * (size_t) n);
    if (outRight != nullptr && n > 0)
        std::memmove (outRight, right, sizeof (double) * (size_t) n);
    if (outLeftCount != nullptr)
        *outLeftCount = n;
    if (outRightCount != nullptr)
        *outRightCount = n;
}

double GeneratedAnalysisCore::truePeakDb (const double* left, const double* right, int numFrames) noexcept
{
    initDefaults();

    double peakLeft = 0.0, peakRight = 0.0;
    bank.interpolatePeaks (left, right, numFrames, workingRateHz, peakLeft, peakRight);

    // log10 is monotonic, so the decibels of the largest magnitude are the largest decibels.
    const double dbLeft = 20.0 * std::log10 (peakLeft);
    const double dbRight = 20.0 * std::log10 (peakRight);
    // With NaN the answer of std::max depends on the argument order, so a channel without a usable
    // value gives way to the other here. If both are NaN, so is the result.
    if (std::isnan (dbLeft))
        return dbRight;
    if (std::isnan (dbRight))
        return dbLeft;
    return std::max (dbLeft, dbRight);
}

void GeneratedAnalysisCore::processBlockA (const DoubleArray& block, DoubleArray& result)
{
    const int n = block.getSize (0);
    if (n <= 0 || block.size() < n)
    {
        result.setSize (0, 2);
        return;
    }

    const double* left = block.data();
    // A block without a full second column is measured with its left channel on both sides.
    const double* right = block.size() >= 2 * n ? left + n : left;
    const double peak = truePeakDb (left, right, n);
    result.setSize (1, 1);
    result[0] = peak;
}

void GeneratedAnalysisCore::release() noexcept
{
    // The properties and the last results stay readable; the next processBlockB sees these states
    // and rebuilds.
    coreSetUp = false;
    statisticsStatus = StageStatus::released;
    kWeightingStatus = StageStatus::released;
    kWeighting.release();
}
