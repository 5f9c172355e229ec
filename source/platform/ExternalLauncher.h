#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Opens an address in the user's browser or a folder in the file manager.

    The framework's own launchers run a shell command line on this platform, so text from a
    server or a file could run commands through them; this one starts the desktop's opener with
    the target as a single argument and never through a shell. Callers still check what they
    open (scheme, host) before asking. Message thread.
*/
namespace ExternalLauncher
{
    /** Opens an http or https address; false when refused (other scheme, control characters,
        empty) or when the opener could not be started. */
    bool openAddress (const juce::String& address);

    /** Opens a local file (a page) in the desktop's program for it; false when it is not an
        existing file or the opener could not be started. */
    bool openLocalFile (const juce::File& file);

    /** Shows a folder (or the folder holding a file); false when it does not exist or the opener
        could not be started. */
    bool showInFileManager (const juce::File& fileOrFolder);

    /** What was asked of the launcher: an address, or a folder's or file's full path. */
    struct Request
    {
        enum class Kind { address, folder, file };
        Kind kind = Kind::address;
        juce::String target;
    };

    /** Routes every request to `handler` while it lives instead of the desktop (tests); the
        handler's result is what the calls return. Nests; message thread. */
    class ScopedOverride
    {
    public:
        using Handler = std::function<bool (const Request&)>;
        explicit ScopedOverride (Handler handler);
        ~ScopedOverride();

    private:
        Handler previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };
}
