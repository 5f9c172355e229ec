#pragma once

#include "ui/graphs/GraphPanel.h"

#include <memory>

/** The right column's card: a second graph panel in the split layout, working while
    "graph_inspector_active" is on (the editor keeps that parameter equal to the card's
    visibility). Message thread only. */
class GraphInspectorPanel : public RoundedPanelBase,
                            public Theme::ThemeRefreshable
{
public:
    GraphInspectorPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~GraphInspectorPanel() override;

    /** Runs a pending re-layout; the editor calls it whenever it lays the card out. */
    void clearActive();

    GraphPanel& getGraphPanel() noexcept { return *graphPanel; }

    void resized() override;
    void refreshTheme() override;

private:
    std::unique_ptr<GraphPanel> graphPanel;
    juce::int32 relayoutPending = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphInspectorPanel)
};
