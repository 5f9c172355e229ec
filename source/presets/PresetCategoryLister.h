#pragma once

#include "platform/FileIdentity.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <map>
#include <vector>

/** One preset file of a category as the top bar steps through them. */
struct PresetListEntry
{
    /** The file name without folder, extension and " [id=…]". */
    juce::String name;
    juce::String path;
    bool isFactory = false;
};

/*  The preset files directly in a category's FACTORY and USER folders (the graph categories
    use the graph-layout folders of their panel mode), for stepping through them.

    A folder's listing is kept with the folder's identity and read again only when the folder
    changed (a file added, removed or renamed changes it; preset writers replace files by
    renaming), or while its last change is too recent to trust the file system's time stamp.
    Full-state files must parse; each file's answer is kept with its own identity, so a folder
    that changed parses only its new or changed files. Message thread (one lister per owner).
*/
class PresetCategoryLister
{
public:
    /** The browser's source filter: both trees, FACTORY only, USER only. */
    enum SourceFilter
    {
        allSources = 0,
        factoryOnly = 1,
        userOnly = 2
    };

    /** A change this recent is read again at every call: two changes within one tick of a
        coarse file-system clock leave the same time stamp. */
    static constexpr juce::int64 trustAfterMilliseconds = 2000;

    /** The entries of both trees (or the one the filter keeps), sorted by name in code-point
        order, FACTORY before USER among equal names. Creates the missing preset folders when a
        folder to list is missing. A missing or empty folder adds nothing. The list stays valid
        until the next call. */
    const std::vector<PresetListEntry>& list (const juce::String& category, int sourceFilter);

    /** The folder a category lists in one tree; empty without a data root. */
    static juce::File folderFor (const juce::String& category, bool factory);

    /** How many folder listings and file parses the calls so far needed (cache misses). */
    int getFolderReadCount() const noexcept { return folderReads; }
    int getFileParseCount() const noexcept { return fileParses; }

private:
    struct FolderListing
    {
        FileIdentity identity;
        juce::int64 readAtMilliseconds = 0;
        juce::uint64 generation = 0; // new at every read
        std::vector<PresetListEntry> entries;
    };

    struct MergedList
    {
        std::array<juce::uint64, 2> generations {};
        bool valid = false;
        std::vector<PresetListEntry> entries;
    };

    struct FileCheck
    {
        FileIdentity identity;
        bool isValidState = false;
    };

    const FolderListing& listFolder (const juce::File& folder, bool factory, bool requireValidState, bool graphFolder);
    void readFolder (const juce::File& folder, bool factory, bool requireValidState, FolderListing& into);
    bool isValidStateFile (const juce::File& file, const FileIdentity& identity);

    std::map<juce::String, FolderListing> folders;
    std::map<juce::String, FileCheck> fileChecks;
    std::map<juce::String, MergedList> mergedLists;
    juce::uint64 nextGeneration = 1;
    int folderReads = 0;
    int fileParses = 0;
};
