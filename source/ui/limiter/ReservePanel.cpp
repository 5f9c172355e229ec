#include "ui/limiter/ReservePanel.h"

ReservePanel::ReservePanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
{
    setName ("ReservePanel");
    setCardCached (true);
    setBorderThickness (1.4f);
}

ReservePanel::~ReservePanel() = default;
