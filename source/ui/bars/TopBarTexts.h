#pragma once

#include "ui/foundation/LanguageSelection.h"

/*  The top bar's built-in texts in the seven interface languages (en, ru, jp, pt, de, es, fr),
    picked by "current_language". */
namespace TopBarTexts
{
extern LocalisedTextTable bypassName, presetName;
extern LocalisedTextTable bypassTooltip, presetTooltip;
/** The slot bar: A to D share one text; then copy, undo and redo. */
extern LocalisedTextTable slotTooltip, copyTooltip, undoTooltip, redoTooltip;
/** The preset control's category arrow (and the hidden drop-down), previous and next arrows. */
extern LocalisedTextTable categoryTooltip, previousTooltip, nextTooltip;
} // namespace TopBarTexts
