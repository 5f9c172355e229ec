/*
 * Holds the preset group ids and the rules for comparing and pairing them. The two long lists
 * differ by SOFT_COLUMN, which has a folder slot but is not offered. The functions differ in how
 * they treat letter case, so an id from outside should go through normalizePresetGroupId first.
 */
#include "presets/PresetGroups.h"

#include "processor/ParameterNameTables.h"

namespace PresetGroups
{
juce::String normalizePresetGroupId (const juce::String& groupId)
{
    // The aliases are tested before upper-casing, which would yield GLOBAL, MULTIBAND or SAFETY,
    // none of them a listed id.
    if (groupId == "global")
        return "GLOBAL_COLUMN";
    if (groupId == "multiband")
        return "MULTIBAND_COLUMN";
    if (groupId == "safety")
        return "SAFETY_COLUMN";
    return groupId.toUpperCase();
}

const juce::StringArray& listPresetGroupIds()
{
    static const juce::StringArray ids { "FULL_STATE", "YSRA_PASS1_L1", "YSRA_PASS1_L2", "SIMPLE_L1", "SIMPLE_L2", "STANDARD_L1", "STANDARD_L2", "ENHANCED_L1", "ENHANCED_L2", "GLOBAL_COLUMN", "MULTIBAND_COLUMN", "SOFT_LEGACY", "SOFT_MVP2", "SAFETY_COLUMN", "METER_CONTAINER", "DRIVE_REDUCTION", "ADAPT_IN" };
    return ids;
}

const juce::StringArray& folderGroupIds()
{
    // The position of an id is its folder slot in PresetFolders, and FULL_STATE has to stay first
    // because unknown ids fall back to index 0. Adding or removing an id means changing
    // PresetFolders::numGroups as well.
    static const juce::StringArray ids { "FULL_STATE", "YSRA_PASS1_L1", "YSRA_PASS1_L2", "SIMPLE_L1", "SIMPLE_L2", "STANDARD_L1", "STANDARD_L2", "ENHANCED_L1", "ENHANCED_L2", "GLOBAL_COLUMN", "MULTIBAND_COLUMN", "SOFT_COLUMN", "SOFT_LEGACY", "SOFT_MVP2", "SAFETY_COLUMN", "METER_CONTAINER", "DRIVE_REDUCTION", "ADAPT_IN" };
    return ids;
}

bool isFolderGroup (const juce::String& canonicalId)
{
    return folderGroupIds().contains (canonicalId);
}

bool isLimiterSlotGroup (const juce::String& groupId)
{
    static const juce::StringArray ids { "YSRA_PASS1_L1", "YSRA_PASS1_L2", "SIMPLE_L1", "SIMPLE_L2", "STANDARD_L1", "STANDARD_L2", "ENHANCED_L1", "ENHANCED_L2" };
    return ids.contains (groupId.toUpperCase());
}

juce::String limiterSlotTwin (const juce::String& groupId)
{
    if (! isLimiterSlotGroup (groupId))
        return {};

    // The check above leaves only ids ending in 1 or 2, so swapping the last character is enough:
    // "Simple_L1" gives "Simple_L2".
    const auto stem = groupId.dropLastCharacters (1);
    const auto digit = groupId.getLastCharacter();
    return stem + (digit == '1' ? "2" : "1");
}

juce::StringArray parameterIdsOf (const juce::String& groupId)
{
    juce::StringArray ids;
    // The id is passed on as given, with no upper-casing or alias handling here.
    for (const auto& id : ParameterNameTables::getPresetGroup (groupId.toStdString()).parameterIds)
        ids.add (juce::String (id));
    return ids;
}
} // namespace PresetGroups
