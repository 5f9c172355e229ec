#include "ui/bars/TopBarPanel.h"

TopBarPanel::TopBarPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
{
    setName ("TopBarPanel");
    setCardCached (true);
    setBorderThickness (1.4f);
}

TopBarPanel::~TopBarPanel() = default;

void TopBarPanel::setAudioSettingsButtonToggled (bool shouldBeOn)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<TopBarPanel> (this), shouldBeOn]
            {
                if (auto* bar = safe.getComponent())
                    bar->setAudioSettingsButtonToggled (shouldBeOn); });
        return;
    }

    audioSettingsButtonOn = shouldBeOn;
}
