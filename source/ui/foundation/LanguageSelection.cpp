/*
 * Turns the integer parameter "current_language" into a table index and back, and picks the
 * matching text from a seven-entry table. The public pickers share one fallback chain and differ
 * just in argument order or last-resort text. Nothing is cached, so each call reads the parameter
 * afresh.
 */
#include "ui/foundation/LanguageSelection.h"

namespace
{
constexpr const char* languageParameterId = "current_language";
constexpr int numLanguages = 7;

juce::AudioParameterInt* findLanguageParameter (juce::AudioProcessorValueTreeState& parameters)
{
    return dynamic_cast<juce::AudioParameterInt*> (parameters.getParameter (languageParameterId));
}

juce::String pick (LocalisedTextTable& texts, juce::AudioProcessorValueTreeState& parameters, const char* lastResort)
{
    auto index = getCurrentLanguageIndex (parameters);

    if (index < 0 || index >= numLanguages)
        index = 0;

    // Table entries are UTF-8, so they need fromUTF8; the last resort is plain ASCII and converts
    // directly.
    if (texts[index] != nullptr)
        return juce::String::fromUTF8 (texts[index]);

    if (texts[0] != nullptr)
        return juce::String::fromUTF8 (texts[0]);

    return lastResort;
}
} // namespace

int getCurrentLanguageIndex (juce::AudioProcessorValueTreeState& parameters)
{
    if (auto* p = findLanguageParameter (parameters))
        return juce::roundToInt ((float) p->get());

    return 0;
}

void setCurrentLanguageIndex (juce::AudioProcessorValueTreeState& parameters, int index)
{
    if (index < 0 || index >= numLanguages)
        return;

    // Dividing by 6 spreads the seven indexes over 0 to 1: index 3 gives 0.5, which a range of 0
    // to 6 maps back to 3.
    if (auto* p = findLanguageParameter (parameters))
        p->setValueNotifyingHost ((float) index / (float) (numLanguages - 1));
}

juce::String pickLocalisedText (LocalisedTextTable& texts, juce::AudioProcessorValueTreeState& parameters)
{
    return pick (texts, parameters, "FALLBACK");
}

juce::String pickLocalisedText (juce::AudioProcessorValueTreeState& parameters, LocalisedTextTable& texts)
{
    return pick (texts, parameters, "FALLBACK");
}

juce::String getLocalizedTooltip (LocalisedTextTable& texts, juce::AudioProcessorValueTreeState& parameters)
{
    return pick (texts, parameters, "No tooltip available");
}
