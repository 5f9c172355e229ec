#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Seven UTF-8 texts in language order "en", "ru", "jp", "pt", "de", "es", "fr"; an entry may
    be null, entry 0 is the default. */
using LocalisedTextTable = const char* const[7];

/** The value of "current_language" rounded to the nearest integer; 0 when the tree has no such
    integer parameter. Not clamped. Any thread. */
int getCurrentLanguageIndex (juce::AudioProcessorValueTreeState& parameters);

/** Sets "current_language" to index / 6 (normalised) with host notification for an index of
    0 to 6; any other index, or a missing parameter, does nothing. Message thread. */
void setCurrentLanguageIndex (juce::AudioProcessorValueTreeState& parameters, int index);

/** The entry of the current language; entry 0 when the index is outside 0 to 6 or the entry is
    null; "FALLBACK" when entry 0 is null too. */
juce::String pickLocalisedText (LocalisedTextTable& texts, juce::AudioProcessorValueTreeState& parameters);

/** Tree-first spelling of pickLocalisedText. */
juce::String pickLocalisedText (juce::AudioProcessorValueTreeState& parameters, LocalisedTextTable& texts);

/** Like pickLocalisedText, with "No tooltip available" as the last resort. */
juce::String getLocalizedTooltip (LocalisedTextTable& texts, juce::AudioProcessorValueTreeState& parameters);
