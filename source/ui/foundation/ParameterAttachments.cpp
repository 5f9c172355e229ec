/*
 * Chooses between a live button link and an empty binding, depending on whether the tree knows the
 * parameter.
 */
#include "ui/foundation/ParameterAttachments.h"

#include "ui/foundation/ButtonParameterLink.h"

std::unique_ptr<ParameterBinding> makeButtonAttachment (
    juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, juce::Button& button)
{
    if (auto* parameter = parameters.getParameter (parameterId))
        return std::make_unique<ButtonParameterLink> (*parameter, button, parameters.undoManager);

    // An empty binding spares callers a null check.
    return std::make_unique<ParameterBinding>();
}
