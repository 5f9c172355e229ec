#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/*  Identity, version and time stamp of preset files, and the choice of the file a named preset
    is written to. Files that do not parse are skipped, never an error. Message thread.
*/
namespace PresetFileRules
{
/** The file's valid "preset_uuid", or empty text. */
juce::String readPresetUuid (const juce::File& file);

/** The candidate when it is a valid uuid, else the file's own valid uuid, else a new one. */
juce::String resolvePresetUuid (const juce::File& file, const juce::String& candidate);

/** The file's "version" read as an integer (0 when missing or not a number) plus 1; 1 when the
    file is missing or does not parse. */
int nextPresetVersion (const juce::File& file);

/** The current local time, ISO 8601 with milliseconds and zone ("Z" or "+hh:mm"). */
juce::String presetTimestampNow();

/** The first "*.xml" file directly in the folder (in name order) that reads as XML and
    matches; an empty path when none does. */
juce::File findFirstPresetIn (const juce::File& folder, const std::function<bool (const juce::XmlElement&, const juce::File&)>& matches);

/** The first "*.xml" file directly in the folder (in name order) whose "name" attribute equals
    the name exactly; an empty path when none does. */
juce::File findPresetFileByName (const juce::File& folder, const juce::String& name);

/** Where a named preset goes, and what must go once it was written. */
struct Target
{
    juce::File file;
    juce::String uuid;
    /** A same-named older copy to delete after the new file was written (empty when none). */
    juce::File obsolete;
};

/** The rule of group, synced and graph-layout writers (fullState false) or of the full-state
    writer (true): an existing same-named preset keeps its uuid and is brought to its canonical
    name when that name is free (renames never replace a file). */
Target resolvePresetTargetFile (const juce::File& folder, const juce::String& name, bool fullState);
} // namespace PresetFileRules
