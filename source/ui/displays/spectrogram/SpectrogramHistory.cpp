/*
 * Keeps a fixed number of level rows in a ring. A push overwrites the slot at writeIndex and then
 * advances it, and newest walks back from writeIndex to copy rows out in time order. The methods
 * here share the ring's state under one lock.
 */
#include "ui/displays/spectrogram/SpectrogramHistory.h"

#include <algorithm>
#include <cmath>

SpectrogramHistory::SpectrogramHistory (int capacityRows, int rowWidth, float floorDb)
    : capacity (std::max (1, capacityRows))
{
    clear (rowWidth, floorDb);
}

void SpectrogramHistory::clear (int rowWidth, float floorDb)
{
    const juce::ScopedLock sl (lock);
    ++version;
    rows.assign ((size_t) capacity, std::vector<float> ((size_t) std::max (0, rowWidth), floorDb));
    writeIndex = 0;
    count = 0;
}

void SpectrogramHistory::push (const float* levels, int n, int rowWidth, float floorDb, float maxDb)
{
    const juce::ScopedLock sl (lock);
    ++version;
    // A new width refills every slot with the floor, while writeIndex and count stay as they were.
    if (rows.empty() || (int) rows.front().size() != rowWidth)
        rows.assign ((size_t) capacity, std::vector<float> ((size_t) std::max (0, rowWidth), floorDb));

    auto& row = rows[(size_t) writeIndex];
    for (int i = 0; i < rowWidth; ++i)
    {
        const auto x = i < n && levels != nullptr ? levels[i] : floorDb;
        // The finite test comes first, so even positive infinity stores the floor and not maxDb.
        row[(size_t) i] = (! std::isfinite (x) || x < floorDb) ? floorDb : std::min (x, maxDb);
    }
    writeIndex = (writeIndex + 1) % capacity;
    count = std::min (capacity, count + 1);
}

std::vector<std::vector<float>> SpectrogramHistory::newest (int maxRows) const
{
    const juce::ScopedLock sl (lock);
    const auto n = std::max (0, std::min ({ capacity, count, maxRows }));
    std::vector<std::vector<float>> out;
    out.reserve ((size_t) n);
    // With capacity 4, writeIndex 1 and n 3 this reads slots 2, 3, 0. Adding the capacity keeps
    // the dividend from going negative.
    for (int i = n; i > 0; --i)
        out.push_back (rows[(size_t) ((writeIndex - i + capacity) % capacity)]);
    return out;
}

juce::uint64 SpectrogramHistory::getVersion() const
{
    const juce::ScopedLock sl (lock);
    return version;
}

int SpectrogramHistory::getCount() const
{
    const juce::ScopedLock sl (lock);
    return count;
}

int SpectrogramHistory::getRowWidth() const
{
    const juce::ScopedLock sl (lock);
    return rows.empty() ? 0 : (int) rows.front().size();
}
