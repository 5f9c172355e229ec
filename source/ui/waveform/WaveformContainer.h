#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"

/** The waveform history with its transport and the adaptive-gain timeline: the main view of
    the input route. The card stands in its place until the views exist. Message thread only. */
class WaveformContainer : public RoundedPanelBase
{
public:
    WaveformContainer (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~WaveformContainer() override;

    /** Shows the waveform with the adaptive-gain timeline (the input route opens). */
    void switchWaveformOn();
    /** Puts the transport back to its start (the input route's card goes off). */
    void resetTransport();

    bool isWaveformOn() const noexcept { return waveformOn; }

private:
    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    bool waveformOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformContainer)
};
