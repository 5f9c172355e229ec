#pragma once

#include "ui/theme/ThemeSeeds.h"

#include <map>
#include <string>

/*  A plain re-derivation of the theme in double precision, written from the colour formulas
    without juce::Colour's HSB helpers, and an interpreter of the colour table's rule notation.
    The tests compare the product's table against it channel by channel (within 2 of 255,
    the rounding of the two float paths).
*/
namespace ReferenceTheme
{
struct Seeds
{
    juce::uint32 background, tint, primary, secondary;
    double pastel, basePastel, stackedPastel;
    bool backing;
};

Seeds fromProduct (const Theme::ThemeSeeds& seeds);

juce::uint32 liftTowardsPastel (juce::uint32 c, double t, double maxSat, double minBright);
Seeds applyPastel (const Seeds& s);
juce::uint32 remapDesignColour (const Seeds& s, int anchor, juce::uint32 design);
juce::uint32 shadeColour (juce::uint32 c, double t, double alpha);
juce::uint32 mutedTextColour (juce::uint32 c, double brightness, double alpha);
juce::uint32 readableTextColour (juce::uint32 c);

/** Every slot of the table, by name, for the given seeds. */
std::map<std::string, juce::uint32> deriveTable (const Seeds& seeds);

/** True when each channel differs by at most the tolerance. */
bool closeColours (juce::uint32 a, juce::uint32 b, int tolerance = 2);
} // namespace ReferenceTheme
