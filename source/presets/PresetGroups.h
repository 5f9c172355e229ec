#pragma once

#include <juce_core/juce_core.h>

/*  Preset group ids as presets and callers name them. The rows themselves (parameter lists)
    are the table of ParameterNameTables; these are the rules around it. Pure functions, any
    thread.
*/
namespace PresetGroups
{
/** The canonical id: the exact aliases "global", "multiband" and "safety" become GLOBAL_COLUMN,
    MULTIBAND_COLUMN and SAFETY_COLUMN; everything else is upper-cased ("Global" -> GLOBAL). */
juce::String normalizePresetGroupId (const juce::String& groupId);

/** The 17 groups the menus offer, FULL_STATE first and ADAPT_IN last (never SOFT_COLUMN). */
const juce::StringArray& listPresetGroupIds();

/** The 18 groups that own a FACTORY and a USER folder, in folder-registry order (with the
    retired SOFT_COLUMN, which is resolvable but never created). */
const juce::StringArray& folderGroupIds();

/** Whether the canonical id names a folder group (exact). */
bool isFolderGroup (const juce::String& canonicalId);

/** The eight groups "<TYPE>_L1" and "<TYPE>_L2"; the argument is upper-cased first. */
bool isLimiterSlotGroup (const juce::String& groupId);

/** The limiter-slot twin: "_L1" <-> "_L2" at the end, in the case given; empty for others. */
juce::String limiterSlotTwin (const juce::String& groupId);

/** The parameter ids of a group, looked up by its canonical id. */
juce::StringArray parameterIdsOf (const juce::String& groupId);
} // namespace PresetGroups
