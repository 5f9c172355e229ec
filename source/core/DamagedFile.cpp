/*
 * Moves an unreadable file to a dated name in its own folder and reports the outcome as a
 * juce::Result.
 */
#include "core/DamagedFile.h"

juce::Result setDamagedFileAside (const juce::File& file, juce::File& copy)
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    const auto target = file.getParentDirectory().getNonexistentChildFile (file.getFileName() + "." + stamp, ".damaged", false);

    if (! file.moveFileTo (target))
        return juce::Result::fail (file.getFullPathName() + " could not be read and could not be set aside as " + target.getFileName());

    // Set only after the rename succeeded; on failure the caller's variable keeps its old value.
    copy = target;
    juce::Logger::writeToLog ("Korvane Limiter: " + file.getFullPathName() + " could not be read; kept as " + target.getFileName());
    return juce::Result::ok();
}
