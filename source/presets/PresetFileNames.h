#pragma once

#include <juce_core/juce_core.h>

/*  File names of presets: "<sanitised name> [id=<uuid>].xml". Pure functions, any thread. */
namespace PresetFileNames
{
/** The longest stem in UTF-8 bytes; with the id suffix a name stays far below every file
    system's limit. */
inline constexpr int maxStemBytes = 120;

/** A name that is safe as a file-name stem in the preset's own folder: trimmed, tabs and line
    breaks as blanks, other control characters dropped, the nine characters \ / : * ? " < > |
    as "_", runs of blanks as one, leading dots and trailing dots removed (no hidden files, no
    ".."), device names such as CON prefixed with "_", cut to maxStemBytes; "Preset" when
    nothing is left. */
juce::String sanitizePresetName (const juce::String& name);

/** sanitizePresetName (name) + " [id=" + uuid + "].xml". */
juce::String buildPresetFileName (const juce::String& name, const juce::String& uuid);

/** Removes a trailing " [id=...]" (from its last occurrence), ignoring trailing white space;
    other text is returned unchanged. */
juce::String stripPresetIdSuffix (const juce::String& text);

/** Whether the name holds one of the nine characters a save refuses. */
bool containsForbiddenCharacter (const juce::String& name);

/** The file's name without folder and extension (".hidden" stays whole). */
juce::String baseNameOf (const juce::File& file);
} // namespace PresetFileNames
