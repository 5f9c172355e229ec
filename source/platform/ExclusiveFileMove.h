#pragma once

#include <juce_core/juce_core.h>

/** Moves a file to a new name only when nothing of that name exists yet, in one step that no
    other process can interleave with (the way to take a lock file that holds its content from
    the first moment). On success the source is gone; on failure it stays where it was.
    Both files must lie in the same folder. Any thread.
*/
bool moveFileIfTargetAbsent (const juce::File& source, const juce::File& target);
