#pragma once

#include "support/TestPaths.h"

#include <juce_core/juce_core.h>

#include <clocale>
#include <cstdlib>
#include <string>

/** Puts the C library into German (decimal comma, German month names) while it lives, as a host
    does that calls setlocale (LC_ALL, "") for a German user. When the system has no compiled
    German locale, one is built from the system's locale sources (Debian's "locales") into the
    build folder once and used through LOCPATH. The previous locale comes back at the end.
    Process-wide: single-threaded tests only. */
class ScopedGermanHostLocale
{
public:
    ScopedGermanHostLocale()
    {
        const auto* current = std::setlocale (LC_ALL, nullptr);
        previousLocale = current != nullptr ? current : "C";
        const auto* path = std::getenv ("LOCPATH");
        hadLocPath = path != nullptr;
        previousLocPath = hadLocPath ? path : "";

        active = std::setlocale (LC_ALL, name) != nullptr;
        if (! active)
        {
            const auto folder = builtLocaleFolder();
            if (folder != juce::File())
            {
                setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
                active = std::setlocale (LC_ALL, name) != nullptr;
            }
        }
    }

    ~ScopedGermanHostLocale()
    {
        std::setlocale (LC_ALL, previousLocale.c_str());
        if (hadLocPath)
            setenv ("LOCPATH", previousLocPath.c_str(), 1);
        else
            unsetenv ("LOCPATH");
    }

    /** False when no German locale could be had (the system lacks the locale sources). */
    bool isActive() const noexcept { return active; }

    ScopedGermanHostLocale (const ScopedGermanHostLocale&) = delete;
    ScopedGermanHostLocale& operator= (const ScopedGermanHostLocale&) = delete;

private:
    static constexpr const char* name = "de_DE.UTF-8";

    /** The folder that holds the built locale, or an empty path. Tests run in parallel
        processes, so each builds into a folder of its own and renames it into place. */
    static juce::File builtLocaleFolder()
    {
        const auto folder = juce::File (KORVANE_TEST_OUTPUT_DIR).getChildFile ("locales");
        const auto target = folder.getChildFile (name);
        if (target.getChildFile ("LC_NUMERIC").existsAsFile())
            return folder;

        folder.createDirectory();
        const auto scratch = folder.getChildFile (juce::String (name) + "." + juce::Uuid().toString());
        juce::ChildProcess localedef;
        if (! localedef.start (juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8", scratch.getFullPathName() }))
            return {};
        localedef.readAllProcessOutput();
        localedef.waitForProcessToFinish (60000);

        if (scratch.getChildFile ("LC_NUMERIC").existsAsFile() && ! scratch.moveFileTo (target))
            scratch.deleteRecursively();
        return target.getChildFile ("LC_NUMERIC").existsAsFile() ? folder : juce::File();
    }

    std::string previousLocale, previousLocPath;
    bool hadLocPath = false;
    bool active = false;
};
