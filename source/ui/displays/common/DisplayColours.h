#pragma once

#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/theme/ThemeColours.h"

/*  The colour-table slots the analysis displays paint with, named by role. Each name refers to
    the slot that holds the role's colour under the default theme, so reading one at paint time
    follows the theme. Message thread, like the slots themselves.
*/
namespace DisplayColours
{
using Slot = const Theme::ColourSlot&;

inline Slot textPrimary = Theme::Colours::textPrimary;
inline Slot meterCaptionText = Theme::Colours::textSecondary;
inline Slot windowBackground = Theme::Colours::surfaceDeepIndigoV3;
inline Slot scopeBackground = Theme::Colours::surfaceBlackV2;
inline Slot scopeGrid = Theme::Colours::surfaceGrey33;
inline Slot scopeTrace = Theme::Colours::secondaryIndigo;
inline Slot scopeAccent = Theme::Colours::accentPrimary;
inline Slot graphGridLine = Theme::Colours::fixedGrey33;
inline Slot graphAxisLabel = Theme::Colours::textOnOverlay;

// A slider row's value label while it is edited.
inline Slot valueEditText = Theme::Colours::textOnOverlay;
inline Slot valueEditBackground = Theme::Colours::surfaceBlackA65;
inline Slot valueEditOutline = Theme::Colours::accentPrimaryA75;

// The thin view-control sliders.
inline Slot sliderTrack = Theme::Colours::textPrimaryA18;
inline Slot sliderCentreTick = Theme::Colours::textPrimaryA40;
inline Slot sliderFillPositive = Theme::Colours::accentPrimaryA70;
inline Slot sliderFillNegative = Theme::Colours::accentIndigoA85;
inline Slot sliderThumbRing = Theme::Colours::textPrimary;
inline Slot sliderThumbCore = Theme::Colours::accentPrimary;

// Floating control panels and plot frames: the cards' fill and the glass rim.
inline Slot controlPanelFillStart = WidgetColours::cardFillStart;
inline Slot controlPanelFillEnd = WidgetColours::cardFillEnd;
inline Slot graphBorderStart = WidgetColours::glassBorderStart;
inline Slot graphBorderHighlight = WidgetColours::glassBorderNear;
inline Slot graphBorderMid = WidgetColours::glassBorderFar;
inline Slot graphBorderEnd = WidgetColours::glassBorderEnd;

/** The colour with its alpha multiplied by factor: min(255, round(alpha x factor)), 0 for a
    factor at most 0. */
inline juce::Colour withAlphaScaled (juce::Colour colour, float factor) noexcept
{
    if (factor <= 0.0f)
        return colour.withAlpha ((juce::uint8) 0);

    const auto a = juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * factor));
    return colour.withAlpha ((juce::uint8) a);
}
} // namespace DisplayColours
