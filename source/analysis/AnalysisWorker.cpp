#include "analysis/AnalysisWorker.h"

#include <chrono>
#include <cmath>

#if defined(__SSE__) || defined(__x86_64__)
    #include <xmmintrin.h>
#endif

AnalysisWorker::AnalysisWorker()
    : core (std::make_unique<GeneratedAnalysisCore>()), ring (new float[(size_t) ringCapacityFloats]), sliceLeft ((size_t) sliceFrames, 0.0), sliceRight ((size_t) sliceFrames, 0.0)
{
}

AnalysisWorker::~AnalysisWorker()
{
    stop();
}

void AnalysisWorker::wakeWorker()
{
    {
        // Under the lock, so the worker cannot miss it between its check and its sleep.
        const std::lock_guard<std::mutex> lock (wakeLock);
    }
    wakeCondition.notify_all();
}

void AnalysisWorker::waitForNextPass (bool audioArrived)
{
    const auto rate = sampleRateHz > 0.0 ? sampleRateHz : 48000.0;
    // Busy: about twice per slice. Idle: rarely, yet before the ring could fill a quarter.
    const auto sliceMs = 1000.0 * sliceFrames / rate;
    const auto quarterRingMs = 1000.0 * ringCapacityFloats / (2.0 * rate) / 4.0;
    const auto waitMs = audioArrived ? std::max ((double) minPassIntervalMs, sliceMs / 2.0)
                                     : std::max ((double) minPassIntervalMs, std::min ((double) idlePassIntervalMs, quarterRingMs));

    std::unique_lock<std::mutex> lock (wakeLock);
    wakeCondition.wait_for (lock, std::chrono::microseconds ((int64_t) (waitMs * 1000.0)), [this]
        { return exitRequested.load (std::memory_order_acquire) || resetRequested.load (std::memory_order_acquire); });
}

void AnalysisWorker::joinThread()
{
    exitRequested.store (true, std::memory_order_release);
    wakeWorker();
    if (thread != nullptr)
    {
        if (thread->joinable())
            thread->join();
        thread.reset();
    }
    threadAlive.store (false, std::memory_order_release);
}

double AnalysisWorker::usableRate (double rate) noexcept
{
    // A host that hands over no usable rate gets the common one rather than a meter of NaNs.
    return std::isfinite (rate) && rate > 0.0 ? rate : 48000.0;
}

void AnalysisWorker::prepare (double rate, int maximumBlockSize, Threading threading)
{
    blockSize.store (maximumBlockSize, std::memory_order_relaxed);

    // A re-activation while the worker runs, possibly from the host's audio thread: the
    // worker restarts itself before its next pass, so nothing here waits, joins or starts.
    if (threading == Threading::ownThread && threadAlive.load (std::memory_order_acquire)
        && ! exitRequested.load (std::memory_order_acquire))
    {
        pendingRateHz.store (usableRate (rate), std::memory_order_relaxed);
        restartRequested.store (true, std::memory_order_release);
        publishInitialFigures();
        return;
    }

    const std::lock_guard<std::mutex> lock (controlLock);
    joinThread();

    // A stop asked for on the audio thread is completed here, off it.
    if (stopPending.exchange (false, std::memory_order_acq_rel) && initialised)
    {
        core->release();
        initialised = false;
    }

    if (! initialised)
    {
        core = std::make_unique<GeneratedAnalysisCore>();
        core->setUp();
        initialised = true;
    }

    sampleRateHz = usableRate (rate);
    core->setSampleRate (sampleRateHz);

    // Emptied from the reading side, so a push that is still under way cannot be torn.
    readPosition.store (writePosition.load (std::memory_order_acquire), std::memory_order_release);
    resetRequested.store (false, std::memory_order_relaxed);
    restartRequested.store (false, std::memory_order_relaxed);
    publishInitialFigures();

    exitRequested.store (false, std::memory_order_release);
    running.store (true, std::memory_order_release);

    if (threading == Threading::ownThread)
    {
        threadAlive.store (true, std::memory_order_release);
        threadStarts.fetch_add (1, std::memory_order_relaxed);
        thread = std::make_unique<std::thread> ([this]
            { run(); });
    }
}

