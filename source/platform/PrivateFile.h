#pragma once

#include <juce_core/juce_core.h>

/** Replaces a file with new content that only the current user may read or write (mode 0600).

    The content goes into a hidden temporary file of the same folder, created exclusively with
    that mode and flushed to disk, which then replaces the target in one step: a reader sees the
    old file or the new one, never a part. On failure the target is as it was and the temporary
    file is gone. Any thread.
*/
bool replaceFileWithPrivateContent (const juce::File& target, const juce::MemoryBlock& content);

/** Creates a new, empty folder that only the current user may enter (mode 0700) inside `parent`,
    its name `prefix` followed by random characters; an empty juce::File when that fails. Any
    thread. */
juce::File createPrivateFolder (const juce::File& parent, const juce::String& prefix);
