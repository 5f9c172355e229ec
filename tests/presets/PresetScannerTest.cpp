/*
 * Checks how preset files on disk become the list that PresetScanner returns: which files count,
 * how their names, descriptions and dates are derived, and in what order they come. A test lays
 * files into the fixture's temporary data root, by hand or through PresetWriters and
 * FactoryPresets, then scans and looks entries up by file. Files must be in place before
 * reloadPresets() runs, because the returned vector is a snapshot. The last two tests turn to
 * PresetFolders, which maps group names to the folders used here.
 */
#include "presets/PresetTestSupport.h"

#include "presets/FactoryPresets.h"
#include "presets/PresetLoadFlow.h"
#include "presets/PresetScanner.h"
#include "presets/PresetWriters.h"
#include "presets/PresetXmlFile.h"
#include "support/HostLocale.h"

#include <unistd.h>

using namespace PresetTest;

namespace
{
// Many test files share this one identifier. The scans still expect each such file as its own
// entry, so a repeated identifier must not merge or drop presets.
const juce::String uuid = "0b7e9d21-3c4f-4a56-8e72-91a0b3c4d5e6";

struct PresetScan : Fixture
{
    // Writes a file below the limiter root, creating parent folders first. It uses EXPECT rather
    // than ASSERT because a fatal googletest assertion can't be used in a function that returns a
    // value.
    juce::File put (const juce::String& relativePath, const juce::String& text)
    {
        const auto file = limiterRoot().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Returns a pointer into the given vector, so it is valid only while that vector lives
    // unchanged. Null means the scan left the file out, which several tests expect.
    const PresetInfo* find (const std::vector<PresetInfo>& presets, const juce::File& file)
    {
        for (const auto& p : presets)
            if (p.file == file)
                return &p;
        return nullptr;
    }
};
} // namespace

TEST_F (PresetScan, NamesDescriptionsAndAcceptance)
{
    // With no name attribute the name comes from the file name, less its trailing "[id=...]" tag:
    // "Warm [id=0b7e...]" becomes "Warm".
    const auto plain = put ("USER/SIMPLE_L1/Warm [id=" + uuid + "].xml", "<PARAMETERS preset_uuid=\"" + uuid + "\"/>");
    // The category attribute disagrees with the folder on purpose: the description follows the
    // attribute (SIMPLE_L2), while folderCategory follows the folder (SIMPLE_L1).
    const auto suffixed = put ("USER/SIMPLE_L1/a.xml", "<PARAMETERS name=\"Warm [id=x]\" preset_uuid=\"" + uuid + "\" category=\"SIMPLE_L2\"/>");
    // The tag is cut only at the end of a name; here " extra" follows it, so the whole name stays.
    const auto kept = put ("USER/SIMPLE_L1/b.xml", "<PARAMETERS name=\"Warm [id=x] extra\" preset_uuid=\"" + uuid + "\"/>");
    const auto noUuid = put ("USER/SIMPLE_L1/c.xml", "<PARAMETERS name=\"c\"/>");
    // One character short of the 36 in a full identifier, so a user preset must be rejected for a
    // malformed identifier as well as for a missing one.
    const auto shortUuid = put ("USER/SIMPLE_L1/d.xml", "<PARAMETERS name=\"d\" preset_uuid=\"" + uuid.dropLastCharacters (1) + "\"/>");
    // Factory presets are accepted without an identifier, unlike c.xml under USER.
    const auto factory = put ("FACTORY/SIMPLE_L1/e.xml", "<PARAMETERS name=\"e\"/>");
    const auto upperCase = put ("FACTORY/SIMPLE_L1/F.XML", "<PARAMETERS name=\"f\"/>");
    const auto text = put ("USER/SIMPLE_L1/plain.xml", "just text");
    put ("USER/SIMPLE_L1/.hidden.xml", "<PARAMETERS name=\"h\" preset_uuid=\"" + uuid + "\"/>");
    limiterRoot().getChildFile ("USER/SIMPLE_L1/folder.xml").createDirectory();

    PresetScanner scanner;
    const auto presets = scanner.reloadPresets();

    ASSERT_NE (find (presets, plain), nullptr);
    EXPECT_EQ (find (presets, plain)->name, "Warm");
    EXPECT_EQ (find (presets, plain)->description, "User SIMPLE_L1 preset");
    EXPECT_FALSE (find (presets, plain)->isFactory);
    ASSERT_NE (find (presets, suffixed), nullptr);
    EXPECT_EQ (find (presets, suffixed)->name, "Warm");
    EXPECT_EQ (find (presets, suffixed)->description, "User SIMPLE_L2 preset");
    EXPECT_EQ (find (presets, suffixed)->folderCategory, "SIMPLE_L1");
    EXPECT_EQ (find (presets, kept)->name, "Warm [id=x] extra");
    EXPECT_EQ (find (presets, noUuid), nullptr);
    EXPECT_EQ (find (presets, shortUuid), nullptr);
    ASSERT_NE (find (presets, factory), nullptr);
    EXPECT_TRUE (find (presets, factory)->isFactory);
    EXPECT_NE (find (presets, upperCase), nullptr);
    EXPECT_EQ (find (presets, text), nullptr);
    // The five are plain, suffixed, kept, factory and upperCase. The hidden file and the folder
    // named like a preset are never looked up, so this count is what catches them if they slip in.
    EXPECT_EQ (presets.size(), 5u);
}

// Guards against dates shown in the host's language ("05 M\u00e4r") and stored times written with
// its decimal comma, which no reader took for a time.
TEST_F (PresetScan, DatesNameTheMonthInEnglishInAnyHostLocale)
{
    const ScopedGermanHostLocale german;
    if (! german.isActive())
        GTEST_SKIP() << "no German locale and no locale sources to build one";

    // 10:00 UTC is 5 March in every time zone from UTC-10 to UTC+13.
    const auto march = put ("USER/SIMPLE_L1/m.xml", "<PARAMETERS name=\"m\" preset_uuid=\"" + uuid + "\" client_updated_at=\"2025-03-05T10:00:00.000Z\"/>");
    // Saved while the German locale is in force, so the stored time is formatted under the
    // conditions being tested.
    const auto saved = PresetWriters::writeParameterGroupPresetFile ("Now", "SAFETY_COLUMN", {}, parameters);
    ASSERT_TRUE (saved.success);

    PresetScanner scanner;
    const auto presets = scanner.reloadPresets();
    ASSERT_NE (find (presets, march), nullptr);
    EXPECT_EQ (find (presets, march)->dateText, "05 Mar");

    // A preset saved now stores a time that reads back as the day it was saved.
    ASSERT_NE (find (presets, saved.file), nullptr);
    const auto stored = PresetXmlFile::read (saved.file).root->getStringAttribute ("client_updated_at");
    const auto day = juce::Time::fromISO8601 (stored);
    // fromISO8601 gives time zero for text it can't parse, so a positive value shows the stored
    // text was readable.
    ASSERT_GT (day.toMilliseconds(), 0) << stored;
    const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // The expected text is built from a fixed English table, independent of the locale. getMonth()
    // counts from 0, so 5 March gives "05" and months[2], "Mar".
    EXPECT_EQ (find (presets, saved.file)->dateText, juce::String (day.getDayOfMonth()).paddedLeft ('0', 2) + " " + months[day.getMonth()]);
}

TEST_F (PresetScan, SortsByCategoryThenNameByCodePoint)
{
    // File name order would put "b" before "B"; by code point "B" (66) precedes "b" (98). "z"
    // still comes first because GLOBAL_COLUMN sorts before SIMPLE_L1.
    put ("USER/SIMPLE_L1/1.xml", "<PARAMETERS name=\"b\" preset_uuid=\"" + uuid + "\"/>");
    put ("USER/SIMPLE_L1/2.xml", "<PARAMETERS name=\"B\" preset_uuid=\"" + uuid + "\"/>");
    put ("USER/GLOBAL_COLUMN/3.xml", "<PARAMETERS name=\"z\" preset_uuid=\"" + uuid + "\"/>");

    PresetScanner scanner;
    const auto presets = scanner.reloadPresets();
    ASSERT_EQ (presets.size(), 3u);
    EXPECT_EQ (presets[0].name, "z");
    EXPECT_EQ (presets[1].name, "B");
    EXPECT_EQ (presets[2].name, "b");
}

TEST_F (PresetScan, SymbolicLinksAreFollowedOnceAndLoopsEnd)
{
    const auto file = put ("USER/SIMPLE_L1/sub/Warm.xml", "<PARAMETERS name=\"Warm\" preset_uuid=\"" + uuid + "\"/>");
    const auto sub = file.getParentDirectory();
    // The link inside sub points back at SIMPLE_L1, so sub/loop/sub/loop would go on without end.
    // Warm.xml is reachable again through it but must be listed once.
    ASSERT_EQ (::symlink (sub.getParentDirectory().getFullPathName().toRawUTF8(), sub.getChildFile ("loop").getFullPathName().toRawUTF8()), 0);
    const auto outside = temp.folder.getChildFile ("linked");
    outside.getChildFile ("x").createDirectory();
    userFolder ("GLOBAL_COLUMN").createDirectory();
    outside.getChildFile ("x/Far.xml").replaceWithText ("<PARAMETERS name=\"Far\" preset_uuid=\"" + uuid + "\"/>");
    // The linked folder lies outside the limiter root, so Far.xml can be found only by following
    // this link.
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), limiterRoot().getChildFile ("USER/GLOBAL_COLUMN/linked").getFullPathName().toRawUTF8()), 0);

    PresetScanner scanner;
    const auto presets = scanner.reloadPresets();
    ASSERT_EQ (presets.size(), 2u);
    EXPECT_EQ (presets[0].name, "Far");
    EXPECT_EQ (presets[1].name, "Warm");
}

