#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

/** A named pool of worker threads (all named "Pool") for account and network work.

    Every queued task carries the value of a shared cancellation counter at queueing time;
    shutdown() bumps the counter, so a task queued before it never runs, and its callback is
    never called. Running tasks are not interrupted and finish normally.

    queueTask and shutdown may be called from any thread. Destruction waits for running tasks.
    A task must not own its dispatcher (the last owner would then wait for itself).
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

    /** Drops every task not yet started and waits up to 2 s for running ones. Safe to repeat. */
    void shutdown();

    const juce::String& getName() const noexcept { return name; }

    /** Tasks queued or running. */
    int getNumJobs() const { return pool.getNumJobs(); }
    /** Tasks running now. */
    int getNumRunningJobs() const;
    /** Names of the pool's jobs, queued or running. */
    juce::StringArray getJobNames() const;

protected:
    /** Wraps the function in a job named "<name> job" and adds it to the pool. */
    void addFunctionJob (std::function<void()> function);

    /** Shuts down and then waits, without a time limit, until no task runs any more. Derived
        destructors call it first, since running tasks may use their members. */
    void shutdownAndWaitForRunningTasks();

private:
    juce::ThreadPool pool;
    juce::String name;
    std::shared_ptr<std::atomic<std::uint64_t>> cancellationCounter;

    JUCE_DECLARE_NON_COPYABLE (TaskDispatcher)
};
