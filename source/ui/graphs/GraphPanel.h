#pragma once

#include "ui/graphs/layout/GraphLayout.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/theme/ThemeRefreshable.h"

/** The tiled graph panel: the graphs main view ("nav1_button", the full layout) and the
    inspector's inner panel ("graph_inspector_active", the split layout). The card stands in
    its place until the tiles exist. Message thread only. */
class GraphPanel : public RoundedPanelBase,
                   public Theme::ThemeRefreshable
{
public:
    GraphPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor,
        juce::String activeParameterId, GraphLayout::PanelMode mode);
    ~GraphPanel() override;

    const juce::String& getActiveParameterId() const noexcept { return activeParameterId; }
    GraphLayout::PanelMode getPanelMode() const noexcept { return mode; }

    void refreshTheme() override;

private:
    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    const juce::String activeParameterId;
    const GraphLayout::PanelMode mode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphPanel)
};
