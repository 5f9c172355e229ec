/*
 * Makes the drawer's text tables available by name to the code that fills its cards, while their
 * contents are defined once in the matching source file.
 */
#pragma once

#include "ui/foundation/LanguageSelection.h"

/** The general settings drawer's own texts, in the language order of LocalisedTextTable. */
namespace SettingsGeneralTexts
{
// Declarations only: a table added here needs a definition there, or its first use fails to link.
extern LocalisedTextTable volumeSliderTitle, volumeSliderOn, volumeSliderOff, volumeSliderDescription, volumeSliderTooltip;
extern LocalisedTextTable graphLayoutTitle, graphLayoutLastUsed, graphLayoutEmpty, graphLayoutDescription, graphLayoutTooltip;
extern LocalisedTextTable bufferDefenseTitle, bufferDefenseOff, bufferDefenseOn, bufferDefenseDescription, bufferDefenseTooltip;
extern LocalisedTextTable animationTitle, animationPlaying, animationPaused, animationDescription, animationTooltip;
extern LocalisedTextTable resetButton, resetTooltip, resetDescription;
extern LocalisedTextTable resetNone, resetMin, resetMed, resetFull;
extern LocalisedTextTable preferencesHeading, systemHeading, closeTooltip;
} // namespace SettingsGeneralTexts
