#pragma once

#include "analysis/DisplayState.h"
#include "analysis/LevelRamp.h"

#include <array>

/** Display ballistics of the twelve meter figures, one step per publication.

    Peaks (levels and gain-reduction peaks) jump up at once and fall linearly over 3 steps;
    RMS levels and gain-reduction means move linearly over 6 steps either way. One thread.
*/
class MeterSmoother
{
public:
    static constexpr int peakSteps = 3;
    static constexpr int averageSteps = 6;

    MeterSmoother() noexcept { reset(); }

    /** Back to the initial levels with no ramp in progress. */
    void reset() noexcept
    {
        const auto initial = MeterBlock::initialLevels();
        for (size_t i = 0; i < ramps.size(); ++i)
            ramps[i].reset (initial[i], isPeak ((int) i) ? peakSteps : averageSteps);
    }

    /** Takes one set of targets and returns the values after one step. */
    MeterLevels process (const MeterLevels& targets) noexcept
    {
        MeterLevels out {};

        for (size_t i = 0; i < ramps.size(); ++i)
        {
            auto& ramp = ramps[i];

            if (isPeak ((int) i) && targets[i] > ramp.getCurrent())
                ramp.jumpTo (targets[i]);
            else
                ramp.setTarget (targets[i]);

            out[i] = ramp.next();
        }

        return out;
    }

    static constexpr bool isPeak (int level) noexcept
    {
        return level == MeterBlock::peakInputLeft || level == MeterBlock::peakInputRight
               || level == MeterBlock::peakOutputLeft || level == MeterBlock::peakOutputRight
               || level == MeterBlock::gainReductionPeakLeft || level == MeterBlock::gainReductionPeakRight;
    }

private:
    std::array<LevelRamp, MeterBlock::numLevels> ramps;
};
