#include "ui/navigation/OptimizationDataPanel.h"

OptimizationDataPanel::OptimizationDataPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : parameters (p)
    , processor (proc)
{
    setName ("OptimizationDataPanel");
}

OptimizationDataPanel::~OptimizationDataPanel() = default;

// No figures are shown yet.
void OptimizationDataPanel::prepareToShow() {}
