#include "account/StreamWatchdog.h"

#include <chrono>

StreamWatchdog::StreamWatchdog (juce::WebInputStream& streamToWatch, int limitMs)
    : stream (streamToWatch)
    , job (juce::ThreadPoolJob::getCurrentThreadPoolJob())
{
    timer = std::thread ([this, limitMs]
        {
            std::unique_lock<std::mutex> l (lock);
            if (! woken.wait_for (l, std::chrono::milliseconds (juce::jmax (0, limitMs)), [this]
                    { return finished; }))
                cancelWhileLocked(); });

    if (job != nullptr)
    {
        job->addListener (this);
        // Told to stop before it listened.
        if (job->shouldExit())
            exitSignalSent();
    }
}

StreamWatchdog::~StreamWatchdog()
{
    {
        const std::lock_guard<std::mutex> l (lock);
        finished = true;
    }
    woken.notify_all();
    timer.join();
    if (job != nullptr)
        job->removeListener (this);
}

bool StreamWatchdog::cancelledStream() const
{
    const std::lock_guard<std::mutex> l (lock);
    return cancelled;
}

void StreamWatchdog::exitSignalSent()
{
    const std::lock_guard<std::mutex> l (lock);
    if (! finished)
        cancelWhileLocked();
}

void StreamWatchdog::cancelWhileLocked()
{
    // The framework's cancel may come from another thread: it ends a blocking connect or read.
    if (! cancelled)
        stream.cancel();
    cancelled = true;
}
