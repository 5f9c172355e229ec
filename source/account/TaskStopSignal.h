#pragma once

#include <memory>
#include <mutex>
#include <vector>

/** Tells a running dispatcher task that its dispatcher is shutting down, so that work blocked on
    the network can be cut short. Each task gets its own; the task reads it through
    TaskDispatcher::getCurrentTaskStopSignal(). Thread-safe.
*/
class TaskStopSignal final
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Called once, on the thread that asked for the stop, with the signal's lock held: it
            must not add or remove listeners of the same signal. */
        virtual void stopRequested() = 0;
    };

    TaskStopSignal() = default;

    bool isStopRequested() const;

    /** Adds a listener; one added after the stop is told at once. */
    void addListener (Listener& listener);
    /** Once this returns the listener is neither being told nor will be. */
    void removeListener (Listener& listener);

    /** Sets the flag and tells the listeners; later calls change nothing. */
    void requestStop();

private:
    mutable std::mutex lock;
    bool stopped = false;
    std::vector<Listener*> listeners;

    TaskStopSignal (const TaskStopSignal&) = delete;
    TaskStopSignal& operator= (const TaskStopSignal&) = delete;
};
