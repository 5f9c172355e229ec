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

    /** Re-reads the figures now (the drawer asks as it opens); counted until readouts exist. */
    void updateMetrics();
    int getMetricsUpdateCount() const noexcept { return metricsUpdates; }
    /** Re-reads the texts of the current language; nothing to re-read yet. */
    void localeChanged();

private:
    int metricsUpdates = 0;

    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptimizationPanel)
};
