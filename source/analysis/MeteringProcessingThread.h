#pragma once

#include "analysis/DisplayState.h"
#include "analysis/MeterFifo.h"
#include "analysis/MeterSmoother.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace YSRAVisualization
{
/** Thread "MeteringProcessing": drains one reader slot of the meter ring and publishes smoothed
    peak, RMS and gain-reduction figures into one MeterBlock about every 16 ms.

    Each pass reads every record ready (at 192 kHz an interval holds over 3,000), so the
    figures follow the audio by one interval at most; RMS and mean gain reduction are taken over
    300 ms of records at the current sample rate (the window follows a rate change on the next
    pass). While nothing is shown (see setShown) the thread sleeps without a time-out.
    Only this thread reads its reader slot and writes its block.
*/
class MeteringProcessingThread : public juce::Thread
{
public:
    static constexpr int idleWaitMs = 10;
    static constexpr int publishIntervalMs = 16;
    static constexpr int stopTimeoutMs = 1000;

    /** The thread reads `readerSlot` of the meter ring and publishes into `target`. */
    MeteringProcessingThread (int readerSlot, MeterBlock& target);

    /** Stops and joins the thread when it still runs. */
    ~MeteringProcessingThread() override;

    /** Any thread; the run loop picks the new ring up on its next pass. */
    void setMeterSource (MeterFifo* source) noexcept { meterSource.store (source, std::memory_order_release); }

    /** Stores the rate, asks for the ballistics to restart from their initial values and starts
        the thread unless it already runs. Not from this thread. */
    void prepare (double sampleRate);

    /** A rate change while running: the window is resized on the next pass. Any thread. */
    void setSampleRate (double sampleRate) noexcept { rate.store (sampleRate, std::memory_order_release); }

    double getSampleRate() const noexcept { return rate.load (std::memory_order_acquire); }

    /** Whether a display reads the block (true from construction). While false the thread makes
        no passes; true wakes it. Not on the audio thread. */
    void setShown (bool shouldPublish);

    /** Clears the running flag and joins the thread (see stopAndJoin). True when it ended in time. */
    bool stop();

    int getReaderSlot() const noexcept { return readerSlot; }

    /** Records read since the thread was created. Any thread. */
    int64_t getRecordsRead() const noexcept { return recordsRead.load (std::memory_order_relaxed); }

    /** Window length in records used by the last pass (0 before the first). Any thread. */
    int getWindowLength() const noexcept { return windowLength.load (std::memory_order_acquire); }

    void run() override;

private:
    const int readerSlot;
    MeterBlock& block;
    std::atomic<MeterFifo*> meterSource { nullptr };
    std::atomic<bool> running { true };
    std::atomic<bool> smoothingResetPending { true };
    std::atomic<double> rate { 48000.0 };
    std::atomic<int> windowLength { 0 };
    std::atomic<int64_t> recordsRead { 0 };
    std::atomic<bool> shown { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeteringProcessingThread)
};
} // namespace YSRAVisualization
