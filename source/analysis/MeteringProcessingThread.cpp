#include "analysis/MeteringProcessingThread.h"

#include "analysis/MeterWindowAnalyser.h"
#include "analysis/ThreadStopping.h"

namespace YSRAVisualization
{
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

bool MeteringProcessingThread::stop()
{
    running.store (false, std::memory_order_release);
    return stopAndJoin (*this, stopTimeoutMs);
}

void MeteringProcessingThread::run()
{
    setShortOsThreadName (getThreadName());

    MeterWindowAnalyser analyser;
    MeterSmoother smoother;
    analyser.prepare (MeterWindowAnalyser::windowLengthFor (getSampleRate()));
    windowLength.store (analyser.getWindowLength(), std::memory_order_release);

    while (running.load (std::memory_order_acquire) && ! threadShouldExit())
    {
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

        analyser.beginPass();
        const int limit = juce::jmin (source->getNumReady (readerSlot), maxRecordsPerPass);

        MeterRecord record;
        for (int taken = 0; taken < limit; ++taken)
        {
            // A record still torn after two attempts ends the pass; it is retried next pass.
            if (! source->readRecord (readerSlot, record))
                break;
            analyser.addRecord (record);
        }

        block.publish (smoother.process (analyser.getTargets()), juce::Time::getHighResolutionTicks());
        wait (publishIntervalMs);
    }
}
} // namespace YSRAVisualization
