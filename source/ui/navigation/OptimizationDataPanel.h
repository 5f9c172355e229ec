#pragma once

#include "processor/YSRALimiterAudioProcessor.h"

#include <functional>

/** The optimisation data drawer's page: DSP load, latency and audio health in detail.
    An empty page until its sections exist. Message thread only. */
class OptimizationDataPanel : public juce::Component
{
public:
    OptimizationDataPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~OptimizationDataPanel() override;

    /** Brings the figures up to date before the drawer slides in. */
    void prepareToShow();

    /** Run by the page's close control. */
    std::function<void()> onCloseRequested;

private:
    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptimizationDataPanel)
};
