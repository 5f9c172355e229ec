/*
 * Turns a definition's items into toggle rows and turns the ticked rows into a migration run. The
 * ticks are also kept in selections, which outlives the rows, so a rebuild shows the user's
 * choices again. A run goes from runMigration, through the definition's sync step if it has one,
 * to deferredRun, which calls the registry from a fresh message. Where a run is given up after the
 * card was locked, rebuild() is called; a recorded run reaches the dialog through the registry's
 * listener instead.
 */
#include "ui/settings/MigrationDialog.h"

#include "ui/foundation/LocaleManager.h"

#include <algorithm>
#include <set>

namespace
{
// A null key gives an empty string, which buildRows relies on for items without a note.
juce::String text (const char* key)
{
    return key != nullptr ? LocaleManager::getInstance().getText (key) : juce::String();
}

// Decodes explicitly as UTF-8, so ids and labels with non-ASCII characters survive; toStdString()
// gives the same bytes back when ids return to the registry.
juce::String fromUtf8 (const std::string& s)
{
    return juce::String (juce::CharPointer_UTF8 (s.c_str()));
}

constexpr int maxItemsHeight = 240;
} // namespace

// Unhooks a card's components before the card goes. The buttons drop their look-and-feel pointer
// first, and the viewport lets go of the content without deleting it, since the content is a
// member of the card. Clearing the rows also destroys their click handlers, which hold raw row
// pointers.
void MigrationDialog::detachCard (Card& card)
{
    for (auto* button : { &card.migrateButton, &card.migrateWithCopyButton, &card.actionButton })
    {
        button->setLookAndFeel (nullptr);
        removeChildComponent (button);
    }
    for (auto* label : { &card.titleLabel, &card.descriptionLabel, &card.statusLabel, &card.hintLabel })
        removeChildComponent (label);
    removeChildComponent (&card.itemsViewport);
    card.itemsViewport.setViewedComponent (nullptr, false);
    card.rows.clear();
}

