#include "ui/foundation/SliderAndComboAttachments.h"

// The framework's holders look the parameter up themselves and stay empty without one.

std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> makeSliderAttachment (
    juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, juce::Slider& slider)
{
    return std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, parameterId, slider);
}

std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> makeComboBoxAttachment (
    juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, juce::ComboBox& comboBox)
{
    return std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (parameters, parameterId, comboBox);
}