TEST_F (PresetScan, UnchangedFilesAreNotParsedAgainAndRewritesAre)
{
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (PresetWriters::writeParameterGroupPresetFile ("P" + juce::String (i), "SAFETY_COLUMN", {}, parameters).success);

    // One scanner serves all three scans because its parse count accumulates: 20 after the first,
    // still 20 after the second, and 21 once a single file has been rewritten.
    PresetScanner scanner;
    EXPECT_EQ (scanner.reloadPresets().size(), 20u);
    EXPECT_EQ (scanner.getParseCount(), 20);
    EXPECT_EQ (scanner.reloadPresets().size(), 20u);
    EXPECT_EQ (scanner.getParseCount(), 20);

    // A re-save within the same second replaces the file, which the scan sees.
    const auto rewritten = PresetWriters::writeParameterGroupPresetFile ("P3", "SAFETY_COLUMN", "new words", parameters);
    ASSERT_TRUE (rewritten.success);
    const auto presets = scanner.reloadPresets();
    EXPECT_EQ (scanner.getParseCount(), 21);
    const auto it = std::find_if (presets.begin(), presets.end(), [&] (const auto& p)
        { return p.file == rewritten.file; });
    ASSERT_NE (it, presets.end());
    EXPECT_EQ (it->description, "new words");
}