// Fills the card from the definition's items, in the order given, and merges them with the choices
// remembered from earlier builds. When the filter leaves nothing, the card is marked nothingToDo
// and itemsHeight is left untouched, so runMigration refuses it.
void MigrationDialog::buildRows (Card& card, std::vector<Migration::Item> items)
{
    if (groupFilter.isNotEmpty())
        items.erase (std::remove_if (items.begin(), items.end(), [this] (const Migration::Item& item)
                         { return fromUtf8 (item.groupKey) != groupFilter; }),
            items.end());

    if (items.empty())
    {
        card.nothingToDo = true;
        return;
    }

    auto& choices = selections[card.definitionId];
    {
        std::set<juce::String> listed;
        for (const auto& item : items)
            listed.insert (fromUtf8 (item.id));
        // Forgets choices of items that are no longer listed. An item that disappears and later
        // returns therefore starts from its defaults again.
        for (auto it = choices.begin(); it != choices.end();)
            it = listed.count (it->first) == 0 ? choices.erase (it) : std::next (it);
    }

    int contentHeight = 0;
    // A key no definition uses, so that the first item always opens a group.
    juce::String previousGroup = juce::String::charToString ((juce::juce_wchar) 1);

    for (const auto& item : items)
    {
        const auto itemId = fromUtf8 (item.id);
        const auto groupKey = fromUtf8 (item.groupKey);

        // A header is added whenever the key changes, not once per key: items keyed A, A, B, A
        // give the headers A, B, A. The group functions match rows by key, so both A headers stand
        // for all three A items.
        if (groupKey != previousGroup)
        {
            previousGroup = groupKey;
            auto header = std::make_unique<Row>();
            header->id = groupKey;
            header->isHeader = true;
            header->toggle.setButtonText (item.groupLabel.empty() ? text ("migration_items_ungrouped") : fromUtf8 (item.groupLabel));
            header->toggle.setToggleState (true, juce::dontSendNotification);
            header->toggle.setTooltip (text ("migration_items_select_all"));
            // The handler keeps a reference to the card and a raw pointer to the row. Both are
            // held by unique_ptr, so their addresses stay valid when the vectors grow.
            header->toggle.onClick = [this, &card, row = header.get()]
            { setGroupSelected (card, *row); };
            card.itemsContent.addAndMakeVisible (header->toggle);
            card.rows.push_back (std::move (header));
            contentHeight += 24;
        }

        auto found = choices.find (itemId);
        // The defaults apply only the first time an item is listed; after that the stored pair
        // wins, so a refresh does not undo the user's ticks.
        if (found == choices.end())
            found = choices.emplace (itemId, ItemChoice { item.available && item.defaultSelected, item.keepCopyDefault }).first;
        // Clears the stored tick too, so an item that becomes available later comes back unticked.
        if (! item.available)
            found->second.first = false;

        itemGroups[itemId] = groupKey;

        auto row = std::make_unique<Row>();
        row->id = itemId;
        row->unavailable = ! item.available;
        row->copyable = item.copyable;
        row->toggle.setButtonText (fromUtf8 (item.label));
        row->toggle.setToggleState (found->second.first, juce::dontSendNotification);
        row->toggle.setEnabled (item.available);
        row->secondToggle.setEnabled (found->second.first);
        row->toggle.onClick = [this, &card, r = row.get()]
        {
            const bool on = r->toggle.getToggleState();
            // Stored as well as shown, because the toggle itself is lost at the next rebuild.
            selections[card.definitionId][r->id].first = on;
            r->secondToggle.setEnabled (on);
            updateGroupToggle (card, groupKeyOf (r->id));
            updateActionButtons (card);
        };
        card.anyCopyable = card.anyCopyable || item.copyable;

        // An unavailable item shows its reason if it has one; otherwise the ordinary note is used.
        const char* noteKey = item.available || item.unavailableReasonKey == nullptr ? item.noteKey : item.unavailableReasonKey;
        const auto noteText = text (noteKey);
        row->hasNote = noteText.isNotEmpty();
        if (row->hasNote)
        {
            row->note.setText (noteText, juce::dontSendNotification);
            row->note.setFont (juce::Font (11.0f));
            row->note.setMinimumHorizontalScale (0.8f);
            row->note.setBorderSize ({});
            row->note.setInterceptsMouseClicks (false, false);
            card.itemsContent.addAndMakeVisible (row->note);
        }

        card.itemsContent.addAndMakeVisible (row->toggle);
        contentHeight += row->hasNote ? 38 : 24;
        card.rows.push_back (std::move (row));
    }

    // Headers were created ticked, and only now that all rows exist can their real state be worked
    // out.
    for (auto& row : card.rows)
        if (row->isHeader)
            updateGroupToggle (card, row->id);

    // The width is provisional; layoutRows replaces it with the viewport's own.
    card.itemsContent.setSize (480, contentHeight);
    card.itemsViewport.setScrollBarThickness (10);
    card.itemsViewport.setViewedComponent (&card.itemsContent, false);
    card.itemsViewport.setScrollBarsShown (contentHeight > maxItemsHeight, false);
    // One header and twelve items without notes need 24 + 288 = 312 px, so the viewport stays at
    // 240 and scrolls. A value above zero also tells the other methods that this card has items to
    // choose from.
    card.itemsHeight = juce::jmin (contentHeight, maxItemsHeight);
}

juce::String MigrationDialog::groupKeyOf (const juce::String& itemId) const
{
    const auto found = itemGroups.find (itemId);
    return found != itemGroups.end() ? found->second : juce::String();
}

// Derives the header's tick from its available items: on only if there is at least one and all are
// ticked. With two ticked items and one unavailable, the header is on; unticking either turns it
// off. The state is set without notification, since otherwise the header's click handler would run
// and change the items.
void MigrationDialog::updateGroupToggle (Card& card, const juce::String& groupKey)
{
    bool any = false, all = true;
    for (auto& row : card.rows)
    {
        if (row->isHeader || row->unavailable || groupKeyOf (row->id) != groupKey)
            continue;
        any = true;
        all = all && row->toggle.getToggleState();
    }

    for (auto& row : card.rows)
    {
        if (! row->isHeader || row->id != groupKey)
            continue;
        row->toggle.setToggleState (any && all, juce::dontSendNotification);
        row->toggle.setEnabled (any && ! card.blocked);
    }
}

