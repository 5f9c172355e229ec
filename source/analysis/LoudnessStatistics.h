#pragma once

#include <array>
#include <vector>

/** The measuring stage of the loudness analysis: turns K-weighted stereo samples into momentary
    (400 ms) and short-term (3 s) loudness, gated integrated loudness and the loudness range.

    Works in 100 ms blocks with running accumulators, so results do not depend on how the
    samples are cut into calls. Runs on the analysis worker's thread; the integrated and range
    lists grow with the measurement (about ten entries a second each).
*/
class LoudnessStatistics
{
public:
    static constexpr double absoluteGateLufs = -70.0;

    /** New block constants for sampleRateHz; restarts the momentary and short-term windows.
        The integrated loudness and the loudness range carry on. */
    void reset (double sampleRateHz) noexcept;

    /** Clears the integrated and range state and their lists. */
    void clearLongTerm() noexcept;

    /** Advances every measurement by n weighted frames (any n). */
    void update (const double* weightedLeft, const double* weightedRight, int n, double leftWeight,
        double rightWeight);

    double getMomentaryLufs() const noexcept { return momentary.value; }
    double getShortTermLufs() const noexcept { return shortTerm.value; }
    double getIntegratedLufs() const noexcept { return integratedLufs; }
    double getLoudnessRangeLu() const noexcept { return loudnessRangeLu; }
    double getRelativeThresholdLufs() const noexcept { return relativeThresholdLufs; }

    double getMomentaryBlockLength() const noexcept { return momentary.blockLength; }
    double getMomentaryDivisor() const noexcept { return momentary.divisor; }
    double getShortTermBlockLength() const noexcept { return shortTerm.blockLength; }
    double getShortTermDivisor() const noexcept { return shortTerm.divisor; }
    double getCompletedMomentaryBlocks() const noexcept { return momentary.completed; }
    double getCompletedShortTermBlocks() const noexcept { return shortTerm.completed; }
    const std::vector<double>& getShortTermHistory() const noexcept { return shortTermList; }

    /** The loudness range of a list of short-term values (LUFS): values of at least -70 LUFS,
        then of at least 20 LU below their power mean, and the spread between the 10 % and 95 %
        points. An empty list gives currentRangeLu back. */
    static double computeLoudnessRange (const std::vector<double>& shortTermValues, double currentRangeLu);

private:
    struct Window
    {
        static constexpr int maxSlots = 30;
        double blockLength = 1.0;
        double divisor = 1.0;
        int slots = 1;
        std::array<double, maxSlots> left {};
        std::array<double, maxSlots> right {};
        double gathered = 0.0;
        int slot = 0;
        double value = 0.0;
        double completed = 0.0;
    };

    template <typename OnBlock>
    static void walk (Window& w, const double* left, const double* right, int n, OnBlock&& onBlock);

    void momentaryBlockDone (double leftWeight, double rightWeight);
    void shortTermBlockDone (double leftWeight, double rightWeight);
    double rangeOfKeptValues() const noexcept;

    Window momentary, shortTerm;

    double integratedLufs = 0.0;
    std::vector<double> blockPowers, blockLoudness;
    double gatedSum = 0.0, gatedCount = 0.0;
    double relativeThresholdLufs = 0.0;

    double loudnessRangeLu = 0.0;
    std::vector<double> shortTermList;
    // Short-term values that pass the absolute gate, kept sorted, and the sum of their powers in
    // arrival order: gives the same range as computeLoudnessRange without sorting every block.
    std::vector<double> sortedKept;
    double keptPowerSum = 0.0;
};
