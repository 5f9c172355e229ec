#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A processor with nothing but a parameter tree: a lock switch, an on/off switch and a
    choice, for widgets attached to parameters. */
class ParameterHost : public juce::AudioProcessor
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

    const juce::String getName() const override { return "ParameterHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState state;
};