// Called after the click has already flipped the header, so its state is the wanted one. A partly
// ticked group has its header off, so clicking it ticks the whole group. Unavailable rows are left
// alone.
void MigrationDialog::setGroupSelected (Card& card, Row& header)
{
    const bool on = header.toggle.getToggleState();
    for (auto& row : card.rows)
    {
        if (row->isHeader || row->unavailable || groupKeyOf (row->id) != header.id)
            continue;
        row->toggle.setToggleState (on, juce::dontSendNotification);
        selections[card.definitionId][row->id].first = on;
        row->secondToggle.setEnabled (on);
    }
    // A second header of the same key follows the one clicked.
    updateGroupToggle (card, header.id);
    updateActionButtons (card);
}

void MigrationDialog::updateActionButtons (Card& card)
{
    // Without items there is nothing to count, so the placeholder is cut from the label: "Run
    // {count}" would become "Run". The enabled state is not changed here.
    if (card.itemsHeight <= 0)
    {
        const auto label = card.migrateLabelKey != nullptr ? text (card.migrateLabelKey).replace ("{count}", {}).trim()
                                                           : text ("migration_action_migrate");
        card.migrateButton.setButtonText (label);
        return;
    }

    int chosen = 0;
    for (auto& row : card.rows)
        if (! row->isHeader && ! row->unavailable && row->toggle.getToggleState())
            ++chosen;

    const auto count = juce::String (chosen);
    const bool enabled = chosen >= 1 && ! card.blocked;
    if (card.anyCopyable)
    {
        card.migrateButton.setButtonText (text ("migration_action_refresh_no_copy").replace ("{count}", count));
        card.migrateWithCopyButton.setButtonText (text ("migration_action_refresh_with_copy").replace ("{count}", count));
        card.migrateWithCopyButton.setEnabled (enabled);
    }
    else
    {
        const auto* key = card.migrateLabelKey != nullptr ? card.migrateLabelKey : "migration_action_migrate_count";
        card.migrateButton.setButtonText (text (key).replace ("{count}", count));
    }
    card.migrateButton.setEnabled (enabled);
}

// Starts a run from what is ticked now. The selection is copied out of the rows before anything is
// locked, so later steps do not depend on the card, which a rebuild may replace.
void MigrationDialog::runMigration (const juce::String& definitionId, CopyMode mode)
{
    auto* card = findCard (definitionId);
    if (card == nullptr || card->nothingToDo)
        return;

    Migration::Selection selection;
    if (card->itemsHeight > 0)
    {
        selection.all = false;
        for (auto& row : card->rows)
        {
            if (row->isHeader || row->unavailable || ! row->toggle.getToggleState())
                continue;
            selection.itemIds.push_back (row->id.toStdString());
            // The copy list is always a subset of the chosen ids. With A copyable and B not,
            // keepCopies gives the items A, B and the copies A.
            if (mode == CopyMode::keepCopies && row->copyable)
                selection.copyItemIds.push_back (row->id.toStdString());
        }
    }
    else
    {
        selection.all = true;
    }

    // Must come before the controls are disabled, or the card would stay locked with no run to
    // release it.
    if (! selection.all && selection.itemIds.empty())
        return;

    const auto* definition = registry.find (definitionId.toStdString());
    const bool syncs = definition != nullptr && definition->syncFirst;

    card->migrateButton.setEnabled (false);
    card->migrateWithCopyButton.setEnabled (false);
    card->statusLabel.setText (text (syncs ? "migration_syncing" : "migration_running"), juce::dontSendNotification);
    for (auto& row : card->rows)
    {
        row->toggle.setEnabled (false);
        row->secondToggle.setEnabled (false);
    }

    syncFailedId.clear();
    refusedId.clear();
    refusedLine.clear();

    if (syncs)
    {
        // The callback holds its own copies and a SafePointer, which becomes null if the dialog is
        // deleted while the sync is going. The pointer is looked at only in the posted message, on
        // the message thread.
        definition->syncFirst ([safe = juce::Component::SafePointer<MigrationDialog> (this), definitionId, selection] (bool succeeded)
            {
                // May arrive on any thread: only post.
                juce::MessageManager::callAsync ([safe, definitionId, selection, succeeded]
                    {
                        if (auto* dialog = safe.getComponent())
                            dialog->onSyncFinished (definitionId, selection, succeeded); }); });
        return;
    }

    deferredRun (definitionId, std::move (selection));
}

