#include "account/TaskDispatcher.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
/** Collects every line written through juce::Logger while it is installed. */
class CapturingLogger final : public juce::Logger
{
public:
    CapturingLogger()
        : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (previous); }

    bool saw (const juce::String& text) const
    {
        const std::lock_guard<std::mutex> l (lock);
        return lines.joinIntoString ("\n").contains (text);
    }

private:
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> l (lock);
        lines.add (message);
    }

    juce::Logger* previous;
    mutable std::mutex lock;
    juce::StringArray lines;
};

int firstAllowedCore()
{
    cpu_set_t set;
    CPU_ZERO (&set);
    if (sched_getaffinity (0, sizeof (set), &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET (cpu, &set))
                return cpu;
    return 0;
}

void pinCurrentThreadTo (int core)
{
    cpu_set_t set;
    CPU_ZERO (&set);
    CPU_SET (core, &set);
    pthread_setaffinity_np (pthread_self(), sizeof (set), &set);
}

/** Busy threads pinned to one core, so that a lowest-priority thread on that core waits long
    for its turn, as on a heavily loaded machine. */
class CoreHog
{
public:
    CoreHog (int core, int numThreads)
    {
        for (int i = 0; i < numThreads; ++i)
            threads.emplace_back ([this, core]
                {
                    pinCurrentThreadTo (core);
                    while (! stop.load (std::memory_order_relaxed))
                    {
                    } });
    }

    ~CoreHog()
    {
        stop = true;
        for (auto& t : threads)
            t.join();
    }

private:
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
};
} // namespace

// Guards against the dispatcher's destruction killing an idle worker that the scheduler did not
// run within the framework pool's 500 ms grace: a forced kill crashes the host on a loaded machine.
TEST (TaskDispatcherStarvation, DestructionWaitsForStarvedWorkersInsteadOfKillingThem)
{
    constexpr int numWorkers = 2;
    const int core = firstAllowedCore();
    CapturingLogger logger;

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        std::atomic<int> demoted { 0 };
        std::unique_ptr<CoreHog> hog; // outlives the dispatcher
        {
            TaskDispatcher dispatcher ("Starved", numWorkers);
            std::mutex m;
            std::condition_variable cv;
            int arrived = 0;

            // One task per worker (each holds its worker until both have arrived); each then
            // moves its worker to the hogged core at the lowest priority and returns, leaving
            // the worker idle but starved.
            for (int i = 0; i < numWorkers; ++i)
                dispatcher.queueTask ([&]
                    {
                        {
                            std::unique_lock<std::mutex> l (m);
                            ++arrived;
                            cv.notify_all();
                            cv.wait (l, [&]
                                { return arrived >= numWorkers; });
                        }
                        pinCurrentThreadTo (core);
                        sched_param param {};
                        pthread_setschedparam (pthread_self(), SCHED_IDLE, &param);
                        ++demoted; });

            ASSERT_TRUE (TestWait::until ([&]
                { return demoted.load() == numWorkers; }));
            hog = std::make_unique<CoreHog> (core, 4);
            ASSERT_TRUE (TestWait::until ([&]
                { return dispatcher.getNumJobs() == 0; }));
        }
        hog.reset();
        EXPECT_EQ (demoted.load(), numWorkers);
    }

    EXPECT_FALSE (logger.saw ("killing thread by force")) << "a worker was killed instead of awaited";
}
