#include "ui/presets/PresetPanel.h"

#include "ui/foundation/widgets/UpperCaseText.h"
#include "ui/theme/ThemeColours.h"

PresetPanel::PresetPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
{
    setName ("PresetPanel");
    setBorderThickness (1.4f);
    setCardCached (true);
    LocaleManager::getInstance().addListener (this);
    localeChanged();
}

PresetPanel::~PresetPanel()
{
    LocaleManager::getInstance().removeListener (this);
}

void PresetPanel::resetToHidden()
{
    shown = false;
    setVisible (false);
}

void PresetPanel::showAnimated()
{
    shown = true;
    setVisible (true);
}

void PresetPanel::hideAnimated()
{
    shown = false;
}

void PresetPanel::paintContent (juce::Graphics& g)
{
    g.setColour (Theme::Colours::textPrimary);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawFittedText (title, getLocalBounds().reduced (20, 12).removeFromTop (30), juce::Justification::centredLeft, 1);
}

void PresetPanel::localeChanged()
{
    title = toDisplayUpperCase (LocaleManager::getInstance().getText ("presetpanel_title"));
    repaint();
}
