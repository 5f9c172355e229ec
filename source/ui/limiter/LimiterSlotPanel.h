#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"

class DynamicBackgroundContainer;

/** The limiter column, the main view of the limiter route: the limiter's power and section
    toggles around the control panel. The card stands in its place until they exist.
    Message thread only. */
class LimiterSlotPanel : public RoundedPanelBase
{
public:
    LimiterSlotPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor,
        DynamicBackgroundContainer* background);
    ~LimiterSlotPanel() override;

    /** The control panel's width in px, which the editor's minimum width allows for. */
    int getControlPanelWidth() const noexcept { return defaultControlPanelWidth; }

    static constexpr int defaultControlPanelWidth = 330;

private:
    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    DynamicBackgroundContainer* background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimiterSlotPanel)
};
