/*
 * Copies evidence records into the one slot the shadow holds and passes that slot on when a
 * further record finds it full or publishFillingBatch is called. beginRun comes before a run's
 * writes, as it sets the stamp they use. While fillingBatch is -1 no slot is held, and each write
 * tries to claim again, so dropping ends once the drainer frees one.
 */
#include "engine/adaptive/ShadowSharedState.h"

void ShadowSharedState::initialise() noexcept
{
    for (auto& b : batches)
    {
        b.recordCount = 0;
        b.records.fill (EvidenceRecord {});
    }
    for (auto& s : batchStates)
        s.store (slotFree);
    droppedRecords.store (0);
    // Must precede the claim below, which returns at once while an index is held.
    fillingBatch = -1;
    runStamp = 0;
    recordsThisRun = 0;
    runLane = 0;
    runSequence = 0;
    claimFillingBatch();
}

void ShadowSharedState::claimFillingBatch() noexcept
{
    if (fillingBatch >= 0)
        return;
    for (int i = 0; i < numSlots; ++i)
    {
        // Set anew for each slot, since a failed exchange overwrites it with the state found.
        auto expected = (uint8_t) slotFree;
        if (batchStates[(size_t) i].compare_exchange_strong (expected, (uint8_t) slotFilling))
        {
            fillingBatch = i;
            batches[(size_t) i].recordCount = 0;
            return;
        }
    }
}

void ShadowSharedState::beginRun (uint8_t lane, uint64_t stamp) noexcept
{
    runLane = lane;
    runSequence = 0;
    runStamp = stamp;
    recordsThisRun = 0;
    claimFillingBatch();
    if (fillingBatch >= 0)
        batches[(size_t) fillingBatch].recordCount = 0;
}

bool ShadowSharedState::write (const EvidenceRecord& record) noexcept
{
    claimFillingBatch();
    if (fillingBatch < 0)
    {
        droppedRecords.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    if (batches[(size_t) fillingBatch].recordCount >= EvidenceBatch::capacity)
    {
        publish (fillingBatch, slotReady);
        fillingBatch = -1;
        claimFillingBatch();
        if (fillingBatch < 0)
        {
            droppedRecords.fetch_add (1, std::memory_order_relaxed);
            return false;
        }
    }

    auto& batch = batches[(size_t) fillingBatch];
    auto& slot = batch.records[(size_t) batch.recordCount];
    slot = record;
    if (slot.runNumber == 0)
        slot.runNumber = runStamp;
    ++batch.recordCount;
    // Counts stored records only; dropped ones return earlier.
    ++recordsThisRun;
    return true;
}

void ShadowSharedState::publishFillingBatch() noexcept
{
    if (fillingBatch < 0)
        return;
    // Read before publishing, since the drainer may then take the slot and zero its count.
    const auto hasRecords = batches[(size_t) fillingBatch].recordCount > 0;
    publish (fillingBatch, hasRecords ? slotReady : slotFree);
    fillingBatch = -1;
}
