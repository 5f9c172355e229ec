/*
 * Turns the theme seeds into a base palette and the shared colour table, and keeps weak references
 * to registered components. setSeeds() runs the whole chain: it stores the seeds, derives the
 * palette, rebuilds the table and then sends the change message. A dark pass always fills the
 * table first, and a bright background adds a second pass over it. Registration is independent of
 * the seeds and clears deleted components from its list as it goes.
 */
#include "ui/theme/ThemeManager.h"

#include "ui/theme/ThemeColourRules.h"

#include <algorithm>

namespace Theme
{
ThemeManager& ThemeManager::getInstance()
{
    static ThemeManager instance;
    return instance;
}

// The header declares seeds before palette, so the default seeds already exist when the palette is
// derived from them.
ThemeManager::ThemeManager()
    : palette (buildBasePalette (seeds))
{
    rebuildColourTable();
}

ThemeManager::~ThemeManager() = default;

void ThemeManager::setSeeds (const ThemeSeeds& newSeeds)
{
    jassert (detail::isColourTableThread());

    // Ignored seeds are not stored, so a run of tiny steps is measured against the last accepted
    // seeds and takes effect once it adds up to the tolerance.
    if (newSeeds.equals (seeds))
        return;

    seeds = newSeeds;
    palette = buildBasePalette (seeds);
    rebuildColourTable();
    sendChangeMessage();
}

void ThemeManager::rebuildColourTable()
{
    jassert (detail::isColourTableThread());

    detail::applyDarkRules (applyPastel (seeds), palette);
    detail::refreshColourGlobals (false);
    Colours::panelBackingFlag = seeds.sunlightPanelBacking;

    // Brightness is the largest colour channel: 0xFFE4E2EE gives 238 / 255 = 0.93 and gets the
    // sunlight pass, while 0xFF0A0A0A gives 0.04 and keeps the dark table.
    if (seeds.backgroundBase.getBrightness() > 0.5f)
        applySunlightPalette();
}

void ThemeManager::applySunlightPalette()
{
    detail::applyBrightRules (seeds);
    detail::refreshColourGlobals (true);
}

//==============================================================================
void ThemeManager::registerComponent (juce::Component* component)
{
    jassert (detail::isColourTableThread());

    purgeDeadRefreshables();
    if (component == nullptr)
        return;

    const auto listed = std::any_of (registered.begin(), registered.end(), [component] (const auto& ref)
        { return ref.get() == component; });
    if (! listed)
        registered.emplace_back (component);
}

void ThemeManager::unregisterComponent (juce::Component* component)
{
    jassert (detail::isColourTableThread());

    registered.erase (std::remove_if (registered.begin(), registered.end(), [component] (const auto& ref)
                          { return ref.get() == nullptr || ref.get() == component; }),
        registered.end());
}

void ThemeManager::purgeDeadRefreshables()
{
    registered.erase (std::remove_if (registered.begin(), registered.end(), [] (const auto& ref)
                          { return ref.get() == nullptr; }),
        registered.end());
}

std::vector<juce::Component*> ThemeManager::getRegisteredComponents()
{
    jassert (detail::isColourTableThread());

    purgeDeadRefreshables();
    std::vector<juce::Component*> live;
    live.reserve (registered.size());
    for (const auto& ref : registered)
        live.push_back (ref.get());
    return live;
}
} // namespace Theme
