#pragma once

#include "engine/adaptive/EvidenceRecord.h"

#include <vector>

/** What an evaluation of the collected evidence suggests. */
struct EvidenceResult
{
    bool found = false;
    bool finished = false;
    float driveDb = 0.0f;
    float scaledDriveDb = 0.0f;
    uint64_t runNumber = 0;
    // Lane 1 momentary, lane 2 RMS, lane 2 momentary, lane 3 RMS, lane 3 momentary.
    std::array<float, 5> laneDrivesDb {};
    int32_t holdReason = 0;
};

/** The evidence records collected from the shadows, in the order they arrived, and their
    evaluation: every lane replayed through fresh analysers, the five proposals combined.

    Touched by the evaluation thread only; it may allocate (never the audio thread).
*/
class EvidenceList
{
public:
    /** Enough for several minutes of every lane at the shortest evaluation interval; beyond it
        records are not kept, so a run that never ends cannot grow the list without bound. */
    static constexpr size_t maximumRecords = 1 << 16;

    EvidenceList() { records.reserve (4096); }

    /** Appends the first `count` records of a drained slot, in order. */
    void append (int count, const EvidenceRecord* batchRecords);
    void clear() noexcept { records.clear(); }
    bool empty() const noexcept { return records.empty(); }
    size_t size() const noexcept { return records.size(); }
    const EvidenceRecord& back() const noexcept { return records.back(); }
    const std::vector<EvidenceRecord>& getRecords() const noexcept { return records; }

    /** Replays one lane's records (RMS or momentary levels) through a fresh analyser. */
    EvidenceResult replayLane (int lane, bool momentary, const EvidenceParameters& parameters, double sampleRate) const noexcept;

    /** The combined result of every lane; all zero for an empty list. */
    EvidenceResult evaluate (const EvidenceParameters& parameters, double sampleRate) const noexcept;

private:
    std::vector<EvidenceRecord> records;
};
