/*
 * Checks that a FileStore keeps completed migrations as JSON records, appends to a size-limited
 * log and guards shared runs with a lock file. Each test gets its own temporary data root, so the
 * store works on real files that the tests plant, age and read back without going through it. Some
 * tests drive the store directly, others through a Registry, whose run takes the lock, does the
 * work, writes the record and log, then releases the lock. Lock age is simulated by changing the
 * file's modification time, so no test waits ten minutes.
 */
#include "settings/MigrationFileStore.h"
#include "platform/CommonDataRoot.h"
#include "settings/MigrationRegistry.h"
#include "support/DeepText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

using namespace Migration;

namespace
{
// The paths are spelled out here rather than asked of the store, so a store that moved or renamed
// its files would fail these tests.
struct MigrationFileStore : ::testing::Test
{
    TempFolder temp;
    // Must stay declared after temp: it is initialised from temp's folder, and reverse destruction
    // order ends the override before temp goes.
    ScopedDataRootOverride root { temp.folder };

    juce::File folder() const { return temp.folder.getChildFile ("Korvane/shared/state"); }
    juce::File records() const { return folder().getChildFile ("migrations.json"); }
    juce::File log() const { return folder().getChildFile ("migrations.log"); }
    juce::File lock() const { return folder().getChildFile ("migrations.lock"); }

    /** A lock file left by someone else, last modified the given time ago. */
    void plantLock (juce::RelativeTime age) const
    {
        // The folder may not exist yet, because a test can plant a lock before any store has
        // written there.
        folder().createDirectory();
        // A failed ASSERT in this helper returns from the helper only; the calling test carries on
        // with the failure recorded.
        ASSERT_TRUE (lock().replaceWithText ("{\r\n  \"product\": \"Other\"\r\n}"));
        // A negative age dates the file in the future: minutes (-9) puts it nine minutes ahead of
        // now.
        ASSERT_TRUE (lock().setLastModificationTime (juce::Time::getCurrentTime() - age));
    }

    // Builds a migration that does no work and hands back the given result. Its shared scope is
    // what makes a registry run subject to the lock, and it reports one pending item however often
    // it has run, so a test can run it again.
    static Definition oneShot (const std::string& id, Result result)
    {
        Definition d;
        d.id = id;
        d.trigger = Trigger::manual;
        d.scope = Scope::shared;
        d.countPending = []
        { return 1; };
        // The result is captured by value, so the definition stays valid after the caller's Result
        // changes or goes out of scope.
        d.run = [result] (Progress&)
        { return result; };
        return d;
    }

    static juce::StringArray nonEmptyLines (const juce::String& text)
    {
        // Splits at line feeds only, so a caller with CRLF text has to strip the carriage returns
        // first or they stay at the line ends. The final line break yields an empty token, which
        // is dropped below.
        auto lines = juce::StringArray::fromTokens (text, "\n", "");
        lines.removeEmptyStrings();
        return lines;
    }
};

// Three millisecond digits and a zone are mandatory, the zone being either Z or an offset such as
// +02:00. Used with regex_match, it must cover the whole text.
const std::regex timestampPattern (R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d))");
} // namespace

