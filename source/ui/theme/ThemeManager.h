#pragma once

#include "ui/theme/ThemeColourFunctions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Theme
{
/** The process-wide owner of the colour theme.

        Holds the eight seeds, derives the base palette and rewrites the colour table in place
        whenever the seeds really change; then tells its change listeners (asynchronously, on
        the message thread). It also keeps the component trees (host editors) that the theme
        application walks to recolour copied colours.

        Everything but getInstance() belongs to the message thread.
    */
class ThemeManager : public juce::ChangeBroadcaster
{
public:
    /** The one manager, created on first use with the default seeds (no change message). */
    static ThemeManager& getInstance();

    ~ThemeManager() override;

    const ThemeSeeds& getSeeds() const noexcept { return seeds; }
    const BasePalette& getBasePalette() const noexcept { return palette; }

    /** Stores the seeds, rebuilds palette and colour table and sends a change message;
            does nothing when they equal the current seeds within the float tolerance. */
    void setSeeds (const ThemeSeeds& newSeeds);

    /** Adds a weak reference to a top-level component (a host editor) unless listed. */
    void registerComponent (juce::Component* component);

    /** Drops the component and any deleted entries. */
    void unregisterComponent (juce::Component* component);

    /** Drops the entries whose component has been deleted, keeping the order. */
    void purgeDeadRefreshables();

    /** The live registered components, in registration order (purges first). */
    std::vector<juce::Component*> getRegisteredComponents();

    /** Set once by the first editor of the process that loaded the theme at start-up. */
    bool startupThemeLoaded = false;

private:
    ThemeManager();

    /** Dark pass, ramps, panel-backing flag, then the sunlight pass for a bright background. */
    void rebuildColourTable();
    void applySunlightPalette();

    ThemeSeeds seeds;
    BasePalette palette;
    std::vector<juce::WeakReference<juce::Component>> registered;

    JUCE_DECLARE_NON_COPYABLE (ThemeManager)
};
} // namespace Theme
