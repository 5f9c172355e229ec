#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/** The analysis settings a shadow's run used, carried in every evidence record so that the
    evaluation thread can replay the run with them. */
struct EvidenceParameters
{
    float targetPercent = 1.0f;
    float evalIntervalMs = 50.0f;
    float rampRateDbSec = 0.5f;
    float velocityFloor = 0.0f;
    float maxDriveDb = 12.0f;
    float peakThreshold = 1.0f;
    uint8_t peakGateMode = 1;
    float baselineMs = 5000.0f;
    float accelThreshold = 1.7f;
    int32_t engagementEvals = 3;
    float engagementDb = 0.1f;
    float weightA1Momentary = 1.0f;
    float weightBRms = 0.7f;
    float weightBMomentary = 1.0f;
    float weightCRms = 1.5f;
    float weightCMomentary = 1.0f;
    int32_t settleCount = 3;
    float dropFraction = 0.3f;
    int32_t holdMode = 0;
};

/** One evaluation of a shadow's run, as the shadow measured and fed it to its analysers. */
struct EvidenceRecord
{
    uint64_t runNumber = 0;
    uint64_t samplePosition = 0; // the run's samples before the evaluated block
    int32_t evaluationCounter = 0;
    uint8_t lane = 0; // 1, 2 or 3
    float inputRmsDb = -100.0f;
    float outputRmsDb = -100.0f;
    float inputMomentaryDb = -100.0f;
    float outputMomentaryDb = -100.0f;
    float peak = 0.0f; // linear, as driven into the shadow's chain
    float gainReductionDb = 0.0f; // positive
    float driveA = 0.0f; // first analyser's offset before this evaluation, dB
    float driveB = 0.0f; // second analyser's
    EvidenceParameters parameters;
    int64_t reserved = 0;
};

/** A slot of records that a shadow fills and the evaluation thread drains. */
struct EvidenceBatch
{
    static constexpr int capacity = 64;

    int32_t recordCount = 0;
    std::array<EvidenceRecord, capacity> records {};
};
