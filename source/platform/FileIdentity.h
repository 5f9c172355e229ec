#pragma once

#include <juce_core/juce_core.h>

/** What the file system says about a path, following symbolic links: enough to tell two paths
    of one folder apart from a loop, and a rewritten file from an unchanged one. Any thread. */
struct FileIdentity
{
    bool exists = false;
    bool isDirectory = false;
    bool isRegularFile = false;
    /** No write permission bit is set: the user marked it read-only. (Checked on the bits, as
        an administrator may write anything.) */
    bool isWriteProtected = false;
    juce::uint64 device = 0, inode = 0;
    juce::int64 sizeInBytes = 0;
    juce::int64 modifiedNanoseconds = 0;

    bool isSameObjectAs (const FileIdentity& other) const noexcept { return exists && other.exists && device == other.device && inode == other.inode; }

    /** Same object, size and modification time. */
    bool isUnchangedFrom (const FileIdentity& other) const noexcept
    {
        return isSameObjectAs (other) && sizeInBytes == other.sizeInBytes && modifiedNanoseconds == other.modifiedNanoseconds;
    }
};

FileIdentity readFileIdentity (const juce::File& file);
