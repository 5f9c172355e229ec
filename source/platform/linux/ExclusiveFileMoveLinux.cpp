/*
 * Moves a file without replacing one at the target, by a single rename where the file system
 * supports that, else by hard link and unlink.
 */
#include "platform/ExclusiveFileMove.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

bool moveFileIfTargetAbsent (const juce::File& source, const juce::File& target)
{
    const auto fromPath = source.getFullPathName();
    const auto toPath = target.getFullPathName();
    const char* from = fromPath.toRawUTF8();
    const char* to = toPath.toRawUTF8();

    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;

    // A taken target (EEXIST) ends here, with the source untouched.
    if (errno != EINVAL && errno != ENOSYS)
        return false;

    // File systems without no-replace renames: a hard link fails just as exclusively.
    if (::link (from, to) != 0)
        return false;

    ::unlink (from);
    return true;
}
