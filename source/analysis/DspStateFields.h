#pragma once

#include "analysis/DisplayRecords.h"

/** What each field of a DspStateRecord carries, by name. The record's layout stays as the ring
    copies it; these read it. Lanes in order: A RMS, A momentary, B RMS, B momentary, C RMS,
    C momentary. */
namespace DspStateFields
{
constexpr int laneCount = 6;

inline float drive (const DspStateRecord& r) noexcept { return r.adaptiveDriveOffsetDb; }
inline float phase (const DspStateRecord& r) noexcept { return r.stateCode; } // 0 RAMP, 1 HOLD, 2 MONITOR, 3 BASELINE
inline uint64_t sampleCounter (const DspStateRecord& r) noexcept { return r.sampleIndex; }
inline float laneDrive (const DspStateRecord& r, int lane) noexcept { return r.snapshotValues[lane]; }
inline float laneAccel (const DspStateRecord& r, int lane) noexcept { return r.snapshotValues[laneCount + lane]; }
inline bool peakGate (const DspStateRecord& r) noexcept { return (r.eventFlags & 1) != 0; }
inline bool decisionPresent (const DspStateRecord& r) noexcept { return (r.eventFlags & 2) != 0; }
inline int32_t decision (const DspStateRecord& r) noexcept { return r.snapshotCounter1; } // 1 analysing, 2 ready, 3 switched
inline int32_t holdReason (const DspStateRecord& r) noexcept { return r.rampEndReason; } // 1 velocity floor, 2 bend, 3 max drive
inline int32_t rewindStatus (const DspStateRecord& r) noexcept { return r.snapshotCounter2; }
inline bool shadowStart (const DspStateRecord& r) noexcept { return r.snapshotFlag1 != 0; }
inline bool laneBWaiting (const DspStateRecord& r) noexcept { return r.snapshotFlag2 != 0; }
inline bool shadowLaneB (const DspStateRecord& r) noexcept { return r.snapshotFlag3 != 0; }
inline int32_t grEngagementCount (const DspStateRecord& r) noexcept { return r.snapshotCounter3; }
inline bool analysing (const DspStateRecord& r) noexcept { return r.snapshotFlag4 != 0; }
} // namespace DspStateFields
