/*
 * Exercises the move of legacy presets into the folder of their algorithm and the removal of stale
 * legacy copies, using real files under a temporary data root. Both operations match files by
 * preset_uuid and compare versions: a legacy file with a higher-versioned copy elsewhere is stale
 * and gets deleted, any other is moved with its version raised by one. The two counts split the
 * legacy files along the same line and share an index of what was read, which outlives a single
 * test, so tests that measure reads clear it first. Later tests cover name collisions, broken
 * files and rewrites that file dates cannot show.
 */
#include "settings/SoftColumnPresets.h"
#include "core/DataFolders.h"
#include "platform/CommonDataRoot.h"
#include "settings/MigrationRegistry.h"
#include "settings/SoftColumnFolderIndex.h"
#include "support/DeepText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace Migration;
namespace scp = Migration::SoftColumnPresets;

namespace
{
struct SoftColumnPresets : ::testing::Test
{
    TempFolder temp;
    // Needs temp.folder to exist, so the order of these two members must not be swapped.
    ScopedDataRootOverride root { temp.folder };

    juce::File user() const { return getSharedPresetRoot().getChildFile ("USER"); }
    juce::File legacy() const { return user().getChildFile ("SOFT_COLUMN"); }
    juce::File legacyAlg() const { return user().getChildFile ("SOFT_LEGACY"); }
    juce::File mvp2() const { return user().getChildFile ("SOFT_MVP2"); }

    /** Writes a preset file with the given root attributes (name=value pairs) and one child. */
    static juce::File writePreset (const juce::File& folder, const juce::String& fileName, const juce::StringPairArray& attributes)
    {
        folder.createDirectory();
        juce::XmlElement rootElement ("PARAMETERS");
        for (const auto& key : attributes.getAllKeys())
            rootElement.setAttribute (key, attributes[key]);
        // The nested element lets a test see that content below the root survives the rewrite; the
        // root element owns it.
        auto* child = rootElement.createNewChildElement ("PARAM");
        child->setAttribute ("id", "ceiling");
        child->setAttribute ("value", "-0.3");
        const auto file = folder.getChildFile (fileName);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE (rootElement.writeTo (file));
        return file;
    }

    // Takes string literals only; values built at run time are set on the returned array or go
    // through versioned.
    static juce::StringPairArray attrs (std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        juce::StringPairArray a;
        for (const auto& [k, v] : pairs)
            a.set (k, v);
        return a;
    }

    static juce::StringPairArray versioned (const juce::String& uuid, const char* version)
    {
        juce::StringPairArray a;
        a.set ("preset_uuid", uuid);
        a.set ("version", version);
        return a;
    }

    // Counts first, as the registry would, and leaves onProgress empty, so these runs also cover
    // progress without a callback.
    static Result runMigrateAll()
    {
        Progress p;
        p.total = scp::countUnmigrated();
        return scp::migrateAll (p);
    }
};
} // namespace

