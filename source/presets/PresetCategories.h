#pragma once

#include <juce_core/juce_core.h>

/*  Preset category codes ("FULL_STATE", "SIMPLE_L1", "GRAPHS_SPLIT", ...): the code a preset
    file's path gives, display names in the seven interface languages, and the subcategory a
    panel category selects. Pure functions, any thread.
*/
namespace PresetCategories
{
/** The category of a preset file from the folders in its path (compared case-sensitively,
    "\" taken as "/"), else from keywords in its file name; "FULL_STATE" when nothing decides. */
juce::String categoryFromPresetPath (const juce::String& path);

/** Whether the code, upper-cased, is one of the eight limiter-type categories. */
bool isLimiterTypeCategory (const juce::String& code);

/** The display name of a code in a language (0 English ... 6 French; others English). Codes
    outside the table fall back to the preset group's name, then to the code with blanks. */
juce::String displayName (const juce::String& code, int languageIndex);

/** The subcategory a panel category selects: LIMITER -> FULL_STATE, GRAPHS -> GRAPHS_FULL, ...;
    empty for text that is no panel category. */
juce::String subcategoryForPanelCategory (const juce::String& panelCategory);

/** The group key of a re-save: a limiter-slot group in lower case, anything else upper-cased. */
juce::String groupKeyForCategory (const juce::String& category);
} // namespace PresetCategories
