#pragma once

#include "analysis/SeqlockSlot.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

/** When a display ring gets its storage: at construction, or at its first `allocate()`. */
enum class RingStorage
{
    atConstruction,
    onFirstUse
};

/** Fixed-size single-writer ring with a fixed set of reader slots, each with its own read index.

    The writer (the audio thread) never looks at the readers and never fails: a reader that is
    not drained is overwritten and sees its backlog wrap round. Each slot is guarded by a
    sequence word (see SeqlockSlot); indexes are atomics, written with release and read with
    acquire order. Storage is allocated once, in the constructor or, for a ring built with
    `RingStorage::onFirstUse`, by the first `allocate()` (rings of a display that may never open
    cost no memory). Until then the ring reads as empty and pushes are dropped; `allocate()` must
    happen before the writer's pushes are meant to arrive.

    Reader operations may run on one thread per reader slot. A reader number outside the ring's
    slots is a programming error: it asserts, reads nothing and moves no index (it must never
    take another reader's data).
*/
template <typename Record, int Capacity, int MaxReaders>
class DisplayRing
{
public:
    static_assert (Capacity > 1 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");
    static_assert (MaxReaders > 0, "a ring needs at least one reader slot");

    static constexpr int capacity = Capacity;
    static constexpr int maxReaders = MaxReaders;

    /** What a single-record read found. */
    enum class ReadResult
    {
        empty, ///< nothing was ready; the index is unchanged
        ok, ///< a consistent record was copied and the index advanced
        torn ///< the slot stayed odd or changed during both attempts
    };

    /** Creates the ring with every slot written once with `initial` (sequence words 2), now or
        at the first `allocate()`. */
    explicit DisplayRing (int numReaderSlots = MaxReaders, const Record& initial = Record {},
        RingStorage storage = RingStorage::atConstruction)
        : numReaders (std::clamp (numReaderSlots, 1, MaxReaders))
        , initialRecord (initial)
    {
        writeIndex.value.store (0, std::memory_order_release);
        for (auto& r : readIndexes)
            r.value.store (0, std::memory_order_release);

        if (storage == RingStorage::atConstruction)
            allocate();
    }

    /** Gives the ring its storage unless it has some. Allocates and touches every slot, so never
        on the audio thread; any other thread, any number of times. */
    void allocate()
    {
        const std::lock_guard<std::mutex> lock (allocationLock);
        if (slots.load (std::memory_order_acquire) != nullptr)
            return;

        // make_unique value-initialises: every slot starts zeroed, then takes its first write.
        ownedSlots = std::make_unique<SeqlockSlot<Record>[]> ((size_t) Capacity);
        for (int i = 0; i < Capacity; ++i)
            ownedSlots[(size_t) i].initialise (initialRecord);

        slots.store (ownedSlots.get(), std::memory_order_release);
    }

    bool isAllocated() const noexcept { return slots.load (std::memory_order_acquire) != nullptr; }

    DisplayRing (const DisplayRing&) = delete;
    DisplayRing& operator= (const DisplayRing&) = delete;

    int getNumReaders() const noexcept { return numReaders; }

    //==============================================================================
    /** Writes one record at the write index and advances it. Writer thread only. */
    void push (const Record& record) noexcept
    {
        auto* s = slots.load (std::memory_order_acquire);
        if (s == nullptr)
            return;

        const auto w = writeIndex.value.load (std::memory_order_relaxed);
        s[(size_t) (w & mask)].write (record);
        writeIndex.value.store ((w + 1) & mask, std::memory_order_release);
    }

    /** Writes one record into a slot of the caller's choice without moving the write index.
        Writer thread only; pair it with advanceWriteIndex(). */
    void writeSlot (int slot, const Record& record) noexcept
    {
        if (auto* s = slots.load (std::memory_order_acquire))
            s[(size_t) (slot & mask)].write (record);
    }

    /** The slot the next push writes. */
    int getWriteIndex() const noexcept { return writeIndex.value.load (std::memory_order_acquire); }

    /** Publishes the slot at the write index (after writeSlot) by moving the index on. Writer only. */
    void advanceWriteIndex() noexcept
    {
        if (! isAllocated())
            return;

        const auto w = writeIndex.value.load (std::memory_order_relaxed);
        writeIndex.value.store ((w + 1) & mask, std::memory_order_release);
    }

    //==============================================================================
    /** Records waiting for a reader: the distance from its read index to the write index. */
    int getNumReady (int reader) const noexcept
    {
        if (! checkReader (reader))
            return 0;
        const auto w = writeIndex.value.load (std::memory_order_acquire);
        const auto r = readIndexFor (reader).load (std::memory_order_relaxed);
        return (w - r + Capacity) & mask;
    }

    /** The reader's index; for a reader outside the slots, the write index (nothing ready). */
    int getReadIndex (int reader) const noexcept
    {
        return checkReader (reader) ? readIndexFor (reader).load (std::memory_order_relaxed) : getWriteIndex();
    }

    /** True for a reader number the ring has a slot for. */
    bool hasReader (int reader) const noexcept { return reader >= 0 && reader < numReaders; }

    /** Reads the record at the reader's index. A torn record advances the index only when
        `skipTorn` is true; otherwise the same slot is tried again next time. */
    ReadResult readNext (int reader, Record& destination, bool skipTorn) noexcept
    {
        if (! checkReader (reader))
            return ReadResult::empty;
        auto& index = readIndexFor (reader);
        const auto r = index.load (std::memory_order_relaxed);

        auto* s = slots.load (std::memory_order_acquire);
        if (s == nullptr || ((writeIndex.value.load (std::memory_order_acquire) - r + Capacity) & mask) == 0)
            return ReadResult::empty;

        const bool consistent = s[(size_t) r].read (destination);

        if (consistent || skipTorn)
            index.store ((r + 1) & mask, std::memory_order_release);

        return consistent ? ReadResult::ok : ReadResult::torn;
    }

    /** Copies exactly `count` records and advances the index, or returns false and consumes
        nothing (too few ready, or a slot stayed torn; records copied so far are to be ignored). */
    bool read (int reader, Record* destination, int count) noexcept
    {
        if (! checkReader (reader))
            return false;
        auto& index = readIndexFor (reader);
        const auto r = index.load (std::memory_order_relaxed);
        const auto available = (writeIndex.value.load (std::memory_order_acquire) - r + Capacity) & mask;
        auto* s = slots.load (std::memory_order_acquire);

        if (s == nullptr || count < 0 || available < count)
            return false;

        for (int i = 0; i < count; ++i)
            if (! s[(size_t) ((r + i) & mask)].read (destination[i]))
                return false;

        index.store ((r + count) & mask, std::memory_order_release);
        return true;
    }

    /** Drops everything waiting for a reader (a view switched active starts from now). */
    void skipReady (int reader) noexcept
    {
        if (! checkReader (reader))
            return;
        readIndexFor (reader).store (writeIndex.value.load (std::memory_order_acquire), std::memory_order_release);
    }

    /** Moves the reader to the newest `keep` records (at most capacity - 1): a reader that was
        away too long to trust its index resumes from recent data instead of wrapped data. */
    void skipToNewest (int reader, int keep) noexcept
    {
        if (! checkReader (reader))
            return;
        const auto w = writeIndex.value.load (std::memory_order_acquire);
        // Without storage nothing was ever written to keep.
        const auto k = isAllocated() ? std::clamp (keep, 0, Capacity - 1) : 0;
        readIndexFor (reader).store ((w - k + Capacity) & mask, std::memory_order_release);
    }

    /** The sequence word of a slot (even when stable; 0 before the ring has storage). */
    int32_t getSlotSequence (int slot) const noexcept
    {
        auto* s = slots.load (std::memory_order_acquire);
        return s != nullptr ? s[(size_t) (slot & mask)].getSequence() : 0;
    }

protected:
    /** Direct access to a slot, for tests that need one caught mid-write. The ring must have
        its storage. */
    SeqlockSlot<Record>& getSlot (int slot) noexcept { return slots.load (std::memory_order_acquire)[(size_t) (slot & mask)]; }

private:
    static constexpr int mask = Capacity - 1;

    // Each index on its own cache line so readers and the writer do not share one.
    struct alignas (64) Index
    {
        std::atomic<int32_t> value { 0 };
    };

    bool checkReader (int reader) const noexcept
    {
        const auto valid = hasReader (reader);
        jassert (valid); // every view has its own slot: see DisplayRings
        return valid;
    }

    // Only after checkReader.
    std::atomic<int32_t>& readIndexFor (int reader) noexcept { return readIndexes[(size_t) reader].value; }
    const std::atomic<int32_t>& readIndexFor (int reader) const noexcept { return readIndexes[(size_t) reader].value; }

    const int numReaders;
    const Record initialRecord;
    std::mutex allocationLock;
    std::unique_ptr<SeqlockSlot<Record>[]> ownedSlots; // set once, under allocationLock
    std::atomic<SeqlockSlot<Record>*> slots { nullptr };
    Index writeIndex;
    Index readIndexes[MaxReaders];
};
