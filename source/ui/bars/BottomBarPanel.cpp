#include "ui/bars/BottomBarPanel.h"

BottomBarPanel::BottomBarPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
{
    setName ("BottomBarPanel");
    setCardCached (true);
    setBorderThickness (1.4f);
}

BottomBarPanel::~BottomBarPanel() = default;

// The language menu and the menu popup are not built yet: there is nothing to bring in line.
void BottomBarPanel::syncLanguageFromParameter (bool) {}

void BottomBarPanel::refreshMenuPopupPlacement() {}
