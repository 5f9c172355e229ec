#include "ui/meters/OptimizationPanel.h"

OptimizationPanel::OptimizationPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
{
    setName ("OptimizationPanel");
    setCardCached (true);
    setBorderThickness (1.4f);
}

OptimizationPanel::~OptimizationPanel() = default;

void OptimizationPanel::updateMetrics()
{
    ++metricsUpdates;
    repaint();
}

void OptimizationPanel::localeChanged() {}