void AnalysisWorker::stop()
{
    const std::lock_guard<std::mutex> lock (controlLock);
    running.store (false, std::memory_order_release);
    joinThread();
    stopPending.store (false, std::memory_order_relaxed);

    if (initialised)
    {
        core->release();
        initialised = false;
    }
}

void AnalysisWorker::requestStop() noexcept
{
    running.store (false, std::memory_order_release);
    stopPending.store (true, std::memory_order_release);
    exitRequested.store (true, std::memory_order_release);
}

void AnalysisWorker::reset()
{
    const std::lock_guard<std::mutex> lock (controlLock);

    if (threadAlive.load (std::memory_order_acquire))
    {
        requestReset();
        wakeWorker();
        // The worker takes the request at the start of its next pass; bounded so a stalled
        // worker cannot hang the caller.
        for (int waited = 0; waited < 1000 && resetRequested.load (std::memory_order_acquire)
                             && threadAlive.load (std::memory_order_acquire);
             ++waited)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        if (! resetRequested.load (std::memory_order_acquire))
            return;

        if (threadAlive.load (std::memory_order_acquire))
            return; // still pending: the worker will carry it out on its next pass
    }

    // No worker thread touches the core now.
    resetRequested.store (false, std::memory_order_relaxed);
    carryOutReset();
}

void AnalysisWorker::carryOutReset()
{
    if (initialised)
    {
        core->release();
        core->setUp();
        core->setSampleRate (sampleRateHz);
    }

    readPosition.store (writePosition.load (std::memory_order_acquire), std::memory_order_release);
    publishInitialFigures();
}

void AnalysisWorker::publishInitialFigures() noexcept
{
    momentaryLufs.store (initialLoudnessLufs, std::memory_order_relaxed);
    shortTermLufs.store (initialLoudnessLufs, std::memory_order_relaxed);
    integratedLufs.store (initialLoudnessLufs, std::memory_order_relaxed);
    loudnessRangeLu.store (initialRangeLu, std::memory_order_relaxed);
    truePeakLeftDb.store (initialTruePeakDb, std::memory_order_relaxed);
    truePeakRightDb.store (initialTruePeakDb, std::memory_order_relaxed);
}

void AnalysisWorker::publish (std::atomic<float>& target, double value, float floor) noexcept
{
    const auto f = (float) value;
    target.store (std::isfinite (f) ? f : floor, std::memory_order_relaxed);
}

