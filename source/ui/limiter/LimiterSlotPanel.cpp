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
}

LimiterSlotPanel::~LimiterSlotPanel() = default;
