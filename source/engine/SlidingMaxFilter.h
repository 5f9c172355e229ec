#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

/** Largest magnitude over the last `window` samples, in amortised constant time.

    A monotonic queue of candidates (value and sample number) whose values strictly decrease
    from head to tail. `prepare` allocates; `setLength` and `process` never do. Audio thread.
*/
class SlidingMaxFilter
{
public:
    SlidingMaxFilter() = default;
    // Copies are made only while pools grow, never on the audio thread.
    SlidingMaxFilter (const SlidingMaxFilter& other);
    SlidingMaxFilter& operator= (const SlidingMaxFilter& other);

    /** Allocates room for windows up to max(1, length) samples; the window becomes that
        length. Clears the history. */
    void prepare (int length);

    /** Changes the window without allocating: 1 for length ≤ 0, capped at the prepared
        maximum. Clears the history. Prepares the filter first when it never was. */
    void setLength (int length);

    /** Pushes |x| (NaN counts as 0, infinity stays) and returns the maximum of the last
        `window` pushed values. */
    float process (float x) noexcept;

    /** Zeroes the history and the sample count; keeps the window and the storage. */
    void clear() noexcept;

    bool isPrepared() const noexcept { return maxLength > 0; }
    int getMaxLength() const noexcept { return maxLength; }
    int getWindow() const noexcept { return window; }

private:
    std::vector<float> values;
    std::vector<int64_t> sampleNumbers;
    int maxLength = 0;
    int capacity = 0;
    int window = 1;
    int head = 0;
    std::atomic<int> size { 0 };
    int64_t sampleCounter = 0;
};
