/*
 * Looks a parameter up by id and returns either a live two-way link or an empty base holder, so
 * callers need no null check.
 */
#include "ui/foundation/SliderAndComboAttachments.h"

#include "ui/foundation/ComboBoxParameterLink.h"
#include "ui/foundation/SliderParameterLink.h"

std::unique_ptr<ParameterBinding> makeSliderAttachment (
    juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, juce::Slider& slider)
{
    if (auto* parameter = parameters.getParameter (parameterId))
        return std::make_unique<SliderParameterLink> (*parameter, slider, parameters.undoManager);

    return std::make_unique<ParameterBinding>();
}

std::unique_ptr<ParameterBinding> makeComboBoxAttachment (
    juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, juce::ComboBox& comboBox)
{
    // An unknown id skips the link altogether, so the box gets no listener and no selection
    // change.
    if (auto* parameter = parameters.getParameter (parameterId))
        return std::make_unique<ComboBoxParameterLink> (*parameter, comboBox, parameters.undoManager);

    return std::make_unique<ParameterBinding>();
}
