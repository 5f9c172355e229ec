#pragma once

#include "analysis/DisplayRecords.h"
#include "analysis/DisplayState.h"

#include <vector>

/** Peak, RMS and gain-reduction figures of a metering thread, before smoothing.

    Keeps 300 ms sliding windows of the input and output samples and of the gains, with running
    sums updated incrementally, and the maxima of the current pass. Owned by one thread;
    `prepare` allocates, everything else is allocation-free.
*/
class MeterWindowAnalyser
{
public:
    /** round(max(rate, 1) * 0.3) records, or 1 when that is below 2. */
    static int windowLengthFor (double sampleRate) noexcept;

    /** Level in dBFS of one sample: 20 log10 |x| with a floor of -100 (also for 0 and non-finite x). */
    static float peakDb (float sample) noexcept;

    /** Gain reduction in dB of a linear gain: 0 for 1 or more, 100 for 0 or below. */
    static float gainReductionDb (float gain) noexcept;

    /** Sizes the windows to `windowLength` records of silence at unity gain. */
    void prepare (int windowLength);

    int getWindowLength() const noexcept { return windowLength; }

    /** Starts a pass: peak maxima at -100 dB, gain-reduction maxima at 0. */
    void beginPass() noexcept;

    void addRecord (const MeterRecord& record) noexcept;

    /** The twelve figures: the pass maxima, the window RMS levels and mean gain reductions. */
    MeterLevels getTargets() const noexcept;

private:
    int windowLength = 0;
    int position = 0;
    std::vector<float> inputLeft, inputRight, outputLeft, outputRight, gainLeft, gainRight;
    double sumInputLeft = 0, sumInputRight = 0, sumOutputLeft = 0, sumOutputRight = 0;
    double sumGainLeft = 0, sumGainRight = 0;
    // The pass maxima as the largest magnitude and the smallest gain seen, turned into dB only
    // when the figures are taken: a logarithm per record and channel cost more than the rest.
    float passMagnitudes[4] {};
    float passGains[2] { 1.0f, 1.0f };
};
