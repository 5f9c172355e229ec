/*
 * Checks on which thread and at what moment the automatic pass runs. On the message thread it runs
 * inside the call; from another thread, or when posted explicitly, it waits for the message loop
 * and first looks at the shared alive flag. The counting migration stays pending, so its run count
 * equals the number of passes that took place.
 */
#include "settings/MigrationScheduling.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <thread>

using namespace Migration;

namespace
{
/** A registry with one silent automatic migration that counts its runs. */
struct CountingRegistry
{
    Registry registry;
    int runs = 0;

    CountingRegistry()
    {
        Definition d;
        d.id = "silent";
        d.trigger = Trigger::automaticSilent;
        d.scope = Scope::local;
        d.countPending = []
        { return 1; };
        d.run = [this] (Progress&)
        {
            ++runs;
            return Result {};
        };
        registry.add (std::move (d));
    }
};

// Lets posted callbacks run for 50 ms; it has to be called on the message thread.
void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }
} // namespace

TEST (MigrationScheduling, OnTheMessageThreadThePassRunsAtOnce)
{
    CountingRegistry c;
    runAutomaticMigrationsOnMessageThread (c.registry, std::make_shared<std::atomic<bool>> (true));
    EXPECT_EQ (c.runs, 1);
}

TEST (MigrationScheduling, FromAnotherThreadThePassIsPostedAndSkippedOnceTheOwnerHasGone)
{
    CountingRegistry c;
    auto alive = std::make_shared<std::atomic<bool>> (true);

    std::thread other ([&]
        { runAutomaticMigrationsOnMessageThread (c.registry, alive); });
    // Joined before the count is read, so the posting is done and nothing races on the counter.
    other.join();
    EXPECT_EQ (c.runs, 0) << "nothing runs on the foreign thread";
    pump();
    EXPECT_EQ (c.runs, 1);

    postAutomaticMigrations (c.registry, alive);
    alive->store (false);
    pump();
    EXPECT_EQ (c.runs, 1) << "a pass posted before the owner went does nothing";
}
