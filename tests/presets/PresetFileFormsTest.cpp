/*
 * Pins the text and lookup rules that preset files rest on: file names made from display names,
 * ids, number text, group ids, limiter slot twins and the category read from a path. No processor
 * or fixture is built; inputs go straight into the functions and the exact results are compared.
 * Where a test loops over a table, the failing input is streamed into the message so the row can
 * be found.
 */
#include "presets/LimiterSlotTwinMaps.h"
#include "presets/PresetCategories.h"
#include "presets/PresetFileNames.h"
#include "presets/PresetGroups.h"
#include "presets/PresetUuid.h"
#include "presets/PresetValues.h"

#include <gtest/gtest.h>

using namespace PresetFileNames;

TEST (PresetFileNames, SanitisedNamesAreSafeStemsInTheirOwnFolder)
{
    // Outer spaces go, inner runs of whitespace shrink to one space, and path or reserved
    // characters turn into '_', so "  My:Preset?  " gives "My_Preset_". Leading dots are dropped,
    // which leaves nothing of ".." and brings in the fallback "Preset". CON and com1 are Windows
    // device names in either case, hence the prefix.
    const std::pair<juce::String, juce::String> cases[] = {
        { "  My:Preset?  ", "My_Preset_" },
        { "a\tb", "a b" },
        { "a   b", "a b" },
        { "", "Preset" },
        { "   ", "Preset" },
        { "../x", "_x" },
        { "a/b", "a_b" },
        { "..", "Preset" },
        { ".hidden", "hidden" },
        { "CON", "_CON" },
        { "com1", "_com1" },
        { juce::String ("bell") + juce::String::charToString (7) + "x", "bellx" },
        { juce::CharPointer_UTF8 ("W\xc3\xa4rme \xe6\xb8\xa9"), juce::CharPointer_UTF8 ("W\xc3\xa4rme \xe6\xb8\xa9") },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (sanitizePresetName (name), expected) << name;

    // The limit counts bytes, not characters. Each character here takes three bytes in UTF-8, so a
    // limit of 100 would leave 33 of them and one byte unused.
    const auto longName = sanitizePresetName (juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe6\xb8\xa9"), 300));
    EXPECT_LE ((int) longName.getNumBytesAsUTF8(), maxStemBytes);
    EXPECT_EQ (longName.length(), maxStemBytes / 3); // whole characters only

    const auto uuid = juce::String ("0b7e9d21-3c4f-4a56-8e72-91a0b3c4d5e6");
    EXPECT_EQ (buildPresetFileName ("Loud/Warm", uuid), "Loud_Warm [id=" + uuid + "].xml");
}

TEST (PresetFileNames, IdSuffixAndForbiddenCharacters)
{
    // Only a suffix at the very end, with or without spaces after it, is removed. The id inside
    // need not be a valid uuid.
    EXPECT_EQ (stripPresetIdSuffix ("Bass [id=U] copy"), "Bass [id=U] copy");
    EXPECT_EQ (stripPresetIdSuffix ("Bass [id=U]"), "Bass");
    EXPECT_EQ (stripPresetIdSuffix ("Bass [id=U]  "), "Bass");
    EXPECT_EQ (stripPresetIdSuffix ("Bass"), "Bass");

    // Sanitising replaces these characters, while this check only reports them, so a caller can
    // refuse the name.
    for (const auto* refused : { "A/B", "Mix: loud", "a\\b", "x*", "q?", "\"", "<", ">", "|" })
        EXPECT_TRUE (containsForbiddenCharacter (refused)) << refused;
    EXPECT_FALSE (containsForbiddenCharacter ("Mix - loud"));
}

TEST (PresetUuid, GeneratedIdsAreVersionFourAndValidatedStrictly)
{
    std::set<juce::String> seen;
    for (int i = 0; i < 200; ++i)
    {
        const auto id = PresetUuid::generate();
        EXPECT_TRUE (PresetUuid::isValid (id)) << id;
        EXPECT_EQ (id, id.toLowerCase());
        // Counting 8 + 1 + 4 + 1 characters puts the version digit at index 14. The variant digit
        // follows at 19, where the standard layout allows just 8, 9, a or b.
        EXPECT_EQ (id[14], '4');
        EXPECT_TRUE (juce::String ("89ab").containsChar (id[19])) << id;
        seen.insert (id);
    }
    EXPECT_EQ (seen.size(), 200u);

    EXPECT_TRUE (PresetUuid::isValid ("0B7E9D21-3C4F-4A56-8E72-91A0B3C4D5E6"));
    // One digit short, one too many, braces at the right total length, a hyphen shifted by one
    // place, a digit that is not hexadecimal, and nothing at all.
    for (const auto* bad : { "0b7e9d21-3c4f-4a56-8e72-91a0b3c4d5e", "0b7e9d21-3c4f-4a56-8e72-91a0b3c4d5e6a", "{b7e9d21-3c4f-4a56-8e72-91a0b3c4d5e}",
             "0b7e9d2-13c4f-4a56-8e72-91a0b3c4d5e6", "0b7e9d21-3c4f-4a56-8e72-91a0b3c4d5eg", "" })
        EXPECT_FALSE (PresetUuid::isValid (bad)) << bad;
}

TEST (PresetValues, DoubleTextFormAndStrictNumbers)
{
    // Widening -6.3f to double keeps the float's rounding error, and the text shows it. Whole
    // values keep their ".0".
    EXPECT_EQ (PresetValues::formatDouble ((double) -6.3f), "-6.300000190734863");
    EXPECT_EQ (PresetValues::formatDouble (0.0), "0.0");
    EXPECT_EQ (PresetValues::formatDouble (0.5), "0.5");
    EXPECT_EQ (PresetValues::formatDouble (12.25), "12.25");
    EXPECT_EQ (PresetValues::formatDouble (3.0), "3.0");

    const std::pair<const char*, double> numbers[] = { { "1.5", 1.5 }, { " -3 ", -3.0 }, { "2e3", 2000.0 }, { "+4", 4.0 }, { "1.0", 1.0 } };
    for (const auto& [text, value] : numbers)
        EXPECT_EQ (PresetValues::parseNumber (text).value_or (-999.0), value) << text;
    // The whole text must be one finite decimal number: 1e400 overflows a double, and "1.5x" is
    // not cut down to 1.5.
    for (const auto* bad : { "", "abc", "1.5x", "nan", "NaN", "inf", "-inf", "1e400", "0x10" })
        EXPECT_FALSE (PresetValues::parseNumber (bad).has_value()) << bad;
}

TEST (PresetGroups, NormalisationListsAndTwins)
{
    using namespace PresetGroups;
    // Only lower-case "global" becomes GLOBAL_COLUMN, so the spelling has to be looked at before
    // it is upper-cased.
    EXPECT_EQ (normalizePresetGroupId ("global"), "GLOBAL_COLUMN");
    EXPECT_EQ (normalizePresetGroupId ("GLOBAL"), "GLOBAL");
    EXPECT_EQ (normalizePresetGroupId ("Global"), "GLOBAL");
    EXPECT_EQ (normalizePresetGroupId ("safety_column"), "SAFETY_COLUMN");
    EXPECT_EQ (normalizePresetGroupId ("soft_legacy"), "SOFT_LEGACY");

    EXPECT_EQ (listPresetGroupIds().size(), 17);
    EXPECT_EQ (listPresetGroupIds()[0], "FULL_STATE");
    EXPECT_EQ (listPresetGroupIds()[16], "ADAPT_IN");
    EXPECT_FALSE (listPresetGroupIds().contains ("SOFT_COLUMN"));
    EXPECT_EQ (folderGroupIds().size(), 18);

    EXPECT_EQ (limiterSlotTwin ("SIMPLE_L1"), "SIMPLE_L2");
    // The twin lookup works in both directions and keeps the letter case it was given. An empty
    // result means there is no twin.
    EXPECT_EQ (limiterSlotTwin ("ysra_pass1_l2"), "ysra_pass1_l1");
    EXPECT_EQ (limiterSlotTwin ("GLOBAL_COLUMN"), "");

    const auto& maps = buildLimiterSlotTwinMaps();
    EXPECT_EQ (maps.l1ToL2.size(), 28u);
    // The two maps are not mirror images: this slot 2 threshold has no slot 1 counterpart.
    EXPECT_EQ (maps.l2ToL1.count ("thresholdLimiter2Slot1"), 0u);
    EXPECT_EQ (maps.l2ToL1.at ("standardAttackL2S1"), "standardAttackL1S1");
}

TEST (PresetCategories, PathsNamesAndDisplayNames)
{
    using namespace PresetCategories;
    // A known folder decides first, with either kind of slash. In an unknown folder the words of
    // the file name are tried, as in "Ysra L2 bright", and FULL_STATE is what remains.
    const std::pair<const char*, const char*> cases[] = {
        { "/d/preset/Limiter/USER/SIMPLE_L2/Warm.xml", "SIMPLE_L2" },
        { "/d/preset/Limiter/FACTORY/SIMPLE_L2/Warm.xml", "SIMPLE_L2" },
        { "C:\\d\\preset\\Limiter\\USER\\SIMPLE_L2\\Warm.xml", "SIMPLE_L2" },
        { "/d/YsraOne/MOBILE/Smooth.xml", "MOOD_PRESET" },
        { "/d/YsraOne/OTHER/Soft touch.xml", "SOFT_COLUMN" },
        { "/d/CROSSFEED/x.xml", "FULL_STATE" },
        { "/d/POSTDSPEQ/x.xml", "FULL_STATE" },
        { "/d/Graphs/USER/OTHER/x.xml", "FULL_STATE" },
        { "/d/Graphs/USER/SPLIT/x.xml", "GRAPHS_SPLIT" },
        { "/d/Color/USER/COLOR/x.xml", "COLOR" },
        { "/d/EQ/MBE_MSM/x.xml", "MBE_MSM" },
        { "/d/other/Ysra L2 bright.xml", "YSRA_PASS1_L2" },
        { "/d/other/meter drive.xml", "METER_CONTAINER" },
        { "/d/other/Night.xml", "FULL_STATE" },
    };
    for (const auto& [path, code] : cases)
        EXPECT_EQ (categoryFromPresetPath (path), code) << path;

    EXPECT_EQ (displayName ("simple_l1", 0), "Simple Pass 1");
    EXPECT_EQ (displayName ("simple_l1", 1), juce::String (juce::CharPointer_UTF8 ("\xd0\x9f\xd1\x80\xd0\xbe\xd1\x81\xd1\x82\xd0\xbe\xd0\xb9 \xd0\x9f\xd1\x80\xd0\xbe\xd1\x85\xd0\xbe\xd0\xb4 1")));
    EXPECT_EQ (displayName ("simple_l1", 9), "Simple Pass 1");
    EXPECT_EQ (displayName ("OUTPUT_COLUMN", 0), "Soft Safety");
    EXPECT_EQ (displayName ("no_such_code", 0), "Full State"); // the table's fallback row

    EXPECT_EQ (subcategoryForPanelCategory ("LIMITER"), "FULL_STATE");
    EXPECT_EQ (subcategoryForPanelCategory ("GRAPHS"), "GRAPHS_FULL");
    // This lookup is case-sensitive, unlike displayName, which takes "simple_l1".
    EXPECT_EQ (subcategoryForPanelCategory ("limiter"), "");
    EXPECT_EQ (groupKeyForCategory ("SIMPLE_L2"), "simple_l2");
    EXPECT_EQ (groupKeyForCategory ("global_column"), "GLOBAL_COLUMN");
}
