#pragma once

#include <juce_core/juce_core.h>

/** Renames a file that exists but could not be read, so that a save that would replace it keeps
    the user's data: "<name>.<yyyymmdd-hhmmss>.damaged" beside it (a number follows the date when
    that name is taken). The copy is named in the log. Fails, leaving the file where it was,
    when the rename fails; the caller must then not replace the file. Any thread. */
juce::Result setDamagedFileAside (const juce::File& file, juce::File& copy);
