/*
 * Registers the whole set of migrations in a real registry over a temporary data root and checks
 * what the hooks, the preset folders and the shared state folder show afterwards. The usual path
 * is to write legacy presets, register with a context whose hooks bump counters in the fixture,
 * refresh so that the pending list matches the disk, and then run by id or through the automatic
 * pass. The hooks read the fixture's flags when they are called, so a test can change the sign-in
 * state after registration.
 */
#include "settings/MigrationRegistration.h"
#include "platform/CommonDataRoot.h"
#include "core/DataFolders.h"
#include "settings/MigrationFileStore.h"
#include "settings/SoftColumnPresets.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace Migration;
namespace scp = Migration::SoftColumnPresets;

namespace
{
struct MigrationRegistration : ::testing::Test
{
    TempFolder temp;
    // Built from temp.folder, so temp must stay declared above it; members are also destroyed in
    // reverse order, which ends the override before the folder goes.
    ScopedDataRootOverride root { temp.folder };

    Registry registry;
    int presetNotifications = 0;
    int cloudSyncs = 0;
    int signInRequests = 0;
    bool signedIn = true;

    // The hooks capture this, so a registry holding them must not be used after the fixture has
    // gone.
    Context makeContext()
    {
        Context c;
        c.productName = "Korvane Limiter";
        c.isSignedIn = [this]
        { return signedIn; };
        c.requestSignIn = [this]
        { ++signInRequests; };
        c.requestCloudSync = [this]
        { ++cloudSyncs; };
        c.notifyPresetsChanged = [this]
        { ++presetNotifications; };
        c.isDesktopHost = true;
        return c;
    }

    juce::File legacy() const { return getSharedPresetRoot().getChildFile ("USER/SOFT_COLUMN"); }

    // Returns void because ASSERT_TRUE needs that; a failed write leaves this helper but does not
    // stop the calling test.
    static void writePreset (const juce::File& file, const juce::String& uuid, int version)
    {
        file.getParentDirectory().createDirectory();
        juce::XmlElement e ("PARAMETERS");
        e.setAttribute ("preset_uuid", uuid);
        e.setAttribute ("version", version);
        ASSERT_TRUE (e.writeTo (file));
    }
};
} // namespace

TEST_F (MigrationRegistration, RegistersStaleCopiesThenTheMoveWithAFileStore)
{
    registerAllMigrations (registry, makeContext());

    ASSERT_EQ (registry.definitions().size(), 2u);
    EXPECT_EQ (registry.definitions()[0].id, scp::staleCopiesMigrationId);
    EXPECT_EQ (registry.definitions()[1].id, scp::migrationId);

    auto store = std::dynamic_pointer_cast<FileStore> (registry.getStore());
    ASSERT_NE (store, nullptr);
    EXPECT_EQ (store->productName, "Korvane Limiter");

    const auto& pre = registry.definitions()[1].preconditions;
    ASSERT_EQ (pre.size(), 2u);
    EXPECT_STREQ (pre[0].messageKey, "migration_needs_desktop");
    EXPECT_EQ (pre[0].actionKey, nullptr);
    EXPECT_STREQ (pre[1].messageKey, "migration_needs_sign_in");

    // Registration alone creates no file.
    EXPECT_FALSE (temp.folder.getChildFile ("Korvane").exists());
}

TEST_F (MigrationRegistration, SignInDecidesWhetherTheMoveIsRunnableAndDesktopNeverBlocks)
{
    // One legacy file without a migrated copy makes the move pending and leaves the stale-copy
    // clean-up with nothing to do, hence a single entry below.
    writePreset (legacy().getChildFile ("A.xml"), "a", 1);
    signedIn = false;
    registerAllMigrations (registry, makeContext());
    registry.refresh();

    ASSERT_EQ (registry.pending().size(), 1u);
    const auto& entry = registry.pending()[0];
    ASSERT_EQ (entry.unmet.size(), 1u);
    EXPECT_STREQ (entry.unmet[0]->messageKey, "migration_needs_sign_in");
    EXPECT_STREQ (entry.unmet[0]->actionKey, "migration_action_sign_in");
    // The action only counts the request and leaves signedIn false, so the run that follows is
    // still blocked.
    entry.unmet[0]->action();
    EXPECT_EQ (signInRequests, 1);
    // Just the unmet preconditions are counted: the desktop one is met, so the text says 1
    // although the move has two.
    EXPECT_EQ (registry.runById (scp::migrationId, {}).lines, (std::vector<std::string> { "2026-09-soft-column-presets-v1: blocked by 1 precondition(s)" }));

    signedIn = true;
    // Preconditions are judged again by the refresh, and the entry is fetched anew because the
    // earlier reference belongs to the old list.
    registry.refresh();
    EXPECT_FALSE (registry.pending()[0].isBlocked());
}

