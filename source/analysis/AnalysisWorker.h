#pragma once

#include "analysis/GeneratedAnalysisCore.h"
#include "analysis/LoudnessFigures.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** Measures the full loudness figures of one stereo signal beside the audio thread.

    The audio thread only copies samples into a single-producer, single-consumer ring of
    interleaved floats (whole blocks that do not fit are dropped). A thread of the worker drains
    it in slices of 512 frames through its GeneratedAnalysisCore and publishes momentary,
    short-term and integrated loudness, loudness range and true peak as atomics. While audio
    arrives the thread looks about twice per slice; once nothing has arrived for a pass it looks
    only every 250 ms (less at rates where that would fill a quarter of the ring), so a worker
    whose road is off costs a few wake-ups a second. Pushes never signal it: that would take a
    lock on the audio thread.

    The worker thread is started by the first prepare() and lives until stop() or destruction: a
    later prepare() (a host re-activating the processor) only hands the rate to the running
    thread, which restarts its measurement itself before its next pass.

    Thread rules: pushStereo, requestStop and requestReset may be called on the audio thread and
    never block; so may prepare() while the worker thread runs. The first prepare() (or one after
    a stop), stop(), reset() and the destructor must not be called on the audio thread: they
    start, join or wait for the worker thread. Every reconfiguration of the core happens while no
    pass is running or on the worker thread itself.
*/
class AnalysisWorker
{
public:
    static constexpr int ringCapacityFloats = 96000;
    static constexpr int sliceFrames = 512;
    static constexpr int minPassIntervalMs = 2;
    static constexpr int idlePassIntervalMs = 250;

    static constexpr float initialLoudnessLufs = -60.0f;
    static constexpr float initialRangeLu = 0.0f;
    static constexpr float initialTruePeakDb = -100.0f;
    static constexpr float floorDb = -100.0f;

    enum class Threading
    {
        ownThread, // the worker starts its own thread, which drains the ring
        callerDrives // no thread: the caller calls process() itself (off-line runs, tests)
    };

    AnalysisWorker();
    ~AnalysisWorker();

    AnalysisWorker (const AnalysisWorker&) = delete;
    AnalysisWorker& operator= (const AnalysisWorker&) = delete;

    /** Restarts the measurement at sampleRateHz: the ring is emptied and the initial figures are
        published. With no worker thread running (the first preparation, or one after a stop) it
        sets the core up (a fresh core when there is none) and, for ownThread, starts the thread;
        not on the audio thread then. With the worker thread running it only hands the rate over
        and asks that thread to restart before its next pass: never blocks, joins or starts a
        thread, so a host may re-activate from its audio thread. */
    void prepare (double sampleRateHz, int maximumBlockSize = 0, Threading threading = Threading::ownThread);

    /** Ends the worker thread (joining it) and finalises the core; results keep their values and
        pushes fill the ring until it is full. Not on the audio thread. */
    void stop();

    /** The audio thread's form of stop(): the worker thread ends by itself within one pass and
        the core is finalised at the next prepare() or stop(). Never blocks. */
    void requestStop() noexcept;

    /** Restarts the measurement (integrated loudness and range too), drops the queued audio and
        publishes the initial figures. The worker thread carries it out before its next pass;
        this call waits for that (a few ms). Not on the audio thread. */
    void reset();

    /** Any thread, never blocks: the next pass starts with the reset of reset(). */
    void requestReset() noexcept { resetRequested.store (true, std::memory_order_release); }

    /** Appends a block as interleaved pairs (left used twice when right is null), or drops it
        whole when it does not fit. Audio thread (the single producer). */
    void pushStereo (const float* left, const float* right, int frames) noexcept;

    /** One pass: analyses one slice of 512 frames when at least that much waits. Returns true
        when it analysed a slice. Called by the worker thread, or by the caller in callerDrives
        mode (never both). */
    bool process();

    /** The published figures; any thread. */
    LoudnessFigures getFigures() const noexcept;

    /** Floats waiting in the ring; any thread (a snapshot). */
    int getQueuedFloats() const noexcept;

    /** Worker threads started since construction; any thread. */
    int getThreadStarts() const noexcept { return threadStarts.load (std::memory_order_relaxed); }

    /** Blocks dropped because the ring was full, since construction; any thread. */
    int getDroppedBlocks() const noexcept { return droppedBlocks.load (std::memory_order_relaxed); }

    bool isRunning() const noexcept { return running.load (std::memory_order_acquire); }
    bool hasWorkerThread() const noexcept { return threadAlive.load (std::memory_order_acquire); }

private:
    void run();
    void joinThread();
    /** Worker thread: sleeps until the next pass is due or a stop or reset wakes it. */
    void waitForNextPass (bool audioArrived);
    /** Wakes the worker thread for a stop or a reset. Not on the audio thread. */
    void wakeWorker();
    void carryOutReset();
    static double usableRate (double rate) noexcept;
    void publishInitialFigures() noexcept;
    void publish (std::atomic<float>& target, double value, float floor) noexcept;

    std::unique_ptr<GeneratedAnalysisCore> core;
    bool initialised = false; // guarded by controlLock; stable while a pass can run
    std::unique_ptr<std::thread> thread;
    std::mutex controlLock;
    std::mutex wakeLock;
    std::condition_variable wakeCondition;

    std::atomic<bool> exitRequested { false };
    std::atomic<bool> running { false };
    std::atomic<bool> stopPending { false };
    std::atomic<bool> resetRequested { false };
    std::atomic<bool> threadAlive { false };
    // A preparation handed to the running worker thread: the rate, and the request to restart.
    std::atomic<double> pendingRateHz { 48000.0 };
    std::atomic<bool> restartRequested { false };
    std::atomic<int> threadStarts { 0 };

    std::atomic<int> readPosition { 0 };
    std::atomic<int> writePosition { 0 };
    std::atomic<int> droppedBlocks { 0 };
    // Read only between the positions, so written before it is read: left unfilled, it costs
    // resident memory only where audio has been, none while loudness metering is off.
    std::unique_ptr<float[]> ring;
    std::vector<double> sliceLeft, sliceRight;

    std::atomic<float> momentaryLufs { initialLoudnessLufs };
    std::atomic<float> shortTermLufs { initialLoudnessLufs };
    std::atomic<float> integratedLufs { initialLoudnessLufs };
    std::atomic<float> loudnessRangeLu { initialRangeLu };
    std::atomic<float> truePeakLeftDb { initialTruePeakDb };
    std::atomic<float> truePeakRightDb { initialTruePeakDb };

    // Written only while no worker thread runs, or by the worker thread itself.
    double sampleRateHz = 48000.0;
    std::atomic<int> blockSize { 0 };
};
