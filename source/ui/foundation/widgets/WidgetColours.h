#pragma once

#include "ui/theme/ThemeColours.h"

/*  The colour-table slots the shared widgets paint with, named by what they colour.

    Every name is a reference to a slot of Theme::Colours, so reading one at paint time follows
    the theme exactly as reading the slot does. Several roles share one slot where the table
    holds one colour for them. Message thread, like the slots themselves.
*/
namespace WidgetColours
{
using Slot = const Theme::ColourSlot&;

// Theme colours by role.
inline Slot text = Theme::Colours::textPrimary;
inline Slot primaryAccent = Theme::Colours::accentPrimary;
inline Slot secondaryAccent = Theme::Colours::accentSecondary;
inline Slot highlightAccent = Theme::Colours::primaryPurple;
inline Slot blackBase = Theme::Colours::surfaceBlack;
inline Slot darkBase = Theme::Colours::backgroundDeep;
inline Slot midGrey = Theme::Colours::fixedGrey60;
inline Slot lightGrey = Theme::Colours::textSecondary;
inline Slot paleGrey = Theme::Colours::textSoft;
inline Slot dimmedWhite = Theme::Colours::textMuted;
inline Slot pointerBlack = Theme::Colours::surfaceDeepIndigo;
inline Slot nearBlack = Theme::Colours::surfaceBlackV2;
inline Slot deepPurple = Theme::Colours::secondaryIndigo;
inline Slot grey = Theme::Colours::surfaceGrey33;

// Cards and glass.
inline Slot cardFillStart = Theme::Colours::panelTintA34;
inline Slot cardFillEnd = Theme::Colours::tintDeepVioletA48;
inline Slot glassBorderStart = Theme::Colours::secondaryLilacA52; // at 0
inline Slot glassBorderNear = Theme::Colours::fixedGrey86A60; // at 0.08
inline Slot glassBorderFar = Theme::Colours::fixedGrey45A70; // at 0.87
inline Slot glassBorderEnd = Theme::Colours::secondaryIndigoA96; // at 1
inline Slot backingStart = Theme::Colours::backingPanelTintA34;
inline Slot backingEnd = Theme::Colours::backingTintDeepVioletA48;
inline Slot nestedBackingStart = Theme::Colours::stackedBackingPanelTintA34;
inline Slot nestedBackingEnd = Theme::Colours::stackedBackingTintDeepVioletA48;

// Buttons and toggles.
inline Slot buttonBase = Theme::Colours::backgroundDeep;
inline Slot onGradientStart = Theme::Colours::accentPrimaryA85;
inline Slot onGradientEnd = Theme::Colours::accentPrimaryBrightA75;
inline Slot pillHoverStart = Theme::Colours::accentPrimaryA75V2;
inline Slot pillHoverEnd = Theme::Colours::accentPrimaryBrightA65;
inline Slot roundHoverStart = Theme::Colours::accentPrimaryA50;
inline Slot roundHoverEnd = Theme::Colours::accentPrimaryBrightA40;
inline Slot borderOffStart = Theme::Colours::accentSecondary;
inline Slot borderOffEnd = Theme::Colours::accentPrimaryV2;
inline Slot borderOnStart = Theme::Colours::secondaryPurpleV3;
inline Slot borderOnEnd = Theme::Colours::secondaryIndigoV3;
inline Slot switchHoverRingStart = Theme::Colours::accentSecondaryBright;
inline Slot switchHoverRingEnd = Theme::Colours::primaryPurpleV5;
inline Slot buttonText = Theme::Colours::textPrimary;
inline Slot accentText = Theme::Colours::accentPrimary;
inline Slot icon = Theme::Colours::textPrimary;
inline Slot pressedOverlay = Theme::Colours::blackA20;
inline Slot hoverOverlay = Theme::Colours::textPrimaryA10;
inline Slot lockedPadlock = Theme::Colours::accentPrimaryA85V2;
inline Slot clear = Theme::Colours::transparent;

// Knobs.
inline Slot knobTrack = Theme::Colours::fixedGrey60A30;
inline Slot knobValueArc = Theme::Colours::accentPrimaryA85V2;
inline Slot knobBipolarArc = Theme::Colours::accentIndigoA85;
inline Slot knobPointer = Theme::Colours::surfaceDeepIndigoV5;
inline Slot knobReadoutText = Theme::Colours::textPrimary;
inline Slot knobCaptionText = Theme::Colours::textPrimary;
inline Slot knobReadoutBackground = Theme::Colours::transparent;
inline Slot knobReadoutOutline = Theme::Colours::transparent;
inline Slot knobCaptionBackground = Theme::Colours::transparent;

// Drop-downs and popup menus.
inline Slot popupBackground = Theme::Colours::surfaceDeepIndigoV4;
inline Slot popupItemBackground = Theme::Colours::surfaceDeepIndigoA55;
inline Slot popupHighlight = Theme::Colours::accentPrimary;
inline Slot separatorDark = Theme::Colours::blackA20;
inline Slot separatorLight = Theme::Colours::whiteA40;
inline Slot popupText = Theme::Colours::textPrimary;
inline Slot popupInactiveText = Theme::Colours::textPrimaryA50;
inline Slot dropDownChevron = Theme::Colours::textPrimary;
inline Slot dropDownEditorBackground = Theme::Colours::transparentV2;
inline Slot dropDownEditorOutline = Theme::Colours::transparentV2;
inline Slot dropDownOverlay = Theme::Colours::tintDeepVioletA40;
inline Slot dropDownInnerStroke = Theme::Colours::textPrimaryA30;
inline Slot dropDownCaption = Theme::Colours::textSoft;

// Frosted card and dialogs.
inline Slot frameBorderStart = Theme::Colours::accentSecondary; // three-stop border, at 0
inline Slot frameBorderMiddle = Theme::Colours::accentViolet; // at 0.5
inline Slot frameBorderEnd = Theme::Colours::primaryPurple; // at 1
inline Slot glowCentre = Theme::Colours::accentVioletA19;
inline Slot glowEdge = Theme::Colours::accentVioletA0;
inline Slot dialogPillFill = Theme::Colours::backgroundDeepV2;
inline Slot dialogPillOutlineStart = Theme::Colours::accentSecondary;
inline Slot dialogPillOutlineEnd = Theme::Colours::primaryPurple;
inline Slot frostedTint = Theme::Colours::fixedBlackA40;
inline Slot frostedFallback = Theme::Colours::background;
inline Slot frostedStrongFallbackDark = Theme::Colours::fixedBlackA85;

// Tables.
inline Slot tableHeaderFill = Theme::Colours::whiteA4;
inline Slot tableHeaderLine = Theme::Colours::textPrimaryA10;

// The opaque black that icon recolouring replaces.
inline Slot iconBlack = Theme::Colours::fixedBlack;

/** The border gradient of cards, drop-downs and popups from one corner to the other. */
juce::ColourGradient makeGlassBorderGradient (juce::Point<float> from, juce::Point<float> to);

/** A two-colour linear gradient between two points. */
juce::ColourGradient makeLinearGradient (juce::Colour from, juce::Point<float> start, juce::Colour to, juce::Point<float> end);
} // namespace WidgetColours