TEST_F (MigrationFileStore, FirstRunCreatesTheFolderOneRecordLogLinesAndNoLock)
{
    Registry registry;
    registry.setStore (std::make_shared<FileStore> ("Korvane Limiter"));
    Result r;
    r.migrated = 2;
    r.skipped = 1;
    r.lines = { "moved A.xml -> SOFT_MVP2 (v3)", "skipped: B" };
    registry.add (oneShot ("2026-09-test-v1", r));
    registry.refresh();
    registry.runById ("2026-09-test-v1", {});

    ASSERT_TRUE (folder().isDirectory());
    EXPECT_FALSE (lock().exists());

    const auto json = records().loadFileAsString();
    // Pins the exact bytes: CRLF line ends, two-space indents and the order of the keys. The time
    // is matched loosely here and checked against the timestamp pattern below.
    const std::regex shape (R"(\{\r\n  "2026-09-test-v1": \{\r\n    "completedAt": "[^"]+",\r\n    "product": "Korvane Limiter",\r\n    "migrated": 2,\r\n    "skipped": 1,\r\n    "failed": 0\r\n  \}\r\n\})");
    EXPECT_TRUE (std::regex_match (json.toStdString(), shape)) << json;
    const auto completedAt = juce::JSON::parse (json)["2026-09-test-v1"]["completedAt"].toString().toStdString();
    EXPECT_TRUE (std::regex_match (completedAt, timestampPattern)) << completedAt;

    const auto logText = log().loadFileAsString();
    EXPECT_TRUE (logText.endsWith ("\r\n"));
    const auto lines = nonEmptyLines (logText.removeCharacters ("\r"));
    // One log line for each entry in the result's lines; the counts go into the record alone.
    ASSERT_EQ (lines.size(), 2);
    const std::regex linePattern (R"(\S+ \[Korvane Limiter\] 2026-09-test-v1: moved A\.xml -> SOFT_MVP2 \(v3\))");
    EXPECT_TRUE (std::regex_match (lines[0].toStdString(), linePattern)) << lines[0];
    EXPECT_TRUE (std::regex_match (lines[0].upToFirstOccurrenceOf (" ", false, false).toStdString(), timestampPattern));
    EXPECT_TRUE (lines[1].endsWith ("] 2026-09-test-v1: skipped: B"));

    // A second store has seen none of the calls above, so what it finds must come from the disk.
    FileStore reader ("Korvane Limiter");
    EXPECT_TRUE (reader.hasRecord ("2026-09-test-v1"));
    // A mere prefix of a recorded id must not count as recorded.
    EXPECT_FALSE (reader.hasRecord ("2026-09-test"));
}

TEST_F (MigrationFileStore, RewritingARecordKeepsItsPlaceAndTheOthers)
{
    FileStore store ("Korvane Limiter");
    Result r;
    r.migrated = 1;
    store.recordCompletion ("first", r);
    store.recordCompletion ("second", r);
    // Kept as text because each load builds new objects, and juce::var compares objects by
    // identity, not by content.
    const auto secondBefore = juce::JSON::toString (store.loadRecords()["second"]);

    r.migrated = 9;
    r.failed = 4;
    store.recordCompletion ("first", r);

    const auto loaded = store.loadRecords();
    auto* root = loaded.getDynamicObject();
    ASSERT_NE (root, nullptr);
    const auto& props = root->getProperties();
    // Still two entries, with "first" ahead of "second": the rewrite replaces the value under its
    // key instead of removing it and adding it at the end.
    ASSERT_EQ (props.size(), 2);
    EXPECT_EQ (props.getName (0).toString(), "first");
    EXPECT_EQ (props.getName (1).toString(), "second");
    EXPECT_EQ ((int) props["first"]["migrated"], 9);
    EXPECT_EQ ((int) props["first"]["failed"], 4);
    EXPECT_EQ (juce::JSON::toString (props["second"]), secondBefore);

    // No temporary file is left beside the records.
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles), 1);
}

