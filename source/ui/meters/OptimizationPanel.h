#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"

/** The optimisation strip: DSP load, latency and audio health at a glance. The editor keeps it
    hidden (its figures live in the optimisation data drawer); the card stands in its place
    until its readouts exist. Message thread only. */
class OptimizationPanel : public RoundedPanelBase
{
public:
    OptimizationPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~OptimizationPanel() override;

private:
    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptimizationPanel)
};
