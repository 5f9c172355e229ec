/*
 * Gives painting code role names for colour-table slots, so a role can move to another slot here
 * without touching the code that paints. Each name is a reference to an existing slot, not a copy:
 * `get()` reads that slot when called. Code that stores the resulting colour keeps the old one
 * after a theme change and has to fetch it again.
 */
#pragma once

#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/theme/TimelineColourSlots.h"

/*  The colour-table slots the adaptive timeline, its strip and evidence view paint with, named
    by role; each is the slot holding the role's default colour, so it follows the theme as that
    slot does. Message thread. */
namespace TimelineColours
{
using Slot = const Theme::ColourSlot&;

// `TimelineCard` reads these six for its fill and border, scaling the alpha of each.
inline Slot panelGradientStart = WidgetColours::cardFillStart;
inline Slot panelGradientEnd = WidgetColours::cardFillEnd;
inline Slot panelBorderStart = WidgetColours::glassBorderStart;
inline Slot panelBorderEnd = WidgetColours::glassBorderEnd;
// Placed at 0.08 of the border gradient, with the shade at 0.87, between the start and end
// colours.
inline Slot panelBorderHighlight = WidgetColours::glassBorderNear;
inline Slot panelBorderShade = WidgetColours::glassBorderFar;
// Shares its slot with the evidence labels, the slider thumb and the value edit text, so a change
// to that slot moves all four.
inline Slot primaryText = Theme::Colours::textPrimary;
inline Slot softText = Theme::Colours::fixedWhiteA67;
inline Slot faintLine = Theme::Colours::textPrimaryA12;
inline Slot evidenceLabelText = Theme::Colours::textPrimary;
// The five strips of an evidence lane take these five, each from a different slot.
inline Slot evidenceCoverageColour = Theme::Colours::accentPrimary;
inline Slot evidenceRmsAccelColour = Theme::Colours::secondaryTeal;
inline Slot evidenceRmsBendColour = Theme::Colours::accentIndigo;
inline Slot evidenceMomAccelColour = Theme::Colours::primaryOrange;
inline Slot evidenceMomBendColour = Theme::Colours::accentMagenta;
inline Slot laneBRmsColour = Theme::Colours::accentSecondary;
inline Slot laneBMomentaryColour = Theme::Colours::primaryPurpleV9;
// Lane C uses the same two slots as the evidence acceleration strips.
inline Slot laneCRmsColour = Theme::Colours::secondaryTeal;
inline Slot laneCMomentaryColour = Theme::Colours::primaryOrange;
inline Slot phaseRampBand = Theme::Colours::secondaryBlueV2;
inline Slot phaseHoldBand = Theme::Colours::secondaryGreenV2;
inline Slot phaseMonitorBand = Theme::Colours::primaryAmber;
inline Slot phaseBaselineBand = Theme::Colours::primaryViolet;
inline Slot phaseEventColour = Theme::Colours::secondaryBlueV4;
inline Slot peakGateEventColour = Theme::Colours::primaryRed;
inline Slot eventLabelFill = Theme::Colours::surfaceDeepIndigoA85;
inline Slot axisTickColour = Theme::Colours::whiteA45;
inline Slot stripGlowStart = Theme::Colours::accentPrimary;
inline Slot stripGlowEnd = Theme::Colours::accentSecondary;
inline Slot stripGlowOutline = Theme::Colours::primaryPurple;
inline Slot sliderTrackColour = Theme::Colours::textPrimaryA18;
inline Slot sliderFillColour = Theme::Colours::fixedAccentA70;
inline Slot sliderCentreMarkColour = Theme::Colours::textPrimaryA40;
inline Slot sliderBelowCentreColour = Theme::Colours::accentIndigoA85;
inline Slot sliderThumbColour = Theme::Colours::textPrimary;
inline Slot sliderThumbCore = Theme::Colours::accentPrimary;
inline Slot valueEditText = Theme::Colours::textPrimary;
inline Slot valueEditFill = Theme::Colours::surfaceBlackA65;
inline Slot valueEditOutline = Theme::Colours::accentPrimaryA75;
inline Slot waitingTextColour = Theme::Colours::textSecondary;
} // namespace TimelineColours
