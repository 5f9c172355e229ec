/*
 * Saves and loads the theme file and checks both the JSON on disk and the seeds read from it. The
 * fixture moves the data root into a temporary folder, and the tests either save through
 * saveColorThemeFile or write raw text and read that back. Reading is tolerant: bad content gives
 * an empty object and leaves the caller's slots alone. Saving keeps unknown keys, sets a damaged
 * file aside first and reports failure as a result, which the tests provoke with blocked paths.
 */
#include "ui/theme/ThemeFile.h"
#include "ThemeTestSupport.h"
#include "platform/CommonDataRoot.h"
#include "support/DeepText.h"
#include "support/TempFolder.h"
#include "ui/theme/ThemeSeedStore.h"

namespace
{
class ThemeFileTest : public ThemeTest
{
protected:
    // Must stay ahead of root: members are built in order, and root's initialiser reads
    // temp.folder. On destruction the override goes first and the folder after it.
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };

    // Resolved anew on each call, so it follows whichever data root is in force at that moment.
    static juce::File file() { return Theme::getColorThemeFile(); }

    void writeRaw (const juce::String& text)
    {
        // Asking for the path does not create the folder, so it has to be made before raw text can
        // be written.
        ASSERT_TRUE (file().getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file().replaceWithText (text));
    }
};

Theme::ThemeSeeds customSeeds()
{
    auto seeds = Theme::makeFactoryThemeSeeds (7);
    // 0.25 is exact both in binary and in short decimal text, so a round trip through the file can
    // give back the same value.
    seeds.pastelAmount = 0.25f;
    return seeds;
}
} // namespace

TEST_F (ThemeFileTest, LivesInTheStateFolder)
{
    EXPECT_EQ (file(), temp.folder.getChildFile ("Korvane/product/KORVANE_LIMITER/state/color_theme.json"));
    EXPECT_FALSE (file().getParentDirectory().exists()); // asking for the path creates nothing
}

