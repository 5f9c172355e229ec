#include "ui/settings/SettingsGeneralPanel.h"

SettingsGeneralPanel::SettingsGeneralPanel (juce::AudioProcessorValueTreeState& p)
    : parameters (p)
{
    setName ("SettingsGeneralPanel");
}

SettingsGeneralPanel::~SettingsGeneralPanel() = default;
