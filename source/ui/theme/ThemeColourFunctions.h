#pragma once

#include "ui/theme/ThemeSeeds.h"

#include <initializer_list>

/*  Pure colour arithmetic of the theme. Hue, saturation and brightness are those of
    juce::Colour (hue 0..1, saturation (max - min) / max, brightness max / 255). Every
    function clamps what it builds, so none of them can fail; a non-finite amount counts as 0.
    Safe on any thread: they read nothing but their arguments.
*/
namespace Theme
{
/** Sixteen colours derived from the seeds; the colour table's dark rules build on them. */
struct BasePalette
{
    juce::Colour background, backgroundRaised, backgroundDeep, panelTint, panelTintDeep,
        secondaryLilac, accentPrimary, accentPrimaryBright, accentSecondary,
        accentSecondaryBright, accentViolet, statusGreen, accentIndigo, accentMagenta,
        accentPurple, accentFuchsia;
};

/** Which seed a design colour follows. */
enum Anchor
{
    anchorBackground = 0,
    anchorPanelTint = 1,
    anchorAccentPrimary = 2,
    anchorAccentSecondary = 3
};

/** A colour drawn against the default seeds, with the seed it follows. */
struct DesignColour
{
    int anchor;
    juce::Colour colour;
};

/** Lowers saturation towards maxSat and raises brightness towards minBright by amount
        (0..1); never the other way. Keeps hue and alpha. */
juce::Colour liftTowardsPastel (juce::Colour colour, float amount, float maxSat, float minBright);

/** The seeds with the four colours lifted by pastelAmount; unchanged when the amount is
        not above 0 or the background is bright (brightness above 0.5). */
ThemeSeeds applyPastel (const ThemeSeeds& seeds);

/** Moves a design colour from the default seeds onto the given (already pasteled) seeds
        by the shift of its anchor seed. Returns the design colour itself for default seeds. */
juce::Colour remapDesignColour (const ThemeSeeds& seeds, int anchor, juce::Colour design);

/** Brighter and less saturated for amount > 0, darker and richer for amount < 0
        (-1..1); the result has the given alpha (0..1), not the colour's own. */
juce::Colour shadeColour (juce::Colour colour, float amount, float alpha);

/** A muted text colour in the hue of the given colour with the given brightness;
        a slate grey for near-grey colours. */
juce::Colour mutedTextColour (juce::Colour colour, float brightness, float alpha);

/** Dark text (FF111827) over light colours, white over dark ones; alpha plays no part. */
juce::Colour readableTextColour (juce::Colour colour);

/** The contrast ratio of two colours by their relative (sRGB) luminance, 1 to 21; alpha plays
    no part. */
float contrastRatio (juce::Colour a, juce::Colour b);

/** The colour in its own hue and saturation at the least brightness, no lower than its own, that
    keeps `ratio` against every dark backdrop given; when even full brightness does not, it also
    gives up the least saturation that does. Unchanged when it already keeps the ratio or when a
    backdrop is bright (brightness above 0.5). Alpha is kept. */
juce::Colour liftedToContrast (juce::Colour colour, std::initializer_list<juce::Colour> backdrops, float ratio);

/** The least contrast the palette's primary accents keep against its two backgrounds. */
constexpr float accentContrastFloor = 3.5f;

/** The base palette of the given seeds (pastel applied first). The primary accent and its bright
    form, which mark active letters, switches and tabs, are lifted to accentContrastFloor against
    the background and the deep background where they fall short. */
BasePalette buildBasePalette (const ThemeSeeds& seeds);

//==============================================================================
// Builders of the light ("sunlight") surfaces used when the background seed is bright.
// They read the seeds as stored: pastel plays no part for a bright background.

/** A light surface: the background lifted by offset, blended towards the panel tint by
        proportion. */
juce::Colour sunlightSurface (const ThemeSeeds& seeds, float offset, float proportion, float alpha = 1.0f);

/** sunlightSurface (-0.035, 0.12) blended towards the muted form of an accent; opaque. */
juce::Colour sunlightAccentSurface (const ThemeSeeds& seeds, juce::Colour accent, float brightness, float proportion);

/** A darker shade of the background, never below brightness 0.18; opaque. */
juce::Colour sunlightDeepShade (const ThemeSeeds& seeds, float saturationFactor, float darken);

/** A softer shade of the background; opaque. */
juce::Colour sunlightSoftShade (const ThemeSeeds& seeds, float saturationFactor, float darken);

/** The same builders against the theme manager's current seeds. Message thread. */
juce::Colour sunlightSurface (float offset, float proportion, float alpha = 1.0f);
juce::Colour sunlightAccentSurface (juce::Colour accent, float brightness, float proportion);
} // namespace Theme