TEST_F (SoftColumnPresets, MovesEachFileToTheFolderOfItsAlgorithmAndRewritesItsGroup)
{
    // One legacy preset and the folder and version expected after its move.
    struct Case
    {
        const char* name;
        const char* algorithm; // nullptr: attribute missing
        const char* version; // nullptr: attribute missing
        bool hasLookupId;
        const char* category;
        const char* writtenVersion;
    };
    // An algorithm value of 0.5 or more leads to SOFT_MVP2; 0.49999 or no value leads to
    // SOFT_LEGACY. The written version is the old one plus one: 3 gives 4, a missing version
    // counts as 1 and gives 2, and "7beta" is read as 7 and gives 8.
    const Case cases[] = {
        { "Half.xml", "0.5", "3", true, "SOFT_MVP2", "4" },
        { "Below.xml", "0.49999", "1", false, "SOFT_LEGACY", "2" },
        { "NoAlgorithm.xml", nullptr, nullptr, true, "SOFT_LEGACY", "2" },
        { "Junk Version.xml", "1", "7beta", false, "SOFT_MVP2", "8" },
    };

    int uuid = 0;
    for (const auto& c : cases)
    {
        auto a = attrs ({ { "preset_uuid", "" }, { "category", "SOFT_COLUMN" }, { "parameterGroupId", "SOFT_COLUMN" }, { "presetName", c.name } });
        // Distinct uuids are essential: with a shared one, the first file moved would make the
        // others look stale.
        a.set ("preset_uuid", "uuid-" + juce::String (++uuid));
        if (c.algorithm != nullptr)
            a.set ("softSafetyAlgorithm", c.algorithm);
        if (c.version != nullptr)
            a.set ("version", c.version);
        if (c.hasLookupId)
            a.set ("lookupId", "SOFT_COLUMN");
        writePreset (legacy(), c.name, a);
    }

    // No copies exist outside the legacy folder yet, so all four files fall to the move and none
    // to the clean-up.
    EXPECT_EQ (scp::countUnmigrated(), 4);
    EXPECT_EQ (scp::countStaleCopies(), 0);

    std::vector<std::pair<int, int>> progress;
    Progress p;
    p.total = 4;
    p.onProgress = [&] (int d, int t)
    { progress.emplace_back (d, t); };
    const auto result = scp::migrateAll (p);

    EXPECT_EQ (result.migrated, 4);
    EXPECT_EQ (result.failed, 0);
    EXPECT_TRUE (result.changed);
    EXPECT_EQ (progress.size(), 4u);
    EXPECT_EQ (progress.back(), std::make_pair (4, 4));
    EXPECT_FALSE (legacy().exists()) << "an emptied legacy folder is removed";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto line = std::string ("moved ") + c.name + " -> " + c.category + " (v" + c.writtenVersion + ")";
        // Searched for and not compared by position, because the order in which the folder is
        // listed is not fixed.
        EXPECT_NE (std::find (result.lines.begin(), result.lines.end(), line), result.lines.end()) << line;

        const auto file = user().getChildFile (c.category).getChildFile (c.name);
        const auto text = file.loadFileAsString();
        // Checked on the raw text, since the declaration and its line ending are lost once the
        // file is parsed.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("category"), c.category);
        EXPECT_EQ (xml->getStringAttribute ("parameterGroupId"), c.category);
        // The attribute is rewritten where it was present and not added where it was missing.
        EXPECT_EQ (xml->hasAttribute ("lookupId"), c.hasLookupId);
        if (c.hasLookupId)
            EXPECT_EQ (xml->getStringAttribute ("lookupId"), c.category);
        EXPECT_EQ (xml->getStringAttribute ("version"), c.writtenVersion);
        // An unreadable date parses to time zero, so a value above 0 shows that a valid timestamp
        // was written.
        EXPECT_TRUE (juce::Time::fromISO8601 (xml->getStringAttribute ("client_updated_at")).toMilliseconds() > 0);
        // Everything else is kept.
        EXPECT_EQ (xml->getStringAttribute ("presetName"), c.name);
        ASSERT_NE (xml->getChildByName ("PARAM"), nullptr);
        EXPECT_EQ (xml->getChildByName ("PARAM")->getStringAttribute ("value"), "-0.3");
    }
}

