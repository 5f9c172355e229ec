/*
 * Composes the paths of the shared preset tree and creates its folders on request. Paths are
 * joined with childOf, so an empty root passes down as empty paths, which ensureFolder skips. The
 * ensure functions work from the top down: company folder, "shared", "preset", then their own
 * branch. PresetFolders holds the Limiter tree in one array, with the root and its two halves
 * ahead of the group folders.
 */
#include "presets/PresetFolders.h"

#include "core/DataFolders.h"
#include "presets/PresetGroups.h"

namespace
{
/** Creates a folder when nothing exists at its path; whatever exists (even a file) stays. */
void ensureFolder (const juce::File& folder)
{
    if (folder != juce::File() && ! folder.exists())
        folder.createDirectory();
}

juce::File halfOf (const juce::File& root, bool factory, const juce::String& subFolder)
{
    return childOf (childOf (root, factory ? "FACTORY" : "USER"), subFolder);
}
} // namespace

juce::File childOf (const juce::File& folder, const juce::String& name)
{
    return folder == juce::File() ? juce::File() : folder.getChildFile (name);
}

PresetFolders PresetFolders::getInstance()
{
    PresetFolders registry;
    const auto root = getSharedPresetRoot();
    registry.paths[0] = root;
    registry.paths[1] = childOf (root, "FACTORY");
    registry.paths[2] = childOf (root, "USER");

    // numGroups has to equal the length of this list. A missing id would read as empty text and
    // yield the half's own folder, and a surplus one would get no path.
    const auto& groups = PresetGroups::folderGroupIds();
    for (int i = 0; i < numGroups; ++i)
    {
        // FACTORY groups take slots 3 to 20 and USER groups 21 to 38, both in the order of the
        // list; resolvePresetGroup computes the same offsets.
        registry.paths[(size_t) (3 + i)] = childOf (registry.paths[1], groups[i]);
        registry.paths[(size_t) (3 + numGroups + i)] = childOf (registry.paths[2], groups[i]);
    }
    return registry;
}

juce::File PresetFolders::resolvePresetGroup (const juce::String& groupId, bool factory) const
{
    const auto& groups = PresetGroups::folderGroupIds();
    const auto lower = groupId.toLowerCase();
    // The aliases are lower-cased first because normalizePresetGroupId matches them exactly;
    // "Global" passed straight to it would become GLOBAL, which names no folder.
    const auto canonical = lower == "global" || lower == "multiband" || lower == "safety"
                               ? PresetGroups::normalizePresetGroupId (lower)
                               : groupId.toUpperCase();

    // An unknown id gives -1, raised to 0, the slot of FULL_STATE. For example "simple_l1" in the
    // USER half has index 3 and resolves to path 3 + 18 + 3 = 24.
    const auto index = juce::jmax (0, groups.indexOf (canonical));
    return paths[(size_t) ((factory ? 3 : 3 + numGroups) + index)];
}

void PresetFolders::createMissingFolders()
{
    ensureSharedPresetFolder();

    const auto registry = getInstance();
    // Needs SOFT_COLUMN to stay in the list: otherwise this would be -1, the same value the three
    // root slots get below, and the loop would pass over them.
    const auto softColumnIndex = PresetGroups::folderGroupIds().indexOf ("SOFT_COLUMN");
    for (size_t i = 0; i < registry.paths.size(); ++i)
    {
        // Maps both halves back to a group index: slots 14 and 32 both give 11, SOFT_COLUMN. Roots
        // come first in the array, so parents are made before their children.
        const auto group = i < 3 ? -1 : (int) (i - 3) % numGroups;
        if (group != softColumnIndex)
            ensureFolder (registry.paths[i]);
    }
}

juce::File getSharedPresetFolder()
{
    return childOf (childOf (getCompanyDataFolder(), "shared"), "preset");
}

juce::File getGraphPresetRoot() { return childOf (getSharedPresetFolder(), "Graphs"); }
juce::File graphPresetFactoryFolder (const juce::String& subFolder) { return halfOf (getGraphPresetRoot(), true, subFolder); }
juce::File graphPresetUserFolder (const juce::String& subFolder) { return halfOf (getGraphPresetRoot(), false, subFolder); }

juce::File getColorPresetRoot() { return childOf (getSharedPresetFolder(), "Color"); }
juce::File colorPresetFactoryFolder() { return halfOf (getColorPresetRoot(), true, "COLOR"); }
juce::File colorPresetUserFolder() { return halfOf (getColorPresetRoot(), false, "COLOR"); }

void ensureCompanySharedFolder()
{
    const auto company = getCompanyDataFolder();
    ensureFolder (company);
    ensureFolder (childOf (company, "shared"));
}

void ensureSharedPresetFolder()
{
    ensureCompanySharedFolder();
    ensureFolder (getSharedPresetFolder());
}

void ensureGraphPresetFolders()
{
    ensureSharedPresetFolder();
    const auto root = getGraphPresetRoot();
    ensureFolder (root);
    // Makes each half before its two subfolders; the names have to match those halfOf and the
    // callers of the graph folder functions use.
    for (const auto* half : { "FACTORY", "USER" })
    {
        ensureFolder (childOf (root, half));
        for (const auto* sub : { "FULL", "SPLIT" })
            ensureFolder (childOf (childOf (root, half), sub));
    }
}

void ensureColorPresetFolders()
{
    ensureSharedPresetFolder();
    const auto root = getColorPresetRoot();
    ensureFolder (root);
    // The same walk as for the graphs, with a single COLOR folder in each half, where
    // colorPresetFactoryFolder and colorPresetUserFolder point.
    for (const auto* half : { "FACTORY", "USER" })
    {
        ensureFolder (childOf (root, half));
        ensureFolder (childOf (childOf (root, half), "COLOR"));
    }
}
