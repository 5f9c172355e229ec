#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The closed half-disc of the polar displays: from the left end of the baseline over the top
    in 48 steps to the right end, closed along the baseline. */
juce::Path makeHalfDiscPath (float centreX, float centreY, float radius);

/** The static art under and over the polar sample and polar level views, shared by both: a
    half-disc of radius R whose baseline centre is (centreX, centreY). Message thread (reads the
    colour table). */
namespace HalfDiscArt
{
/** Gradient fill, four rings, five spokes and the baseline, clipped to the half-disc. */
void paintBackground (juce::Graphics& g, float centreX, float centreY, float radius);

/** The lower inner shade, the rim's shadow and the rim. */
void paintOverlay (juce::Graphics& g, float centreX, float centreY, float radius);

/** The colour hash the two layers are keyed by. */
juce::uint32 colourHash() noexcept;
} // namespace HalfDiscArt
