#pragma once

#include "ui/theme/ThemeSeeds.h"

#include <juce_data_structures/juce_data_structures.h>

/*  The seeds as text and as properties of a processor's state tree, and the start-up rule
    that decides between the state tree and the shared theme file. Message thread.
*/
namespace Theme
{
/** "#RRGGBB" in upper case; the alpha is not stored. */
juce::String colourToHexString (juce::Colour colour);

/** Reads "#RRGGBB", "0xRRGGBB" or "RRGGBB" (surrounding white space allowed), with an
        optional alpha pair last; false leaves the colour alone. */
bool parseHexColour (const juce::String& text, juce::Colour& colour);

/** The parsed property, or the given default when it is missing or does not parse. */
juce::Colour readSeedColourProperty (const juce::ValueTree& tree, const juce::Identifier& property, juce::Colour defaultColour);

/** The seeds held by the eight "theme_seed_" properties (defaults where missing; numbers
        clamped to their ranges). */
ThemeSeeds readThemeSeedsFromState (const juce::ValueTree& tree);

/** readThemeSeedsFromState(), then makes them the theme manager's seeds. */
void loadThemeSeedsFromState (const juce::ValueTree& tree);

/** Writes the theme manager's current seeds into the eight properties (no undo). */
void storeThemeSeedsToState (juce::ValueTree& tree);

/** Called by each host editor before it builds anything that paints. The first editor of
        the process takes its state tree's seeds, then the "current" theme of the theme file
        (and writes that back into the tree); later editors write the process theme into
        their tree. */
void loadThemeAtStartup (juce::ValueTree& state);

/** The ten factory themes; any index outside 1..9 gives the default set (0). */
ThemeSeeds makeFactoryThemeSeeds (int index);
} // namespace Theme
