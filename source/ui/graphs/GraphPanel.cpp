#include "ui/graphs/GraphPanel.h"

GraphPanel::GraphPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc, juce::String activeId,
    GraphLayout::PanelMode panelMode)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
    , activeParameterId (std::move (activeId))
    , mode (panelMode)
{
    setName ("GraphPanel");
    setCardCached (true);
    setBorderThickness (1.4f);
}

GraphPanel::~GraphPanel() = default;

void GraphPanel::refreshTheme()
{
    repaint();
}
