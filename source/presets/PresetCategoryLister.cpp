/*
 * Lists the preset files of a category, merging its FACTORY and USER folders into one sorted list
 * while touching the disk as little as it can. Three caches build on each other: a parse result
 * per file, a listing per folder, and a merged list per category and filter. Each folder read gets
 * a fresh generation number, and a merged list is rebuilt only when the numbers it was made from
 * have changed.
 */
#include "presets/PresetCategoryLister.h"

#include "presets/PresetFileNames.h"
#include "presets/PresetFolders.h"
#include "presets/PresetXmlFile.h"

#include <algorithm>

namespace
{
// Writes panelMode only when it returns true; otherwise the caller's string is left as it was.
bool isGraphCategory (const juce::String& category, juce::String& panelMode)
{
    if (category == "GRAPHS_FULL")
        panelMode = "FULL";
    else if (category == "GRAPHS_SPLIT")
        panelMode = "SPLIT";
    else
        return false;
    return true;
}

juce::int64 nowMilliseconds()
{
    return juce::Time::currentTimeMillis();
}
} // namespace

juce::File PresetCategoryLister::folderFor (const juce::String& category, bool factory)
{
    juce::String panelMode;
    if (isGraphCategory (category, panelMode))
        return factory ? graphPresetFactoryFolder (panelMode) : graphPresetUserFolder (panelMode);

    return PresetFolders::getInstance().resolvePresetGroup (category, factory);
}

const std::vector<PresetListEntry>& PresetCategoryLister::list (const juce::String& category, int sourceFilter)
{
    const auto requireValidState = category == "FULL_STATE";
    juce::String panelMode;
    const auto graphFolder = isGraphCategory (category, panelMode);

    // A null listing with generation 0 marks a half that was filtered out or has no folder; real
    // reads start at 1. The pointers stay valid while the second folder is listed, because
    // std::map does not move its elements on insertion.
    std::array<const FolderListing*, 2> listings {};
    std::array<juce::uint64, 2> generations {};
    for (size_t half = 0; half < 2; ++half)
    {
        const auto factory = half == 0;
        if ((factory && sourceFilter == userOnly) || (! factory && sourceFilter == factoryOnly))
            continue;

        const auto folder = folderFor (category, factory);
        if (folder == juce::File())
            continue;

        listings[half] = &listFolder (folder, factory, requireValidState, graphFolder);
        generations[half] = listings[half]->generation;
    }

    // The filter is part of the key, as in "FULL_STATE|0", so lists for different filters do not
    // overwrite each other.
    auto& merged = mergedLists[category + "|" + juce::String (sourceFilter)];
    if (merged.valid && merged.generations == generations)
        return merged.entries;

    merged.entries.clear();
    for (const auto* listing : listings)
        if (listing != nullptr)
            merged.entries.insert (merged.entries.end(), listing->entries.begin(), listing->entries.end());

    // The FACTORY entries were appended first, and a stable sort keeps that order among equal
    // names.
    std::stable_sort (merged.entries.begin(), merged.entries.end(), [] (const PresetListEntry& a, const PresetListEntry& b)
        { return a.name.compare (b.name) < 0; });
    merged.generations = generations;
    merged.valid = true;
    return merged.entries;
}

const PresetCategoryLister::FolderListing& PresetCategoryLister::listFolder (const juce::File& folder, bool factory, bool requireValidState,
    bool graphFolder)
{
    auto identity = readFileIdentity (folder);
    if (! identity.isDirectory)
    {
        if (graphFolder)
            ensureGraphPresetFolders();
        else
            PresetFolders::createMissingFolders();
        identity = readFileIdentity (folder);
    }

    // The prefix separates a checked listing from an unchecked one of the same folder, since their
    // entries can differ.
    auto& listing = folders[(requireValidState ? "S:" : "A:") + folder.getFullPathName()];
    const auto changedAt = identity.modifiedNanoseconds / 1000000;
    // The age is measured at the time of the read, not now. A folder changed at 10000 ms and read
    // at 11500 is read again at the next call (1500 is not above 2000); once read at 12500, it is
    // kept.
    const auto trusted = listing.generation != 0 && identity.isUnchangedFrom (listing.identity)
                         && listing.readAtMilliseconds - changedAt > trustAfterMilliseconds;

    if (! trusted)
    {
        // The identity was taken before the folder is read, so a change during the read differs
        // from it and is noticed at the next call.
        listing.identity = identity;
        listing.readAtMilliseconds = nowMilliseconds();
        listing.generation = nextGeneration++;
        readFolder (folder, factory, requireValidState, listing);
    }

    return listing;
}

void PresetCategoryLister::readFolder (const juce::File& folder, bool factory, bool requireValidState, FolderListing& into)
{
    ++folderReads;
    into.entries.clear();

    if (! into.identity.isDirectory)
        return;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        if (file.getFileName().startsWithChar ('.') || ! file.getFileExtension().equalsIgnoreCase (".xml"))
            continue; // hidden files, the writers' temporaries among them

        const auto identity = readFileIdentity (file);
        if (! identity.isRegularFile || (requireValidState && ! isValidStateFile (file, identity)))
            continue;

        // The name from the file name alone, on every platform (never the path before it).
        into.entries.push_back ({ PresetFileNames::stripPresetIdSuffix (PresetFileNames::baseNameOf (file)), file.getFullPathName(), factory });
    }
}

bool PresetCategoryLister::isValidStateFile (const juce::File& file, const FileIdentity& identity)
{
    auto& check = fileChecks[file.getFullPathName()];
    if (check.identity.isUnchangedFrom (identity))
        return check.isValidState;

    // The result is stored for failures as well, so a broken file is not parsed again until its
    // identity changes.
    ++fileParses;
    check.identity = identity;
    const auto xml = PresetXmlFile::read (file);
    check.isValidState = xml.ok() && juce::ValueTree::fromXml (*xml.root).isValid();
    return check.isValidState;
}
