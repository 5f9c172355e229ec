/*
 * Wraps the workers of two soft-column definitions so that a finished run can also make open
 * preset browsers rescan and, for the move, ask for a cloud sync, then adds both to a registry
 * that has just been given its store.
 */
#include "settings/MigrationRegistration.h"

#include "settings/MigrationFileStore.h"
#include "settings/SoftColumnPresets.h"

namespace Migration
{
void registerAllMigrations (Registry& registry, const Context& context)
{
    registry.setStore (std::make_shared<FileStore> (context.productName));

    Precondition desktop;
    desktop.isMet = [isDesktop = context.isDesktopHost]
    { return isDesktop; };
    desktop.messageKey = "migration_needs_desktop";

    {
        auto stale = SoftColumnPresets::makeStaleCopiesDefinition();
        stale.run = [worker = std::move (stale.run), notify = context.notifyPresetsChanged] (Progress& progress)
        {
            auto result = worker (progress);
            // A run that reports nothing skipped leaves the browsers alone, whatever its other
            // counts say.
            if (result.skipped > 0 && notify)
                notify();
            return result;
        };
        registry.add (std::move (stale));
    }

    {
        auto move = SoftColumnPresets::makeDefinition (context.isSignedIn, context.requestSignIn);
        move.preconditions.insert (move.preconditions.begin(), desktop);
        // The old worker moves into the capture before the assignment replaces it, so the wrapper
        // calls that worker and not itself.
        move.run = [worker = std::move (move.run), notify = context.notifyPresetsChanged, sync = context.requestCloudSync] (Progress& progress)
        {
            auto result = worker (progress);
            if (notify)
                notify();
            if (result.changed && sync)
                sync();
            return result;
        };
        registry.add (std::move (move));
    }
}
} // namespace Migration
