#pragma once

#include "analysis/DisplayRecords.h"

#include <cstdint>
#include <mutex>
#include <vector>

/** One finished waveform column: peak input and output level and deepest gain reduction, in dB. */
struct WaveformColumn
{
    float inputDb = 0.0f;
    float outputDb = 0.0f;
    float gainReductionDb = 0.0f;
};

/** The level history of a waveform view: every 1024 samples fold into one column, kept in three
    rings of 240000 columns (input, output, gain reduction) with 64-bit counts that only grow.

    The lock guards the rings and the column being built; every public call takes it itself.
    A finished column is handed to the caller's function while the lock is held, so anything it
    locks in turn (the peak table) always comes second. Message thread in this program.
*/
class WaveformColumnHistory
{
public:
    static constexpr int capacity = 240000;
    static constexpr int samplesPerColumn = 1024;

    /** The graph displays keep levels within the plot; the editor panel keeps them as measured
        (silence then sits at -100 dB, below any floor). */
    enum class Levels
    {
        clampedToPlot,
        unclamped
    };

    enum class Trace
    {
        input,
        output,
        gainReduction
    };

    explicit WaveformColumnHistory (Levels levels, float fillDb = -16.0f);

    /** Folds one sample in; `floorDb` is the plot floor of this moment (used when clamped).
        Calls onColumn (under the lock) when the sample finishes a column. */
    template <typename OnColumn>
    void addSample (const WaveformRecord& r, float floorDb, OnColumn&& onColumn)
    {
        const auto in = levelDb (r.inputLeft, r.inputRight, floorDb);
        const auto out = levelDb (r.outputLeft, r.outputRight, floorDb);
        const auto gr = gainReductionDb (r.gainLeft, r.gainRight);

        if (in > accumulator.maxInputDb)
            accumulator.maxInputDb = in;
        if (out > accumulator.maxOutputDb)
            accumulator.maxOutputDb = out;
        if (gr < accumulator.minGainReductionDb)
            accumulator.minGainReductionDb = gr;

        if (++accumulator.sampleCount < samplesPerColumn)
            return;

        const std::lock_guard<std::mutex> lock (mutex);
        const WaveformColumn column { accumulator.maxInputDb, accumulator.maxOutputDb, accumulator.minGainReductionDb };
        appendLocked (column);
        accumulator = {};
        onColumn (column);
    }

    /** Appends a finished column directly (tests, benchmarks). */
    void appendColumn (const WaveformColumn& column);

    /** Drops the half-built column (a skipped backlog or a lap starts a fresh one). */
    void resetAccumulator();

    /** Empties all three rings (filled with `fillDb`) and the column being built. */
    void clear (float fillDb);

    /** Columns appended since construction or the last clear; only grows. */
    int64_t getCount() const;

    /** Copies the last `count` columns of a trace that end `endOffset` columns before the newest
        (oldest first). Clipped to what the ring holds; returns how many were copied. */
    int copyLast (Trace trace, int count, int64_t endOffset, std::vector<float>& destination) const;

    /** Copies all three traces alike; returns how many columns each got. */
    int copyLastAll (int count, int64_t endOffset, std::vector<float>& in, std::vector<float>& out, std::vector<float>& gr) const;

    /** Levels of one sample pair as this history stores them. */
    float levelDb (float left, float right, float floorDb) const noexcept;
    static float gainReductionDb (float gainLeft, float gainRight) noexcept;

    std::mutex& getLock() const noexcept { return mutex; }

private:
    struct Accumulator
    {
        int32_t sampleCount = 0;
        float maxInputDb = -100.0f;
        float maxOutputDb = -100.0f;
        float minGainReductionDb = 0.0f;
    };

    void appendLocked (const WaveformColumn& column) noexcept;
    int copyLocked (const std::vector<float>& ring, int count, int64_t endOffset, std::vector<float>& destination) const;

    const Levels levels;
    mutable std::mutex mutex;
    std::vector<float> inputRing, outputRing, gainReductionRing;
    int32_t writeIndex = 0;
    int64_t count = 0;
    Accumulator accumulator;
};
