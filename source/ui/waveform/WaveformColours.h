#pragma once

#include "ui/waveform/TimelineColours.h"

/*  The colour-table slots the waveform views paint with, named by role; each is the slot
    holding the role's default colour, so it follows the theme as that slot does. The card
    roles are the timeline's. Message thread. */
namespace WaveformColours
{
using Slot = const Theme::ColourSlot&;
using namespace TimelineColours;

inline Slot plotBackground = Theme::Colours::surfaceBlackV2;
inline Slot gridLine = Theme::Colours::fixedGrey33;
inline Slot gridLabelText = Theme::Colours::textPrimary;
inline Slot axisHoverFill = Theme::Colours::textPrimary;
inline Slot axisHoverLine = Theme::Colours::textPrimary;
inline Slot waveformInputColour = Theme::Colours::secondaryViolet;
inline Slot waveformInputFillEnd = Theme::Colours::secondaryIndigoV6;
inline Slot waveformOutputFill = Theme::Colours::accentPurple;
inline Slot waveformOutputLine = Theme::Colours::accentIndigo;
inline Slot waveformGainReductionFill = Theme::Colours::accentFuchsia;
inline Slot waveformGainReductionLine = Theme::Colours::accentMagenta;
inline Slot markerLabelFill = Theme::Colours::surfaceDeepIndigo;
inline Slot panelBackdrop = Theme::Colours::surfaceBlackV2;
inline Slot panelGlowStart = Theme::Colours::tintViolet;
inline Slot panelGlowEnd = Theme::Colours::tintDeepVioletV2;
inline Slot emblemColour = Theme::Colours::secondaryVioletV2;
inline Slot markerLabelOutline = Theme::Colours::secondaryPurple;

/** A colour with its alpha scaled (rounded, at most 255), as the small cards draw theirs. */
inline juce::Colour scaledAlpha (juce::Colour c, float factor)
{
    return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) c.getAlpha() * factor)));
}

/** The card outline gradient between two corners, each alpha scaled by `alphaScale`. */
inline juce::ColourGradient cardBorderGradient (juce::Rectangle<float> r, float alphaScale = 1.0f)
{
    juce::ColourGradient g (scaledAlpha (panelBorderStart, alphaScale), r.getTopLeft(), scaledAlpha (panelBorderEnd, alphaScale), r.getBottomRight(), false);
    g.addColour (0.08, scaledAlpha (panelBorderHighlight, alphaScale));
    g.addColour (0.87, scaledAlpha (panelBorderShade, alphaScale));
    return g;
}

/** The card fill gradient between two corners, each alpha scaled by `alphaScale`. */
inline juce::ColourGradient cardFillGradient (juce::Rectangle<float> r, float alphaScale = 1.0f)
{
    return juce::ColourGradient (scaledAlpha (panelGradientStart, alphaScale), r.getTopLeft(), scaledAlpha (panelGradientEnd, alphaScale), r.getBottomRight(), false);
}
} // namespace WaveformColours
