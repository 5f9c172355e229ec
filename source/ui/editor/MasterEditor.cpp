#include "ui/editor/MasterEditor.h"

#include "processor/YSRALimiterAudioProcessor.h"

MasterEditor::MasterEditor (YSRALimiterAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor)
    , displayConsumer (processor)
{
    setSize (760, 650);
}

void MasterEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15171c));
    g.setColour (juce::Colours::white);
    g.setFont (24.0f);
    g.drawFittedText ("Korvane Limiter", getLocalBounds(), juce::Justification::centred, 1);
}

// Defined with the editor, so that the processor's own files need no editor header.
juce::AudioProcessorEditor* YSRALimiterAudioProcessor::createEditor() { return new MasterEditor (*this); }
