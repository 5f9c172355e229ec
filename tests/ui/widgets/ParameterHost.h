#pragma once

#include "support/BareProcessor.h"

/** A processor with nothing but a parameter tree: a lock switch, an on/off switch, a choice
    and a time in milliseconds, for widgets attached to parameters. */
class ParameterHost : public BareProcessor
{
public:
    ParameterHost()
        : state (*this, nullptr, "Parameters", makeLayout())
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "input_lock", 1 }, "Input lock", false));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "multiband", 1 }, "Multiband", false));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "backgroundStyle", 1 }, "Background style",
            juce::StringArray { "Plain", "Waves", "Grid", "Hero" }, 0));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "attack", 1 }, "Attack",
            juce::NormalisableRange<float> (0.1f, 100.0f, 0.1f), 10.0f));
        return layout;
    }

    /** Sets a parameter as a host does, from its normalised value. */
    void automate (const juce::String& id, float normalised)
    {
        auto* p = state.getParameter (id);
        p->beginChangeGesture();
        p->setValueNotifyingHost (normalised);
        p->endChangeGesture();
    }

    float value (const juce::String& id) { return state.getParameter (id)->getValue(); }

    juce::AudioProcessorValueTreeState state;
};