// Guards against a record file that did not parse being overwritten and lost.
TEST_F (MigrationFileStore, UnreadableRecordsAreSetAsideWithTheirBytesAndReplacedByTheNewRecordOnly)
{
    // The deep one guards against a deeply nested file exhausting the stack in the JSON parser.
    for (const juce::String& content : { juce::String ("not json at all {"), juce::String ("[1, 2, 3]"), juce::String ("42"),
             DeepText::jsonObject (DeepText::crashingDepth) })
    {
        // Cut to 40 characters so that the deeply nested text does not flood a failure message.
        SCOPED_TRACE (content.substring (0, 40));
        folder().createDirectory();
        ASSERT_TRUE (records().replaceWithText (content));
        FileStore store ("Korvane Limiter");
        // A damaged file reads as having no records; it is the write below that sets it aside.
        EXPECT_FALSE (store.hasRecord ("x"));

        store.recordCompletion ("x", Result {});
        const auto loaded = store.loadRecords();
        auto* root = loaded.getDynamicObject();
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getProperties().size(), 1);
        EXPECT_TRUE (store.hasRecord ("x"));

        // The wildcard stands for the part of the name that the store chooses, so the test relies
        // only on the prefix and the suffix.
        const auto copies = folder().findChildFiles (juce::File::findFiles, false, "migrations.json.*.damaged");
        ASSERT_EQ (copies.size(), 1);
        EXPECT_EQ (copies[0].loadFileAsString(), content);
        EXPECT_TRUE (log().loadFileAsString().contains (copies[0].getFileName())) << "the log says where it went";

        // Each content needs an empty start: a copy left over from the previous round would make
        // the count above 2 instead of 1.
        copies[0].deleteFile();
        log().deleteFile();
        records().deleteFile();
    }
}

// The limit is ten minutes in either direction, and ten minutes exactly is already stale. Time
// passing between planting and checking only adds to the age, so the exact row cannot slip below
// the limit, while the 9 min 59 s row has one second to spare before it would be granted.
TEST_F (MigrationFileStore, LockAgeDecidesWhetherAStaleLockIsTakenOver)
{
    using RT = juce::RelativeTime;
    struct Case
    {
        const char* name;
        RT age;
        bool granted;
    };
    const Case cases[] = {
        { "fresh", RT::seconds (5), false },
        { "9 min 59 s", RT::minutes (9) + RT::seconds (59), false },
        { "in the future within the limit", RT::minutes (-9), false },
        // Guards against a lock dated in the future (a clock set back) never going stale.
        { "over ten minutes in the future", RT::minutes (-30), true },
        { "exactly 10 min", RT::minutes (10), true },
        { "an hour", RT::hours (1), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        plantLock (c.age);
        FileStore store ("Korvane Limiter");
        // Read on both sides of the call to bracket the time at which a take-over may have written
        // the file.
        const auto beforeAcquiring = juce::Time::getCurrentTime();
        EXPECT_EQ (store.tryAcquireLock(), c.granted);
        const auto afterAcquiring = juce::Time::getCurrentTime();
        ASSERT_TRUE (lock().existsAsFile());

        const auto content = juce::JSON::parse (lock().loadFileAsString());
        if (c.granted)
        {
            EXPECT_EQ (content["product"].toString(), "Korvane Limiter");
            EXPECT_TRUE (std::regex_match (content["acquiredAt"].toString().toStdString(), timestampPattern));
            // Written by the take-over, not the planted one: dated between the two readings of
            // the clock (a second's slack for coarse file times).
            const auto written = lock().getLastModificationTime();
            // Tells a new file from the planted one: a lock planted ten minutes back fails this
            // bound, and one planted thirty minutes ahead fails the next.
            EXPECT_GE (written, beforeAcquiring - juce::RelativeTime::seconds (1.0)) << written.toISO8601 (true);
            EXPECT_LE (written, afterAcquiring + juce::RelativeTime::seconds (1.0)) << written.toISO8601 (true);
            store.releaseLock();
            EXPECT_FALSE (lock().exists());
        }
        else
        {
            EXPECT_EQ (content["product"].toString(), "Other") << "someone else's fresh lock stays";
        }
        lock().deleteFile();
    }
}

// A refused run reports the reason as its only result line, in place of the migration's own, and
// leaves no record or log. The refusal is not remembered: once the lock has aged to ten minutes,
// the same registry runs the same id, takes the stale lock over and removes it afterwards.
TEST_F (MigrationFileStore, FreshLockBlocksASharedRunWithoutWritingAnything)
{
    plantLock (juce::RelativeTime::minutes (1));

    Registry registry;
    registry.setStore (std::make_shared<FileStore> ("Korvane Limiter"));
    Result r;
    r.lines = { "would move" };
    registry.add (oneShot ("id", r));
    registry.refresh();

    const auto result = registry.runById ("id", {});
    EXPECT_EQ (result.lines, (std::vector<std::string> { "id: shared migration lock held by another instance; try again" }));
    EXPECT_FALSE (records().exists());
    EXPECT_FALSE (log().exists());

    ASSERT_TRUE (lock().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (10)));
    EXPECT_EQ (registry.runById ("id", {}).lines, (std::vector<std::string> { "would move" }));
    EXPECT_TRUE (records().exists());
    EXPECT_FALSE (lock().exists());
}

