/*
 * One mutex guards the flag and the listener list and stays held during the callbacks, so
 * removeListener() waits for a running notification to end.
 */
#include "account/TaskStopSignal.h"

#include <algorithm>

bool TaskStopSignal::isStopRequested() const
{
    const std::lock_guard<std::mutex> l (lock);
    return stopped;
}

void TaskStopSignal::addListener (Listener& listener)
{
    const std::lock_guard<std::mutex> l (lock);
    listeners.push_back (&listener);
    // Checked under the lock that covers the push, so a racing requestStop() cannot miss this
    // listener.
    if (stopped)
        listener.stopRequested();
}

void TaskStopSignal::removeListener (Listener& listener)
{
    const std::lock_guard<std::mutex> l (lock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), &listener), listeners.end());
}

void TaskStopSignal::requestStop()
{
    const std::lock_guard<std::mutex> l (lock);
    if (stopped)
        return;
    stopped = true;
    for (auto* listener : listeners)
        listener->stopRequested();
}