TEST_F (MigrationRegistration, MoveRunNotifiesAlwaysAndSyncsOnlyWhenSomethingMoved)
{
    registerAllMigrations (registry, makeContext());

    // Every file fails: presets are still re-read, no cloud sync.
    legacy().createDirectory();
    ASSERT_TRUE (legacy().getChildFile ("Broken.xml").replaceWithText ("garbage"));
    registry.refresh();
    auto result = registry.runById (scp::migrationId, {});
    EXPECT_EQ (result.failed, 1);
    EXPECT_EQ (presetNotifications, 1);
    EXPECT_EQ (cloudSyncs, 0);

    // With the broken file gone, the second run has one valid preset to move, so both hooks fire
    // and the notification count goes from 1 to 2.
    legacy().getChildFile ("Broken.xml").deleteFile();
    writePreset (legacy().getChildFile ("Good.xml"), "g", 1);
    registry.refresh();
    result = registry.runById (scp::migrationId, {});
    EXPECT_EQ (result.migrated, 1);
    EXPECT_EQ (presetNotifications, 2);
    EXPECT_EQ (cloudSyncs, 1);

    // The run is logged and recorded in the shared store, and the lock is gone.
    const auto state = temp.folder.getChildFile ("Korvane/shared/state");
    EXPECT_TRUE (state.getChildFile ("migrations.log").loadFileAsString().contains ("[Korvane Limiter] 2026-09-soft-column-presets-v1: moved Good.xml -> SOFT_LEGACY (v2)"));
    // A store made for a different product name finds the record, which shows that completion is
    // shared between products and not kept per product.
    EXPECT_TRUE (FileStore ("x").hasRecord (scp::migrationId));
    EXPECT_FALSE (state.getChildFile ("migrations.lock").exists());
}

TEST_F (MigrationRegistration, AutomaticPassRemovesStaleCopiesSilentlyAndNotifiesOnlyThen)
{
    registerAllMigrations (registry, makeContext());

    // Nothing stale: the pass runs nothing and tells nobody.
    writePreset (legacy().getChildFile ("Keep.xml"), "keep", 1);
    registry.runAutomaticMigrations();
    EXPECT_TRUE (registry.completedRuns().empty());
    EXPECT_EQ (presetNotifications, 0);

    // A crash between writing the new copy and deleting the old one left a stale file.
    writePreset (legacy().getChildFile ("Stale.xml"), "stale", 1);
    // The same uuid at version 2 beats the legacy version 1, which makes Stale.xml stale; Keep.xml
    // has no counterpart and so stays pending for the manual move.
    writePreset (getSharedPresetRoot().getChildFile ("USER/SOFT_MVP2/Stale.xml"), "stale", 2);
    registry.runAutomaticMigrations();

    ASSERT_EQ (registry.completedRuns().size(), 1u);
    EXPECT_EQ (registry.completedRuns()[0].id, scp::staleCopiesMigrationId);
    EXPECT_EQ (presetNotifications, 1);
    EXPECT_FALSE (legacy().getChildFile ("Stale.xml").exists());
    EXPECT_TRUE (legacy().getChildFile ("Keep.xml").existsAsFile()) << "the manual move never runs automatically";
    EXPECT_EQ (registry.visiblePendingCount(), 1);
}

TEST_F (MigrationRegistration, EmptyHooksAreSkipped)
{
    // The hooks stay empty std::function objects, and calling one would throw, so the successful
    // move at the end shows that they are tested before use.
    Context bare;
    bare.productName = "Korvane Limiter";
    registerAllMigrations (registry, bare);
    writePreset (legacy().getChildFile ("A.xml"), "a", 1);
    registry.refresh();
    ASSERT_EQ (registry.pending().size(), 1u);
    EXPECT_FALSE (registry.pending()[0].isBlocked()) << "an empty isSignedIn counts as met";
    EXPECT_EQ (registry.runById (scp::migrationId, {}).migrated, 1);
}
