#pragma once

#include <juce_core/juce_core.h>

/** A file this object created itself: creation fails when anything of that name exists (a file,
    a folder, a link), so a download never writes through someone else's file or link. The file
    is readable by all and executable by none. Closed on destruction. One thread at a time.
*/
class ExclusiveNewFile
{
public:
    ExclusiveNewFile() = default;
    ~ExclusiveNewFile();

    /** Creates the file; false when it exists or cannot be made. */
    bool create (const juce::File& file);
    /** Writes all bytes; false on any failure. */
    bool write (const void* data, size_t numBytes);
    /** Flushes to disk and closes; false when either failed. */
    bool close();

    bool isOpen() const noexcept { return fd >= 0; }

private:
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (ExclusiveNewFile)
};
