#pragma once

#include <juce_core/juce_core.h>

#include <array>

/*  The shared preset tree below the company folder, common to every deliverable and instance:

        shared/preset/Limiter/{FACTORY,USER}/<folder group>
        shared/preset/Graphs/{FACTORY,USER}/{FULL,SPLIT}
        shared/preset/Color/{FACTORY,USER}/COLOR

    Paths are composed from the data root at the moment of the call, so tests can point it at
    a temporary folder. Without a data root every path is empty and nothing is created.
    Message thread (the path functions themselves are safe on any thread).
*/
class PresetFolders
{
public:
    static constexpr int numGroups = 18;

    /** The registry for the current data root: 39 paths, composed, nothing touched on disk. */
    static PresetFolders getInstance();

    const juce::File& getRoot() const noexcept { return paths[0]; }
    const juce::File& getFactoryRoot() const noexcept { return paths[1]; }
    const juce::File& getUserRoot() const noexcept { return paths[2]; }

    /** The folder of a group in the FACTORY or USER half. Any letter case; "global",
        "multiband" and "safety" (any case) are aliases; an unknown id gives FULL_STATE's. */
    juce::File resolvePresetGroup (const juce::String& groupId, bool factory) const;

    /** Creates the missing part of the Limiter tree (never the retired SOFT_COLUMN folders). */
    static void createMissingFolders();

    /** All 39 paths in registry order. */
    const std::array<juce::File, 3 + 2 * numGroups>& getAllPaths() const noexcept { return paths; }

private:
    PresetFolders() = default;
    std::array<juce::File, 3 + 2 * numGroups> paths;
};

/** company/"shared"/"preset" (empty without a data root). */
juce::File getSharedPresetFolder();

juce::File getGraphPresetRoot();
juce::File graphPresetFactoryFolder (const juce::String& subFolder);
juce::File graphPresetUserFolder (const juce::String& subFolder);

juce::File getColorPresetRoot();
juce::File colorPresetFactoryFolder();
juce::File colorPresetUserFolder();

void ensureCompanySharedFolder();
void ensureSharedPresetFolder();
void ensureGraphPresetFolders();
void ensureColorPresetFolders();

/** The child of a folder, or an empty path when the folder is empty (never a path at "/"). */
juce::File childOf (const juce::File& folder, const juce::String& name);
