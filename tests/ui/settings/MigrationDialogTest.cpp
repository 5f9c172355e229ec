/*
 * Drives the migration dialog with simulated clicks and checks its cards, texts, layout and the
 * selection it hands to a run. The fixture owns a root component, a registry and the dialog;
 * definitions registered through it read the fixture's items and pending count, so a test changes
 * those and refreshes the registry to make the dialog follow. Runs are posted to the message loop,
 * so their outcome is awaited by pumping until the registry lists a completed run or a status line
 * changes. Further tests put a held lock or a delayed sync between the click and the run.
 */
#include "ui/settings/MigrationDialog.h"

#include "platform/CommonDataRoot.h"
#include "settings/MigrationFileStore.h"
#include "support/TempFolder.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <atomic>
#include <thread>

using namespace WidgetTest;

namespace
{
// Looks the text up in the language loaded by SetUp, for checks where the key matters more than
// the exact wording.
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

// Builds an item whose labels follow from its ids: "a1" in group "a" becomes "Item a1" in "Group
// a". Unless told otherwise it is available, chosen by default and not copyable.
Migration::Item item (const char* id, const char* group, bool available = true, bool defaultSelected = true, bool copyable = false)
{
    Migration::Item i;
    i.id = id;
    i.label = std::string ("Item ") + id;
    i.groupKey = group;
    i.groupLabel = std::string ("Group ") + group;
    i.available = available;
    i.defaultSelected = defaultSelected;
    i.copyable = copyable;
    return i;
}

/** A store whose lock is held by another instance while `lockHeld` is set. */
struct FakeStore : Migration::Store
{
    // Read on each attempt to take the lock, so a test can flip it between two clicks.
    bool lockHeld = false;
    bool hasRecord (const std::string&) override { return false; }
    void recordCompletion (const std::string&, const Migration::Result&) override {}
    void appendLog (const std::string&) override {}
    bool tryAcquireLock() override { return ! lockHeld; }
    void releaseLock() override {}
};

class MigrationDialogTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Many checks compare with literal English texts, so the language must not depend on the
        // machine.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        root.setSize (900, 760);
    }

    void TearDown() override
    {
        // The dialog sits on the root and listens to the registry, so it goes first, while both
        // still exist and before the base fixture is taken down.
        dialog.reset();
        WidgetFixture::TearDown();
    }

    /** A listed definition: items from `items`, each run migrating the chosen ones. */
    Migration::Definition& listed (const char* id)
    {
        Migration::Definition d;
        d.id = id;
        d.titleKey = "migration_soft_column_title";
        d.descriptionKey = "migration_settings_description"; // holds "{count}"
        d.trigger = Migration::Trigger::manual;
        // Reads the member on each call, so a new value of pendingCount takes effect at the next
        // registry refresh.
        d.countPending = [this]
        { return pendingCount; };
        d.listItems = [this]
        { return items; };
        // Keeps the selection for the test to inspect and reports one migrated item for each
        // chosen id. Setting the pending count to 0 marks the work as done, which is what takes
        // the card away after a run.
        d.runSelection = [this] (Migration::Progress&, const Migration::Selection& s)
        {
            lastSelection = s;
            Migration::Result r;
            r.migrated = (int) s.itemIds.size();
            r.lines.push_back ("moved " + std::to_string (s.itemIds.size()) + " presets");
            pendingCount = 0;
            return r;
        };
        registry.add (std::move (d));
        // The local definition has been moved from, so the caller gets the registered one. The
        // cast lets a test still add to it, as the sync test does with syncFirst.
        return const_cast<Migration::Definition&> (registry.definitions().back());
    }

    MigrationDialog& show (juce::String groupFilter = {})
    {
        // The pending counts are brought up to date before the dialog is built from them.
        registry.refresh();
        // A second call builds the new dialog before the old one is deleted, and references into
        // the old one are dead from then on.
        dialog = MigrationDialog::showOver (root, registry, {}, std::move (groupFilter));
        return *dialog;
    }

    // Clicks are given in the root's coordinates, so the component's own bounds are converted
    // through its parents first.
    juce::Point<float> centreOf (juce::Component& c) { return root.getLocalArea (&c, c.getLocalBounds()).getCentre().toFloat(); }

    // Items and headers may share an id, so the header flag is part of the match. The first match
    // wins: for a group split over two headers this is the upper one. Gives null when nothing
    // fits.
    MigrationDialog::Row* rowFor (MigrationDialog::Card& card, const juce::String& id, bool header = false)
    {
        for (auto& row : card.rows)
            if (row->id == id && row->isHeader == header)
                return row.get();
        return nullptr;
    }

    juce::Component root;
    Migration::Registry registry;
    std::vector<Migration::Item> items;
    // Not derived from items: a test sets both, and a run sets this one to 0.
    int pendingCount = 3;
    Migration::Selection lastSelection;
    std::unique_ptr<MigrationDialog> dialog;
};
} // namespace

