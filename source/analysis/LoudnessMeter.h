#pragma once

#include "analysis/KWeightingFilter.h"

#include <array>
#include <atomic>

namespace juce
{
template <typename Type>
class AudioBuffer;
}

/** A light stereo momentary-loudness meter (400 ms window of four 100 ms blocks, both channel
    weights 1, no gating) for the audio thread.

    Works in double precision on chunks of at most 512 frames and allocates nothing after
    construction. The K-weighting is designed for the actual sample rate, whatever it is.
    Reads -100 until four blocks are complete and for silence.
*/
class LoudnessMeter
{
public:
    static constexpr int chunkFrames = 512;
    static constexpr float floorLufs = -100.0f;

    LoudnessMeter() = default;

    /** Sets the rate (Hz; 48000 when not finite or not above 0), then clear(). Not while
        process() runs on another thread. */
    void prepare (double sampleRateHz) noexcept;

    /** Restarts the measurement: fresh filter, empty window, reading -100. Audio thread, or any
        thread while process() cannot run. */
    void clear() noexcept;

    /** Releases the filter and marks the meter uninitialised; the reading becomes -100 and the
        next process() clears it again. Same threads as clear(). */
    void resetReading() noexcept;

    /** Any thread: asks the thread that runs process() to carry out resetReading() before its
        next block, so a reset from the message thread never races the audio thread. */
    void requestReset() noexcept { resetRequested.store (true, std::memory_order_release); }

    /** Measures frames of a block (right may be null: left is then used twice) and returns the
        reading in LUFS. Non-finite samples count as silence. Audio thread. */
    float process (const float* left, const float* right, int frames) noexcept;

    /** a.process (aLeft, aRight, frames), then b.process (bLeft, bRight, frames): the same
        readings and states, the two filters in one pass whenever both meters stand at the same
        point of their 100 ms blocks. Audio thread. */
    static void processPair (LoudnessMeter& a, const float* aLeft, const float* aRight, LoudnessMeter& b,
        const float* bLeft, const float* bRight, int frames) noexcept;

    /** processPair (a, …, b, …) then processPair (c, …, d, …) over the same frame count: the
        same readings and states, the four filters in one pass where that is quicker, wherever
        each meter stands in its 100 ms blocks. Audio thread. */
    static void processTwoPairs (LoudnessMeter& a, const float* aLeft, const float* aRight, LoudnessMeter& b,
        const float* bLeft, const float* bRight, LoudnessMeter& c, const float* cLeft, const float* cRight,
        LoudnessMeter& d, const float* dLeft, const float* dRight, int frames) noexcept;

    /** processTwoPairs always in one pass, whatever is quicker; for tests. */
    static void processTwoPairsInOnePass (LoudnessMeter& a, const float* aLeft, const float* aRight, LoudnessMeter& b,
        const float* bLeft, const float* bRight, LoudnessMeter& c, const float* cLeft, const float* cRight,
        LoudnessMeter& d, const float* dLeft, const float* dRight, int frames) noexcept;

    /** The same for channels 0 and 1 of a buffer (channel 0 twice when it has one). */
    float processBuffer (const juce::AudioBuffer<float>& buffer) noexcept;

    /** One chunk of planar doubles (frames of the left channel, then of the right); a rate that
        differs from the last one, or restart, starts a new window. Returns the loudness, -100
        before four blocks are complete. */
    double measure (const double* planarSamples, int frames, double sampleRateHz, bool restart) noexcept;

    /** The last reading (LUFS); any thread. */
    float getReading() const noexcept { return reading.load (std::memory_order_relaxed); }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isInitialised() const noexcept { return initialised; }

private:
    void resetMeasurement() noexcept { filter.release(); }
    /** What process() does before the frames: a requested reset, a first clear. */
    void beginProcess() noexcept;
    /** process() after beginProcess() on usable arguments (right not null). */
    void measureFrames (const float* left, const float* right, int frames) noexcept;
    void storeReading() noexcept;
    /** Starts a new window (filter, blocks, result) when the rate changed, on restart, or when
        none was started; a rate that is not usable becomes 48000. */
    void startWindowIfNeeded (double rate, bool restart) noexcept;
    void accumulate (const double* weightedLeft, const double* weightedRight, int frames) noexcept;
    /** Adds a segment's sums (frames of at most what the block still needs) to the block,
        completing it when full. */
    void addToBlock (double sumLeft, double sumRight, int frames) noexcept;

    KWeightingFilter filter;
    double storedRate = -1.0;
    double blockLength = 0.0;
    double normaliser = 0.0;
    double samplesInBlock = 0.0;
    int blockSlot = 0;
    double completedBlocks = 0.0;
    std::array<double, 2> accumulators {};
    std::array<std::array<double, 4>, 2> blockPowers {};
    double result = -100.0;

    std::array<double, 2 * chunkFrames> weighted {};
    std::atomic<float> reading { floorLufs };
    std::atomic<bool> resetRequested { false };
    double sampleRate = 48000.0;
    bool initialised = false;
};
