#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** One marker of the adaptive timeline: what happened, at which history point and sample. */
struct TimelineEvent
{
    int64_t pointIndex = 0; // the history's point count when the event was made
    int32_t kind = 0; // 0 phase change, 1 peak gate, 2 shadow lane, 3 decision
    int32_t code = 0;
    juce::String label; // hold reason or decision text; empty for other events
    uint64_t sampleCounter = 0;
    bool flag = true;
};

/** What the timeline recorded, oldest point first: drive, phase, six lane drives and six lane
    accelerations (A RMS, A momentary, B RMS, B momentary, C RMS, C momentary). */
struct EvidenceSnapshot
{
    static constexpr int columnCount = 14;
    std::vector<float> columns[columnCount];

    std::vector<float>& drive() { return columns[0]; }
    std::vector<float>& phase() { return columns[1]; }
    std::vector<float>& laneDrive (int lane) { return columns[2 + lane]; }
    std::vector<float>& laneAccel (int lane) { return columns[8 + lane]; }
    const std::vector<float>& drive() const { return columns[0]; }
    const std::vector<float>& laneDrive (int lane) const { return columns[2 + lane]; }
    const std::vector<float>& laneAccel (int lane) const { return columns[8 + lane]; }
    size_t size() const { return columns[0].size(); }
};
