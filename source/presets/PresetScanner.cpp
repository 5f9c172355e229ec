/*
 * Builds the preset list by walking the factory and user trees and reading each XML file through a
 * cache keyed by path. walk collects the entries of a folder, and summaryOf supplies root
 * attributes, parsing only when the file's identity has changed. reloadPresets numbers each scan,
 * sorts the combined list and drops cache entries that the scan did not touch.
 */
#include "presets/PresetScanner.h"

#include "core/DataFolders.h"
#include "presets/PresetCategories.h"
#include "presets/PresetFileNames.h"
#include "presets/PresetFolders.h"
#include "presets/PresetUuid.h"
#include "presets/PresetXmlFile.h"

#include <algorithm>

namespace
{
juce::String headphoneProfileOf (const juce::XmlElement& root)
{
    auto* eq = root.getChildByName ("EQ_PARAMS");
    // JUCE's lookup by tag name also matches other letter cases, so the exact spelling is checked
    // again.
    if (eq == nullptr || eq->getTagName() != "EQ_PARAMS")
        return {};

    auto name = eq->getStringAttribute ("htProfile0Name").trim();
    if (name.isEmpty())
    {
        // Without a stored name the file name is used: "C:\eq\flat.txt" becomes "C:/eq/flat.txt",
        // then "flat.txt", then "flat". A dot in first place is kept, so ".flat" stays whole.
        const auto path = eq->getStringAttribute ("htProfile0Path").replaceCharacter ('\\', '/');
        auto base = path.fromLastOccurrenceOf ("/", false, false);
        if (base.lastIndexOfChar ('.') > 0)
            base = base.upToLastOccurrenceOf (".", false, false);
        name = base;
    }
    return PresetFileNames::stripPresetIdSuffix (name).trim();
}

/** Cuts a name before its first " [id=" when it ends with "]". */
juce::String withoutIdSuffix (const juce::String& name)
{
    // "Warm [id=12]" becomes "Warm", but "Warm [id=12] copy" stays whole because it does not end
    // with the bracket.
    const auto marker = name.indexOf (" [id=");
    return marker >= 0 && name.trimEnd().endsWithChar (']') ? name.substring (0, marker) : name;
}

juce::String dateTextOf (const juce::String& updatedAt, const FileIdentity& identity)
{
    juce::Time time;
    // The file's modification time, brought from nanoseconds to milliseconds, stands in only when
    // no date is stored. A stored date that cannot be parsed gives time zero and thus an empty
    // text.
    if (updatedAt.isNotEmpty())
        time = juce::Time::fromISO8601 (updatedAt);
    else
        time = juce::Time (identity.modifiedNanoseconds / 1000000);
    if (time.toMilliseconds() <= 0)
        return {};

    // The month in English whatever the host's locale, which the C library's formatting follows.
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // Gives for example "07 Mar", in local time. getMonth counts from 0, which matches the table's
    // index.
    return juce::String::formatted ("%02d ", time.getDayOfMonth()) + months[juce::jlimit (0, 11, time.getMonth())];
}
} // namespace

// The reference points into the map and survives later insertions, but not the clean-up at the end
// of reloadPresets.
const PresetScanner::FileSummary& PresetScanner::summaryOf (const juce::File& file, const FileIdentity& identity)
{
    auto& summary = cache[file.getFullPathName()];
    // Stamped before the early return, or unchanged files would be dropped from the cache at the
    // end of the scan.
    summary.lastSeenScan = scanNumber;
    if (summary.identity.isUnchangedFrom (identity))
        return summary;

    // Starts empty, so that no attribute of the file's earlier contents remains if the new
    // contents cannot be read.
    summary = FileSummary();
    // Stored before reading, so a broken file is remembered as unparsed and not read again until
    // it changes.
    summary.identity = identity;
    summary.lastSeenScan = scanNumber;
    summary.folderCategory = PresetCategories::categoryFromPresetPath (file.getFullPathName());
    ++parseCount;

    const auto xml = PresetXmlFile::read (file);
    if (! xml.ok())
        return summary;

    const auto& root = *xml.root;
    summary.parsed = true;
    // Kept apart from the text, because walk treats a missing attribute differently from an empty
    // one.
    summary.hasName = root.hasAttribute ("name");
    summary.name = root.getStringAttribute ("name");
    summary.description = root.getStringAttribute ("description");
    summary.hasCategory = root.hasAttribute ("category");
    summary.category = root.getStringAttribute ("category");
    summary.uuid = root.getStringAttribute ("preset_uuid");
    summary.dateText = dateTextOf (root.getStringAttribute ("client_updated_at").trim(), identity);
    summary.headphoneProfile = headphoneProfileOf (root);
    return summary;
}

