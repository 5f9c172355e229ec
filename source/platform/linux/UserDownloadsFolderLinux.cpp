/*
 * Finds the download folder from XDG_DOWNLOAD_DIR in the environment, then from the same key in
 * user-dirs.dirs, then as Downloads under HOME. A non-empty environment value, even a relative
 * one, keeps the file from being read. A path that is not absolute falls through to Downloads, and
 * without an absolute HOME the result is an empty File.
 */
#include "platform/UserDownloadsFolder.h"

namespace
{
juce::File homeFolder()
{
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    return juce::File::isAbsolutePath (home) ? juce::File (home) : juce::File();
}

/** XDG_DOWNLOAD_DIR="$HOME/…" from the desktop's user-dirs.dirs; empty when absent. */
juce::String fromUserDirsFile (const juce::File& home)
{
    auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto config = juce::File::isAbsolutePath (configHome) ? juce::File (configHome) : home.getChildFile (".config");
    const auto file = config.getChildFile ("user-dirs.dirs");
    if (! file.existsAsFile() || file.getSize() > 64 * 1024)
        return {};

    juce::StringArray lines;
    file.readLines (lines);
    for (auto line : lines)
    {
        line = line.trim();
        if (! line.startsWith ("XDG_DOWNLOAD_DIR="))
            continue;
        auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
        // The 5 is the length of "$HOME": with a home of /home/u, "$HOME/Get" becomes /home/u/Get.
        if (value.startsWith ("$HOME"))
            value = home.getFullPathName() + value.substring (5);
        return value;
    }
    return {};
}
} // namespace

juce::File getUserDownloadsFolder()
{
    const auto home = homeFolder();

    auto path = juce::SystemStats::getEnvironmentVariable ("XDG_DOWNLOAD_DIR", {});
    if (path.isEmpty() && home != juce::File())
        path = fromUserDirsFile (home);
    if (juce::File::isAbsolutePath (path))
        return juce::File (path);

    return home == juce::File() ? juce::File() : home.getChildFile ("Downloads");
}
