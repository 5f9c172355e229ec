#pragma once

#include <cstdint>

/** What one view keeps beside its reader slot of a display ring: where it last read, so that it
    can tell when the writer has come round the whole ring since.

    The writer never looks at readers, so a reader left alone (a stalled timer, a hidden view, a
    host block of the whole ring) is silently overwritten: its ready count then wraps and reads
    old and new data mixed. A lapped writer has necessarily rewritten the slot just before the
    reader's index; its sequence word tells. A view that becomes active calls `restart` (the
    backlog is old audio); each tick calls `prepare`, reads, then `noteRead`.

    Works with any DisplayRing. One thread per reader slot (the view's).
*/
class RingReadCursor
{
public:
    /** Drops everything waiting: the next read starts with what the writer writes from now. */
    template <typename Ring>
    void restart (Ring& ring, int reader) noexcept
    {
        ring.skipReady (reader);
        noteRead (ring, reader);
    }

    /** Returns the records the reader may take now. When the writer has lapped the reader (or
        the cursor never read), the reader first jumps to the newest `keepOnLap` records. */
    template <typename Ring>
    int prepare (Ring& ring, int reader, int keepOnLap) noexcept
    {
        // Without storage the writer writes nothing and its index stays: the reader's index is
        // still right once storage arrives, only the anchor must be taken from the real slots.
        if (restartWhenAllocated)
        {
            if (! ring.isAllocated())
                return 0;
            noteRead (ring, reader);
        }
        if (wasLapped (ring))
        {
            ring.skipToNewest (reader, keepOnLap);
            ++laps;
            noteRead (ring, reader);
        }
        return ring.getNumReady (reader);
    }

    /** Remembers the slot before the reader's index, the one a lapping writer rewrites first. */
    template <typename Ring>
    void noteRead (const Ring& ring, int reader) noexcept
    {
        restartWhenAllocated = ! ring.isAllocated();
        anchorSlot = (ring.getReadIndex (reader) + Ring::capacity - 1) % Ring::capacity;
        anchorSequence = ring.getSlotSequence (anchorSlot);
    }

    /** True before the first restart or read, or once the anchor slot was written again. */
    template <typename Ring>
    bool wasLapped (const Ring& ring) const noexcept
    {
        return anchorSlot < 0 || ring.getSlotSequence (anchorSlot) != anchorSequence;
    }

    /** Forgets the anchor: the next prepare jumps to the newest records. */
    void forget() noexcept
    {
        anchorSlot = -1;
        restartWhenAllocated = false;
    }

    /** How many times prepare found the reader lapped. */
    int getLapCount() const noexcept { return laps; }

private:
    int anchorSlot = -1;
    int32_t anchorSequence = 0;
    int laps = 0;
    bool restartWhenAllocated = false;
};
