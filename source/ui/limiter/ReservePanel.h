#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"

#include <functional>

/** The test column: an off-line test tone through the engine and the limiter's answer.
    The card stands in its place until its controls exist. Message thread only. */
class ReservePanel : public RoundedPanelBase
{
public:
    ReservePanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~ReservePanel() override;

    /** Run by the panel's close control (the editor closes the test column). */
    std::function<void()> onCloseRequested;

private:
    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReservePanel)
};