void MigrationDialog::onSyncFinished (const juce::String& definitionId, Migration::Selection selection, bool succeeded)
{
    if (! succeeded)
    {
        syncFailedId = definitionId;
        rebuild();
        return;
    }

    // Refreshed first so that continueAfterSync checks the pending list as it stands after the
    // sync.
    registry.refresh();
    continueAfterSync (definitionId, std::move (selection));
}

// Checks the selection again, because the sync may have finished the migration or removed items.
// With A, B, C chosen and A, C, D now listed, A and C are run; D is not added, as the user never
// chose it.
void MigrationDialog::continueAfterSync (const juce::String& definitionId, Migration::Selection selection)
{
    const auto id = definitionId.toStdString();
    const auto& pending = registry.pending();
    const bool stillPending = std::any_of (pending.begin(), pending.end(), [&id] (const Migration::PendingMigration& entry)
        { return entry.definition != nullptr && entry.definition->id == id; });
    if (! stillPending)
    {
        rebuild();
        return;
    }

    const auto* definition = registry.find (id);
    if (! selection.all && definition != nullptr && definition->listItems)
    {
        std::set<std::string> listed;
        for (const auto& item : definition->listItems())
            listed.insert (item.id);
        auto dropGone = [&listed] (std::vector<std::string>& ids)
        {
            ids.erase (std::remove_if (ids.begin(), ids.end(), [&listed] (const std::string& itemId)
                           { return listed.count (itemId) == 0; }),
                ids.end());
        };
        dropGone (selection.itemIds);
        dropGone (selection.copyItemIds);
        // An empty list ends here, so runSelection is not called with nothing chosen.
        if (selection.itemIds.empty())
        {
            rebuild();
            return;
        }
    }

    deferredRun (definitionId, std::move (selection));
}

// Posts the run, so it starts after the calling method has returned. A run can rebuild the dialog
// and replace its cards, and this way no caller is still using one.
void MigrationDialog::deferredRun (const juce::String& definitionId, Migration::Selection selection)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MigrationDialog> (this), definitionId, selection]
        {
            auto* dialog = safe.getComponent();
            if (dialog == nullptr)
                return;

            auto& registry = dialog->registry;
            // Taken before the run: an unchanged count afterwards is how a refusal is told from a
            // real run.
            const auto runsBefore = registry.completedRuns().size();
            const auto id = definitionId.toStdString();
            const auto result = selection.all ? registry.runById (id, {}) : registry.runSelection (id, selection, {});

            // A real run is recorded and rebuilds the dialog through the listener. A refused one
            // (lock held, another run going) tells no one: show its line and free the card.
            dialog = safe.getComponent();
            // The dialog is looked up again because listeners called during the run may have
            // deleted it.
            if (dialog == nullptr || registry.completedRuns().size() != runsBefore)
                return;
            dialog->refusedId = definitionId;
            dialog->refusedLine = result.lines.empty() ? juce::String() : fromUtf8 (result.lines.front());
            dialog->rebuild(); });
}

bool MigrationDialog::getStoredKeepCopyDefault (const juce::String& definitionId, const juce::String& itemId) const
{
    const auto card = selections.find (definitionId);
    if (card == selections.end())
        return false;
    // Uses find and not operator[], which would insert an entry that buildRows would then take for
    // a stored choice.
    const auto choice = card->second.find (itemId);
    return choice != card->second.end() && choice->second.second;
}
