#pragma once

#include "analysis/DisplayState.h"
#include "analysis/MeterFifo.h"
#include "analysis/MeteringProcessingThread.h"
#include "analysis/PolarFigures.h"
#include "analysis/PolarProcessingThread.h"
#include "analysis/PolarSampleRing.h"
#include "analysis/WaveformFifo.h"

#include <atomic>
#include <memory>

/** The processor's owner of the shared display state, the polar ring and the processing threads.

    Lifecycle (message thread or whichever thread prepares and destroys the processor):
    construction creates the display state and the polar ring and starts "PolarProcessing";
    `prepare` starts the two "MeteringProcessing" threads (meter reader slots 6 and 7, publishing
    into the first and second block of the display state); `shutdown` joins every thread it
    started. The display state lives as long as the hub, so panels holding its address never
    see it freed before the hub itself.

    Audio thread: only `pushPolarSample` and `pushPolarBlock`.
*/
class VisualizationHub
{
public:
    static constexpr int firstMeterReaderSlot = 6;
    static constexpr int secondMeterReaderSlot = 7;
    static constexpr double defaultSampleRate = 48000.0;

    VisualizationHub();

    /** Shuts down (joining every thread) if that has not happened yet. */
    ~VisualizationHub();

    /** Stores the meter ring and hands it to the metering threads that exist. */
    void setMeterSource (MeterFifo* source) noexcept;

    /** Stores the waveform ring for the views that start draining once the hub exists. */
    void setWaveformSource (WaveformFifo* source) noexcept { waveformSource.store (source, std::memory_order_release); }

    WaveformFifo* getWaveformSource() const noexcept { return waveformSource.load (std::memory_order_acquire); }

    /** Starts the metering threads at this sample rate (creating them on first use) and clears
        the fresh flags. Called again while running, it only hands a changed rate to the threads,
        which resize their 300 ms windows on their next pass. Returns true. */
    bool prepare (double sampleRate);

    /** Stops the metering threads (1000 ms each, then waiting for a late one rather than killing
        it), deletes them, clears the fresh flags and stops the polar thread. `prepare` may start
        everything again. */
    void shutdown();

    /** Never null while the hub exists. */
    DisplayState* getDisplayState() noexcept { return displayState.get(); }

    /** Audio thread, once per frame: stores the input pair in the polar ring. False when the hub
        is disabled or not prepared, or when the ring is full (the pair is counted as dropped). */
    bool pushPolarSample (float left, float right) noexcept;

    /** Audio thread: `pushPolarSample` for each pair of a block, with the switches read once.
        Returns how many pairs were stored. */
    int pushPolarBlock (const float* left, const float* right, int numFrames) noexcept;

    /** Whether any display reads the figures (true from construction). While none does, the
        metering and polar threads sleep instead of polling. Not on the audio thread. */
    void setDisplayed (bool isDisplayed);
    bool isDisplayed() const noexcept { return displayed.load (std::memory_order_acquire); }

    void setEnabled (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled, std::memory_order_release); }
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_acquire); }
    bool isRunning() const noexcept { return running.load (std::memory_order_acquire); }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_acquire); }

    const PolarFigures& getPolarFigures() const noexcept { return polarFigures; }
    PolarSampleRing& getPolarRing() noexcept { return polarRing; }
    uint64_t getPolarPushCount() const noexcept { return polarPushCounter.load (std::memory_order_relaxed); }
    uint64_t getPolarDropCount() const noexcept { return polarDropCounter.load (std::memory_order_relaxed); }

    /** The metering thread of index 0 (reader slot 6) or 1 (slot 7); null before `prepare`. */
    YSRAVisualization::MeteringProcessingThread* getMeteringThread (int index) noexcept;

    YSRAVisualization::PolarProcessingThread& getPolarThread() noexcept { return *polarThread; }

private:
    std::unique_ptr<DisplayState> displayState;
    std::unique_ptr<YSRAVisualization::MeteringProcessingThread> meteringThreads[2];
    MeterFifo* meterSource = nullptr;
    std::atomic<WaveformFifo*> waveformSource { nullptr };
    std::atomic<bool> running { false };
    std::atomic<bool> enabled { true };
    std::atomic<bool> displayed { true };
    std::atomic<double> sampleRate { defaultSampleRate };

    PolarSampleRing polarRing;
    PolarFigures polarFigures;
    std::atomic<uint64_t> polarPushCounter { 0 };
    std::atomic<uint64_t> polarDropCounter { 0 };
    std::unique_ptr<YSRAVisualization::PolarProcessingThread> polarThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualizationHub)
};
