/*
 * Finds the folder for user data: an active override first, then $XDG_DATA_HOME, then .local/share
 * under $HOME, else an empty file. Overrides replace one root shared by the whole process, and
 * each puts back what it found, so nested ones must end in the reverse order of their creation.
 */
#include "platform/CommonDataRoot.h"

#include <mutex>

namespace
{
std::mutex overrideLock;
juce::File overrideRoot;
bool overrideActive = false;

juce::File absoluteFromEnvironment (const char* name)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (name, {});
    // Relative values are ignored, as the XDG rules ask: they would resolve against
    // whatever the working folder happens to be.
    if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
        return juce::File (value);
    return {};
}
} // namespace

juce::File getCommonDataRoot()
{
    {
        const std::lock_guard<std::mutex> lock (overrideLock);
        // The flag is separate from the root, so an override with an empty root also counts and
        // simulates a missing folder.
        if (overrideActive)
            return overrideRoot;
    }

    if (auto xdg = absoluteFromEnvironment ("XDG_DATA_HOME"); xdg != juce::File())
        return xdg;

    if (auto home = absoluteFromEnvironment ("HOME"); home != juce::File())
        return home.getChildFile (".local").getChildFile ("share");

    // Logged once per process, however often the folder is asked for.
    static std::once_flag reported;
    std::call_once (reported, []
        { juce::Logger::writeToLog ("Korvane: no user data folder ($XDG_DATA_HOME and $HOME are unset); settings, presets and state will not be stored"); });
    return {};
}

ScopedDataRootOverride::ScopedDataRootOverride (const juce::File& root)
{
    const std::lock_guard<std::mutex> lock (overrideLock);
    previous = overrideRoot;
    hadPrevious = overrideActive;
    overrideRoot = root;
    overrideActive = true;
}

ScopedDataRootOverride::~ScopedDataRootOverride()
{
    const std::lock_guard<std::mutex> lock (overrideLock);
    overrideRoot = previous;
    overrideActive = hadPrevious;
}