TEST_F (PresetScan, FactoryPresetsAreInstalledOnceAndLoad)
{
    // The return value is the number of presets written, so the second call gives 0 because all
    // five are already there.
    EXPECT_EQ (FactoryPresets::installMissing (parameters), 5);
    EXPECT_EQ (FactoryPresets::installMissing (parameters), 0);

    PresetScanner scanner;
    const auto presets = scanner.reloadPresets();
    juce::StringArray categories;
    for (const auto& p : presets)
    {
        EXPECT_TRUE (p.isFactory);
        categories.add (p.folderCategory);
    }
    // Comparing the whole list checks the count, one preset per category, and the sorted order of
    // the scan.
    EXPECT_EQ (categories, juce::StringArray ({ "ENHANCED_L1", "FULL_STATE", "SIMPLE_L1", "STANDARD_L1", "YSRA_PASS1_L1" }));

    // Each one loads; the STANDARD preset puts STANDARD into slot 1.
    for (const auto& p : presets)
        EXPECT_TRUE (PresetLoadFlow::loadPreset (*processor, p).success) << p.name;
    const auto standard = std::find_if (presets.begin(), presets.end(), [] (const auto& p)
        { return p.folderCategory == "STANDARD_L1"; });
    // The loop above leaves the last preset, YSRA_PASS1_L1, in the processor, so STANDARD is
    // loaded again before its slot is read.
    ASSERT_TRUE (PresetLoadFlow::loadPreset (*processor, *standard).success);
    EXPECT_EQ (plain ("typeLimiter1Slot1"), 2.0f);
}

