#pragma once

#include <cstdint>

/** Payloads of the display rings (each slot also carries a sequence word in front of these). */

/** One output sample pair. */
struct StereoPair
{
    float left = 0.0f;
    float right = 0.0f;
};

/** One sample as the engine saw it: input before processing, output, and linear gain (1 = none). */
struct MeterRecord
{
    float inputLeft = 0.0f;
    float inputRight = 0.0f;
    float outputLeft = 0.0f;
    float outputRight = 0.0f;
    float gainLeft = 0.0f;
    float gainRight = 0.0f;
};

/** A meter record stamped with the processor's display sample counter. */
struct WaveformRecord
{
    float inputLeft = 0.0f;
    float inputRight = 0.0f;
    float outputLeft = 0.0f;
    float outputRight = 0.0f;
    float gainLeft = 0.0f;
    float gainRight = 0.0f;
    uint64_t sampleIndex = 0;
};

/** The adaptive-gain state of one sample: the block's snapshot, its state code and the sample index. */
struct DspStateRecord
{
    float adaptiveDriveOffsetDb = 0.0f;
    float trendVelocityPerSecond = 0.0f;
    float rampAmountDb = 0.0f;
    float stateCode = 3.0f; // 0 RAMP, 1 HOLD, 3 anything else
    uint64_t sampleIndex = 0;
    float snapshotValues[12] = {};
    int32_t eventFlags = 0; // bit 0: state event, bit 1: second adaptive event
    int32_t snapshotCounter1 = 0;
    int32_t rampEndReason = 0; // 0 none, else 1, 2 or 3
    int32_t snapshotCounter2 = 0;
    uint8_t snapshotFlag1 = 0;
    uint8_t snapshotFlag2 = 0;
    uint8_t snapshotFlag3 = 0;
    int32_t snapshotCounter3 = 0;
    uint8_t snapshotFlag4 = 0;
};
