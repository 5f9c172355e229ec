#pragma once

#include "analysis/PolarFigures.h"
#include "analysis/PolarSampleRing.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace YSRAVisualization
{
/** Thread "PolarProcessing": drains reader 0 of the hub's polar ring and publishes the input's
    RMS levels and left/right correlation over 300 ms windows about every 16 ms. Each pass reads
    every pair ready; while nothing is shown (see setShown) the thread sleeps without a time-out.

    The thread is the only reader of its slot and the only writer of its figures.
*/
class PolarProcessingThread : public juce::Thread
{
public:
    static constexpr int readerSlot = 0;
    static constexpr int idleWaitMs = 10;
    static constexpr int publishIntervalMs = 16;
    static constexpr int stopTimeoutMs = 1000;

    PolarProcessingThread (PolarSampleRing& ring, PolarFigures& figures);

    /** Stops and joins the thread when it still runs. */
    ~PolarProcessingThread() override;

    /** Any thread; the window follows on the next pass. */
    void setSampleRate (double sampleRate) noexcept { rate.store (sampleRate, std::memory_order_release); }

    double getSampleRate() const noexcept { return rate.load (std::memory_order_acquire); }

    /** Whether a display reads the figures (true from construction). While false the thread
        makes no passes; true wakes it. Not on the audio thread. */
    void setShown (bool shouldPublish);

    /** Starts the thread unless it already runs. */
    void start();

    /** Joins the thread (see stopAndJoin); true when it ended in time. */
    bool stop();

    void run() override;

private:
    PolarSampleRing& ring;
    PolarFigures& figures;
    std::atomic<double> rate { 48000.0 };
    std::atomic<bool> shown { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolarProcessingThread)
};
} // namespace YSRAVisualization
