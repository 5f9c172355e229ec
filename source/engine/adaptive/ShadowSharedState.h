#pragma once

#include "engine/adaptive/EvidenceRecord.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

/** The four evidence slots through which a shadow hands its records to the evaluation thread.

    A slot goes 0 (free) → 1 (filled by the shadow) → 2 (published) → 3 (drained by the
    evaluation thread) → 0. The shadow claims by compare-and-swap 0 → 1 and the evaluation
    thread takes by compare-and-swap 2 → 3; publishing and freeing are release stores, so a
    slot's count and records are seen whole by whoever owns its state next. No lock. The
    writer side (everything but drain) runs on the audio thread only.
*/
class ShadowSharedState
{
public:
    enum SlotState : uint8_t
    {
        slotFree = 0,
        slotFilling = 1,
        slotReady = 2,
        slotDraining = 3
    };

    static constexpr int numSlots = 4;

    ShadowSharedState() noexcept { initialise(); }

    /** Default records in every slot, every slot free, then slot 0 claimed. */
    void initialise() noexcept;

    /** Claims the first free slot when none is held. */
    void claimFillingBatch() noexcept;

    /** Starts a run: lane, sequence 0, the run number; the held slot is emptied (records of the
        previous run not yet published are discarded) or a new one claimed. */
    void beginRun (uint8_t lane, uint64_t runStamp) noexcept;

    /** Adds a record to the held slot, publishing a full one first. False when no slot was
        free: the record is dropped and counted. The record's run number is the run stamp when 0. */
    bool write (const EvidenceRecord& record) noexcept;

    /** Publishes the held slot (as free when empty); the next record claims afresh. */
    void publishFillingBatch() noexcept;

    /** Evaluation thread: hands every published slot to `take` (count, records) and frees it.
        Slots are taken in slot order and handed over in the order they were published, so the
        records arrive as they were written even when slots were reused out of order. Returns
        how many slots were taken. */
    template <typename Take>
    int drain (Take&& take)
    {
        // Passes until one takes nothing new: a slot published during that pass is newer than
        // every slot taken, so the taken ones can be handed over in order.
        std::array<int, numSlots> taken {};
        auto count = 0;
        for (auto found = true; found;)
        {
            found = false;
            for (int i = 0; i < numSlots; ++i)
            {
                auto expected = (uint8_t) slotReady;
                if (batchStates[(size_t) i].compare_exchange_strong (expected, (uint8_t) slotDraining))
                {
                    taken[(size_t) count++] = i;
                    found = true;
                }
            }
        }
        // At most numSlots entries: an insertion sort, which also spares the compiler's bounds
        // analysis a general sort over a run it cannot prove short.
        for (int k = 1; k < count; ++k)
        {
            const auto slot = taken[(size_t) k];
            auto j = k;
            for (; j > 0 && publishOrder[(size_t) taken[(size_t) (j - 1)]] > publishOrder[(size_t) slot]; --j)
                taken[(size_t) j] = taken[(size_t) (j - 1)];
            taken[(size_t) j] = slot;
        }

        for (int k = 0; k < count; ++k)
        {
            const auto i = (size_t) taken[(size_t) k];
            auto& batch = batches[i];
            take (batch.recordCount, batch.records.data());
            batch.recordCount = 0;
            batchStates[i].store (slotFree, std::memory_order_release);
        }
        return count;
    }

    int64_t getDroppedRecords() const noexcept { return droppedRecords.load (std::memory_order_relaxed); }
    uint8_t getSlotState (int slot) const noexcept { return batchStates[(size_t) slot].load(); }
    int getFillingBatch() const noexcept { return fillingBatch; }
    /** The held slot's record count (audio thread). */
    int getFillingCount() const noexcept { return fillingBatch >= 0 ? batches[(size_t) fillingBatch].recordCount : 0; }
    uint8_t getRunLane() const noexcept { return runLane; }
    int32_t takeSequence() noexcept { return runSequence++; }
    uint64_t getRunStamp() const noexcept { return runStamp; }
    int32_t getRecordsThisRun() const noexcept { return recordsThisRun; }

private:
    void publish (int slot, uint8_t state) noexcept
    {
        publishOrder[(size_t) slot] = ++publications;
        batchStates[(size_t) slot].store (state, std::memory_order_release);
    }

    std::array<EvidenceBatch, numSlots> batches {};
    std::array<std::atomic<uint8_t>, numSlots> batchStates {};
    std::atomic<int64_t> droppedRecords { 0 };
    // Written by the shadow before it publishes a slot, read by the drainer after taking it.
    std::array<uint64_t, numSlots> publishOrder {};
    uint64_t publications = 0;
    int32_t fillingBatch = -1;
    uint64_t runStamp = 0;
    int32_t recordsThisRun = 0;
    uint8_t runLane = 0;
    int32_t runSequence = 0;
};
