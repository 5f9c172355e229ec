#include "account/TaskDispatcher.h"

namespace
{
class FunctionJob final : public juce::ThreadPoolJob
{
public:
    FunctionJob (const juce::String& jobName, std::function<void()> fn)
        : juce::ThreadPoolJob (jobName)
        , function (std::move (fn))
    {
    }

    JobStatus runJob() override
    {
        // A throwing task ends quietly and leaves the worker usable.
        try
        {
            if (function)
                function();
        }
        catch (...)
        {
        }

        // The captures go while the job still counts: the pool deletes a finished job only after
        // its wait for the jobs has ended, and gives its threads 500 ms before killing them, so a
        // capture freed by that deletion could be cut off half-way.
        function = nullptr;
        return jobHasFinished;
    }

private:
    std::function<void()> function;
};
} // namespace

TaskDispatcher::TaskDispatcher (juce::String dispatcherName, int numThreads)
    : pool (juce::jmax (1, numThreads))
    , name (std::move (dispatcherName))
    , cancellationCounter (std::make_shared<std::atomic<std::uint64_t>> (0))
{
}

TaskDispatcher::~TaskDispatcher()
{
    shutdownAndWaitForRunningTasks();
}

void TaskDispatcher::addFunctionJob (std::function<void()> function)
{
    pool.addJob (new FunctionJob (name + " job", std::move (function)), true);
}

void TaskDispatcher::shutdown()
{
    if (cancellationCounter != nullptr)
        cancellationCounter->fetch_add (1);

    pool.removeAllJobs (true, 2000);
}

void TaskDispatcher::shutdownAndWaitForRunningTasks()
{
    shutdown();

    // The pool's own destructor would kill a worker that is still busy after its time-out;
    // a request is bounded by its connection time-out, so wait for it instead.
    while (pool.getNumJobs() > 0)
        pool.removeAllJobs (true, 1000);
}

int TaskDispatcher::getNumRunningJobs() const
{
    // Asked under the pool's lock: a job may finish and be deleted at any moment.
    return pool.getNamesOfAllJobs (true).size();
}

juce::StringArray TaskDispatcher::getJobNames() const
{
    return pool.getNamesOfAllJobs (false);
}
