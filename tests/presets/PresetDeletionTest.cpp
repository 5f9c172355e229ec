/*
 * Tests the JSON log of deleted preset identifiers and the deletion of preset files that feeds it.
 * The log tests prepare a file as text or through recordDeletion(), record another identifier and
 * read the result back from disk, covering damage, a full disk, time formats and stale locks. The
 * flow tests build presets under a temporary data root, call deletePreset() and check which files
 * remain and which identifiers were logged. Time zone, locale and file size limit belong to the
 * whole process, so they are changed only within a scope.
 */
#include "presets/PresetTestSupport.h"

#include "core/IsoTimestamp.h"
#include "presets/PresetDeletion.h"
#include "presets/PresetDeletionLog.h"
#include "presets/PresetWriters.h"
#include "presets/PresetXmlFile.h"
#include "support/FileSizeLimit.h"
#include "support/HostLocale.h"

#include <cstdlib>
#include <ctime>

using namespace PresetTest;

namespace
{
// temp has to be declared before root, which is built from its folder; destruction in reverse
// order ends the override before the folder goes. log() spells out the path by itself, so the
// tests also pin where the log lives.
struct PresetDeletionLogFile : ::testing::Test
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    juce::File log() const { return temp.folder.getChildFile ("Korvane/shared/preset_deletions.json"); }

    juce::var parsedLog() const { return juce::JSON::parse (log().loadFileAsString()); }

    void writeLog (const juce::String& text)
    {
        // The log's folder does not exist before the first write, and replacing the text needs it.
        log().getParentDirectory().createDirectory();
        ASSERT_TRUE (log().replaceWithText (text));
    }
};

/** Runs a body with the process's time zone set, then puts the old one back. */
template <typename Body>
void inTimeZone (const char* zone, Body&& body)
{
    const auto* old = std::getenv ("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned. After that, old
    // serves only to tell an unset variable from an empty one.
    const std::string previous = old != nullptr ? old : "";
    setenv ("TZ", zone, 1);
    // Makes the C library read TZ again; the second call does the same for the restored value.
    tzset();
    body();
    if (old != nullptr)
        setenv ("TZ", previous.c_str(), 1);
    else
        unsetenv ("TZ");
    tzset();
}
} // namespace

TEST_F (PresetDeletionLogFile, RecordsInOrderOnceEachWithTimesInCrLfJson)
{
    // An empty identifier is refused before any file is created.
    EXPECT_FALSE (PresetDeletionLog::recordDeletion (""));
    EXPECT_FALSE (log().exists());

    ASSERT_TRUE (PresetDeletionLog::recordDeletion ("a-1"));
    ASSERT_TRUE (PresetDeletionLog::recordDeletion ("b-2"));
    ASSERT_TRUE (PresetDeletionLog::recordDeletion ("A-1")); // letter case counts

    const auto value = parsedLog();
    ASSERT_TRUE (value.isObject());
    const auto* uuids = value["deleted_uuids"].getArray();
    ASSERT_NE (uuids, nullptr);
    ASSERT_EQ (uuids->size(), 3);
    EXPECT_EQ ((*uuids)[0].toString() + " " + (*uuids)[1].toString() + " " + (*uuids)[2].toString(), "a-1 b-2 A-1");
    // The times are keyed by identifier, so "a-1" and "A-1" need separate entries here as well.
    EXPECT_EQ (value["deleted_at"].getDynamicObject()->getProperties().size(), 3);

    juce::MemoryBlock bytes;
    log().loadFileAsData (bytes);
    const auto text = bytes.toString();
    EXPECT_NE ((unsigned char) static_cast<const char*> (bytes.getData())[0], 0xef); // no byte-order mark
    EXPECT_TRUE (text.contains ("\r\n"));
    // With each CR LF pair removed, a line feed that remains would be a bare one.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    // A repeat changes not one byte.
    EXPECT_TRUE (PresetDeletionLog::recordDeletion ("b-2"));
    juce::MemoryBlock after;
    log().loadFileAsData (after);
    EXPECT_EQ (after, bytes);
}

