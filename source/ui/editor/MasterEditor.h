#pragma once

#include "processor/YSRALimiterAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The editor a host receives.

    A plain placeholder until the editor shell lands: it shows the product name over a
    neutral background at the editor's default size.
*/
class MasterEditor : public juce::AudioProcessorEditor
{
public:
    explicit MasterEditor (YSRALimiterAudioProcessor& processor);
    ~MasterEditor() override = default;

    void paint (juce::Graphics& g) override;

private:
    // The displays' rings are fed while the editor is open.
    YSRALimiterAudioProcessor::DisplayConsumer displayConsumer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterEditor)
};