void AnalysisWorker::pushStereo (const float* left, const float* right, int frames) noexcept
{
    if (left == nullptr || frames <= 0)
        return;
    if (right == nullptr)
        right = left;

    const int read = readPosition.load (std::memory_order_acquire);
    const int write = writePosition.load (std::memory_order_relaxed);
    const int freeFloats = write >= read ? read - write + ringCapacityFloats : read - write;

    // One slot always stays empty so that a full ring is told apart from an empty one; a block
    // that does not fit whole is dropped whole.
    if ((long long) freeFloats - 1 < 2LL * frames)
    {
        droppedBlocks.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    int w = write;
    for (int i = 0; i < frames; ++i)
    {
        ring[(size_t) w] = left[i];
        ring[(size_t) w + 1] = right[i];
        w += 2;
        if (w >= ringCapacityFloats)
            w -= ringCapacityFloats;
    }

    writePosition.store (w, std::memory_order_release);
}

int AnalysisWorker::getQueuedFloats() const noexcept
{
    const int available = writePosition.load (std::memory_order_acquire) - readPosition.load (std::memory_order_acquire);
    return available < 0 ? available + ringCapacityFloats : available;
}

bool AnalysisWorker::process()
{
    if (restartRequested.exchange (false, std::memory_order_acq_rel))
    {
        // A preparation handed over by prepare(): the new rate, then a fresh measurement.
        sampleRateHz = pendingRateHz.load (std::memory_order_relaxed);
        carryOutReset();
        resetRequested.store (false, std::memory_order_release);
    }
    else if (resetRequested.load (std::memory_order_acquire))
    {
        // Cleared only once done: reset() returns when it sees the request gone, and the start
        // figures must be published by then.
        carryOutReset();
        resetRequested.store (false, std::memory_order_release);
    }

    if (! running.load (std::memory_order_acquire))
        return false;

    const int read = readPosition.load (std::memory_order_relaxed);
    const int write = writePosition.load (std::memory_order_acquire);
    int available = write - read;
    if (available < 0)
        available += ringCapacityFloats;
    if (available <= 2 * sliceFrames - 1)
        return false;

    const int frames = std::min (available, 2 * sliceFrames) / 2;
    int r = read;
    for (int i = 0; i < frames; ++i)
    {
        // Non-finite samples would poison the filters for good; they count as silence.
        const float l = ring[(size_t) r];
        const float rt = ring[(size_t) r + 1];
        sliceLeft[(size_t) i] = std::isfinite (l) ? (double) l : 0.0;
        sliceRight[(size_t) i] = std::isfinite (rt) ? (double) rt : 0.0;
        r += 2;
        if (r >= ringCapacityFloats)
            r -= ringCapacityFloats;
    }
    readPosition.store (r, std::memory_order_release);

    core->processBlockB ((double) frames, sliceLeft.data(), frames, sliceRight.data(), frames, nullptr, nullptr,
        nullptr, nullptr);
    publish (momentaryLufs, core->getMomentaryLufs(), floorDb);
    publish (shortTermLufs, core->getShortTermLufs(), floorDb);
    publish (integratedLufs, core->getIntegratedLufs(), floorDb);
    publish (loudnessRangeLu, core->getLoudnessRangeLu(), 0.0f);

    const double peakDb = core->truePeakDb (sliceLeft.data(), sliceRight.data(), frames);
    publish (truePeakLeftDb, peakDb, floorDb);
    publish (truePeakRightDb, peakDb, floorDb);
    return true;
}

void AnalysisWorker::run()
{
#if defined(__SSE__) || defined(__x86_64__)
    // Flush subnormals to zero on this thread: the filters' states decay through them after the
    // signal stops, and subnormal arithmetic is many times slower.
    _mm_setcsr (_mm_getcsr() | 0x8040);
#endif

    int lastWrite = writePosition.load (std::memory_order_acquire);
    while (! exitRequested.load (std::memory_order_acquire))
    {
        // Drain everything that waits, a slice at a time: at high rates one slice per pass
        // would fall behind the audio and the ring would start dropping blocks.
        while (! exitRequested.load (std::memory_order_acquire) && process())
        {
        }

        const int write = writePosition.load (std::memory_order_acquire);
        const bool audioArrived = write != lastWrite;
        lastWrite = write;
        waitForNextPass (audioArrived);
    }
    threadAlive.store (false, std::memory_order_release);
}

LoudnessFigures AnalysisWorker::getFigures() const noexcept
{
    LoudnessFigures f;
    f.momentaryLufs = momentaryLufs.load (std::memory_order_relaxed);
    f.shortTermLufs = shortTermLufs.load (std::memory_order_relaxed);
    f.integratedLufs = integratedLufs.load (std::memory_order_relaxed);
    f.loudnessRangeLu = loudnessRangeLu.load (std::memory_order_relaxed);
    f.truePeakLeftDb = truePeakLeftDb.load (std::memory_order_relaxed);
    f.truePeakRightDb = truePeakRightDb.load (std::memory_order_relaxed);
    return f;
}
