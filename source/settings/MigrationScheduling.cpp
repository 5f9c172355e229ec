/*
 * Runs a registry's automatic pass directly when the caller is on the message thread or no message
 * manager exists, and otherwise queues it there behind a check of the owner's alive flag.
 */
#include "settings/MigrationScheduling.h"

#include <juce_events/juce_events.h>

namespace Migration
{
void runAutomaticMigrationsOnMessageThread (Registry& registry, std::shared_ptr<const std::atomic<bool>> aliveToken)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        registry.runAutomaticMigrations();
        return;
    }

    postAutomaticMigrations (registry, std::move (aliveToken));
}

void postAutomaticMigrations (Registry& registry, std::shared_ptr<const std::atomic<bool>> aliveToken)
{
    juce::MessageManager::callAsync ([&registry, token = std::move (aliveToken)]
        {
            // Checked when the message is delivered, not when it is posted; a null token also
            // drops the pass.
            if (token != nullptr && token->load())
                registry.runAutomaticMigrations(); });
}
} // namespace Migration