TEST_F (PresetDeletionLogFile, ExistingContentIsKeptOrRefusedAsItDeserves)
{
    // The list has the wrong type, a string. It is replaced by an array holding u1 in the same
    // position, the foreign "owner" entry stays first, and the missing "deleted_at" is added at
    // the end.
    writeLog ("{\"owner\": \"other product\", \"deleted_uuids\": \"broken\"}");
    ASSERT_TRUE (PresetDeletionLog::recordDeletion ("u1"));
    auto value = parsedLog();
    const auto& properties = value.getDynamicObject()->getProperties();
    EXPECT_EQ (properties.getName (0).toString(), "owner");
    EXPECT_EQ (properties.getName (1).toString(), "deleted_uuids");
    EXPECT_EQ (properties.getName (2).toString(), "deleted_at");
    EXPECT_EQ (value["deleted_uuids"].getArray()->size(), 1);

    // Not ours to rewrite: an array, or a file too deep to read safely.
    for (const juce::String text : { juce::String ("[1, 2]"), juce::String::repeatedString ("[", 100000) })
    {
        writeLog (text);
        // Refusal means a false result and an unchanged file.
        EXPECT_FALSE (PresetDeletionLog::recordDeletion ("u2"));
        EXPECT_EQ (log().loadFileAsString(), text);
    }

    // Text that is no JSON is not refused: a new log starts, with u3 as its one entry.
    writeLog ("not json");
    EXPECT_TRUE (PresetDeletionLog::recordDeletion ("u3"));
    EXPECT_EQ (parsedLog()["deleted_uuids"].getArray()->size(), 1);
}

// Guards against a log update cut short by a filling disk replacing the log with half a file,
// which the next update then took for damage and started afresh, losing every entry.
TEST_F (PresetDeletionLogFile, AnUpdateOnAFillingDiskKeepsEveryEntry)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (PresetDeletionLog::recordDeletion ("kept-" + juce::String (i)));
    const auto before = log().loadFileAsString();
    {
        // Leaves 20 bytes of room, while the identifier below has 37 characters, so the updated
        // log cannot be written in full. The limit ends with the scope, before the next update.
        const ScopedFileSizeLimit limit ((rlim_t) before.getNumBytesAsUTF8() + 20);
        ASSERT_TRUE (limit.isApplied());
        EXPECT_FALSE (PresetDeletionLog::recordDeletion ("a-longer-identifier-that-does-not-fit"));
    }
    EXPECT_EQ (log().loadFileAsString(), before);

    ASSERT_TRUE (PresetDeletionLog::recordDeletion ("later"));
    // Five kept entries and "later" make six; a log started afresh would hold one.
    EXPECT_EQ (parsedLog()["deleted_uuids"].getArray()->size(), 6);
}

