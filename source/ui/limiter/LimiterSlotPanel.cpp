#include "ui/limiter/LimiterSlotPanel.h"

LimiterSlotPanel::LimiterSlotPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc,
    DynamicBackgroundContainer* backgroundToUse)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
    , background (backgroundToUse)
{
    setName ("LimiterSlotPanel");
    setCardCached (true);
    setBorderThickness (1.4f);

    controlPanel = std::make_unique<ControlPanel> (parameters, processor, background);
    addAndMakeVisible (*controlPanel);
}

LimiterSlotPanel::~LimiterSlotPanel() = default;

void LimiterSlotPanel::resized()
{
    const auto header = juce::jmin (getHeight(), headerHeight);
    controlPanel->setBounds (0, header, getWidth(), getHeight() - header);
}
