/*
 * Fits one graph panel in split mode inside a rounded card and passes size and theme changes on to
 * it.
 */
#include "ui/graphs/GraphInspectorPanel.h"

GraphInspectorPanel::GraphInspectorPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor)
    : RoundedPanelBase (15.0f)
{
    setName ("GraphInspectorPanel");
    setCardCached (true);
    setBorderThickness (1.4f);

    graphPanel = std::make_unique<GraphPanel> (parameters, processor, "graph_inspector_active", GraphLayout::PanelMode::split);
    addAndMakeVisible (*graphPanel);
    graphPanel->refreshTheme();
    repaint();
}

GraphInspectorPanel::~GraphInspectorPanel()
{
    graphPanel.reset();
}

void GraphInspectorPanel::clearActive()
{
    if (relayoutPending == 0)
        return;

    relayoutPending = 0;
    resized();
    repaint();
}

void GraphInspectorPanel::resized()
{
    // The margin is 5 pixels a side, so a 300 by 200 card gives the panel 290 by 190; below 10
    // pixels the size stops at 0.
    graphPanel->setBounds (5, 5, juce::jmax (0, getWidth() - 10), juce::jmax (0, getHeight() - 10));
}

void GraphInspectorPanel::refreshTheme()
{
    graphPanel->refreshTheme();
    repaint();
}
