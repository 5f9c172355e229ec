#pragma once

#include "ui/theme/ColourSlot.h"
#include "ui/theme/ThemeSeeds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

/*  Applying a theme. Painting code that reads colour slots follows a change by itself; colours
    that components copied earlier (colour ids, remembered label colours) are swapped by value:
    every stored colour equal to a slot's old value takes that slot's new value. Message thread.
*/
namespace Theme
{
/** Pairs of (old colour, new colour), in remap-list order; the first match counts. */
using ColourRemap = std::vector<std::pair<juce::Colour, juce::Colour>>;

/** A label-like component that remembers its own text colour (outside the framework's
        colour ids), so that the walk can swap it by value. */
class TextColourRemappable
{
public:
    virtual ~TextColourRemappable() = default;

    /** The text colour the component keeps, or nothing when something else decides it
            (for example a colour-provider function). */
    virtual std::optional<juce::Colour> getRemappableTextColour() const = 0;

    /** Takes the new text colour and repaints. */
    virtual void setRemappedTextColour (juce::Colour colour) = 0;
};

/** Sets new seeds, stores them in the state tree (when valid), asks for the hero picture
        of the new theme, then recolours every registered component tree and the extra root
        (when given and not already inside one of them). */
void applyThemeSeeds (juce::ValueTree state, const ThemeSeeds& seeds, juce::Component* extraRoot);

/** The slots whose old and new values make the colour remap, in their fixed order. */
const std::vector<const ColourSlot*>& collectThemeColourSlots();

/** The current values of collectThemeColourSlots(), in the same order. */
std::vector<juce::Colour> snapshotThemeColours();

/** One pair per changed entry; entries whose old colour is fully transparent are skipped. */
ColourRemap buildColourRemap (const std::vector<juce::Colour>& before, const std::vector<juce::Colour>& after);

/** Recolours a component and all its descendants, calls refreshTheme on every
        ThemeRefreshable and repaints each one. */
void refreshComponentTree (juce::Component* component, const ColourRemap& remap);

/** Swaps each of the given colour ids that the component specifies itself. */
void applyColourRemapToComponent (juce::Component& component, const std::vector<int>& colourIds, const ColourRemap& remap);

/** Installed by the hero background: starts its re-render for newly applied seeds. */
void setHeroWaveRebuildHook (std::function<void (const ThemeSeeds&)> hook);
} // namespace Theme
