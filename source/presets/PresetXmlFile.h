#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/*  Reading and writing preset files, which anyone (other instances, other products, the user
    with a text editor) may have changed. Reads refuse sizes and nesting no preset has;
    writes go through a hidden temporary and refuse to replace what is not one of our presets.
    Any thread; the callers use the message thread.
*/
namespace PresetXmlFile
{
/** Far above any preset (a full-state preset is about 15 kB). */
inline constexpr juce::int64 maxFileBytes = 4 * 1024 * 1024;
/** Presets nest three levels (graph layouts); anything deeper is not a preset. */
inline constexpr int maxNestingDepth = 32;

struct ReadResult
{
    std::unique_ptr<juce::XmlElement> root;
    juce::String error; // empty on success

    bool ok() const noexcept { return root != nullptr; }
};

/** Parses a preset file: missing, not a regular file, too large, too deeply nested or not
    well-formed XML each give an error naming the file. */
ReadResult read (const juce::File& file);

/** The root tags this program writes: "PARAMETERS", "Parameters", "GRAPHS_PRESET". */
bool isPresetRootTag (const juce::String& tag);

/** Writes the element in the framework's default text form (UTF-8 declaration, CR LF). The
    target is replaced in one step; refused, with the old file untouched, when the target is a
    folder, is marked read-only, or exists but is not a readable preset of ours (damaged or
    foreign files are never overwritten). */
juce::Result write (const juce::XmlElement& root, const juce::File& target);
} // namespace PresetXmlFile
