/*
 * Drives the migration registry with scripted definitions and a store that records its calls, so
 * that the order of locking, logging, recording and unlocking can be compared as plain lists.
 * Definitions are added first and counted by a refresh, which builds the pending list; a run then
 * passes the pending, precondition, selection and lock checks before its worker starts. Tests
 * steer counts and preconditions through variables the definitions read at call time, and need
 * another refresh or an automatic pass before a change shows in the pending list. The later tests
 * cover listeners, nested and throwing runs, and the rules of the automatic pass.
 */
#include "settings/MigrationRegistry.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <stdexcept>

using namespace Migration;

namespace
{
/** Remembers every call, and grants the lock on request. */
struct RecordingStore final : Store
{
    bool grantLock = true;
    bool lockHeld = false;
    std::vector<std::string> calls;
    std::vector<std::string> log;

    // Reports no record for any id, so nothing here is held back by an earlier completion. A
    // lookup would show up as a "has" entry, and the exact call lists below contain none.
    bool hasRecord (const std::string& id) override
    {
        calls.push_back ("has " + id);
        return false;
    }
    void recordCompletion (const std::string& id, const Result& r) override
    {
        calls.push_back ("record " + id + " " + std::to_string (r.migrated));
    }
    // The call list gets just a marker while the text goes to its own list, so order and wording
    // can be checked separately.
    void appendLog (const std::string& text) override
    {
        calls.push_back ("log");
        log.push_back (text);
    }
    bool tryAcquireLock() override
    {
        calls.push_back ("lock");
        // A refused attempt is still listed as "lock", but lockHeld stays false and no "unlock" is
        // expected to follow.
        if (! grantLock)
            return false;
        lockHeld = true;
        return true;
    }
    void releaseLock() override
    {
        calls.push_back ("unlock");
        lockHeld = false;
    }
};

/** A definition whose pending count and precondition the test controls. */
struct Controlled
{
    int pending = 1;
    bool met = true;
    int runs = 0;

    // The closures capture this, so the object must stay alive and in place for as long as the
    // registry may call them. They read the fields on every call, which is how a test changes the
    // answers after registration.
    Definition make (const std::string& id, Trigger trigger, Scope scope = Scope::shared)
    {
        Definition d;
        d.id = id;
        d.trigger = trigger;
        d.scope = scope;
        d.countPending = [this]
        { return pending; };
        // In order: the test for being met, the message key, no action key and an empty action.
        d.preconditions.push_back ({ [this]
            { return met; },
            "key", nullptr, {} });
        d.run = [this] (Progress& p)
        {
            ++runs;
            Result r;
            // Taken before pending is cleared below. With pending at 3 the result says 3 migrated
            // and progress advances three times, while the number of log lines stays at two.
            r.migrated = pending;
            r.lines = { "moved a", "moved b" };
            for (int i = 0; i < pending; ++i)
                p.advance();
            // Clearing the count makes the next refresh drop the entry, as a completed migration
            // would.
            pending = 0;
            return r;
        };
        return d;
    }
};

struct MigrationRegistry : ::testing::Test
{
    Registry registry;
    std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>();

    void SetUp() override { registry.setStore (store); }
};
} // namespace

