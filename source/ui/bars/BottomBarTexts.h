#pragma once

#include "ui/foundation/LanguageSelection.h"

#include <juce_core/juce_core.h>

/*  The bottom bar's and bottom menu's built-in texts in the seven interface languages (en, ru,
    jp, pt, de, es, fr), picked by "current_language". */
namespace BottomBarTexts
{
/** The menu's captions. */
extern LocalisedTextTable menuCaption, closeCaption, dataCaption, accountCaption, colorCaption, manualCaption;
extern LocalisedTextTable dataTooltip, accountTooltip;
/** The globe button. */
extern LocalisedTextTable languageTooltip;

/** Each language in its own name ("DEUTSCH (DE)"); an unknown code upper-cased. */
juce::String languageLabelFor (const juce::String& code);
} // namespace BottomBarTexts
