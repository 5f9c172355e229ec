#pragma once

#include "ui/foundation/ParameterBinding.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Binds a slider to the parameter of that id, both ways (see SliderParameterLink): the slider
    takes the parameter's range, step, skew, value texts, default and value at once, and user
    changes are written as gestures.

    Never null. When the tree has no parameter of that id the holder is empty and the slider
    keeps its own range and value. The holder must be destroyed before the slider. Message
    thread, or a thread holding the message-manager lock.
*/
std::unique_ptr<ParameterBinding> makeSliderAttachment (
    juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, juce::Slider& slider);

/** Binds a combo box to the parameter of that id, both ways (see ComboBoxParameterLink): item
    index i of n stands for the normalised value i / (n - 1). On creation the box selects the
    parameter's item with a synchronous change notification when that differs from its
    selection.

    Never null; empty for a missing parameter (the box keeps its selection). The holder must be
    destroyed before the box. Message thread, or a thread holding the message-manager lock.
*/
std::unique_ptr<ParameterBinding> makeComboBoxAttachment (
    juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, juce::ComboBox& comboBox);