TEST_F (MigrationRegistry, EarlyAnswersNameTheReasonAndTouchNoStore)
{
    // It has no countPending function at all, which must read as nothing pending and not as a call
    // on an empty function.
    Definition noCounter;
    noCounter.id = "no-counter";
    registry.add (std::move (noCounter));

    Controlled zero, negative, blocked, selectable;
    zero.pending = 0;
    negative.pending = -3;
    blocked.met = false;
    registry.add (zero.make ("zero", Trigger::manual));
    registry.add (negative.make ("negative", Trigger::manual));
    // Ends up with three preconditions: its own unmet one, one with an empty isMet that counts as
    // met, and a second unmet one, so two are reported.
    auto blockedDef = blocked.make ("blocked", Trigger::manual);
    blockedDef.preconditions.push_back ({ {}, "empty isMet never blocks", nullptr, {} });
    blockedDef.preconditions.push_back ({ []
        { return false; },
        "second", nullptr, {} });
    registry.add (std::move (blockedDef));
    registry.add (selectable.make ("selectable", Trigger::manual));
    registry.refresh();

    struct Case
    {
        std::string id;
        bool selection;
        std::string expected;
    };
    const Case cases[] = {
        { "no-counter", false, "no-counter: nothing pending" },
        { "zero", false, "zero: nothing pending" },
        { "negative", false, "negative: nothing pending" },
        { "unknown", false, "unknown: nothing pending" },
        { "blocked", false, "blocked: blocked by 2 precondition(s)" },
        { "blocked", true, "blocked: blocked by 2 precondition(s)" },
        { "selectable", true, "selectable: nothing selected" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The empty selection names no items and does not ask for all. For "blocked" the
        // preconditions are judged first, so it gets the blocked answer and not "nothing
        // selected".
        const auto result = c.selection ? registry.runSelection (c.id, Selection {}, {}) : registry.runById (c.id, {});
        ASSERT_EQ (result.lines.size(), 1u);
        EXPECT_EQ (result.lines[0], c.expected);
        EXPECT_EQ (result.migrated + result.skipped + result.failed, 0);
        EXPECT_FALSE (result.changed);
    }

    // Neither the counting in refresh nor an early answer may lock or log, because no worker has
    // been started.
    EXPECT_TRUE (store->calls.empty());
    EXPECT_EQ (blocked.runs + selectable.runs, 0);
    // The definitions without a counter, with zero and with a negative count are left out of the
    // list.
    ASSERT_EQ (registry.pending().size(), 2u); // blocked and selectable
    EXPECT_EQ (registry.pending()[0].unmet.size(), 2u);
}

TEST_F (MigrationRegistry, SharedRunLocksLogsRecordsUnlocksAndReportsProgress)
{
    Controlled c;
    c.pending = 3;
    registry.add (c.make ("2026-01-test-v1", Trigger::manual));
    registry.refresh();

    std::vector<std::pair<int, int>> progress;
    const auto result = registry.runById ("2026-01-test-v1", [&] (int done, int total)
        { progress.emplace_back (done, total); });

    EXPECT_EQ (result.migrated, 3);
    // The lock comes before the work and is released last, after the log and the completion
    // record, so another instance cannot step in between. There is one "log" per result line, and
    // the record carries the migrated count, 3.
    const std::vector<std::string> expectedCalls { "lock", "log", "log", "record 2026-01-test-v1 3", "unlock" };
    EXPECT_EQ (store->calls, expectedCalls);
    EXPECT_EQ (store->log, (std::vector<std::string> { "2026-01-test-v1: moved a", "2026-01-test-v1: moved b" }));
    // The total is the pending count taken before the run, so it stays at 3 while the done value
    // climbs from 1 to 3.
    EXPECT_EQ (progress, (std::vector<std::pair<int, int>> { { 1, 3 }, { 2, 3 }, { 3, 3 } }));
    ASSERT_EQ (registry.completedRuns().size(), 1u);
    EXPECT_EQ (registry.completedRuns()[0].id, "2026-01-test-v1");
    EXPECT_TRUE (registry.pending().empty());
}

TEST_F (MigrationRegistry, LocalScopeAndStorelessRunsTakeNoLock)
{
    Controlled local, storeless;
    registry.add (local.make ("local", Trigger::manual, Scope::local));
    registry.refresh();
    registry.runById ("local", {});
    // A local run skips locking and unlocking but still logs its two lines and records its
    // completion.
    EXPECT_EQ (store->calls, (std::vector<std::string> { "log", "log", "record local 1" }));

    // No store is ever set here, so a shared migration has no lock to take; it must run all the
    // same.
    Registry bare;
    bare.add (storeless.make ("shared-no-store", Trigger::manual));
    bare.refresh();
    EXPECT_EQ (bare.runById ("shared-no-store", {}).migrated, 1);
    EXPECT_EQ (storeless.runs, 1);
}

TEST_F (MigrationRegistry, RefusedLockLeavesTheWorkerAndStoreUntouched)
{
    Controlled c;
    registry.add (c.make ("id", Trigger::manual));
    registry.refresh();
    // Refused after the refresh, so the entry is pending and unblocked and the lock is the one
    // thing that can stop the run.
    store->grantLock = false;

    const auto result = registry.runById ("id", {});
    EXPECT_EQ (result.lines, (std::vector<std::string> { "id: shared migration lock held by another instance; try again" }));
    // No "unlock" may follow: releasing a lock that was not obtained would free the one held by
    // the other instance.
    EXPECT_EQ (store->calls, (std::vector<std::string> { "lock" }));
    EXPECT_EQ (c.runs, 0);
    EXPECT_TRUE (registry.completedRuns().empty());
}

TEST_F (MigrationRegistry, ARunStartedFromInsideARunIsRefused)
{
    Controlled outer, inner;
    outer.pending = 1;
    registry.add (outer.make ("outer", Trigger::manual, Scope::local));
    registry.add (inner.make ("inner", Trigger::manual, Scope::local));
    registry.refresh();

    Result nested;
    // The inner run starts from the progress callback, while the outer worker is still on the
    // stack. Both are local, so the refusal comes from the registry's own running state and not
    // from the store lock.
    registry.runById ("outer", [&] (int, int)
        { nested = registry.runById ("inner", {}); });

    EXPECT_EQ (nested.lines, (std::vector<std::string> { "inner: another migration is running" }));
    EXPECT_EQ (inner.runs, 0);
    // Afterwards the registry runs again.
    EXPECT_EQ (registry.runById ("inner", {}).migrated, 1);
}

// Guards against a throwing worker leaving the lock held and the registry stuck as running.
TEST_F (MigrationRegistry, ThrowingWorkerReleasesTheLockAndFreesTheRegistry)
{
    Controlled c;
    auto def = c.make ("throws", Trigger::manual);
    def.run = [] (Progress&) -> Result
    { throw std::runtime_error ("disk gone"); };
    registry.add (std::move (def));
    Controlled after;
    registry.add (after.make ("after", Trigger::manual));
    registry.refresh();

    const auto result = registry.runById ("throws", {});
    // The exception is turned into a result with one failure, and its text is carried in the
    // single result line.
    EXPECT_EQ (result.failed, 1);
    ASSERT_EQ (result.lines.size(), 1u);
    EXPECT_NE (result.lines[0].find ("disk gone"), std::string::npos);
    // This check is what proves the release: the recording store grants a lock even while one is
    // held, so the next run alone would not show it.
    EXPECT_FALSE (store->lockHeld);
    EXPECT_EQ (registry.runById ("after", {}).migrated, 1);
}

TEST_F (MigrationRegistry, SelectionRunsCountTheChosenItemsAndPassTheSelectionOn)
{
    Controlled c;
    // Far above the two items selected below, so a total taken from the pending count would be
    // noticed.
    c.pending = 10;
    auto def = c.make ("sel", Trigger::manual);
    Selection seen;
    int totalSeen = -1;
    def.runSelection = [&] (Progress& p, const Selection& s)
    {
        seen = s;
        totalSeen = p.total;
        return Result {};
    };
    registry.add (std::move (def));
    registry.refresh();

    Selection chosen;
    chosen.itemIds = { "a", "b" };
    chosen.copyItemIds = { "b" };
    registry.runSelection ("sel", chosen, {});
    // The total is the number of itemIds, 2. The entry in copyItemIds is not added on top, as "b"
    // is already among the items.
    EXPECT_EQ (totalSeen, 2);
    EXPECT_EQ (seen.itemIds, chosen.itemIds);
    EXPECT_EQ (seen.copyItemIds, chosen.copyItemIds);
    // The selection worker takes the place of the ordinary one; the two are not both run.
    EXPECT_EQ (c.runs, 0);

    // "All" goes to the ordinary worker with the full pending count.
    Selection all;
    all.all = true;
    registry.runSelection ("sel", all, {});
    EXPECT_EQ (c.runs, 1);
}

TEST_F (MigrationRegistry, ListenersHearChangesOnceAndEveryFinishedRun)
{
    Controlled c;
    registry.add (c.make ("id", Trigger::manual, Scope::local));

    int calls = 0;
    registry.addListener ([&]
        { ++calls; });

    // The list goes from empty to one entry and is announced; the second refresh finds the same
    // count and stays quiet.
    registry.refresh();
    registry.refresh();
    EXPECT_EQ (calls, 1) << "an unchanged list is not announced again";

    c.pending = 5;
    registry.refresh();
    EXPECT_EQ (calls, 2) << "a changed count is";

    // Kept so that the last step can run the definition directly after its entry has left the
    // pending list. No definition is added in between, so the pointer still refers to it.
    const auto* def = registry.find ("id");
    ASSERT_NE (def, nullptr);
    // The run empties the list (one notification) and always notifies at its end (another).
    calls = 0;
    registry.runById ("id", {});
    EXPECT_EQ (calls, 2);

    // A run that leaves the list as it was is still announced.
    calls = 0;
    // Passing the definition itself does not go through the pending lookup. The count is already
    // 0, so the list does not change and just the notification at the end remains.
    registry.run (*def, {});
    EXPECT_EQ (calls, 1);
}

TEST_F (MigrationRegistry, ListenerRemovingItselfDoesNotDisturbOthers)
{
    Controlled c;
    registry.add (c.make ("id", Trigger::manual));

    std::vector<std::string> order;
    // Declared before the listener because the lambda captures it by reference; it holds the real
    // id by the time the first notification arrives.
    int selfId = 0;
    const int first = registry.addListener ([&]
        { order.push_back ("first"); });
    selfId = registry.addListener ([&]
        {
            order.push_back ("self");
            // Removing an entry while the listeners are being called must neither skip the next
            // one nor upset the walk, so "third" is still expected in the same round.
            registry.removeListener (selfId); });
    const int third = registry.addListener ([&]
        { order.push_back ("third"); });
    // Ids count up from 1, so with the self-removing listener in between, the third one gets 3.
    EXPECT_EQ (first, 1);
    EXPECT_EQ (third, 3);

    registry.refresh();
    EXPECT_EQ (order, (std::vector<std::string> { "first", "self", "third" }));

    registry.removeListener (99); // unknown: ignored
    order.clear();
    // A changed count is needed here, as an unchanged list would not be announced and the order
    // would stay empty.
    c.pending = 2;
    registry.refresh();
    EXPECT_EQ (order, (std::vector<std::string> { "first", "third" }));
    EXPECT_EQ (registry.addListener ([] {}), 4) << "ids are never reused";
}

TEST_F (MigrationRegistry, AutomaticPassRunsSilentThenAnnouncedAndNeverManual)
{
    std::vector<std::string> order;
    Controlled announced, silent, manual;
    // Wraps a definition's worker so that it notes its id before doing the usual work. The old
    // worker is copied out first: a wrapper that called d.run would refer to the function it is
    // about to replace. The id is copied as well, because the definition moves on into the
    // registry.
    auto track = [&order] (Definition d)
    {
        auto worker = d.run;
        d.run = [worker, &order, id = d.id] (Progress& p)
        {
            order.push_back (id);
            return worker (p);
        };
        return d;
    };
    // Added in an order that differs from the expected one, so the result shows that the trigger
    // decides and not the order of registration.
    registry.add (track (announced.make ("announced", Trigger::automaticAnnounced)));
    registry.add (track (manual.make ("manual", Trigger::manual)));
    registry.add (track (silent.make ("silent", Trigger::automaticSilent)));

    registry.runAutomaticMigrations();
    EXPECT_EQ (order, (std::vector<std::string> { "silent", "announced" }));
    EXPECT_EQ (manual.runs, 0);
    // The two automatic ones have cleared their counts, which leaves the manual entry with its
    // count of 1, and it is unblocked and so runnable.
    EXPECT_EQ (registry.visiblePendingCount(), 1);
    EXPECT_TRUE (registry.hasVisiblePending());
    EXPECT_TRUE (registry.hasRunnableVisible());
}

TEST_F (MigrationRegistry, BlockedAutomaticMigrationWaitsForALaterPass)
{
    Controlled silent;
    silent.met = false;
    silent.pending = 4;
    registry.add (silent.make ("silent", Trigger::automaticSilent));

    registry.runAutomaticMigrations();
    EXPECT_EQ (silent.runs, 0);
    // The migration is shared, yet a blocked one must not even try for the lock.
    EXPECT_TRUE (store->calls.empty());
    EXPECT_EQ (registry.visiblePendingCount(), 0) << "silent migrations are never counted";
    EXPECT_FALSE (registry.hasVisiblePending());

    silent.met = true;
    // No explicit refresh comes before this: the pass itself judges the preconditions again and so
    // picks up the change.
    registry.runAutomaticMigrations();
    EXPECT_EQ (silent.runs, 1);
}

// Guards against a failing automatic clean-up being run, and logged, again at every processor
// construction and state load: with an input stamp it runs once per process until the stamp
// changes.
TEST_F (MigrationRegistry, AutomaticPassRunsAStampedDefinitionOncePerProcessUntilItsInputsChange)
{
    // A random id keeps a repeated run of this test in the same process from meeting the record
    // left by the one before.
    const auto id = "stamped-" + juce::Uuid().toString().toStdString(); // the record is per process
    std::string stamp = "folder v1";
    int runs = 0;
    // Every call builds a fresh definition with the same id, and all of them share stamp and runs
    // by reference, so runs are counted across the separate registries.
    auto makeFailing = [&]
    {
        Definition d;
        d.id = id;
        d.trigger = Trigger::automaticSilent;
        d.scope = Scope::local;
        // The count never falls, as with a file that cannot be deleted, so the pending count alone
        // would let the pass run it again and again.
        d.countPending = []
        { return 1; };
        d.inputStamp = [&stamp]
        { return stamp; };
        d.run = [&runs] (Progress&)
        {
            ++runs;
            Result r;
            r.failed = 1;
            r.lines = { "failed: could not delete stale copy" };
            return r;
        };
        return d;
    };

    // Two processors, each constructed and then loading a state.
    for (int instance = 0; instance < 2; ++instance)
    {
        // A new registry for each round, so what holds the second one back must be remembered
        // outside the registry. Two rounds of two passes make four passes and one run.
        Registry each;
        each.setStore (store);
        each.add (makeFailing());
        each.runAutomaticMigrations();
        each.runAutomaticMigrations();
        EXPECT_EQ (each.visiblePendingCount(), 0);
        ASSERT_EQ (each.pending().size(), 1u) << "still counted as pending";
    }
    EXPECT_EQ (runs, 1);
    EXPECT_EQ (store->log.size(), 1u);

    stamp = "folder v2";
    // With the changed stamp the first of these passes runs it and the second is held back again,
    // so the total goes from 1 to 2.
    registry.add (makeFailing());
    registry.runAutomaticMigrations();
    registry.runAutomaticMigrations();
    EXPECT_EQ (runs, 2) << "a change of its inputs lets it run once more";

    // An explicit run is never held back.
    registry.runById (id, {});
    EXPECT_EQ (runs, 3);
}

TEST_F (MigrationRegistry, VisibleCountsSkipSilentAndBlockedEntriesCountButDoNotRun)
{
    Controlled a, b, s;
    a.pending = 2;
    b.pending = 3;
    b.met = false;
    s.pending = 7;
    registry.add (a.make ("a", Trigger::manual));
    registry.add (b.make ("b", Trigger::automaticAnnounced));
    registry.add (s.make ("s", Trigger::automaticSilent));
    registry.refresh();

    // 2 from "a" plus 3 from the blocked "b" make 5; the 7 of the silent "s" are left out.
    EXPECT_EQ (registry.visiblePendingCount(), 5);
    EXPECT_TRUE (registry.hasRunnableVisible());

    a.pending = 0;
    registry.refresh();
    // Just the blocked "b" is left, so there is something to show but nothing the user could
    // start.
    EXPECT_EQ (registry.visiblePendingCount(), 3);
    EXPECT_TRUE (registry.hasVisiblePending());
    EXPECT_FALSE (registry.hasRunnableVisible());
}