TEST_F (MigrationDialogTest, NothingPendingOrOnlySilentWorkShowsTheNoneLineAndCloses)
{
    Migration::Definition silent;
    silent.id = "2026-01-silent-v1";
    // The count of 4 below would call for a card; the silent trigger alone keeps this definition
    // out of the dialog.
    silent.trigger = Migration::Trigger::automaticSilent;
    silent.countPending = []
    { return 4; };
    registry.add (std::move (silent));

    auto& d = show();
    EXPECT_EQ (d.getNumCards(), 0);
    EXPECT_TRUE (d.getNoneLabel().isVisible());
    EXPECT_EQ (d.getNoneLabel().getText(), "Nothing to migrate.");
    // 130 in all. The 58 and the 52 come back in the other height checks, and what stands between
    // them depends on the content.
    EXPECT_EQ (d.getHeight(), 58 + 20 + 52);
    EXPECT_EQ (d.getWidth(), 520);
    EXPECT_EQ (d.getBounds().getCentre(), root.getLocalBounds().getCentre());
    EXPECT_FALSE (d.getCompletedLabel().isVisible());
    EXPECT_FALSE (d.getLogButton().isEnabled()) << "no run, no log";
    EXPECT_TRUE (d.getLogButton().isVisible());
    EXPECT_EQ (d.getCloseButton().getButtonText(), "Close");

    // Close: off the root at once, the opener's callback after the click.
    Window window (root);
    bool closed = false;
    d.onClose = [&closed]
    { closed = true; };
    window.click (centreOf (d.getCloseButton()));
    // The reference is still good here: closing only takes the dialog off its parent, and the
    // fixture keeps owning it.
    EXPECT_EQ (d.getParentComponent(), nullptr);
    EXPECT_TRUE (pumpUntil ([&closed]
        { return closed; }));
}

TEST_F (MigrationDialogTest, ShowOverFitsASmallRoot)
{
    listed ("2026-01-listed-v1");
    // Twelve items ask for more height than the small root below can give.
    for (int i = 0; i < 12; ++i)
        items.push_back (item (("i" + std::to_string (i)).c_str(), "a"));
    root.setSize (400, 300);
    auto& d = show();
    // A margin of 16 stays free on each side: 400 - 32 = 368 and 300 - 32 = 268.
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (16, 16, 368, 268));
    EXPECT_EQ (d.getParentComponent(), &root);
    // The last child is drawn on top, so the dialog covers whatever else the root holds.
    EXPECT_EQ (root.getIndexOfChildComponent (&d), root.getNumChildComponents() - 1);
}

