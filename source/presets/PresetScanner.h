#pragma once

#include "platform/FileIdentity.h"
#include "presets/PresetInfo.h"

#include <map>
#include <vector>

/*  Lists the presets of the shared trees. Each file's root attributes are read once and kept
    with the file's identity (device, inode, size, modification time); a later scan parses only
    files that changed, so an unchanged tree of thousands of presets is listed in a few
    milliseconds. Sub-folders are followed, symbolic links included, each folder once (links
    that loop are not followed again). Files too large, too deep or not well-formed are
    skipped; user presets need a valid preset_uuid. Message thread (one scanner per user).
*/
class PresetScanner
{
public:
    /** Creates the missing folders, then lists Limiter FACTORY and USER, Graphs FULL and SPLIT
        (FACTORY, USER) and Color (FACTORY, USER), sorted by category, then name (code points). */
    std::vector<PresetInfo> reloadPresets();

    /** Appends every accepted "*.xml" (any letter case) below the folder. */
    void scanPresetDirectory (const juce::File& folder, bool isFactory, std::vector<PresetInfo>& into);

    /** How many files the scans so far had to parse (cache misses). */
    int getParseCount() const noexcept { return parseCount; }

private:
    struct FileSummary
    {
        FileIdentity identity;
        bool parsed = false;
        bool hasName = false, hasCategory = false;
        juce::String name, description, category, uuid, headphoneProfile;
        // Derived once per version of the file: the path's category and the date shown.
        juce::String folderCategory, dateText;
        int lastSeenScan = 0;
    };

    const FileSummary& summaryOf (const juce::File& file, const FileIdentity& identity);
    void walk (const juce::File& folder, bool isFactory, std::vector<PresetInfo>& into, std::vector<FileIdentity>& visited);

    std::map<juce::String, FileSummary> cache;
    int parseCount = 0;
    int scanNumber = 0;
};
