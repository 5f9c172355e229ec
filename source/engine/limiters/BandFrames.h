#pragma once

#include "engine/GainComputer.h"
#include "engine/limiters/LimiterStageTypes.h"

#include <algorithm>
#include <array>

/** A band block through a type's per-frame pass, `stage (result, frame, thresholds)`: the
    form each band block pass takes when its own cannot run. */
template <typename Stage>
inline void bandFramesOneByOne (float (*gains)[8], const float (*bandSamples)[8], const float (*bandThresholds)[4], int count,
    Stage&& stage) noexcept
{
    GainComputerFrame frame;
    for (int i = 0; i < count; ++i)
    {
        std::copy (bandSamples[i], bandSamples[i] + 8, frame.bandSamples.begin());
        const std::array<float, 4> thresholds { bandThresholds[i][0], bandThresholds[i][1], bandThresholds[i][2], bandThresholds[i][3] };
        LimiterStageResult r;
        stage (r, frame, thresholds);
        std::copy (r.gains.begin(), r.gains.end(), gains[i]);
    }
}
