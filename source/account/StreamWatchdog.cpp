#include "account/StreamWatchdog.h"

#include "account/TaskDispatcher.h"

#include <chrono>

StreamWatchdog::StreamWatchdog (juce::WebInputStream& streamToWatch, int limitMs)
    : stream (streamToWatch)
    , stopSignal (TaskDispatcher::getCurrentTaskStopSignal())
{
    timer = std::thread ([this, limitMs]
        {
            std::unique_lock<std::mutex> l (lock);
            if (! woken.wait_for (l, std::chrono::milliseconds (juce::jmax (0, limitMs)), [this]
                    { return finished; }))
                cancelWhileLocked(); });

    // Told at once if the stop came before it listened.
    if (stopSignal != nullptr)
        stopSignal->addListener (*this);
}

StreamWatchdog::~StreamWatchdog()
{
    {
        const std::lock_guard<std::mutex> l (lock);
        finished = true;
    }
    woken.notify_all();
    timer.join();
    if (stopSignal != nullptr)
        stopSignal->removeListener (*this);
}

bool StreamWatchdog::cancelledStream() const
{
    const std::lock_guard<std::mutex> l (lock);
    return cancelled;
}

void StreamWatchdog::stopRequested()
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