TEST_F (SoftColumnPresets, ExistingCopiesDecideBetweenMovingAgainAndDeleting)
{
    // Same version in SOFT_MVP2: not newer, so the legacy file moves and overwrites it.
    writePreset (legacy(), "Same.xml", attrs ({ { "preset_uuid", "same" }, { "version", "2" }, { "softSafetyAlgorithm", "1" } }));
    writePreset (mvp2(), "Same.xml", attrs ({ { "preset_uuid", "same" }, { "version", "2" }, { "marker", "old" } }));
    // Higher version elsewhere (any file name): the legacy file is stale.
    writePreset (legacy(), "Older.xml", attrs ({ { "preset_uuid", "older" }, { "version", "3" } }));
    // Version 5 beats 3 although both the file name and the folder differ, as the match is by uuid
    // alone.
    writePreset (legacyAlg(), "Renamed.xml", attrs ({ { "preset_uuid", "older" }, { "version", "5" } }));
    // A uuid match is case-sensitive.
    writePreset (legacy(), "Case.xml", attrs ({ { "preset_uuid", "abc" } }));
    // If case were ignored, version 9 here would make Case.xml stale and the counts below would be
    // 2 and 1.
    writePreset (mvp2(), "CaseCopy.xml", attrs ({ { "preset_uuid", "ABC" }, { "version", "9" } }));

    // Older.xml is the stale one; Same.xml and Case.xml remain to be moved.
    EXPECT_EQ (scp::countStaleCopies(), 1);
    EXPECT_EQ (scp::countUnmigrated(), 2);

    const auto result = runMigrateAll();
    EXPECT_EQ (result.migrated, 2);
    EXPECT_EQ (result.skipped, 1);
    EXPECT_NE (std::find (result.lines.begin(), result.lines.end(), "skipped: newer copy (v5) already migrated (Older.xml)"), result.lines.end());

    const auto same = juce::parseXML (mvp2().getChildFile ("Same.xml"));
    ASSERT_NE (same, nullptr);
    // Raised from the legacy file's 2. The missing marker shows that the content came from the
    // legacy file and was not merged with the old copy.
    EXPECT_EQ (same->getStringAttribute ("version"), "3");
    EXPECT_FALSE (same->hasAttribute ("marker")) << "the destination was overwritten";
    EXPECT_TRUE (legacyAlg().getChildFile ("Renamed.xml").existsAsFile());
    // A skipped file is dropped without being written to its target, so the version 5 copy stays
    // the sole one.
    EXPECT_FALSE (legacyAlg().getChildFile ("Older.xml").exists());
    EXPECT_TRUE (legacyAlg().getChildFile ("Case.xml").existsAsFile());
}