TEST_F (MigrationDialogTest, BlockedBySignInShowsHintAndRunsThePreconditionsAction)
{
    int actions = 0;
    Migration::Definition d;
    d.id = "2026-01-blocked-v1";
    d.titleKey = "migration_soft_column_title";
    d.descriptionKey = "migration_settings_description"; // holds "{count}"
    d.countPending = []
    { return 2; };
    d.run = [] (Migration::Progress&)
    { return Migration::Result {}; };
    Migration::Precondition signIn;
    // Stays unmet for the whole test, so the card offers the precondition's action in place of the
    // migrate button.
    signIn.isMet = []
    { return false; };
    signIn.messageKey = "migration_needs_sign_in";
    signIn.actionKey = "migration_action_sign_in";
    signIn.action = [&actions]
    { ++actions; };
    d.preconditions.push_back (signIn);
    registry.add (std::move (d));

    auto& dialog = show();
    ASSERT_EQ (dialog.getNumCards(), 1);
    auto& card = dialog.getCard (0);
    EXPECT_TRUE (card.blocked);
    EXPECT_EQ (card.statusLabel.getText(), "Sign in to run this migration.");
    EXPECT_TRUE (card.hintLabel.isVisible());
    EXPECT_EQ (card.hintLabel.getText(), "If you do not use cloud sync, sign in once to complete the migration.");
    EXPECT_FALSE (card.migrateButton.isVisible());
    EXPECT_TRUE (card.actionButton.isVisible());
    EXPECT_EQ (card.actionButton.getButtonText(), "Sign in");
    // 20 short of the dialog's width of 520. The status text ends 10 before the button, which the
    // check after the next one covers.
    EXPECT_EQ (card.actionButton.getRight(), 500);
    EXPECT_EQ (card.actionButton.getWidth(), 110);
    EXPECT_EQ (card.statusLabel.getRight(), card.actionButton.getX() - 10);
    EXPECT_TRUE (card.descriptionLabel.getText().contains ("2")) << "{count} replaced: " << card.descriptionLabel.getText();
    // The description's height depends on how its text wraps, so it is taken from the card and
    // only the rest is fixed.
    EXPECT_EQ (dialog.getHeight(), 58 + 20 + card.descriptionHeight + 74 + 52);

    Window window (root);
    window.click (centreOf (card.actionButton));
    EXPECT_EQ (actions, 1);
}

