#pragma once

#include <juce_core/juce_core.h>

/*  Writing shared files so that no reader, and no other instance, ever sees half a file. The
    bytes go to a hidden temporary beside the target ("." + name cut to 200 bytes + "." + random
    + ".tmp", so no listing of "*.xml" or "*.json" picks up a leftover), which one rename then
    puts in place. A write the disk cuts short fails. A failure leaves the previous file as it
    was and removes the temporary. Any thread.
*/
namespace SafeFileWrite
{
/** A hidden name beside the target that no other writer is using. */
juce::File makeTemporarySibling (const juce::File& target);

/** Replaces (or creates) the target with the bytes. False when the target is a folder or any
    step fails. */
bool replaceWithData (const juce::File& target, const void* data, size_t numBytes);
bool replaceWithText (const juce::File& target, const juce::String& text);

/** As replaceWithText, but only when nothing of that name exists yet; false otherwise. */
bool createWithText (const juce::File& target, const juce::String& text);

/** Creates the folder (and its parents) when missing. True when a folder is there afterwards,
    also when another instance created it at the same moment; false for an empty path or
    when something else stands there. */
bool ensureDirectory (const juce::File& folder);

/** A plain rename within one folder, replacing the target in one step. */
bool renameReplacing (const juce::File& source, const juce::File& target);
} // namespace SafeFileWrite
