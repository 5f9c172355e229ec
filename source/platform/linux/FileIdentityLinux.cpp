/*
 * Fills a file's identity from one stat() call, following symbolic links; when that fails, the
 * default values are returned.
 */
#include "platform/FileIdentity.h"

#include <sys/stat.h>

FileIdentity readFileIdentity (const juce::File& file)
{
    FileIdentity identity;
    if (file == juce::File())
        return identity;

    struct stat info
    {
    };
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return identity;

    identity.exists = true;
    identity.isDirectory = S_ISDIR (info.st_mode);
    identity.isRegularFile = S_ISREG (info.st_mode);
    // Looks at the mode bits only, not at who asks: 0444 is protected, 0644 is not.
    identity.isWriteProtected = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    identity.device = (juce::uint64) info.st_dev;
    identity.inode = (juce::uint64) info.st_ino;
    identity.sizeInBytes = (juce::int64) info.st_size;
    // 2 s and 5 ns give 2000000005.
    identity.modifiedNanoseconds = (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec;
    return identity;
}
