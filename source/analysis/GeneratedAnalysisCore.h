#pragma once

#include "analysis/FixedFirBank.h"
#include "analysis/KWeightingFilter.h"
#include "analysis/LoudnessStatistics.h"
#include "core/DoubleArray.h"

#include <array>
#include <vector>

/** Stereo loudness and true-peak analyser: K-weighting, momentary, short-term and gated
    integrated loudness, loudness range, and the true peak of each batch through the
    oversampling bank.

    Each batch goes first through processBlockB (loudness) and then through processBlockA (true
    peak), so every sample passes both once, in stream order. Owned by one analysis worker and
    driven from one thread at a time; no lock. Not for the audio thread: the measurement lists
    grow with its length.
*/
class GeneratedAnalysisCore
{
public:
    enum class StageStatus
    {
        notSetUp,
        setUp,
        released
    };

    /** Frames one processBlockB call analyses at a time; longer calls are cut into such chunks. */
    static constexpr int maxChunkFrames = 4096;

    GeneratedAnalysisCore();

    /** On its first call writes the default properties (weights 1, 1, 1, 1.41, 1.41; rate 44100 Hz)
        and their working copies; returns the core. */
    GeneratedAnalysisCore& initDefaults() noexcept;

    /** initDefaults, then marks the core set up. */
    void setUp() noexcept;

    /** Stores the rate (Hz) and, when the core is set up, runs recomputeStages. */
    void setSampleRate (double sampleRateHz) noexcept;

    /** Takes the properties into the working copies and restarts the momentary and short-term
        windows, the K-weighting states and the true-peak interpolator's histories; the
        integrated loudness and the loudness range carry on. */
    void recomputeStages() noexcept;

    /** Analyses n frames (any n; leftCount and rightCount should equal it, the smallest of the
        three is used) and copies the input to the outputs when they are given, setting the
        output counts to n (0 when n is below 1). */
    void processBlockB (double numFrames, const double* left, int leftCount, const double* right, int rightCount,
        double* outLeft, int* outLeftCount, double* outRight, int* outRightCount);

    /** The true peak (dB) of an n-row, two-column block as a one-by-one array; an empty block
        gives zero rows and two columns. Zero gives minus infinity; not-a-number values are ignored. */
    void processBlockA (const DoubleArray& block, DoubleArray& result);

    /** The same true peak straight from two channel arrays. */
    double truePeakDb (const double* left, const double* right, int numFrames) noexcept;

    /** Marks the core and its stages released: the next block sets everything up afresh, with
        every statistic, list and history cleared. */
    void release() noexcept;

    /** Results after processBlockB: minus infinity (0 for the range) until measured. */
    double getMomentaryLufs() const noexcept { return statistics.getMomentaryLufs(); }
    double getShortTermLufs() const noexcept { return statistics.getShortTermLufs(); }
    double getIntegratedLufs() const noexcept { return statistics.getIntegratedLufs(); }
    double getLoudnessRangeLu() const noexcept { return statistics.getLoudnessRangeLu(); }

    /** Properties; read by the stages only through recomputeStages. */
    std::array<double, 5> channelWeights {};
    double sampleRateHz = 0.0;

    double getWorkingSampleRate() const noexcept { return workingRateHz; }
    const LoudnessStatistics& getStatistics() const noexcept { return statistics; }
    const KWeightingFilter& getKWeighting() const noexcept { return kWeighting; }

private:
    void setUpStatisticsStage() noexcept;
    void resetStatistics() noexcept;

    bool defaultsWritten = false;
    bool coreSetUp = false;
    StageStatus statisticsStatus = StageStatus::notSetUp;
    bool statisticsRedesignRequested = false;
    StageStatus kWeightingStatus = StageStatus::notSetUp;
    bool kWeightingRedesignRequested = false;

    double workingRateHz = 0.0;
    std::array<double, 5> workingWeights {};
    double leftWeight = 1.0, rightWeight = 1.0;

    KWeightingFilter kWeighting;
    LoudnessStatistics statistics;
    FixedFirBank bank;

    std::vector<double> weightedLeft, weightedRight;
};