// Both start at version 4, so neither is stale at first. Moving one writes version 5, and that
// copy then outranks the remaining file, which is reported as skipped and removed.
TEST_F (SoftColumnPresets, DuplicateUuidsMoveTheFirstAndDropTheSecond)
{
    writePreset (legacy(), "One.xml", attrs ({ { "preset_uuid", "dup" }, { "version", "4" }, { "softSafetyAlgorithm", "0" } }));
    writePreset (legacy(), "Two.xml", attrs ({ { "preset_uuid", "dup" }, { "version", "4" }, { "softSafetyAlgorithm", "1" } }));

    const auto result = runMigrateAll();
    EXPECT_EQ (result.migrated, 1);
    EXPECT_EQ (result.skipped, 1);
    ASSERT_EQ (result.lines.size(), 2u);
    // Just the start of the line is compared, because which of the two files comes second depends
    // on the folder listing.
    EXPECT_EQ (result.lines[1].rfind ("skipped: newer copy (v5) already migrated (", 0), 0u) << result.lines[1];
    EXPECT_FALSE (legacy().exists());
    // The two files name different algorithms, so the survivor may be in either folder; the sum
    // has to be 1.
    EXPECT_EQ (legacyAlg().getNumberOfChildFiles (juce::File::findFiles) + mvp2().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (SoftColumnPresets, InvalidXmlStaysFailsAndKeepsTheFolder)
{
    legacy().createDirectory();
    const auto broken = legacy().getChildFile ("Broken.xml");
    ASSERT_TRUE (broken.replaceWithText ("not a preset at all"));
    writePreset (legacy(), "Good.xml", attrs ({ { "preset_uuid", "good" } }));

    // The first pass moves Good.xml and fails on the broken file; the second finds just the broken
    // one and must fail in the same way, without deleting it or giving up on it.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE (pass);
        const auto result = runMigrateAll();
        EXPECT_EQ (result.failed, 1);
        EXPECT_NE (std::find (result.lines.begin(), result.lines.end(), "failed: not valid XML: " + broken.getFullPathName().toStdString()), result.lines.end());
        EXPECT_TRUE (broken.existsAsFile());
        EXPECT_TRUE (legacy().isDirectory());
        EXPECT_EQ (scp::countUnmigrated(), 1) << "the broken file keeps the migration pending";
    }
    EXPECT_TRUE (legacyAlg().getChildFile ("Good.xml").existsAsFile());
}

// Guards against a deeply nested preset file exhausting the stack in the XML parser.
TEST_F (SoftColumnPresets, DeeplyNestedFilesCountAsBroken)
{
    // Carries the same uuid as Good.xml and version 9, so if this text were parsed in SOFT_MVP2,
    // Good.xml would count as stale and be deleted instead of moved.
    const auto deep = "<PARAMETERS preset_uuid=\"d\" version=\"9\">" + DeepText::xml (DeepText::crashingDepth) + "</PARAMETERS>";
    legacy().createDirectory();
    mvp2().createDirectory();
    ASSERT_TRUE (legacy().getChildFile ("Deep.xml").replaceWithText (deep));
    ASSERT_TRUE (mvp2().getChildFile ("Deep.xml").replaceWithText (deep));
    writePreset (legacy(), "Good.xml", attrs ({ { "preset_uuid", "d" } }));

    EXPECT_EQ (scp::countStaleCopies(), 0) << "the deep copy is not read, so it makes nothing stale";
    // Good.xml and the unreadable legacy file both count, as a broken file stays pending.
    EXPECT_EQ (scp::countUnmigrated(), 2);

    const auto result = runMigrateAll();
    EXPECT_EQ (result.failed, 1);
    EXPECT_EQ (result.migrated, 1);
    EXPECT_TRUE (legacy().getChildFile ("Deep.xml").existsAsFile());
    // The deep copy in the destination must be left exactly as it was, byte for byte.
    EXPECT_EQ (mvp2().getChildFile ("Deep.xml").loadFileAsString(), deep);
}

TEST_F (SoftColumnPresets, LegacyFolderGoesOnlyWhenNothingVisibleRemains)
{
    // What is left beside the preset before the move, and whether the legacy folder should be gone
    // afterwards.
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> leave;
        bool removed;
    };
    const Case cases[] = {
        { "dot file", [] (const juce::File& f)
            { f.getChildFile (".DS_Store").replaceWithText ("x"); },
            true },
        { "dot folder", [] (const juce::File& f)
            { f.getChildFile (".cache").createDirectory(); },
            true },
        { "visible text file", [] (const juce::File& f)
            { f.getChildFile ("notes.txt").replaceWithText ("x"); },
            false },
        { "visible folder", [] (const juce::File& f)
            { f.getChildFile ("sub").createDirectory(); },
            false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writePreset (legacy(), "P.xml", attrs ({ { "preset_uuid", "p" } }));
        c.leave (legacy());
        const auto result = runMigrateAll();
        EXPECT_EQ (result.migrated, 1);
        EXPECT_EQ (legacy().exists(), ! c.removed);
        // Both folders are cleared for the next case. A P.xml left in SOFT_LEGACY would have
        // version 2 and outrank the next legacy P.xml, whose missing version counts as 1, so
        // nothing would be migrated.
        legacy().deleteRecursively();
        legacyAlg().deleteRecursively();
    }
}

TEST_F (SoftColumnPresets, StaleCopiesAreRemovedWithTheirFolderNamed)
{
    // Version 2 against 3 makes A.xml stale, while Fresh.xml has no copy anywhere and must not be
    // touched.
    writePreset (legacy(), "A.xml", attrs ({ { "preset_uuid", "a" }, { "version", "2" } }));
    writePreset (mvp2(), "A.xml", attrs ({ { "preset_uuid", "a" }, { "version", "3" } }));
    writePreset (legacy(), "Fresh.xml", attrs ({ { "preset_uuid", "fresh" } }));

    std::vector<std::pair<int, int>> progress;
    Progress p;
    p.total = scp::countStaleCopies();
    p.onProgress = [&] (int d, int t)
    { progress.emplace_back (d, t); };
    const auto result = scp::removeStaleCopies (p);

    // A removal is counted as skipped, and changed stays false because no preset was moved or
    // rewritten.
    EXPECT_EQ (result.skipped, 1);
    EXPECT_FALSE (result.changed);
    EXPECT_EQ (result.lines, (std::vector<std::string> { "removed stale copy A.xml (v3 already in SOFT_MVP2)" }));
    // Fresh.xml does not advance the progress, so the done value ends exactly at the total of 1.
    EXPECT_EQ (progress, (std::vector<std::pair<int, int>> { { 1, 1 } }));
    EXPECT_FALSE (legacy().getChildFile ("A.xml").exists());
    EXPECT_TRUE (legacy().getChildFile ("Fresh.xml").existsAsFile()) << "files without a newer copy are left";
}

TEST_F (SoftColumnPresets, EmptyOrMissingLegacyFolderLeavesNothingPending)
{
    Registry registry;
    registry.add (scp::makeStaleCopiesDefinition());
    // The sign-in test is met, so an entry could be missing from the list only because nothing is
    // pending, and the run's answer cannot be a blocked one.
    registry.add (scp::makeDefinition ([]
        { return true; },
        {}));

    // The missing folder has to come first, as the second round creates it and it stays.
    for (const bool create : { false, true })
    {
        SCOPED_TRACE (create);
        if (create)
            legacy().createDirectory();
        EXPECT_EQ (scp::countUnmigrated(), 0);
        EXPECT_EQ (scp::countStaleCopies(), 0);
        registry.refresh();
        EXPECT_TRUE (registry.pending().empty());
        EXPECT_EQ (registry.runById (scp::migrationId, {}).lines, (std::vector<std::string> { "2026-09-soft-column-presets-v1: nothing pending" }));
    }
}

TEST_F (SoftColumnPresets, DefinitionsCarryTheirKeysTriggersAndSignInPrecondition)
{
    bool signedIn = false;
    int signInRequests = 0;
    const auto move = scp::makeDefinition ([&]
        { return signedIn; },
        [&]
        { ++signInRequests; });
    const auto stale = scp::makeStaleCopiesDefinition();

    EXPECT_EQ (move.id, "2026-09-soft-column-presets-v1");
    EXPECT_STREQ (move.titleKey, "migration_soft_column_title");
    EXPECT_STREQ (move.descriptionKey, "migration_soft_column_description");
    EXPECT_EQ (move.trigger, Trigger::manual);
    EXPECT_EQ (move.scope, Scope::shared);
    ASSERT_EQ (move.preconditions.size(), 1u);
    EXPECT_STREQ (move.preconditions[0].messageKey, "migration_needs_sign_in");
    EXPECT_STREQ (move.preconditions[0].actionKey, "migration_action_sign_in");
    // The precondition asks the callback each time, so flipping the flag changes the answer
    // without a new definition.
    EXPECT_FALSE (move.preconditions[0].isMet());
    signedIn = true;
    EXPECT_TRUE (move.preconditions[0].isMet());
    // The action hands over to the sign-in request passed in when the definition was made.
    move.preconditions[0].action();
    EXPECT_EQ (signInRequests, 1);

    EXPECT_EQ (stale.id, "2026-09-soft-column-stale-copies-v1");
    EXPECT_STREQ (stale.titleKey, "migration_soft_column_stale_title");
    EXPECT_STREQ (stale.descriptionKey, "migration_soft_column_stale_description");
    EXPECT_EQ (stale.trigger, Trigger::automaticSilent);
    EXPECT_EQ (stale.scope, Scope::shared);
    // Without preconditions the clean-up can run in the automatic pass while nobody is signed in.
    EXPECT_TRUE (stale.preconditions.empty());
}

// Guards against a migrated preset overwriting a different preset that has the same file name
// in the destination folder (and then deleting its own source): both presets were lost but one.
TEST_F (SoftColumnPresets, ACollidingNameOfAnotherPresetMovesUnderAFreeName)
{
    writePreset (legacy(), "Shared.xml", attrs ({ { "preset_uuid", "mine" }, { "version", "2" }, { "softSafetyAlgorithm", "1" } }));
    // A different uuid makes this an unrelated preset, so its higher version 7 does not turn the
    // legacy file stale.
    writePreset (mvp2(), "Shared.xml", attrs ({ { "preset_uuid", "theirs" }, { "version", "7" }, { "marker", "keep" } }));
    writePreset (legacy(), "Broken.xml", attrs ({ { "preset_uuid", "b" }, { "softSafetyAlgorithm", "1" } }));
    // No uuid can be read from it, so it cannot be shown to be the same preset and its name counts
    // as taken.
    mvp2().getChildFile ("Broken.xml").replaceWithText ("<not a preset"); // unreadable: kept too

    const auto result = runMigrateAll();
    EXPECT_EQ (result.migrated, 2);
    EXPECT_EQ (result.failed, 0);
    EXPECT_FALSE (legacy().exists());

    const auto theirs = juce::parseXML (mvp2().getChildFile ("Shared.xml"));
    ASSERT_NE (theirs, nullptr);
    EXPECT_EQ (theirs->getStringAttribute ("preset_uuid"), "theirs");
    EXPECT_EQ (theirs->getStringAttribute ("marker"), "keep");
    EXPECT_EQ (mvp2().getChildFile ("Broken.xml").loadFileAsString(), "<not a preset");

    // The number in brackets starts at 2, the first free name beside the existing Shared.xml.
    const auto mine = juce::parseXML (mvp2().getChildFile ("Shared (2).xml"));
    ASSERT_NE (mine, nullptr);
    EXPECT_EQ (mine->getStringAttribute ("preset_uuid"), "mine");
    // Raised from its own version 2; the 7 of the preset whose name it collided with plays no
    // part.
    EXPECT_EQ (mine->getStringAttribute ("version"), "3");
    EXPECT_TRUE (mvp2().getChildFile ("Broken (2).xml").existsAsFile());

    const auto said = "moved Shared.xml -> SOFT_MVP2 as Shared (2).xml (v3): the name belongs to another preset there";
    EXPECT_NE (std::find (result.lines.begin(), result.lines.end(), said), result.lines.end()) << said;
}

// Guards against the pending counts parsing every migrated preset once per legacy preset:
// 200 + 200 files took seconds at every processor construction and state load.
TEST_F (SoftColumnPresets, CountsReadEachFileOnceAndAgainOnlyWhenItChanges)
{
    for (int i = 0; i < 20; ++i)
    {
        // Even numbers put their copy in SOFT_LEGACY and odd ones in SOFT_MVP2, so both folders
        // are read. For 0 to 4 the copy shares the uuid at version 2 against 1 and makes the
        // legacy file stale; from 5 on the uuid differs, as in "otheru5".
        const auto uuid = "u" + juce::String (i);
        writePreset (legacy(), "L" + juce::String (i) + ".xml", versioned (uuid, "1"));
        // The first five have a newer copy; the rest are other presets.
        writePreset (i % 2 == 0 ? legacyAlg() : mvp2(), "N" + juce::String (i) + ".xml", versioned (i < 5 ? uuid : "other" + uuid, "2"));
    }

    // Earlier tests may have left entries in the index, and the read counter keeps growing, so the
    // index is emptied and later readings are compared with the value taken here.
    scp::forgetFolderIndex();
    const auto before = scp::presetFilesRead();
    EXPECT_EQ (scp::countStaleCopies(), 5);
    EXPECT_EQ (scp::countUnmigrated(), 15);
    // 20 legacy files plus 20 copies make 40, although two counts were asked for: the second uses
    // what the first has read.
    EXPECT_EQ (scp::presetFilesRead() - before, 40) << "each file once";

    EXPECT_EQ (scp::countStaleCopies(), 5);
    EXPECT_EQ (scp::countUnmigrated(), 15);
    EXPECT_EQ (scp::presetFilesRead() - before, 40) << "unchanged folders are not read again";

    // A new file and a rewritten one are read; the others are not.
    writePreset (mvp2(), "Extra.xml", versioned ("u7", "7"));
    const auto rewritten = legacy().getChildFile ("L3.xml");
    writePreset (legacy(), "L3.xml", versioned ("u3", "5"));
    // The rewrite has the same size, one digit for another, and may fall within the same second,
    // so the date is pushed two seconds ahead to make the change visible in the folder listing.
    rewritten.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (2));
    // Before, u0 to u4 were stale. u3 leaves the set, as 5 beats its copy's 2, and u7 joins it, as
    // the new copy's 7 beats 1, so the number stays at 5.
    EXPECT_EQ (scp::countStaleCopies(), 5) << "u7 became stale, u3 is newer than its copy now";
    // 40 plus the added file and the rewritten one.
    EXPECT_EQ (scp::presetFilesRead() - before, 42);

    // A stamp of the folders changes with them and only with them.
    const auto stamp = scp::folderStamp();
    EXPECT_EQ (scp::folderStamp(), stamp);
    // Deleting one file is enough to change the stamp, even though the remaining files are as they
    // were.
    legacy().getChildFile ("L0.xml").deleteFile();
    EXPECT_NE (scp::folderStamp(), stamp);
}