TEST_F (MigrationDialogTest, GroupsSelectionAndUnavailableItemsByClicks)
{
    listed ("2026-01-listed-v1");
    // b1 is unavailable although chosen by default, and a3 is available but not chosen by default,
    // so the two flags are told apart.
    items = { item ("a1", "a"), item ("a2", "a"), item ("b1", "b", false, true), item ("a3", "a", true, false) };
    // Both texts are set, to show which of them wins for an unavailable item.
    items[2].unavailableReasonKey = "migration_needs_desktop";
    items[2].noteKey = "migration_ready";

    auto& dialog = show();
    ASSERT_EQ (dialog.getNumCards(), 1);
    auto& card = dialog.getCard (0);

    // Headers: a, b, and a again because "a3" comes back after group b.
    std::vector<std::pair<juce::String, bool>> order;
    for (auto& row : card.rows)
        order.emplace_back (row->id, row->isHeader);
    const std::vector<std::pair<juce::String, bool>> expected { { "a", true }, { "a1", false }, { "a2", false }, { "b", true },
        { "b1", false }, { "a", true }, { "a3", false } };
    EXPECT_EQ (order, expected);

    auto* b1 = rowFor (card, "b1");
    ASSERT_NE (b1, nullptr);
    EXPECT_FALSE (b1->toggle.getToggleState()) << "unavailable is never selected, whatever its default";
    EXPECT_FALSE (b1->toggle.isEnabled());
    EXPECT_EQ (b1->note.getText(), text ("migration_needs_desktop")) << "the reason replaces the note";
    EXPECT_FALSE (rowFor (card, "b", true)->toggle.isEnabled()) << "a group with nothing available";

    // a3 is not chosen by default, so neither header of group a is on.
    EXPECT_FALSE (rowFor (card, "a", true)->toggle.getToggleState());
    // Only a1 and a2 count: b1 is unavailable and a3 starts off.
    EXPECT_EQ (card.migrateButton.getButtonText(), "Migrate 2");
    EXPECT_TRUE (card.migrateButton.isEnabled());
    EXPECT_EQ (card.migrateButton.getWidth(), 190);

    Window window (root);
    window.click (centreOf (rowFor (card, "a3")->toggle));
    EXPECT_TRUE (rowFor (card, "a3")->toggle.getToggleState());
    for (auto& row : card.rows)
        if (row->isHeader && row->id == "a")
            EXPECT_TRUE (row->toggle.getToggleState()) << "every available item of group a is on";
    EXPECT_EQ (card.migrateButton.getButtonText(), "Migrate 3");

    window.click (centreOf (rowFor (card, "a1")->toggle));
    // One item off is enough to turn its group's header off.
    EXPECT_FALSE (rowFor (card, "a", true)->toggle.getToggleState());

    // The header selects the whole group, both of its header rows follow.
    window.click (centreOf (rowFor (card, "a", true)->toggle));
    for (const auto* id : { "a1", "a2", "a3" })
        EXPECT_TRUE (rowFor (card, id)->toggle.getToggleState()) << id;
    // The header was on after the first click, so the second one clears all three items.
    window.click (centreOf (rowFor (card, "a", true)->toggle));
    for (const auto* id : { "a1", "a2", "a3" })
        EXPECT_FALSE (rowFor (card, id)->toggle.getToggleState()) << id;
    EXPECT_EQ (card.migrateButton.getButtonText(), "Migrate 0");
    EXPECT_FALSE (card.migrateButton.isEnabled());

    // Nothing chosen: a click on the disabled button runs nothing.
    window.click (centreOf (card.migrateButton));
    // A run would be posted, not started inside the click, so the loop must turn before its
    // absence means anything.
    pump (20);
    EXPECT_TRUE (registry.completedRuns().empty());
    EXPECT_EQ (card.statusLabel.getText(), "Ready to migrate.");
}

TEST_F (MigrationDialogTest, ChoicesSurviveRebuildsAndForgetItemsNoLongerListed)
{
    listed ("2026-01-listed-v1");
    items = { item ("a1", "a"), item ("a2", "a") };
    auto& dialog = show();
    Window window (root);
    // a2 starts on by default, so finding it off later can only come from this click.
    window.click (centreOf (rowFor (dialog.getCard (0), "a2")->toggle));
    EXPECT_FALSE (rowFor (dialog.getCard (0), "a2")->toggle.getToggleState());

    // The new count also shows up in the description, which proves below that the card was really
    // rebuilt.
    pendingCount = 5;
    registry.refresh(); // tells the listener: a rebuild
    EXPECT_FALSE (rowFor (dialog.getCard (0), "a2")->toggle.getToggleState()) << "the choice is kept";
    EXPECT_TRUE (dialog.getCard (0).descriptionLabel.getText().contains ("5"));

    // One refresh without a2 is enough to drop its choice. When it is listed again it starts from
    // its default, which is on.
    items = { item ("a1", "a") };
    pendingCount = 4;
    registry.refresh();
    items = { item ("a1", "a"), item ("a2", "a") };
    pendingCount = 3;
    registry.refresh();
    EXPECT_TRUE (rowFor (dialog.getCard (0), "a2")->toggle.getToggleState()) << "a vanished item lost its choice";
}

