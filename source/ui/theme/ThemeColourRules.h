#pragma once

#include "ui/theme/ThemeColourFunctions.h"
#include "ui/theme/ThemeColours.h"

namespace Theme::detail
{
/** The only road by which slots change. */
struct ColourTableWriter
{
    static void write (ColourSlot& slot, juce::Colour colour) noexcept
    {
        jassert (isColourTableThread());
        slot.argb = colour.getARGB();
    }
};

/** The short forms the rule tables are written in: one line per slot. */
namespace rules
{
    inline void write (ColourSlot& slot, juce::Colour colour) noexcept { ColourTableWriter::write (slot, colour); }
    inline juce::Colour argb (juce::uint32 value) noexcept { return juce::Colour (value); }
    inline juce::Colour at (juce::Colour colour, int alphaByte) noexcept { return colour.withAlpha ((juce::uint8) alphaByte); }
} // namespace rules

/** Writes every theme slot's dark rule from the pasteled seeds and their base palette. */
void applyDarkRules (const ThemeSeeds& pasteledSeeds, const BasePalette& palette);

/** Writes every bright rule from the seeds as stored; run after the dark pass. */
void applyBrightRules (const ThemeSeeds& seeds);

/** Rewrites the ramp slots from the slots they follow. */
void refreshColourGlobals (bool bright);

/** The recolouring walk's slots, in their fixed order. */
const std::vector<const ColourSlot*>& remapListSlots();
} // namespace Theme::detail