TEST_F (ThemeFileTest, RoundTripWithUserSlots)
{
    Theme::UserThemeSlots slots;
    slots[1] = Theme::makeFactoryThemeSeeds (9);
    slots[3] = customSeeds();

    ASSERT_TRUE (Theme::saveColorThemeFile (Theme::makeFactoryThemeSeeds (5), slots).wasOk());

    // One line, a space after each comma and colon, keys in their fixed order.
    const auto text = file().loadFileAsString();
    // The fixed layout is checked as text because parsing would hide differences in spacing and
    // key order.
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.startsWith (R"({"version": 2, "current": {"backgroundBase": "#1B1630", "panelTint": "#4A3C8C", )")) << text;
    EXPECT_TRUE (text.contains (R"("userSlots": [null, {)")) << text;

    Theme::UserThemeSlots read;
    // Filled beforehand to tell an explicit null, which must clear the slot, from an entry that is
    // simply not there.
    read[0] = Theme::ThemeSeeds {}; // an occupied slot that the file says is empty
    Theme::readUserThemeSlots (read);
    EXPECT_FALSE (read[0].has_value());
    ASSERT_TRUE (read[1].has_value());
    EXPECT_TRUE (read[1]->equals (Theme::makeFactoryThemeSeeds (9)));
    EXPECT_FALSE (read[2].has_value());
    ASSERT_TRUE (read[3].has_value());
    EXPECT_TRUE (read[3]->equals (customSeeds()));

    Theme::ThemeSeeds current;
    ASSERT_TRUE (Theme::seedsFromVar (Theme::readColorThemeFile()["current"], current));
    EXPECT_TRUE (current.equals (Theme::makeFactoryThemeSeeds (5)));
}

TEST_F (ThemeFileTest, ShortSlotArrayLeavesTheRestAlone)
{
    // Only two of the four slots are in the file. The null clears slot 0, the object fills slot 1,
    // and slots 2 and 3 have no entry and keep what the caller had: a theme in slot 2, nothing in
    // slot 3.
    writeRaw (R"({"userSlots": [null, {"accentPrimary": "#00FF00"}]})");

    Theme::UserThemeSlots slots;
    slots[0] = Theme::makeFactoryThemeSeeds (2);
    slots[2] = Theme::makeFactoryThemeSeeds (3);
    Theme::readUserThemeSlots (slots);

    EXPECT_FALSE (slots[0].has_value());
    ASSERT_TRUE (slots[1].has_value());
    // A partial object is completed from the default seeds, so just the accent differs from them.
    auto expected = Theme::ThemeSeeds {};
    expected.accentPrimary = juce::Colour (0xFF00FF00);
    EXPECT_TRUE (slots[1]->equals (expected));
    ASSERT_TRUE (slots[2].has_value());
    EXPECT_TRUE (slots[2]->equals (Theme::makeFactoryThemeSeeds (3)));
    EXPECT_FALSE (slots[3].has_value());
}

TEST_F (ThemeFileTest, SeedsFromVarStartsFromDefaultsAndClamps)
{
    auto seeds = Theme::makeFactoryThemeSeeds (4);
    EXPECT_FALSE (Theme::seedsFromVar (juce::var ("text"), seeds));
    EXPECT_FALSE (Theme::seedsFromVar (juce::var(), seeds));
    // A value that is not an object is refused, and the output keeps theme 4 instead of being
    // reset halfway.
    EXPECT_TRUE (seeds.equals (Theme::makeFactoryThemeSeeds (4)));

    // Each key tests one rule: invalid hex falls back to the default, 7 and -4 are limited to 1
    // and -1, a number given as text is accepted, and so is a colour with a 0x prefix. The tint is
    // left out and must get the default, not theme 4's value.
    const auto value = juce::JSON::parse (R"({"backgroundBase": "#GGGGGG", "pastelAmount": 7, "sunlightBasePastel": -4,
        "sunlightStackedPastel": "0.5", "sunlightPanelBacking": true, "accentSecondary": "0x00FF00"})");
    ASSERT_TRUE (Theme::seedsFromVar (value, seeds));
    EXPECT_EQ (seeds.backgroundBase.getARGB(), 0xFF0A0A0Au);
    EXPECT_EQ (seeds.panelTint.getARGB(), 0xFF4E198Eu);
    EXPECT_EQ (seeds.accentSecondary.getARGB(), 0xFF00FF00u);
    EXPECT_FLOAT_EQ (seeds.pastelAmount, 1.0f);
    EXPECT_FLOAT_EQ (seeds.sunlightBasePastel, -1.0f);
    EXPECT_FLOAT_EQ (seeds.sunlightStackedPastel, 0.5f);
    EXPECT_TRUE (seeds.sunlightPanelBacking);

    // An object without usable keys still counts: it gives the default seeds.
    ASSERT_TRUE (Theme::seedsFromVar (juce::JSON::parse ("{}"), seeds));
    EXPECT_TRUE (seeds.isDefault());
}

TEST_F (ThemeFileTest, SavingKeepsKeysOfOtherWriters)
{
    writeRaw (R"({"version": 1, "favourite": "night", "current": {"backgroundBase": "#000000"}})");
    // Saving merges into the existing object: the unknown key survives, while version and current
    // are replaced. The slots argument is empty, yet four entries are written.
    ASSERT_TRUE (Theme::saveColorThemeFile (Theme::ThemeSeeds {}, {}).wasOk());

    const auto content = Theme::readColorThemeFile();
    EXPECT_EQ (content["favourite"].toString(), "night");
    EXPECT_EQ ((int) content["version"], 2);
    EXPECT_EQ (content["current"]["backgroundBase"].toString(), "#0A0A0A");
    ASSERT_TRUE (content["userSlots"].isArray());
    EXPECT_EQ (content["userSlots"].size(), 4);
}

// Guards against a save overwriting a file that did not parse: the user's slots and other
// products' keys in it were lost.
TEST_F (ThemeFileTest, DamagedFileReadsEmptyAndIsSetAsideWithItsBytesBeforeASave)
{
    // Three kinds of damage: JSON cut off before its end, valid JSON whose root is an array, and
    // nesting too deep to be parsed.
    const juce::String contents[] = {
        R"({"version": 2, "userSlots": [{"accentPrimary": "#00FF00"}, null, null, {"panelTint": "#123456"}], "other": {"k": 1)",
        "[1, 2, 3]",
        DeepText::jsonObject (DeepText::crashingDepth),
    };

    for (const auto& content : contents)
    {
        SCOPED_TRACE (content.substring (0, 40));
        writeRaw (content);
        EXPECT_EQ (Theme::readColorThemeFile().getDynamicObject()->getProperties().size(), 0);

        Theme::UserThemeSlots slots;
        Theme::readUserThemeSlots (slots);
        for (const auto& slot : slots)
            EXPECT_FALSE (slot.has_value());
        // Reading must leave the damaged file as it is; moving it aside is left to the next save.
        EXPECT_EQ (file().loadFileAsString(), content) << "reading changes nothing";

        juce::File setAside;
        ASSERT_TRUE (Theme::saveColorThemeFile (customSeeds(), slots, &setAside).wasOk());
        EXPECT_TRUE (Theme::readColorThemeFile()["current"].isObject());

        const auto copies = file().getParentDirectory().findChildFiles (juce::File::findFiles, false, "color_theme.json.*.damaged");
        // Exactly one copy is expected in each round, which is why the copy is deleted at the end
        // of the loop body.
        ASSERT_EQ (copies.size(), 1);
        EXPECT_EQ (setAside, copies[0]) << "the save says where the old file went";
        juce::MemoryBlock bytes;
        ASSERT_TRUE (copies[0].loadFileAsData (bytes));
        // Compares raw bytes, so a copy that had been decoded and written again with changes would
        // fail.
        EXPECT_EQ (bytes, juce::MemoryBlock (content.toRawUTF8(), content.getNumBytesAsUTF8()));
        copies[0].deleteFile();
    }

    // A good file is not set aside.
    juce::File setAside;
    ASSERT_TRUE (Theme::saveColorThemeFile (customSeeds(), {}, &setAside).wasOk());
    // The output stays an empty File when nothing had to be moved. The count on the next line also
    // shows that the save left no extra file in the folder.
    EXPECT_EQ (setAside, juce::File());
    EXPECT_EQ (file().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

// Guards against a deeply nested theme file exhausting the stack in the JSON parser.
TEST_F (ThemeFileTest, DeeplyNestedFileReadsEmpty)
{
    writeRaw (DeepText::jsonObject (DeepText::crashingDepth));
    EXPECT_EQ (Theme::readColorThemeFile().getDynamicObject()->getProperties().size(), 0);

    Theme::UserThemeSlots slots;
    // An unreadable file is not the same as one that says null: the occupied slot must survive.
    slots[1] = customSeeds();
    Theme::readUserThemeSlots (slots);
    EXPECT_TRUE (slots[1].has_value());
}

// Guards against a failed save being reported as success or damaging the previous file.
TEST_F (ThemeFileTest, FailedWritesAreReportedAndLeaveThePreviousFile)
{
    // Anything but an object is refused before the disk is touched, so no file appears.
    EXPECT_TRUE (Theme::writeColorThemeFile (juce::var ("not an object")).failed());
    EXPECT_FALSE (file().exists());

    // The target is a folder with content: the replace cannot happen.
    ASSERT_TRUE (file().createDirectory().wasOk());
    // The file inside keeps the folder from being empty and shows afterwards that the failed save
    // removed nothing.
    ASSERT_TRUE (file().getChildFile ("keep.txt").replaceWithText ("keep"));
    EXPECT_TRUE (Theme::saveColorThemeFile (Theme::ThemeSeeds {}, {}).failed());
    EXPECT_EQ (file().getChildFile ("keep.txt").loadFileAsString(), "keep");

    // No data folder at all.
    {
        ScopedDataRootOverride none { juce::File() };
        // Without a data root the path is an empty File, and saving has to fail instead of writing
        // to some other place.
        EXPECT_EQ (Theme::getColorThemeFile(), juce::File());
        EXPECT_TRUE (Theme::saveColorThemeFile (Theme::ThemeSeeds {}, {}).failed());
    }

    // The state folder's place is taken by a file.
    TempFolder other;
    ScopedDataRootOverride blocked { other.folder };
    const auto stateFolder = Theme::getColorThemeFile().getParentDirectory();
    ASSERT_TRUE (stateFolder.getParentDirectory().createDirectory().wasOk());
    // A plain file now stands where the state folder belongs, so the folder cannot be created. The
    // save must report that and leave the file's text unchanged.
    ASSERT_TRUE (stateFolder.replaceWithText ("not a folder"));
    EXPECT_TRUE (Theme::saveColorThemeFile (Theme::ThemeSeeds {}, {}).failed());
    EXPECT_EQ (stateFolder.loadFileAsString(), "not a folder");
}
