#pragma once

#include "settings/MigrationStore.h"

#include <map>
#include <memory>

namespace Migration
{
/** The one-off data migrations of one processor: their definitions, which of them have items
    left and what blocks them, the runs of this processor, and the listeners told of changes.

    Not thread-safe: every call, and every worker, progress callback and listener it makes,
    runs on the calling thread (the message thread, or the thread that constructs the
    processor). Instances coordinate only through the store's lock.
*/
class Registry
{
public:
    Registry() = default;

    /** Appends a definition. Registration only, before the first refresh. */
    void add (Definition definition);

    /** The definition with exactly this id, or null. */
    const Definition* find (const std::string& id) const;

    const std::vector<Definition>& definitions() const noexcept { return definitionList; }
    const std::vector<PendingMigration>& pending() const noexcept { return pendingEntries; }
    const std::vector<CompletedRun>& completedRuns() const noexcept { return completed; }

    /** Pending items of definitions that are not silent (the number the bottom bar shows). */
    int visiblePendingCount() const;
    bool hasVisiblePending() const;
    /** Some visible pending definition has all its preconditions met. */
    bool hasRunnableVisible() const;

    /** Recounts the pending entries (may scan folders); tells listeners when the list changed. */
    void refresh();

    /** Adds a listener, returning its id (1, 2, 3 …, never reused). */
    int addListener (std::function<void()> listener);
    /** Removes a listener; unknown ids are ignored. */
    void removeListener (int listenerId);

    /** Runs a pending, unblocked definition; the answer's lines say why when it did not run. */
    Result runById (const std::string& id, std::function<void (int, int)> onProgress);
    /** As runById, for the chosen items of a definition. */
    Result runSelection (const std::string& id, const Selection& selection, std::function<void (int, int)> onProgress);
    /** Runs one definition (under the store's lock when its scope is shared), logs and records it. */
    Result run (const Definition& definition, std::function<void (int, int)> onProgress, const Selection* selection = nullptr);

    /** Runs every unblocked automatic migration: the silent ones, then the announced ones. One
        with an input stamp is skipped when it already ran in this process (in any registry)
        and its stamp has not changed since. */
    void runAutomaticMigrations();

    void setStore (std::shared_ptr<Store> newStore) { store = std::move (newStore); }
    std::shared_ptr<Store> getStore() const { return store; }

private:
    const PendingMigration* findPending (const std::string& id) const;
    std::vector<std::string> runnableIdsWithTrigger (Trigger trigger) const;
    void notifyListeners();

    std::vector<Definition> definitionList;
    std::vector<PendingMigration> pendingEntries;
    std::vector<CompletedRun> completed;
    std::shared_ptr<Store> store;
    std::map<int, std::function<void()>> listeners;
    int nextListenerId = 1;
    bool running = false;

    Registry (const Registry&) = delete;
    Registry& operator= (const Registry&) = delete;
};
} // namespace Migration
