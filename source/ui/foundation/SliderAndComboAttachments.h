#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Binds a slider to the parameter of that id, both ways: the slider takes the parameter's
    range, step, skew, value texts and default, and user changes are written as gestures.

    Never null. When the tree has no parameter of that id the holder is empty and the slider
    keeps its own range and value. The holder must be destroyed before the slider. Message thread.
*/
std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> makeSliderAttachment (
    juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, juce::Slider& slider);

/** Binds a combo box to the parameter of that id, both ways: item index i of n stands for the
    normalised value i / (n - 1). On creation the box selects the parameter's item with a
    synchronous change notification when that differs from its selection.

    Never null; empty for a missing parameter (the box keeps its selection). The holder must be
    destroyed before the box. Message thread.
*/
std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> makeComboBoxAttachment (
    juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, juce::ComboBox& comboBox);
