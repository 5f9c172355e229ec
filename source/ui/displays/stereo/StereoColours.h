#pragma once

#include "ui/displays/common/DisplayColours.h"

/*  The colour-table slots the stereo-field displays paint with, named by role; each is the slot
    holding the role's default colour, so it follows the theme as that slot does. Message
    thread. The roles every display shares are DisplayColours'. */
namespace StereoColours
{
using Slot = const Theme::ColourSlot&;

inline Slot textPrimary = DisplayColours::textPrimary;
inline Slot meterCaptionText = DisplayColours::meterCaptionText;
inline Slot scopeBackground = DisplayColours::scopeBackground;
inline Slot scopeGrid = DisplayColours::scopeGrid;
inline Slot scopeTrace = DisplayColours::scopeTrace;
inline Slot scopeAccent = DisplayColours::scopeAccent;
inline Slot polarLevelAccent = Theme::Colours::accentPrimary;
inline Slot polarityScale = Theme::Colours::surfaceGrey33;
inline Slot balanceScale = Theme::Colours::surfaceGrey33;
inline Slot polarityMarker = Theme::Colours::secondaryIndigo;
inline Slot balanceMarker = Theme::Colours::secondaryIndigo;
inline Slot buttonTextOn = Theme::Colours::accentPrimary;
inline Slot pillOutline = Theme::Colours::fixedGrey60;

/** Pill buttons have no fill, off or on. */
inline const juce::Colour buttonFill { 0x00000000u };

/** The cached art's key: products of the ARGB words modulo 2^32 joined by XOR. */
inline juce::uint32 scopeColourHash() noexcept
{
    return scopeBackground.getARGB() ^ (juce::uint32) (scopeGrid.getARGB() * 0x9E3779B1u) ^ (juce::uint32) (scopeTrace.getARGB() * 0x9E37u);
}

/** An alpha given as a fraction, as a byte: 0 at or below 0, 255 at or above 1. */
inline juce::uint8 alphaByte (float fraction) noexcept
{
    if (! (fraction > 0.0f))
        return 0;
    if (fraction >= 1.0f)
        return 255;
    return (juce::uint8) juce::roundToInt (fraction * 255.0f);
}
} // namespace StereoColours
