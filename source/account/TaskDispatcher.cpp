#include "account/TaskDispatcher.h"

#include <algorithm>
#include <chrono>

namespace
{
thread_local std::shared_ptr<TaskStopSignal> currentTaskStopSignal;
}

/** A framework thread, so that tasks see a named current thread as they did in the framework's
    pool; its loop is the dispatcher's. */
class TaskDispatcher::Worker final : public juce::Thread
{
public:
    explicit Worker (TaskDispatcher& d)
        : juce::Thread ("Pool")
        , dispatcher (d)
    {
    }

    void run() override { dispatcher.runWorker(); }

private:
    TaskDispatcher& dispatcher;
};

TaskDispatcher::TaskDispatcher (juce::String dispatcherName, int numThreads)
    : name (std::move (dispatcherName))
    , cancellationCounter (std::make_shared<std::atomic<std::uint64_t>> (0))
{
    for (int i = 0; i < juce::jmax (1, numThreads); ++i)
        workers.push_back (std::make_unique<Worker> (*this));
    for (auto& worker : workers)
        worker->startThread();
}

TaskDispatcher::~TaskDispatcher()
{
    shutdownAndWaitForRunningTasks();

    {
        const std::lock_guard<std::mutex> l (lock);
        workersStopping = true;
    }
    taskQueued.notify_all();

    // No time limit: an idle worker that a loaded machine schedules late still ends cleanly.
    for (auto& worker : workers)
    {
        worker->signalThreadShouldExit();
        worker->waitForThreadToExit (-1);
    }
    workers.clear();
}

std::shared_ptr<TaskStopSignal> TaskDispatcher::getCurrentTaskStopSignal()
{
    return currentTaskStopSignal;
}

void TaskDispatcher::addFunctionJob (std::function<void()> function)
{
    {
        const std::lock_guard<std::mutex> l (lock);
        queue.push_back (std::move (function));
    }
    taskQueued.notify_one();
}

void TaskDispatcher::runWorker()
{
    std::unique_lock<std::mutex> l (lock);
    for (;;)
    {
        taskQueued.wait (l, [this]
            { return workersStopping || ! queue.empty(); });
        if (workersStopping)
            return;

        auto task = std::move (queue.front());
        queue.pop_front();
        auto signal = std::make_shared<TaskStopSignal>();
        running.push_back (signal);
        l.unlock();

        currentTaskStopSignal = signal;
        // A throwing task ends quietly and leaves the worker usable.
        try
        {
            if (task)
                task();
        }
        catch (...)
        {
        }
        // The captures go while the task still counts as running, so that a wait for the
        // dispatcher's tasks also waits for them.
        task = nullptr;
        currentTaskStopSignal.reset();

        l.lock();
        running.erase (std::remove (running.begin(), running.end(), signal), running.end());
        taskEnded.notify_all();
    }
}

std::vector<std::shared_ptr<TaskStopSignal>> TaskDispatcher::dropQueuedAndStopRunning()
{
    std::deque<std::function<void()>> dropped;
    std::vector<std::shared_ptr<TaskStopSignal>> signals;
    {
        const std::lock_guard<std::mutex> l (lock);
        dropped.swap (queue);
        signals = running;
    }
    // Dropped first, so that no queued task can start once a running one is told to stop.
    dropped.clear();
    for (auto& signal : signals)
        signal->requestStop();
    return signals;
}

bool TaskDispatcher::anyStillRunning (const std::vector<std::shared_ptr<TaskStopSignal>>& signals) const
{
    return std::any_of (signals.begin(), signals.end(), [this] (const auto& signal)
        { return std::find (running.begin(), running.end(), signal) != running.end(); });
}

void TaskDispatcher::shutdown()
{
    if (cancellationCounter != nullptr)
        cancellationCounter->fetch_add (1);

    const auto signals = dropQueuedAndStopRunning();
    std::unique_lock<std::mutex> l (lock);
    taskEnded.wait_for (l, std::chrono::seconds (2), [&]
        { return ! anyStillRunning (signals); });
}

void TaskDispatcher::shutdownAndWaitForRunningTasks()
{
    shutdown();

    // A request is bounded by its connection time-out, so wait for it without a limit; tasks
    // queued meanwhile are dropped as well.
    for (;;)
    {
        dropQueuedAndStopRunning();
        std::unique_lock<std::mutex> l (lock);
        taskEnded.wait (l, [this]
            { return running.empty() || ! queue.empty(); });
        if (running.empty() && queue.empty())
            return;
    }
}

int TaskDispatcher::getNumJobs() const
{
    const std::lock_guard<std::mutex> l (lock);
    return (int) (queue.size() + running.size());
}

int TaskDispatcher::getNumRunningJobs() const
{
    const std::lock_guard<std::mutex> l (lock);
    return (int) running.size();
}

juce::StringArray TaskDispatcher::getJobNames() const
{
    const std::lock_guard<std::mutex> l (lock);
    juce::StringArray names;
    for (size_t i = 0; i < running.size() + queue.size(); ++i)
        names.add (name + " job");
    return names;
}
