#pragma once

#include "engine/SlidingMaxFilter.h"

#include <cstdint>
#include <vector>

/** Sliding-maximum filters grouped by owning stage (keyed by the address of its work buffer,
    compared only for equality), one filter per channel of that stage.

    `setLengths` allocates and belongs to preparation. `process` allocates only for an owner,
    index or window it was never prepared for, so the engine prepares every owner it uses and
    the audio thread never grows the pool. Audio thread once prepared.
*/
class SlidingMaxFilterPool
{
public:
    SlidingMaxFilterPool();
    // Copies never take the lookup cache along: it points into the source's entries.
    SlidingMaxFilterPool (const SlidingMaxFilterPool& other)
        : entries (other.entries) {}
    SlidingMaxFilterPool& operator= (const SlidingMaxFilterPool& other)
    {
        entries = other.entries;
        lastEntry = nullptr;
        layoutVersion = nextLayoutVersion();
        return *this;
    }

    /** Changes whenever filters may have moved or gone (an owner or filter added, the pool
        copied into or discarded), and differs between pools: a caller may keep filter
        pointers for as long as the version it read them at stays. Any thread. */
    uint64_t getLayoutVersion() const noexcept { return layoutVersion; }

    /** 0 for a negative index; otherwise the filter's maximum over its window after pushing
        x, with the window set to max(1, window) (history cleared only when it changes). */
    float process (const void* owner, int index, int window, float x);

    /** Gives the owner at least `count` filters, all with window max(1, window); filters too
        short for it are prepared again. Nothing for count ≤ 0. */
    void setLengths (const void* owner, int count, int window);

    /** Finds the owner's filters, adding an empty entry when there are none. */
    std::vector<SlidingMaxFilter>& entryFor (const void* owner);

    /** The filter, or null when the owner or index has none; never allocates. */
    SlidingMaxFilter* findFilter (const void* owner, int index) noexcept;

    /** The owner's first filter when it has at least `count`, else null; its filters lie in
        one array, so a pass can look up all of them with one call. Never allocates. */
    SlidingMaxFilter* findFilters (const void* owner, int count) noexcept;

    /** A pass's lookup of an owner's first `count` filters, kept while the pool's layout stays:
        lookups then cost one comparison instead of a search. Layouts change only in
        preparation, never while audio runs. */
    struct CachedFilters
    {
        SlidingMaxFilter* first (SlidingMaxFilterPool& pool, const void* ownerToFind, int countWanted) noexcept
        {
            const auto version = pool.getLayoutVersion();
            if (cachedPool != &pool || owner != ownerToFind || count != countWanted || layoutVersion != version)
            {
                cachedPool = &pool;
                owner = ownerToFind;
                count = countWanted;
                layoutVersion = version;
                filters = pool.findFilters (ownerToFind, countWanted);
            }
            return filters;
        }

    private:
        const SlidingMaxFilterPool* cachedPool = nullptr;
        const void* owner = nullptr;
        uint64_t layoutVersion = 0;
        int count = 0;
        SlidingMaxFilter* filters = nullptr;
    };

    /** Zeroes the history of every filter of one owner; storage stays. */
    void clearOwner (const void* owner) noexcept;

    /** Zeroes the history of every filter; storage stays. */
    void clearAll() noexcept;

    /** SlidingMaxFilter::forget on every filter: what clearAll gives for every value read. */
    void forgetAll() noexcept;

    /** Drops every owner and its filters (they are made again on first use). */
    void discardAll() noexcept;

    int getNumOwners() const noexcept { return (int) entries.size(); }

private:
    struct Entry
    {
        const void* owner = nullptr;
        std::vector<SlidingMaxFilter> filters;
    };

    Entry* findEntry (const void* owner) noexcept;

    std::vector<Entry> entries;
    // The last entry found: detector passes ask for one owner several times per frame.
    // Cleared whenever `entries` changes shape.
    Entry* lastEntry = nullptr;

    static uint64_t nextLayoutVersion() noexcept;
    uint64_t layoutVersion = nextLayoutVersion();
};
