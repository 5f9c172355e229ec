/*
 * Works out which registered migrations have work waiting and runs them one at a time: by id, by
 * selection or automatically. A refresh asks the definitions for their counts and rebuilds the
 * pending list, which the queries and the runs by id read; a run then logs and records its result
 * in the store and refreshes again. Pending entries point into the definition list, and only the
 * process-wide stamp record has a mutex, so a registry stays on one thread. Refresh after the last
 * add, because adding empties the pending list.
 */
#include "settings/MigrationRegistry.h"

#include <exception>
#include <mutex>

namespace Migration
{
namespace
{
    Result singleLine (const std::string& id, const std::string& text)
    {
        Result r;
        r.lines.push_back (id + text);
        return r;
    }

    /** The input stamp each stamped definition had after its last automatic run in this
        process, shared by every registry of the process. */
    class AutomaticRunRecord
    {
    public:
        static AutomaticRunRecord& instance()
        {
            static AutomaticRunRecord record;
            return record;
        }

        bool ranWith (const std::string& id, const std::string& stamp)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            const auto found = stamps.find (id);
            return found != stamps.end() && found->second == stamp;
        }

        void remember (const std::string& id, std::string stamp)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stamps[id] = std::move (stamp);
        }

    private:
        std::mutex mutex;
        std::map<std::string, std::string> stamps;
    };
} // namespace

// Must not be called while a migration runs, since the run holds a reference into the vector that
// grows here. Listeners are not told that the pending list was emptied.
void Registry::add (Definition definition)
{
    // Pending entries point into the definitions; growing the vector would leave them dangling.
    pendingEntries.clear();
    definitionList.push_back (std::move (definition));
}

const Definition* Registry::find (const std::string& id) const
{
    for (const auto& d : definitionList)
        if (d.id == id)
            return &d;
    return nullptr;
}

// Adds up items, not migrations, and includes blocked entries: visible entries with counts 3 and 4
// give 7, and a silent one with 5 adds nothing.
int Registry::visiblePendingCount() const
{
    int sum = 0;
    for (const auto& e : pendingEntries)
        if (e.definition->trigger != Trigger::automaticSilent)
            sum += e.count;
    return sum;
}

bool Registry::hasVisiblePending() const
{
    for (const auto& e : pendingEntries)
        if (e.definition->trigger != Trigger::automaticSilent)
            return true;
    return false;
}

bool Registry::hasRunnableVisible() const
{
    for (const auto& e : pendingEntries)
        if (e.definition->trigger != Trigger::automaticSilent && ! e.isBlocked())
            return true;
    return false;
}

void Registry::refresh()
{
    std::vector<PendingMigration> fresh;

    for (const auto& d : definitionList)
    {
        // A definition without a counter never becomes pending, so it cannot be started by id.
        if (! d.countPending)
            continue;

        const int count = d.countPending();
        if (count <= 0)
            continue;

        PendingMigration entry;
        entry.definition = &d;
        entry.count = count;
        // A precondition without a test counts as met.
        for (const auto& p : d.preconditions)
            if (p.isMet && ! p.isMet())
                entry.unmet.push_back (&p);

        fresh.push_back (std::move (entry));
    }

    // Both lists follow the order of the definitions, so comparing by position is enough. The loop
    // is entered only when the sizes match, which keeps the index within both; a count going from
    // 3 to 2 is a change.
    bool changed = fresh.size() != pendingEntries.size();
    for (size_t i = 0; ! changed && i < fresh.size(); ++i)
    {
        const auto& a = fresh[i];
        const auto& b = pendingEntries[i];
        changed = a.definition != b.definition || a.count != b.count || a.unmet.size() != b.unmet.size();
    }

    pendingEntries = std::move (fresh);

    if (changed)
        notifyListeners();
}

int Registry::addListener (std::function<void()> listener)
{
    const int id = nextListenerId++;
    listeners[id] = std::move (listener);
    return id;
}

void Registry::removeListener (int listenerId)
{
    listeners.erase (listenerId);
}

// A listener removed by another one during the round is still called in that round.
void Registry::notifyListeners()
{
    // A copy, so that a listener may add or remove listeners (itself too) while it runs.
    const auto snapshot = listeners;
    for (const auto& [id, fn] : snapshot)
        if (fn)
            fn();
}

// The pointer lasts only until the next refresh or add, as both replace the entries.
const PendingMigration* Registry::findPending (const std::string& id) const
{
    for (const auto& e : pendingEntries)
        if (e.definition->id == id)
            return &e;
    return nullptr;
}

