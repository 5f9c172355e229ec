#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/limiter/ControlPanel.h"

#include <memory>

class DynamicBackgroundContainer;

/** The limiter column, the main view of the limiter route: the limiter's power and section
    toggles over the control panel. For now it only hosts the control panel under the strip
    kept for that header. Message thread only. */
class LimiterSlotPanel : public RoundedPanelBase
{
public:
    LimiterSlotPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor,
        DynamicBackgroundContainer* background);
    ~LimiterSlotPanel() override;

    /** The control panel's width in px, which the editor's minimum width allows for. */
    int getControlPanelWidth() const noexcept { return defaultControlPanelWidth; }

    static constexpr int defaultControlPanelWidth = 330;
    /** The strip above the control panel that the header's toggles will take. */
    static constexpr int headerHeight = 40;

    ControlPanel& getControlPanel() noexcept { return *controlPanel; }

    void resized() override;

private:
    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    DynamicBackgroundContainer* background;
    std::unique_ptr<ControlPanel> controlPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimiterSlotPanel)
};