TEST_F (MigrationFileStore, DirectoryNamedLikeTheLockRefusesEveryAcquisition)
{
    ASSERT_TRUE (lock().createDirectory().wasOk());
    FileStore store ("Korvane Limiter");
    EXPECT_FALSE (store.tryAcquireLock());
    // Asked twice, so that a first failure which altered something on disk and let the next
    // attempt through would show.
    EXPECT_FALSE (store.tryAcquireLock());
    EXPECT_TRUE (lock().isDirectory());
    // Nothing is left behind by the failed attempts.
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

// Guards against an instance deleting a lock that another instance took over after it went stale.
TEST_F (MigrationFileStore, ReleaseRemovesOnlyTheLockThisInstanceHolds)
{
    FileStore first ("First"), second ("Second");
    ASSERT_TRUE (first.tryAcquireLock());
    EXPECT_FALSE (second.tryAcquireLock());

    // The first run outlives ten minutes; the second instance takes the lock over.
    ASSERT_TRUE (lock().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (11)));
    // From here both stores have acquired the lock at some time, but the file belongs to the
    // second.
    ASSERT_TRUE (second.tryAcquireLock());

    // The first store still had a successful acquisition behind it, so having once won is not
    // enough to delete the file; it must still be its own.
    first.releaseLock();
    ASSERT_TRUE (lock().existsAsFile());
    EXPECT_EQ (juce::JSON::parse (lock().loadFileAsString())["product"].toString(), "Second");

    // Releasing without holding does nothing either.
    FileStore bystander ("Bystander");
    bystander.releaseLock();
    EXPECT_TRUE (lock().existsAsFile());

    second.releaseLock();
    EXPECT_FALSE (lock().exists());
}

// Guards against the log growing without limit on a machine where a clean-up keeps failing.
TEST_F (MigrationFileStore, TheLogMovesAsideOnceItIsFullKeepingOneEarlierLog)
{
    FileStore store ("P");
    store.appendLog ("first");
    // Years of lines, written in one go.
    auto fill = [this]
    {
        // Each line is 40 bytes, so a thirtieth of the limit in lines comes to about four thirds
        // of it, safely past the threshold. The null line ending below makes JUCE write the text
        // as it stands.
        const juce::String lines (juce::String::repeatedString ("2026-01-01T00:00:00.000Z [P] x: failed\r\n", (int) (FileStore::maxLogBytes / 30)));
        ASSERT_TRUE (log().appendText (lines, false, false, nullptr));
        ASSERT_GT (log().getSize(), FileStore::maxLogBytes);
    };
    fill();
    const auto full = log().loadFileAsString();

    // The full log moves before the new text is written, so this line opens a fresh file and the
    // earlier log stays exactly as it was.
    store.appendLog ("after the move");
    const auto earlier = folder().getChildFile ("migrations.log.1");
    EXPECT_EQ (earlier.loadFileAsString(), full) << "the full log is kept whole";
    EXPECT_TRUE (log().loadFileAsString().endsWith ("] after the move\r\n"));
    EXPECT_LT (log().getSize(), 200);

    // The next move replaces the earlier log: at most two files, each about the limit.
    fill();
    // The log now holds "after the move" followed by the filler, which is how the next check
    // recognises it as the file that moved.
    store.appendLog ("again");
    EXPECT_TRUE (earlier.loadFileAsString().contains ("] after the move"));
    EXPECT_NE (earlier.loadFileAsString(), full);
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false, "migrations.log*").size(), 2);
}

