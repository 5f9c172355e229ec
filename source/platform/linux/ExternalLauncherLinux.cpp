#include "platform/ExternalLauncher.h"

namespace ExternalLauncher
{
namespace
{
    ScopedOverride::Handler& overrideHandler()
    {
        static ScopedOverride::Handler handler;
        return handler;
    }

    bool hasControlCharacters (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p < 0x20 || *p == 0x7f)
                return true;
        return false;
    }

    // xdg-open takes the target as one argument; no shell ever sees it. The opener outlives
    // this call on purpose (it may stay running while the browser starts), so only its start
    // is checked.
    bool startOpener (const juce::String& target)
    {
        juce::StringArray args { "xdg-open", target };
        auto process = std::make_unique<juce::ChildProcess>();
        if (! process->start (args, 0))
            return false;
        // The framework's child process object would kill nothing on destruction, but keep the
        // handle alive until the opener ends so its zombie is reaped.
        static juce::OwnedArray<juce::ChildProcess> running;
        for (int i = running.size(); --i >= 0;)
            if (! running.getUnchecked (i)->isRunning())
                running.remove (i);
        running.add (process.release());
        return true;
    }

    // A local path goes to the test handler when one is set, else to the opener.
    bool openPath (Request::Kind kind, const juce::String& path)
    {
        if (hasControlCharacters (path))
            return false;

        if (auto& handler = overrideHandler())
            return handler ({ kind, path });

        return startOpener (path);
    }
}

bool openAddress (const juce::String& address)
{
    const auto trimmed = address.trim();
    if (trimmed.isEmpty() || hasControlCharacters (trimmed))
        return false;

    const auto lower = trimmed.toLowerCase();
    if (! lower.startsWith ("https://") && ! lower.startsWith ("http://"))
        return false;

    if (auto& handler = overrideHandler())
        return handler ({ Request::Kind::address, trimmed });

    return startOpener (trimmed);
}

bool showInFileManager (const juce::File& fileOrFolder)
{
    const auto folder = fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
    if (! folder.isDirectory())
        return false;

    return openPath (Request::Kind::folder, folder.getFullPathName());
}

bool openLocalFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    return openPath (Request::Kind::file, file.getFullPathName());
}

ScopedOverride::ScopedOverride (Handler handler)
    : previous (std::move (overrideHandler()))
{
    overrideHandler() = std::move (handler);
}

ScopedOverride::~ScopedOverride()
{
    overrideHandler() = std::move (previous);
}
}