TEST_F (PresetScan, NoDataRootMeansEmptyPathsAndNoFiles)
{
    // Overrides the fixture's temporary root with an empty file, meaning no data root, until this
    // test ends.
    ScopedDataRootOverride none { juce::File() };
    const auto folders = PresetFolders::getInstance();
    for (const auto& path : folders.getAllPaths())
        EXPECT_EQ (path, juce::File());
    EXPECT_EQ (folders.resolvePresetGroup ("SIMPLE_L1", false), juce::File());
    EXPECT_EQ (graphPresetUserFolder ("FULL"), juce::File());

    PresetScanner scanner;
    EXPECT_TRUE (scanner.reloadPresets().empty());
    EXPECT_FALSE (PresetWriters::writeFullStatePresetFile ("x", {}, parameters).success);
    EXPECT_FALSE (PresetWriters::writeParameterGroupPresetFile ("x", "SIMPLE_L1", {}, parameters).success);
    EXPECT_EQ (FactoryPresets::installMissing (parameters), 0);
    // Joining a relative path to an empty root could produce a folder at the top of the disk;
    // these two checks show that none was made.
    EXPECT_FALSE (juce::File ("/Korvane").exists());
    EXPECT_FALSE (juce::File ("/shared").exists());
}

TEST_F (PresetScan, FolderTreeIsCreatedOnceAndLeavesFilesInPlace)
{
    PresetFolders::createMissingFolders();
    int folders = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (temp.folder, true, "*", juce::File::findDirectories))
        folders += entry.isDirectory() ? 1 : 0;
    // The count is recursive from the temporary folder, so it includes the parent levels from
    // Korvane down to USER and FACTORY, not just the group folders.
    EXPECT_EQ (folders, 40);
    EXPECT_FALSE (userFolder ("SOFT_COLUMN").exists());

    const auto registry = PresetFolders::getInstance();
    // The flag picks FACTORY (true) or USER (false). Group names match regardless of case,
    // "Global" and "Safety" are short forms, and an unknown name falls back to FULL_STATE.
    // SOFT_COLUMN resolves although its folder was not created.
    EXPECT_EQ (registry.resolvePresetGroup ("simple_l1", true), limiterRoot().getChildFile ("FACTORY/SIMPLE_L1"));
    EXPECT_EQ (registry.resolvePresetGroup ("Global", false), userFolder ("GLOBAL_COLUMN"));
    EXPECT_EQ (registry.resolvePresetGroup ("Safety", false), userFolder ("SAFETY_COLUMN"));
    EXPECT_EQ (registry.resolvePresetGroup ("nothing", true), limiterRoot().getChildFile ("FACTORY/FULL_STATE"));
    EXPECT_EQ (registry.resolvePresetGroup ("SOFT_COLUMN", false), userFolder ("SOFT_COLUMN"));

    // A plain file where a folder belongs stays a file.
    ASSERT_TRUE (limiterRoot().deleteRecursively());
    limiterRoot().createDirectory();
    ASSERT_TRUE (limiterRoot().getChildFile ("USER").replaceWithText ("x"));
    // With USER occupied by a file, the call must neither delete nor replace it, even though the
    // folders below it can't be created.
    PresetFolders::createMissingFolders();
    EXPECT_TRUE (limiterRoot().getChildFile ("USER").existsAsFile());
}
