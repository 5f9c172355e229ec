/*
 * Keeps one group of sliding-maximum filters per owner address, in a flat list searched linearly.
 * Lookups go through findEntry, which remembers its last hit, while entryFor adds an owner that is
 * not there yet. Whatever can move or drop filters also takes a new layout version, so callers
 * holding filter pointers know to look them up again. The clear and forget calls touch only filter
 * contents and leave the version alone.
 */
#include "engine/SlidingMaxFilterPool.h"

#include <algorithm>
#include <atomic>

uint64_t SlidingMaxFilterPool::nextLayoutVersion() noexcept
{
    // One counter serves all pools, so two pools do not share a version. It starts at 1, which
    // keeps it apart from the 0 of an unused CachedFilters. Relaxed order is enough because only
    // the uniqueness of the number matters.
    static std::atomic<uint64_t> counter { 1 };
    return counter.fetch_add (1, std::memory_order_relaxed);
}

SlidingMaxFilterPool::SlidingMaxFilterPool()
{
    entries.reserve (16);
}

SlidingMaxFilterPool::Entry* SlidingMaxFilterPool::findEntry (const void* owner) noexcept
{
    if (lastEntry != nullptr && lastEntry->owner == owner)
        return lastEntry;

    for (auto& e : entries)
        if (e.owner == owner)
            return lastEntry = &e;
    return nullptr;
}

std::vector<SlidingMaxFilter>& SlidingMaxFilterPool::entryFor (const void* owner)
{
    // The caller may reshape what it gets.
    layoutVersion = nextLayoutVersion();
    if (auto* e = findEntry (owner))
        return e->filters;

    lastEntry = nullptr; // the vector may move
    entries.push_back ({ owner, {} });
    return entries.back().filters;
}

float SlidingMaxFilterPool::process (const void* owner, int index, int window, float x)
{
    if (index < 0)
        return 0.0f;

    auto& filters = entryFor (owner);
    if ((int) filters.size() < index + 1)
    {
        filters.resize ((size_t) index + 1);
        layoutVersion = nextLayoutVersion();
    }

    auto& filter = filters[(size_t) index];
    const auto w = std::max (1, window);

    // Preparing is needed only for a window beyond the filter's capacity. An unchanged window
    // touches neither branch, so the running history survives from call to call.
    if (w > filter.getMaxLength())
        filter.prepare (w);
    else if (w != filter.getWindow())
        filter.setLength (w);

    return filter.process (x);
}

void SlidingMaxFilterPool::setLengths (const void* owner, int count, int window)
{
    if (count <= 0)
        return;

    auto& filters = entryFor (owner);
    if ((int) filters.size() < count)
    {
        filters.resize ((size_t) count);
        layoutVersion = nextLayoutVersion();
    }

    const auto w = std::max (1, window);
    // Covers all of the owner's filters, also those past `count`, so they share one window.
    for (auto& f : filters)
    {
        if (f.getMaxLength() < w)
            f.prepare (w);
        else
            f.setLength (w);
    }
}

SlidingMaxFilter* SlidingMaxFilterPool::findFilter (const void* owner, int index) noexcept
{
    if (index < 0)
        return nullptr;

    auto* e = findEntry (owner);
    if (e == nullptr || index >= (int) e->filters.size())
        return nullptr;
    return &e->filters[(size_t) index];
}

SlidingMaxFilter* SlidingMaxFilterPool::findFilters (const void* owner, int count) noexcept
{
    if (count < 1)
        return nullptr;

    auto* e = findEntry (owner);
    if (e == nullptr || count > (int) e->filters.size())
        return nullptr;
    return e->filters.data();
}

void SlidingMaxFilterPool::clearOwner (const void* owner) noexcept
{
    if (auto* e = findEntry (owner))
        for (auto& f : e->filters)
            f.clear();
}

void SlidingMaxFilterPool::clearAll() noexcept
{
    for (auto& e : entries)
        for (auto& f : e.filters)
            f.clear();
}

void SlidingMaxFilterPool::forgetAll() noexcept
{
    for (auto& e : entries)
        for (auto& f : e.filters)
            f.forget();
}

void SlidingMaxFilterPool::discardAll() noexcept
{
    // The cached pointer would dangle once the entries are gone.
    lastEntry = nullptr;
    layoutVersion = nextLayoutVersion();
    entries.clear();
}
