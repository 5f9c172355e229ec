#pragma once

#include "settings/SoftColumnPresets.h"

#include <map>
#include <string>
#include <vector>

/*  What the soft-column migrations need of the three preset folders, read once. Each file is
    parsed when it is first seen or has changed (by size or date) since; the counts at every
    processor construction and state load then cost a listing of the folders, not a parse of
    every new preset per old one. Process-wide; any thread.
*/
namespace Migration::SoftColumnPresets
{
/** What one preset file says about itself. */
struct PresetIdentity
{
    juce::String uuid;
    int version = 0;
    bool readable = false; // false: the file could not be read or parsed safely
};

struct FolderIndex
{
    struct LegacyEntry
    {
        juce::File file;
        PresetIdentity identity;
    };

    /** The "*.xml" files of SOFT_COLUMN, in listing order. */
    std::vector<LegacyEntry> legacy;
    /** Per uuid, the copy with the highest version in SOFT_LEGACY or SOFT_MVP2 (the first one
        listed among equals, SOFT_LEGACY first). */
    std::map<juce::String, NewerCopy> newest;

    /** The migrated copy newer than a legacy file of this identity, if there is one. */
    std::optional<NewerCopy> newerCopyOf (const PresetIdentity& legacyIdentity) const;
};

/** Lists the three folders and reads the files that are new or changed since they were last read. */
FolderIndex readFolderIndex();

/** Names, sizes and dates of the "*.xml" files of the three folders: it changes whenever a
    preset is added, removed, renamed or rewritten. */
std::string folderStamp();

/** Forgets every file read; the next index parses them all again. */
void forgetFolderIndex();

/** Preset files parsed for the index since the process started (a diagnostic). */
juce::int64 presetFilesRead();
} // namespace Migration::SoftColumnPresets