// Mixed input on purpose: a lone line feed gains a carriage return, while an existing CRLF must
// not gain a second one. Removing the correct pairs first leaves only wrongly converted characters
// to find. Continuation lines carry no timestamp or product of their own.
TEST_F (MigrationFileStore, LineBreaksInsideALogTextBecomeCrLf)
{
    FileStore store ("P");
    store.appendLog ("one\ntwo\r\nthree");
    store.appendLog ("four");

    const auto text = log().loadFileAsString();
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "no bare line feeds";
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\r')) << "no doubled carriage returns";
    EXPECT_TRUE (text.contains ("[P] one\r\ntwo\r\nthree\r\n"));
    EXPECT_TRUE (text.endsWith ("[P] four\r\n"));
}

TEST_F (MigrationFileStore, TimestampsCarryMillisecondsAndTheUtcOffset)
{
    // JUCE counts months from zero, so 8 is September. The last argument makes this local time, so
    // the first 23 characters are the same in whatever zone the test runs; only the offset after
    // them varies.
    const auto t = juce::Time (2026, 8, 14, 10, 23, 5, 7, true);
    const auto text = FileStore::formatTimestamp (t).toStdString();
    EXPECT_TRUE (std::regex_match (text, timestampPattern)) << text;
    EXPECT_EQ (text.substr (0, 23), "2026-09-14T10:23:05.007");
    // The round trip holds only if the written offset matches the local time before it.
    EXPECT_EQ (juce::Time::fromISO8601 (text), t);
}

TEST_F (MigrationFileStore, NoDataFolderMeansNoFilesAndNoLock)
{
    // Overrides the fixture's root with an invalid File for this test, the state in which no data
    // folder is available.
    ScopedDataRootOverride none { juce::File() };
    FileStore store ("P");
    EXPECT_FALSE (store.tryAcquireLock());
    store.appendLog ("x");
    store.recordCompletion ("x", Result {});
    // The record just submitted is not kept in memory either.
    EXPECT_FALSE (store.hasRecord ("x"));
    EXPECT_EQ (store.getStoreFolder(), juce::File());
}

TEST_F (MigrationFileStore, ThreadedRaceForTheLockHasExactlyOneWinner)
{
    constexpr int rounds = 40;
    for (int round = 0; round < rounds; ++round)
    {
        // Every other round starts from a stale lock that both contenders want to replace.
        if (round % 2 == 1)
            plantLock (juce::RelativeTime::minutes (20));

        FileStore a ("A"), b ("B");
        // A starting gate: each thread counts itself in and spins until both have arrived, so that
        // the two attempts overlap as closely as possible.
        std::atomic<int> ready { 0 };
        std::atomic<bool> wonA { false }, wonB { false };
        auto contend = [&ready] (FileStore& store, std::atomic<bool>& won)
        {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            won = store.tryAcquireLock();
        };

        // std::thread copies its arguments, so std::ref is needed for the threads to work on these
        // stores and flags.
        std::thread ta (contend, std::ref (a), std::ref (wonA));
        std::thread tb (contend, std::ref (b), std::ref (wonB));
        ta.join();
        tb.join();

        SCOPED_TRACE (round);
        // A sum of 2 would mean both hold the lock, and 0 that the contenders blocked each other.
        // Reading the results is sound because both threads have been joined.
        ASSERT_EQ ((int) wonA.load() + (int) wonB.load(), 1);
        ASSERT_TRUE (lock().existsAsFile());
        EXPECT_EQ (juce::JSON::parse (lock().loadFileAsString())["product"].toString(), wonA ? "A" : "B");

        (wonA ? a : b).releaseLock();
        // Even rounds rely on this: they plant nothing and must start without a lock.
        ASSERT_FALSE (lock().exists());
    }
    // No temporary or set-aside files are left.
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles), 0);
    // Hidden files count here too, unlike in the check above.
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles), 0);
}
