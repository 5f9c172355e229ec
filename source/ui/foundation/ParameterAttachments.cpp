#include "ui/foundation/ParameterAttachments.h"

std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> makeButtonAttachment (
    juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, juce::Button& button)
{
    // The framework's holder finds the parameter itself and stays empty without one.
    return std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, parameterId, button);
}