Result Registry::runById (const std::string& id, std::function<void (int, int)> onProgress)
{
    const auto* entry = findPending (id);
    if (entry == nullptr)
        return singleLine (id, ": nothing pending");

    if (entry->isBlocked())
        return singleLine (id, ": blocked by " + std::to_string (entry->unmet.size()) + " precondition(s)");

    // Taken from the definition list, not the entry: the refresh at the end of the run destroys
    // the entry while the definition is still in use.
    const Definition& definition = *entry->definition;
    return run (definition, std::move (onProgress));
}

Result Registry::runSelection (const std::string& id, const Selection& selection, std::function<void (int, int)> onProgress)
{
    const auto* entry = findPending (id);
    if (entry == nullptr)
        return singleLine (id, ": nothing pending");

    if (entry->isBlocked())
        return singleLine (id, ": blocked by " + std::to_string (entry->unmet.size()) + " precondition(s)");

    if (! selection.all && selection.itemIds.empty())
        return singleLine (id, ": nothing selected");

    const Definition& definition = *entry->definition;
    return run (definition, std::move (onProgress), &selection);
}

// Does not look at preconditions, so callers rule out blocked entries first.
Result Registry::run (const Definition& definition, std::function<void (int, int)> onProgress, const Selection* selection)
{
    const auto& id = definition.id;

    if (running)
        return singleLine (id, ": another migration is running");

    bool tookLock = false;
    if (definition.scope == Scope::shared && store != nullptr)
    {
        // A refused lock returns before anything is logged or recorded, and the entry stays
        // pending.
        if (! store->tryAcquireLock())
            return singleLine (id, ": shared migration lock held by another instance; try again");
        tookLock = true;
    }

    running = true;

    Progress progress;
    progress.total = definition.countPending ? definition.countPending() : 0;
    progress.onProgress = std::move (onProgress);

    Result result;
    try
    {
        if (selection != nullptr && ! selection->all && definition.runSelection)
        {
            // Progress runs against the picked items: 3 chosen out of 10 pending give a total of
            // 3.
            progress.total = (int) selection->itemIds.size();
            result = definition.runSelection (progress, *selection);
        }
        else if (definition.run)
        {
            result = definition.run (progress);
        }
    }
    catch (const std::exception& e)
    {
        // A throwing worker must not leave the lock held and the registry stuck in "running".
        result = {};
        result.failed = 1;
        result.lines.push_back (std::string ("failed: stopped by an error: ") + e.what());
    }
    catch (...)
    {
        result = {};
        result.failed = 1;
        result.lines.push_back ("failed: stopped by an unknown error");
    }

    if (store != nullptr)
    {
        for (const auto& line : result.lines)
            store->appendLog (id + ": " + line);
        store->recordCompletion (id, result);
        // Released after the record is written: the file store reads all records, adds one and
        // writes them back, so another shared run starting earlier could lose this one.
        if (tookLock)
            store->releaseLock();
    }

    completed.push_back ({ id, result });

    // Cleared before listeners are told, so that one of them may start the next migration.
    running = false;
    refresh();
    // The refresh stays silent when the pending list is unchanged; listeners still have to hear
    // that a run ended.
    notifyListeners();
    return result;
}

// Returns copies of the ids because each run rebuilds the pending list they come from.
std::vector<std::string> Registry::runnableIdsWithTrigger (Trigger trigger) const
{
    std::vector<std::string> ids;
    for (const auto& e : pendingEntries)
        if (e.definition->trigger == trigger && ! e.isBlocked())
            ids.push_back (e.definition->id);
    return ids;
}

void Registry::runAutomaticMigrations()
{
    refresh();

    for (const auto trigger : { Trigger::automaticSilent, Trigger::automaticAnnounced })
    {
        // Collected before the first run: each id runs even if an earlier run emptied it.
        for (const auto& id : runnableIdsWithTrigger (trigger))
        {
            const auto* definition = find (id);
            if (definition == nullptr)
                continue;

            auto& record = AutomaticRunRecord::instance();
            // If one plug-in instance ran this id with stamp "a", a second instance in the process
            // skips it while the stamp is still "a" and runs it once it reads "b". A definition
            // without a stamp is not held back here.
            if (definition->inputStamp && record.ranWith (id, definition->inputStamp()))
                continue; // nothing changed since it last ran here: a failure is not retried

            run (*definition, {});

            // Taken after the run, so that the run's own changes do not count as new input.
            if (definition->inputStamp)
                record.remember (id, definition->inputStamp());
        }
    }
}
} // namespace Migration
