#pragma once

#include "settings/MigrationRegistry.h"

#include <juce_core/juce_core.h>

namespace Migration
{
/** What registration needs of the processor and the account session. Every function may be
    empty: an empty isSignedIn counts as signed in, and the workers skip empty hooks. */
struct Context
{
    juce::String productName; // "Korvane Limiter" in every deliverable
    std::function<bool()> isSignedIn;
    std::function<void()> requestSignIn;
    std::function<void()> requestCloudSync;
    std::function<void()> notifyPresetsChanged; // open preset browsers rescan
    bool isDesktopHost = true;
};

/** Gives the registry its file store and registers every migration of the product, in order:
    the stale-copies clean-up, then the soft-column move. Copies what it needs of the context.
    Call once, while the registry is still empty, on the thread that owns the registry. */
void registerAllMigrations (Registry& registry, const Context& context);
} // namespace Migration
