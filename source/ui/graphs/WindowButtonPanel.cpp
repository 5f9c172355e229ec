#include "ui/graphs/WindowButtonPanel.h"

WindowButtonPanel::WindowButtonPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : parameters (p)
    , processor (proc)
{
    setName ("WindowButtonPanel");
}

WindowButtonPanel::~WindowButtonPanel() = default;

void WindowButtonPanel::hidePopup()
{
    popupOpen = false;
}

void WindowButtonPanel::positionPopup() {}
