#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The spectrogram's history: a ring of level rows (dB) of one width, newest last, that the
    paint pass copies under a lock while frames keep arriving. Each stored value is clamped to
    the level range that applied when it was written; non-finite values store the floor.
    Any thread (guarded by its own lock).
*/
class SpectrogramHistory
{
public:
    static constexpr int defaultCapacity = 1080;

    explicit SpectrogramHistory (int capacityRows = defaultCapacity, int rowWidth = 512, float floorDb = -100.0f);

    /** Empties the ring and gives it rows of the width, all at the floor. */
    void clear (int rowWidth, float floorDb);

    /** Appends one row (width values; shorter input is padded with the floor), clamped to
        [floorDb, maxDb]. A row of another width rebuilds the ring first, keeping its count. */
    void push (const float* levels, int count, int rowWidth, float floorDb, float maxDb);

    /** The newest min(capacity, count, maxRows) rows, oldest first. */
    std::vector<std::vector<float>> newest (int maxRows) const;

    /** Counts every push and clear: the same version holds the same rows. */
    juce::uint64 getVersion() const;

    int getCapacity() const noexcept { return capacity; }
    int getCount() const;
    int getRowWidth() const;

private:
    const int capacity;
    mutable juce::CriticalSection lock;
    std::vector<std::vector<float>> rows;
    int writeIndex = 0;
    int count = 0;
    juce::uint64 version = 0;
};