// Guards against a damaged log being overwritten by a new one, losing every identifier in it.
TEST_F (PresetDeletionLogFile, ADamagedLogIsSetAsideBeforeANewOneStarts)
{
    // Cut off in the middle of a time, as by an interrupted write, so it cannot be parsed.
    const juce::String damaged = "{\"deleted_uuids\": [\"a\", \"b\"], \"deleted_at\": {\"a\": \"2026";
    writeLog (damaged);
    ASSERT_TRUE (PresetDeletionLog::recordDeletion ("c"));
    EXPECT_EQ (parsedLog()["deleted_uuids"].getArray()->size(), 1);

    const auto copies = log().getParentDirectory().findChildFiles (juce::File::findFiles, false, "preset_deletions.json.*.damaged");
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (copies.getFirst().loadFileAsString(), damaged);

    // An empty file holds nothing worth keeping.
    writeLog ("");
    ASSERT_TRUE (PresetDeletionLog::recordDeletion ("d"));
    // The one copy is still that of the damaged text; the empty log added none.
    EXPECT_EQ (log().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged").size(), 1);
}

TEST_F (PresetDeletionLogFile, TimesEndInZOrTheLocalOffset)
{
    // Months count from 0 in juce::Time, so 1 is February, and the final false means that the
    // fields are UTC.
    const juce::Time moment (2026, 1, 3, 14, 7, 9, 250, false);
    inTimeZone ("UTC0", [&]
        { EXPECT_EQ (formatLocalIsoTimestamp (moment), "2026-02-03T14:07:09.250Z"); });
    // POSIX zone strings count westwards: "IST-5:30" lies east of Greenwich and gives +05:30,
    // while "EST5" gives -05:00.
    inTimeZone ("IST-5:30", [&]
        { EXPECT_TRUE (formatLocalIsoTimestamp (moment).endsWith ("+05:30")) << formatLocalIsoTimestamp (moment); });
    inTimeZone ("EST5", [&]
        { EXPECT_TRUE (formatLocalIsoTimestamp (moment).endsWith ("-05:00")) << formatLocalIsoTimestamp (moment); });
}

// Guards against times written with the decimal comma of a host's locale ("09,250").
TEST_F (PresetDeletionLogFile, TimesKeepTheirDecimalPointInAnyHostLocale)
{
    const ScopedGermanHostLocale german;
    if (! german.isActive())
        GTEST_SKIP() << "no German locale and no locale sources to build one";

    const juce::Time moment (2026, 1, 3, 14, 7, 9, 250, false);
    inTimeZone ("UTC0", [&]
        { EXPECT_EQ (formatLocalIsoTimestamp (moment), "2026-02-03T14:07:09.250Z"); });

    ASSERT_TRUE (PresetDeletionLog::recordDeletion ("u1"));
    const auto stamp = parsedLog()["deleted_at"]["u1"].toString();
    // "2026-02-03T14:07:09" takes up indices 0 to 18, so index 19 is the decimal separator.
    EXPECT_EQ (stamp[19], '.') << stamp;
    EXPECT_TRUE (juce::Time::fromISO8601 (stamp).toMilliseconds() > 0) << stamp;
}

TEST_F (PresetDeletionLogFile, AStaleLockFromADeadInstanceIsTakenOver)
{
    const auto lock = log().getSiblingFile ("preset_deletions.json.lock");
    lock.getParentDirectory().createDirectory();
    ASSERT_TRUE (lock.replaceWithText ("crashed"));
    // Dated in the future as well as in the past: clocks move.
    for (const auto offset : { -3600.0, 3600.0 })
    {
        // The previous round removed the lock, so it is written again. The date is set after the
        // write, which would otherwise reset it to now.
        lock.replaceWithText ("crashed");
        ASSERT_TRUE (lock.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (offset)));
        // The offset as text gives each round an identifier of its own, so neither call is a mere
        // repeat.
        EXPECT_TRUE (PresetDeletionLog::recordDeletion (juce::String (offset)));
        EXPECT_FALSE (lock.exists());
    }
}

namespace
{
struct PresetDeletionFlow : Fixture
{
    // Fills in a description without touching the disk. File, category and factory flag are
    // independent, so a test can make them disagree.
    PresetInfo infoFor (const juce::File& file, const char* category, const juce::String& name, bool factory = false)
    {
        PresetInfo info;
        info.file = file;
        info.folderCategory = category;
        info.name = name;
        info.isFactory = factory;
        return info;
    }
};
} // namespace

