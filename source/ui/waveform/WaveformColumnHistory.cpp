/*
 * Turns sample levels into decibels and keeps the finished columns in three rings that share one
 * write position and one count. Columns enter through appendLocked and leave as oldest-first
 * copies made by copyLocked; both expect the caller to hold the mutex. That mutex is not
 * recursive, so a function called while it is held must not call back into the public methods that
 * take it.
 */
#include "ui/waveform/WaveformColumnHistory.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The rings get their full size here, so appending a column never allocates.
WaveformColumnHistory::WaveformColumnHistory (Levels l, float fillDb)
    : levels (l)
    , inputRing ((size_t) capacity, fillDb)
    , outputRing ((size_t) capacity, fillDb)
    , gainReductionRing ((size_t) capacity, fillDb)
{
}

// Converts the mean of both magnitudes, so 0.5 and 0.5 give about -6 dB. Unclamped silence is
// minus infinity, which never beats the accumulator's starting -100.
float WaveformColumnHistory::levelDb (float left, float right, float floorDb) const noexcept
{
    const auto mean = (std::abs (left) + std::abs (right)) * 0.5f;

    if (levels == Levels::unclamped)
        return mean > 0.0f ? 20.0f * std::log10 (mean) : -std::numeric_limits<float>::infinity();

    if (! (mean > 0.0f))
        return floorDb;
    return std::clamp (20.0f * std::log10 (mean), floorDb, 2.0f);
}

// The lower gain decides: 0.5 and 0.8 give about -6 dB. Gains of 1 or more, and those at or below
// zero where the logarithm has no finite value, count as no reduction.
float WaveformColumnHistory::gainReductionDb (float gainLeft, float gainRight) noexcept
{
    const auto g = std::min (gainLeft, gainRight);
    return (g > 0.0f && g < 1.0f) ? 20.0f * std::log10 (g) : 0.0f;
}

void WaveformColumnHistory::appendLocked (const WaveformColumn& column) noexcept
{
    inputRing[(size_t) writeIndex] = column.inputDb;
    outputRing[(size_t) writeIndex] = column.outputDb;
    gainReductionRing[(size_t) writeIndex] = column.gainReductionDb;
    // The next slot to write, which in a full ring is also the oldest column.
    writeIndex = (writeIndex + 1) % capacity;
    ++count;
}

void WaveformColumnHistory::appendColumn (const WaveformColumn& column)
{
    const std::lock_guard<std::mutex> lock (mutex);
    appendLocked (column);
}

void WaveformColumnHistory::resetAccumulator()
{
    const std::lock_guard<std::mutex> lock (mutex);
    accumulator = {};
}

void WaveformColumnHistory::clear (float fillDb)
{
    const std::lock_guard<std::mutex> lock (mutex);
    std::fill (inputRing.begin(), inputRing.end(), fillDb);
    std::fill (outputRing.begin(), outputRing.end(), fillDb);
    std::fill (gainReductionRing.begin(), gainReductionRing.end(), fillDb);
    writeIndex = 0;
    // With the count at zero the copies return nothing, whatever fill the rings hold.
    count = 0;
    accumulator = {};
}

int64_t WaveformColumnHistory::getCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return count;
}

int WaveformColumnHistory::copyLocked (const std::vector<float>& ring, int wanted, int64_t endOffset, std::vector<float>& destination) const
{
    const auto held = std::min<int64_t> (count, capacity);
    const auto offset = std::max<int64_t> (endOffset, 0);
    // An offset beyond the held columns makes the difference negative, and the clamp turns that
    // into an empty copy.
    const auto n = (int) std::clamp<int64_t> (std::min<int64_t> (wanted, held - offset), 0, capacity);

    destination.resize ((size_t) n);
    if (n == 0)
        return 0;

    // With the write position at 5, an offset of 2 and 10 columns wanted, this gives -7, which
    // wraps to 239993. Seven columns then come from the end of the ring and three from its front.
    auto start = (int) (((int64_t) writeIndex - offset - n) % capacity);
    if (start < 0)
        start += capacity;

    const auto firstPart = std::min (n, capacity - start);
    std::copy_n (ring.begin() + start, firstPart, destination.begin());
    std::copy_n (ring.begin(), n - firstPart, destination.begin() + firstPart);
    return n;
}

int WaveformColumnHistory::copyLast (Trace trace, int wanted, int64_t endOffset, std::vector<float>& destination) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto& ring = trace == Trace::input ? inputRing : trace == Trace::output ? outputRing : gainReductionRing;
    return copyLocked (ring, wanted, endOffset, destination);
}

int WaveformColumnHistory::copyLastAll (int wanted, int64_t endOffset, std::vector<float>& in, std::vector<float>& out, std::vector<float>& gr) const
{
    // One lock spans the three copies, so equal indices refer to the same column.
    const std::lock_guard<std::mutex> lock (mutex);
    copyLocked (inputRing, wanted, endOffset, in);
    copyLocked (outputRing, wanted, endOffset, out);
    return copyLocked (gainReductionRing, wanted, endOffset, gr);
}