TEST_F (MigrationDialogTest, AnItemsKeepCopyDefaultIsStoredWithItsFirstChoice)
{
    listed ("2026-01-listed-v1");
    items = { item ("a1", "a"), item ("a2", "a") };
    // Must be set before the dialog is shown, because the flag is stored along with the first
    // choice made for the item.
    items[0].keepCopyDefault = true;
    auto& dialog = show();
    EXPECT_TRUE (dialog.getStoredKeepCopyDefault ("2026-01-listed-v1", "a1"));
    EXPECT_FALSE (dialog.getStoredKeepCopyDefault ("2026-01-listed-v1", "a2"));
    // An id that was never listed answers false and is no error.
    EXPECT_FALSE (dialog.getStoredKeepCopyDefault ("2026-01-listed-v1", "missing"));

    // Kept with the choice: a later change of the definition's flag does not rewrite it.
    items[0].keepCopyDefault = false;
    items[1].keepCopyDefault = true;
    pendingCount = 5;
    registry.refresh();
    EXPECT_TRUE (dialog.getStoredKeepCopyDefault ("2026-01-listed-v1", "a1"));
    EXPECT_FALSE (dialog.getStoredKeepCopyDefault ("2026-01-listed-v1", "a2"));
}

TEST_F (MigrationDialogTest, RunListsTheResultAndTheLogGrowsTheDialog)
{
    listed ("2026-01-listed-v1");
    // a3 starts off and must be missing from the selection the run receives.
    items = { item ("a1", "a"), item ("a2", "a"), item ("a3", "a", true, false) };
    auto& dialog = show();
    Window window (root);
    auto& card = dialog.getCard (0);
    // Pressed and released without running the message loop: the run itself is posted.
    window.press (centreOf (card.migrateButton));
    window.release (centreOf (card.migrateButton));
    EXPECT_EQ (card.statusLabel.getText(), text ("migration_running"));
    EXPECT_FALSE (card.migrateButton.isEnabled());
    EXPECT_FALSE (rowFor (card, "a1")->toggle.isEnabled());

    ASSERT_TRUE (pumpUntil ([this]
        { return ! registry.completedRuns().empty(); }));
    // The chosen ids arrive in list order. The selection names them one by one, so its "all" flag
    // stays off even though nothing else is pending.
    EXPECT_EQ (lastSelection.itemIds, (std::vector<std::string> { "a1", "a2" }));
    EXPECT_FALSE (lastSelection.all);
    EXPECT_TRUE (lastSelection.copyItemIds.empty());

    // The definition is done: its card goes and its run is listed.
    EXPECT_EQ (dialog.getNumCards(), 0);
    EXPECT_TRUE (dialog.getCompletedLabel().isVisible());
    EXPECT_EQ (dialog.getCompletedLabel().getText(), "Completed this session");
    ASSERT_EQ (dialog.getNumResultLabels(), 2);
    // The 2 is the size of the selection, as the fixture's run reports it; skipped and failed keep
    // their defaults. The bytes in the middle are an em dash in UTF-8.
    EXPECT_EQ (dialog.getResultLabel (0).getText(),
        text ("migration_soft_column_title") + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")) + "2 migrated, 0 skipped, 0 failed");
    EXPECT_GT (dialog.getResultLabel (1).getY(), dialog.getResultLabel (0).getY());

    const int closedLogHeight = dialog.getHeight();
    // 198 with the log closed. Opening it adds 150, which makes 348.
    EXPECT_EQ (closedLogHeight, 58 + 20 + 20 + 20 + 20 + 8 + 52);
    EXPECT_TRUE (dialog.getLogButton().isEnabled());
    EXPECT_EQ (dialog.getLogButton().getButtonText(), "Show log");
    window.click (centreOf (dialog.getLogButton()));
    EXPECT_TRUE (dialog.getLogEditor().isVisible());
    // Trimmed, so that a line break around the logged line does not matter.
    EXPECT_EQ (dialog.getLogEditor().getText().trim(), "moved 2 presets");
    EXPECT_EQ (dialog.getHeight(), closedLogHeight + 150);
    EXPECT_EQ (dialog.getLogButton().getButtonText(), "Hide log");
    // The open log has to fit between the last result and the dialog's buttons without covering
    // either.
    EXPECT_LT (dialog.getLogEditor().getBottom(), dialog.getCloseButton().getY());
    EXPECT_GE (dialog.getLogEditor().getY(), dialog.getResultLabel (1).getBottom());
}

TEST_F (MigrationDialogTest, CopyableItemsOfferBothRunsAndKeepCopiesPassesTheCopyableChoices)
{
    listed ("2026-01-listed-v1");
    // a1 is copyable and chosen, a2 is chosen but not copyable, and a3 is copyable but not chosen,
    // so only a1 meets both conditions for a copy.
    items = { item ("a1", "a", true, true, true), item ("a2", "a", true, true, false), item ("a3", "a", true, false, true) };
    auto& dialog = show();
    auto& card = dialog.getCard (0);
    EXPECT_TRUE (card.anyCopyable);
    // Both buttons count the chosen items, copyable or not, so each says 2.
    EXPECT_EQ (card.migrateButton.getButtonText(), "Refresh 2, no copies");
    EXPECT_EQ (card.migrateWithCopyButton.getButtonText(), "Refresh 2, keep copies");
    EXPECT_TRUE (card.migrateWithCopyButton.isVisible());
    EXPECT_EQ (card.migrateWithCopyButton.getRight(), 500);
    EXPECT_EQ (card.migrateButton.getRight(), card.migrateWithCopyButton.getX() - 10);
    EXPECT_GT (card.migrateButton.getY(), card.statusLabel.getY()) << "the buttons take a row of their own";
    EXPECT_LE (card.migrateButton.getBottom() + 16, dialog.getCloseButton().getY()) << "the card stays clear of the dialog's buttons";

    Window window (root);
    window.click (centreOf (card.migrateWithCopyButton));
    ASSERT_TRUE (pumpUntil ([this]
        { return ! registry.completedRuns().empty(); }));
    EXPECT_EQ (lastSelection.itemIds, (std::vector<std::string> { "a1", "a2" }));
    // Both chosen items are migrated, but only the copyable one among them is passed on for a
    // copy. a3 is copyable too and stays out because it was not chosen.
    EXPECT_EQ (lastSelection.copyItemIds, (std::vector<std::string> { "a1" }));
}

TEST_F (MigrationDialogTest, RunRefusedByAnotherInstanceShowsItsLineAndTheCardIsUsableAgain)
{
    // Guards against a refused run leaving the card stuck at "Migrating…" with its buttons off.
    auto store = std::make_shared<FakeStore>();
    store->lockHeld = true;
    registry.setStore (store);
    listed ("2026-01-listed-v1");
    items = { item ("a1", "a") };
    auto& dialog = show();
    Window window (root);
    window.click (centreOf (dialog.getCard (0).migrateButton));

    // The refusal comes back through the message loop, and the card is fetched anew on each check
    // in case the dialog has rebuilt it.
    ASSERT_TRUE (pumpUntil ([&dialog]
        { return dialog.getCard (0).statusLabel.getText().contains ("lock"); }));
    auto& card = dialog.getCard (0);
    EXPECT_TRUE (card.statusLabel.getText().contains ("another instance")) << card.statusLabel.getText();
    EXPECT_TRUE (card.migrateButton.isEnabled());
    EXPECT_TRUE (rowFor (card, "a1")->toggle.isEnabled());
    // A refused run must not count as completed, or the migration would look done without having
    // moved anything.
    EXPECT_TRUE (registry.completedRuns().empty());

    // Once the other instance lets go, the same button runs it.
    store->lockHeld = false;
    window.click (centreOf (card.migrateButton));
    EXPECT_TRUE (pumpUntil ([this]
        { return registry.completedRuns().size() == 1; }));
}

// The same through the store every deliverable uses: the lock file of another instance that
// is running a shared migration right now.
TEST_F (MigrationDialogTest, RunRefusedByAnotherInstancesLockFileShowsItsLineAndLeavesTheLockAlone)
{
    TempFolder data;
    // In place before the store is made, so that the lock file is written below the temporary
    // folder and not in the user's real data.
    ScopedDataRootOverride dataRoot { data.folder };
    auto store = std::make_shared<Migration::FileStore> ("Korvane Limiter");
    const auto lockFile = store->getStoreFolder().getChildFile (Migration::FileStore::lockFileName);
    // The content is compared again after the refusal, which would reveal a lock file that was
    // rewritten as well as one that was deleted.
    ASSERT_TRUE (lockFile.replaceWithText ("other-host 4242"));
    registry.setStore (store);
    listed ("2026-01-listed-v1");
    items = { item ("a1", "a") };
    auto& dialog = show();
    Window window (root);
    window.click (centreOf (dialog.getCard (0).migrateButton));

    auto& card = dialog.getCard (0);
    ASSERT_TRUE (pumpUntil ([&card]
        { return card.statusLabel.getText().contains ("another instance"); }))
        << card.statusLabel.getText();
    EXPECT_TRUE (card.migrateButton.isEnabled());
    EXPECT_TRUE (registry.completedRuns().empty());
    EXPECT_EQ (lockFile.loadFileAsString(), "other-host 4242") << "another instance's lock is never taken over";

    // Stands for the other instance finishing: with its file gone, the next click can take the
    // lock.
    ASSERT_TRUE (lockFile.deleteFile());
    window.click (centreOf (card.migrateButton));
    EXPECT_TRUE (pumpUntil ([this]
        { return registry.completedRuns().size() == 1; }));
    EXPECT_FALSE (lockFile.exists()) << "the run gave its own lock back";
}

TEST_F (MigrationDialogTest, SyncFailureFromAnotherThreadIsShownAndALateOneAfterDeletionIsIgnored)
{
    auto& definition = listed ("2026-01-listed-v1");
    std::function<void (bool)> pendingCompletion;
    // Keeps the completion and does not call it, so the test decides when the sync ends, how it
    // ends and on which thread.
    definition.syncFirst = [&pendingCompletion] (std::function<void (bool)> done)
    { pendingCompletion = std::move (done); };
    items = { item ("a1", "a"), item ("a2", "a") };

    auto& dialog = show();
    Window window (root);
    window.click (centreOf (dialog.getCard (0).migrateButton));
    EXPECT_EQ (dialog.getCard (0).statusLabel.getText(), text ("migration_syncing"));
    ASSERT_TRUE (pendingCompletion != nullptr);

    // The join ensures that the completion has returned before the test touches it again. The
    // status is then awaited, because the result has to reach the message thread first.
    std::thread ([&pendingCompletion]
        { pendingCompletion (false); })
        .join();
    ASSERT_TRUE (pumpUntil ([&dialog]
        { return dialog.getCard (0).statusLabel.getText() == text ("migration_sync_failed"); }));
    EXPECT_TRUE (dialog.getCard (0).migrateButton.isEnabled());

    // A sync that succeeds after an item vanished runs the rest only.
    pendingCompletion = nullptr;
    window.click (centreOf (dialog.getCard (0).migrateButton));
    ASSERT_TRUE (pendingCompletion != nullptr);
    // Both items were chosen at the click. a1 disappears while the sync is under way, so the
    // selection must be matched with the list once more before the run.
    items = { item ("a2", "a") };
    pendingCompletion (true);
    ASSERT_TRUE (pumpUntil ([this]
        { return ! registry.completedRuns().empty(); }));
    EXPECT_EQ (lastSelection.itemIds, (std::vector<std::string> { "a2" }));

    // Deleted while syncing: the completion finds nothing.
    pendingCount = 2;
    registry.refresh();
    pendingCompletion = nullptr;
    window.click (centreOf (dialog.getCard (0).migrateButton));
    ASSERT_TRUE (pendingCompletion != nullptr);
    // Written with "this" because the local reference of the same name hides the member. That
    // reference is dangling after this line.
    this->dialog.reset();
    pendingCompletion (true);
    pump (30);
    // The one run is the earlier one; the late completion added none.
    EXPECT_EQ (registry.completedRuns().size(), 1u);
}

TEST_F (MigrationDialogTest, LongListsScrollAndAnEmptyGroupFilterLeavesNothingToDo)
{
    listed ("2026-01-listed-v1");
    for (int i = 0; i < 20; ++i)
        items.push_back (item (("i" + std::to_string (i)).c_str(), "a"));
    {
        auto& dialog = show();
        auto& card = dialog.getCard (0);
        // Twenty items and one header make 21 rows of 24, or 504, while the visible part stops at
        // 240, which is ten rows.
        EXPECT_EQ (card.itemsHeight, 240);
        EXPECT_EQ (card.itemsViewport.getHeight(), 240);
        EXPECT_TRUE (card.itemsViewport.isVerticalScrollBarShown());
        EXPECT_EQ (card.itemsContent.getHeight(), 24 * 21);
        // The content is 10 narrower than the viewport, which keeps the rows clear of the scroll
        // bar.
        EXPECT_EQ (card.itemsContent.getWidth(), card.itemsViewport.getWidth() - 10);
    }

    // The block above ends first, because this call deletes the dialog its references point to. No
    // item belongs to the given group, so the card stays but has nothing to offer, although the
    // definition still counts 3 pending.
    auto& filtered = show ("no-such-group");
    auto& card = filtered.getCard (0);
    EXPECT_TRUE (card.nothingToDo);
    EXPECT_EQ (card.statusLabel.getText(), juce::String (juce::CharPointer_UTF8 ("Nothing to do here \xe2\x80\x94 already refreshed.")));
    EXPECT_FALSE (card.migrateButton.isVisible());
    EXPECT_FALSE (card.itemsViewport.isVisible());
}

TEST_F (MigrationDialogTest, ScreenshotsInTwoThemes)
{
    listed ("2026-01-listed-v1");
    items = { item ("a1", "a", true, true, true), item ("a2", "a"), item ("b1", "b", false) };
    items[2].unavailableReasonKey = "migration_needs_desktop";
    // Has a plain run and no item list, so the pictures show both kinds of definition.
    registry.add ([]
        {
            Migration::Definition d;
            d.id = "2026-01-plain-v1";
            d.titleKey = "migration_soft_column_stale_title";
            d.descriptionKey = "migration_soft_column_stale_description";
            d.countPending = [] { return 1; };
            d.run = [] (Migration::Progress&) { Migration::Result r; r.skipped = 1; r.lines.push_back ("removed a stale copy"); return r; };
            return d; }());

    auto& dialog = show();
    Window window (root);
    // Cards follow the order of registration, so index 1 is the plain definition. Its run fills
    // the results and the log for the pictures.
    window.click (centreOf (dialog.getCard (1).migrateButton));
    ASSERT_TRUE (pumpUntil ([this]
        { return ! registry.completedRuns().empty(); }));
    window.click (centreOf (dialog.getLogButton()));

    const auto dark = snapshot (dialog);
    savePng (dark, "migration_dialog_default", "settings");
    // The title is drawn in the text colour over the dark card.
    EXPECT_GT (countPixels (dark, [] (juce::Colour c)
                   { return c.getBrightness() > 0.8f; },
                   { 20, 20, 200, 30 }),
        20);

    useBrightTheme();
    // The dialog is told about the new theme before the second picture; identical pictures would
    // mean that it kept its old colours.
    dialog.refreshTheme();
    const auto bright = snapshot (dialog);
    savePng (bright, "migration_dialog_bright", "settings");
    EXPECT_FALSE (sameImage (dark, bright));
}
