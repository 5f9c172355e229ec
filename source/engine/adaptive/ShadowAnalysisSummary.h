#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/** What the processor reads back from a shadow after running it, copied from the shadow's
    published figures. */
struct ShadowAnalysisSummary
{
    bool active = false; // the shadow's run is going on
    bool finished = false; // both of its analysers reached HOLD
    float offsetDb = 0.0f; // first analyser's drive offset
    float progress = 0.0f; // 0 to 0.95 while running, 1 when finished
    int32_t auxValue = 0; // first analyser's RAMP/HOLD evaluations
    float auxLevelDb = -100.0f; // input level of the latest evaluation
    int32_t stage = 0; // first analyser's phase: 0 BASELINE, 1 RAMP, 2 HOLD
    uint64_t runNumber = 0;
    bool handoverReady = false; // the first analyser's peak-gate event of the latest evaluation
    // [0] second analyser's offset, [1] its phase, [2] [3] first analyser's velocity and
    // acceleration, [4] [5] the second's.
    std::array<float, 6> results {};
};