// Guards against a preset rewritten within the same second at the same size keeping the
// identity read before: the clean-up then deleted a legacy preset newer than its copy.
TEST_F (SoftColumnPresets, ARewriteInTheSameSecondAtTheSameSizeIsReadAgain)
{
    const auto file = writePreset (legacy(), "L.xml", versioned ("u", "1"));
    writePreset (mvp2(), "L.xml", versioned ("u", "2"));

    scp::forgetFolderIndex();
    // Puts version 1 into the index; the steps below must not let that remembered value decide.
    EXPECT_EQ (scp::countStaleCopies(), 1);

    // The user's other product saves the legacy preset again, now newer than the copy; the
    // date the folder listing shows (whole seconds) and the size stay as they were.
    const auto listedDate = file.getLastModificationTime();
    const auto sizeBefore = file.getSize();
    // "9" is as long as "1", which keeps the size equal.
    writePreset (legacy(), "L.xml", versioned ("u", "9"));
    // Puts the old date back, and the checks that follow confirm that date and size really give no
    // hint of the rewrite; without that the test would prove nothing.
    ASSERT_TRUE (file.setLastModificationTime (listedDate));
    ASSERT_EQ (file.getSize(), sizeBefore);
    ASSERT_EQ (file.getLastModificationTime(), listedDate);

    // Version 9 beats the copy's 2, so the file is no longer stale; the remembered version 1 would
    // still give 1 here.
    EXPECT_EQ (scp::countStaleCopies(), 0);
    Progress p;
    // The removal is tested separately from the count, because this is the step that deletes the
    // file.
    const auto result = scp::removeStaleCopies (p);
    EXPECT_EQ (result.skipped, 0);
    ASSERT_TRUE (file.existsAsFile()) << "the newer legacy preset was deleted";
    EXPECT_TRUE (file.loadFileAsString().contains ("version=\"9\""));
}
