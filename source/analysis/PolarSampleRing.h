#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

/** One input pair handed to the hub, with the hub's push counter at the time. */
struct PolarSample
{
    float left = 0.0f;
    float right = 0.0f;
    uint64_t counter = 0;
};

/** The hub's polar ring: 8192 slots, one writer (the audio thread) and four reader slots.

    Unlike the display rings it never overwrites: a push that would reach a reader's index is
    refused. Only attached readers hold the writer back, so reader slots nobody uses cannot
    block the ring for good once it has gone round once. Slots are published by the release
    store of the write index and freed by the release store of a read index, so the payload
    needs no sequence word.
*/
class PolarSampleRing
{
public:
    static constexpr int capacity = 8192;
    static constexpr int numReaders = 4;

    PolarSampleRing()
        : slots (std::make_unique<PolarSample[]> ((size_t) capacity)) {}

    /** Audio thread only. False (nothing stored) when the ring is full for an attached reader. */
    bool push (float left, float right, uint64_t counter) noexcept
    {
        const auto w = writeIndex.load (std::memory_order_relaxed);

        // The room seen at the last look can only have grown: readers only move forward, and
        // a reader attaching later starts at the write index with a whole ring of room.
        if (knownRoom == 0)
        {
            knownRoom = capacity - 1;
            for (const auto& r : readers)
                if (r.attached.load (std::memory_order_acquire))
                    knownRoom = std::min (knownRoom, (r.index.load (std::memory_order_acquire) - w - 1 + capacity) & mask);

            if (knownRoom == 0)
                return false;
        }

        slots[(size_t) w] = { left, right, counter };
        --knownRoom;
        writeIndex.store ((w + 1) & mask, std::memory_order_release);
        return true;
    }

    /** Starts a reader at the current write index, so it sees only what comes next. Call it
        before the reader's first read, from the reader's own thread or before it starts. */
    void attachReader (int reader) noexcept
    {
        if (! checkReader (reader))
            return;
        auto& r = readerFor (reader);
        r.index.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
        r.attached.store (true, std::memory_order_release);
    }

    /** The reader stops holding the writer back. */
    void detachReader (int reader) noexcept
    {
        if (checkReader (reader))
            readerFor (reader).attached.store (false, std::memory_order_release);
    }

    /** True for a reader number the ring has a slot for. */
    static constexpr bool hasReader (int reader) noexcept { return reader >= 0 && reader < numReaders; }

    /** Pairs waiting for a reader; 0 for a reader outside the slots. */
    int getNumReady (int reader) const noexcept
    {
        if (! checkReader (reader))
            return 0;
        const auto& r = readerFor (reader);
        return (writeIndex.load (std::memory_order_acquire) - r.index.load (std::memory_order_relaxed) + capacity) & mask;
    }

    /** Reads one sample for a reader; false when none is ready. One thread per reader slot. */
    bool read (int reader, PolarSample& destination) noexcept
    {
        if (! checkReader (reader))
            return false;
        auto& r = readerFor (reader);
        const auto index = r.index.load (std::memory_order_relaxed);

        if (index == writeIndex.load (std::memory_order_acquire))
            return false;

        destination = slots[(size_t) index];
        r.index.store ((index + 1) & mask, std::memory_order_release);
        return true;
    }

private:
    static constexpr int mask = capacity - 1;

    struct alignas (64) Reader
    {
        std::atomic<int32_t> index { 0 };
        std::atomic<bool> attached { false };
    };

    static bool checkReader (int reader) noexcept
    {
        const auto valid = hasReader (reader);
        jassert (valid); // each reader thread has its own slot
        return valid;
    }

    // Only after checkReader.
    Reader& readerFor (int reader) noexcept { return readers[(size_t) reader]; }
    const Reader& readerFor (int reader) const noexcept { return readers[(size_t) reader]; }

    std::unique_ptr<PolarSample[]> slots;
    alignas (64) std::atomic<int32_t> writeIndex { 0 };
    int knownRoom = 0; // writer only
    std::array<Reader, numReaders> readers;
};
