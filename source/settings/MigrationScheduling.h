#pragma once

#include "settings/MigrationRegistry.h"

#include <atomic>
#include <memory>

/*  How an owner of a registry gets the automatic pass onto the registry's one thread, the
    message thread. The owner's alive token (a shared flag it clears first thing in its
    destructor) keeps a posted pass from touching a registry that has gone.
*/
namespace Migration
{
/** Runs the automatic pass at once on the message thread (or when no message loop exists,
    as in a host that constructs off it before starting one); otherwise posts it there. */
void runAutomaticMigrationsOnMessageThread (Registry& registry, std::shared_ptr<const std::atomic<bool>> aliveToken);

/** Always posts one automatic pass to the message thread (after a state load); it runs only
    while *aliveToken is still true. Any thread. */
void postAutomaticMigrations (Registry& registry, std::shared_ptr<const std::atomic<bool>> aliveToken);
} // namespace Migration
