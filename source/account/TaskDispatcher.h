#pragma once

#include "account/TaskStopSignal.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

/** A named pool of worker threads (all named "Pool") for account and network work.

    Every queued task carries the value of a shared cancellation counter at queueing time;
    shutdown() bumps the counter, so a task queued before it never runs, and its callback is
    never called. Running tasks are not interrupted: their stop signal is raised (see
    getCurrentTaskStopSignal) and they finish normally.

    queueTask and shutdown may be called from any thread. Destruction waits, without a time
    limit, for running tasks and then for its workers to end: a worker is never killed, which on
    a loaded machine could cut it off half-way and bring the host down. A task must not own its
    dispatcher (the last owner would then wait for itself).
*/
class TaskDispatcher
{
public:
    TaskDispatcher (juce::String dispatcherName, int numThreads);
    virtual ~TaskDispatcher();

    /** Queues a callable with no arguments and returns at once. */
    template <typename Task>
    void queueTask (Task&& task)
    {
        auto counter = cancellationCounter;
        const auto generation = counter != nullptr ? counter->load() : std::uint64_t { 0 };
        // Shared, so that move-only callables fit into a std::function.
        auto owned = std::make_shared<std::decay_t<Task>> (std::forward<Task> (task));

        addFunctionJob ([counter = std::move (counter), generation, owned = std::move (owned)]
            {
                if (counter == nullptr || counter->load() == generation)
                    (*owned)(); });
    }

    /** Drops every task not yet started, raises the running ones' stop signals and waits up to
        2 s for them. Safe to repeat. */
    void shutdown();

    /** The stop signal of the task running on the calling thread, or null outside a task. */
    static std::shared_ptr<TaskStopSignal> getCurrentTaskStopSignal();

    const juce::String& getName() const noexcept { return name; }

    /** Tasks queued or running. */
    int getNumJobs() const;
    /** Tasks running now. */
    int getNumRunningJobs() const;
    /** Names of the pool's jobs, queued or running. */
    juce::StringArray getJobNames() const;

protected:
    /** Queues the function as a job named "<name> job". */
    void addFunctionJob (std::function<void()> function);

    /** Shuts down and then waits, without a time limit, until no task runs any more. Derived
        destructors call it first, since running tasks may use their members. */
    void shutdownAndWaitForRunningTasks();

private:
    class Worker;

    void runWorker();
    /** Drops the queue (outside the lock) and raises the running tasks' signals; returns them. */
    std::vector<std::shared_ptr<TaskStopSignal>> dropQueuedAndStopRunning();
    bool anyStillRunning (const std::vector<std::shared_ptr<TaskStopSignal>>& signals) const;

    juce::String name;
    std::shared_ptr<std::atomic<std::uint64_t>> cancellationCounter;

    mutable std::mutex lock;
    std::condition_variable taskQueued, taskEnded;
    std::deque<std::function<void()>> queue;
    /** One stop signal per running task. */
    std::vector<std::shared_ptr<TaskStopSignal>> running;
    bool workersStopping = false;
    std::vector<std::unique_ptr<juce::Thread>> workers;

    JUCE_DECLARE_NON_COPYABLE (TaskDispatcher)
};
