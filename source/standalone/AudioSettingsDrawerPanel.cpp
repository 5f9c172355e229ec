#include "standalone/AudioSettingsDrawerPanel.h"

AudioSettingsDrawerPanel::AudioSettingsDrawerPanel (juce::AudioProcessorValueTreeState& p)
    : parameters (p)
{
    setName ("AudioSettingsDrawerPanel");
}

AudioSettingsDrawerPanel::~AudioSettingsDrawerPanel() = default;

void AudioSettingsDrawerPanel::prepareToShow()
{
    preparedToShow = true;
}

void AudioSettingsDrawerPanel::prepareToHide()
{
    preparedToShow = false;
}