TEST_F (PresetDeletionFlow, RefusalsComeInTheirOrderAndTouchNothing)
{
    const auto factoryFile = limiterRoot().getChildFile ("FACTORY/SIMPLE_L1/F.xml");
    factoryFile.create();
    const auto outside = temp.folder.getChildFile ("elsewhere/P.xml");
    outside.create();

    // The first two cases show that a factory path or the factory flag alone is enough for
    // refusal. The mood file was never created, yet the mood title comes back, so the category is
    // judged before the file's existence. Only a user preset that passes these checks gets the
    // delete error for being missing.
    const std::pair<PresetInfo, const char*> cases[] = {
        { infoFor (factoryFile, "SIMPLE_L1", "F"), "presetdialog_error_factory_title" },
        { infoFor (userFolder ("SIMPLE_L1").getChildFile ("x.xml"), "SIMPLE_L1", "F", true), "presetdialog_error_factory_title" },
        { infoFor (userFolder ("x").getChildFile ("m.xml"), "mood_preset", "M"), "presetdialog_error_mood_title" },
        { infoFor (outside, "FULL_STATE", "P"), "presetdialog_error_user_only_title" },
        { infoFor (userFolder ("SIMPLE_L1").getChildFile ("gone.xml"), "SIMPLE_L1", "G"), "presetdialog_error_delete_title" },
    };
    for (const auto& [info, title] : cases)
    {
        const auto outcome = PresetDeletion::deletePreset (info);
        EXPECT_FALSE (outcome.success) << info.file.getFullPathName();
        EXPECT_EQ (outcome.titleKey, title);
        EXPECT_EQ (outcome.detail, info.name);
    }
    EXPECT_TRUE (factoryFile.existsAsFile());
    EXPECT_TRUE (outside.existsAsFile());
    // A refused deletion must not even create the log.
    EXPECT_FALSE (PresetDeletionLog::getLogFile().exists());
}

TEST_F (PresetDeletionFlow, AUserCopyGoesOnlyWhenItIsTheSamePreset)
{
    // The preset lives in a sub-folder of the limiter type's folder; the copy in the folder.
    const auto written = PresetWriters::writeParameterGroupPresetFile ("Warm", "SIMPLE_L1", {}, parameters);
    ASSERT_TRUE (written.success);
    // Read now, because the file will be gone when the log is compared.
    const auto uuid = PresetXmlFile::read (written.file).root->getStringAttribute ("preset_uuid");
    const auto nested = userFolder ("SIMPLE_L1").getChildFile ("old/Warm.xml");
    nested.getParentDirectory().createDirectory();
    // A plain copy carries the same preset_uuid, which makes the two files one preset.
    ASSERT_TRUE (written.file.copyFileTo (nested));

    ASSERT_TRUE (PresetDeletion::deletePreset (infoFor (nested, "SIMPLE_L1", "Warm")).success);
    EXPECT_FALSE (nested.exists());
    EXPECT_FALSE (written.file.exists());
    // Two files went, but they shared one identifier, so the log has one entry.
    EXPECT_EQ (loggedIds(), juce::StringArray ({ uuid }));

    // A same-named preset of another identity is the user's own: it stays.
    const auto own = PresetWriters::writeParameterGroupPresetFile ("Warm", "SIMPLE_L1", {}, parameters);
    const auto other = PresetWriters::writeParameterGroupPresetFile ("Other", "SIMPLE_L1", {}, parameters);
    const auto copy = userFolder ("SIMPLE_L1").getChildFile ("old/Warm.xml");
    ASSERT_TRUE (other.file.copyFileTo (copy));
    auto xml = PresetXmlFile::read (copy).root;
    // The copy now has the name "Warm" but still the identifier of "Other", so it matches the
    // user's file by name alone.
    xml->setAttribute ("name", "Warm");
    ASSERT_TRUE (xml->writeTo (copy));

    ASSERT_TRUE (PresetDeletion::deletePreset (infoFor (copy, "SIMPLE_L1", "Warm")).success);
    EXPECT_TRUE (own.file.existsAsFile());
    // The identifier from the first deletion plus the one taken from "Other".
    EXPECT_EQ (loggedIds().size(), 2);

    // A preset without an identifier goes without a log entry.
    const auto plain = userFolder ("GLOBAL_COLUMN").getChildFile ("p.xml");
    plain.getParentDirectory().createDirectory();
    // Has a name but no preset_uuid, so there is nothing to log and the count below stays at two.
    plain.replaceWithText ("<PARAMETERS name=\"p\"/>");
    ASSERT_TRUE (PresetDeletion::deletePreset (infoFor (plain, "GLOBAL_COLUMN", "p")).success);
    EXPECT_EQ (loggedIds().size(), 2);
}
