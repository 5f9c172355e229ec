#include "analysis/MeteringProcessingThread.h"

#include "analysis/MeterWindowAnalyser.h"
#include "analysis/ThreadStopping.h"

namespace YSRAVisualization
{
namespace
{
    constexpr int windowMs = 300; // the span of the RMS and mean windows
} // namespace

MeteringProcessingThread::MeteringProcessingThread (int slot, MeterBlock& target)
    : juce::Thread ("MeteringProcessing")
    , readerSlot (slot)
    , block (target)
{
}

MeteringProcessingThread::~MeteringProcessingThread()
{
    stop();
}

void MeteringProcessingThread::prepare (double sampleRate)
{
    rate.store (sampleRate, std::memory_order_release);
    running.store (true, std::memory_order_release);
    // The ballistics belong to the run loop; it restarts them itself before its next pass.
    smoothingResetPending.store (true, std::memory_order_release);

    if (! isThreadRunning())
        startThread();
}

void MeteringProcessingThread::setShown (bool shouldPublish)
{
    shown.store (shouldPublish, std::memory_order_release);
    if (shouldPublish)
        notify();
}

bool MeteringProcessingThread::stop()
{
    running.store (false, std::memory_order_release);
    return stopAndJoin (*this, stopTimeoutMs);
}

void MeteringProcessingThread::run()
{
    setShortOsThreadName (getThreadName());

    // The windows are sized on the first pass somebody looks at, so an instance whose window
    // stays closed never holds them.
    MeterWindowAnalyser analyser;
    MeterSmoother smoother;
    windowLength.store (MeterWindowAnalyser::windowLengthFor (getSampleRate()), std::memory_order_release);
    auto lastRecordsMs = juce::Time::getMillisecondCounter();

    while (running.load (std::memory_order_acquire) && ! threadShouldExit())
    {
        if (! shown.load (std::memory_order_acquire))
        {
            // Nobody looks: sleep until setShown or a stop wakes the thread.
            wait (-1);
            continue;
        }

        const auto n = MeterWindowAnalyser::windowLengthFor (getSampleRate());
        if (n != analyser.getWindowLength())
        {
            analyser.prepare (n);
            windowLength.store (n, std::memory_order_release);
        }

        if (smoothingResetPending.exchange (false, std::memory_order_acq_rel))
            smoother.reset();

        auto* source = meterSource.load (std::memory_order_acquire);
        if (source == nullptr || source->getNumReady (readerSlot) < 1)
        {
            wait (idleWaitMs);
            continue;
        }

        // Records after a pause longer than the window (no audio came, or no display was open
        // so the ring was not written): what the window holds is older than it spans. Start
        // afresh rather than mix those levels into the new ones.
        const auto now = juce::Time::getMillisecondCounter();
        if (now - lastRecordsMs > (juce::uint32) windowMs)
        {
            analyser.prepare (analyser.getWindowLength());
            smoother.reset();
        }
        lastRecordsMs = now;

        analyser.beginPass();

        // Everything that waits, so that no interval falls behind at high rates; one ring's worth
        // at most, so a pass always ends. A record still torn after two attempts ends the pass
        // too; it is retried next pass.
        MeterRecord record;
        int taken = 0;
        while (taken < MeterFifo::capacity && source->readRecord (readerSlot, record))
        {
            analyser.addRecord (record);
            ++taken;
        }
        recordsRead.fetch_add (taken, std::memory_order_relaxed);

        block.publish (smoother.process (analyser.getTargets()), juce::Time::getHighResolutionTicks());
        wait (publishIntervalMs);
    }
}
} // namespace YSRAVisualization