void PresetScanner::scanPresetDirectory (const juce::File& folder, bool isFactory, std::vector<PresetInfo>& into)
{
    if (folder == juce::File() || ! folder.isDirectory())
        return;

    // Lives for one call, so a folder reached from two separately scanned trees is listed in both.
    std::vector<FileIdentity> visited;
    walk (folder, isFactory, into, visited);
}

void PresetScanner::walk (const juce::File& folder, bool isFactory, std::vector<PresetInfo>& into, std::vector<FileIdentity>& visited)
{
    // Compared by identity and not by path, since a symbolic link gives the same folder another
    // path.
    const auto folderIdentity = readFileIdentity (folder);
    const auto seen = std::any_of (visited.begin(), visited.end(), [&] (const auto& v)
        { return v.isSameObjectAs (folderIdentity); });
    if (seen || ! folderIdentity.isDirectory)
        return;
    // Recorded before descending; otherwise a link back to this folder would recurse without end.
    visited.push_back (folderIdentity);

    juce::Array<juce::File> files, folders;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        if (file.getFileName().startsWithChar ('.'))
            continue; // hidden, temporaries of writers among them
        if (entry.isDirectory())
            folders.add (file);
        else if (file.getFileExtension().equalsIgnoreCase (".xml"))
            files.add (file);
    }
    // No sorting here: the whole list is sorted once at the end.

    for (const auto& file : files)
    {
        const auto identity = readFileIdentity (file);
        if (! identity.isRegularFile)
            continue;

        const auto& summary = summaryOf (file, identity);
        // The uuid rule is applied here and not in the cache, because it depends on isFactory,
        // which belongs to the call.
        if (! summary.parsed || (! isFactory && ! PresetUuid::isValid (summary.uuid)))
            continue;

        const auto base = PresetFileNames::baseNameOf (file);
        PresetInfo info;
        info.file = file;
        info.isFactory = isFactory;
        info.name = withoutIdSuffix (summary.hasName ? summary.name : base);
        info.description = summary.description;
        info.uuid = summary.uuid;
        info.headphoneProfile = summary.headphoneProfile;
        info.dateText = summary.dateText;
        info.folderCategory = summary.folderCategory;
        // An attribute that is present but empty still wins, leaving the category empty.
        info.category = summary.hasCategory ? summary.category : info.folderCategory;
        // Reached with an empty name attribute, or with one that is nothing but the id suffix.
        if (info.name.isEmpty())
            info.name = PresetFileNames::stripPresetIdSuffix (base);
        if (info.description.isEmpty())
            info.description = (isFactory ? "Factory " : "User ") + info.category + " preset";
        into.push_back (std::move (info));
    }

    for (const auto& sub : folders)
        walk (sub, isFactory, into, visited);
}

std::vector<PresetInfo> PresetScanner::reloadPresets()
{
    std::vector<PresetInfo> presets;
    // Raised before any folder is walked, so entries met from here on carry the new number and the
    // rest can be told apart at the end.
    ++scanNumber;

    PresetFolders::createMissingFolders();
    const auto root = getSharedPresetRoot();
    scanPresetDirectory (childOf (root, "FACTORY"), true, presets);
    scanPresetDirectory (childOf (root, "USER"), false, presets);

    ensureGraphPresetFolders();
    for (const auto* sub : { "FULL", "SPLIT" })
    {
        scanPresetDirectory (graphPresetFactoryFolder (sub), true, presets);
        scanPresetDirectory (graphPresetUserFolder (sub), false, presets);
    }

    ensureColorPresetFolders();
    scanPresetDirectory (colorPresetFactoryFolder(), true, presets);
    scanPresetDirectory (colorPresetUserFolder(), false, presets);

    // Stable, so presets with equal category and name keep the scan order, in which a tree's
    // factory presets come before its user presets.
    std::stable_sort (presets.begin(), presets.end(), [] (const PresetInfo& a, const PresetInfo& b)
        {
            if (const auto c = a.category.compare (b.category); c != 0)
                return c < 0;
            return a.name.compare (b.name) < 0; });

    // Files this scan did not meet are gone.
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second.lastSeenScan == scanNumber ? std::next (it) : cache.erase (it);
    return presets;
}
