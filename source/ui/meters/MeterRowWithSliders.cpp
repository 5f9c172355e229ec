#include "ui/meters/MeterRowWithSliders.h"

MeterRowWithSliders::MeterRowWithSliders (const juce::String& name, YSRALimiterAudioProcessor& proc,
    juce::AudioProcessorValueTreeState& p, juce::LookAndFeel*, Source s)
    : RoundedPanelBase (15.0f)
    , processor (proc)
    , parameters (p)
    , source (s)
{
    setName (name.isNotEmpty() ? name : juce::String ("MeterRowWithSliders"));
    setCardCached (true);
    setBorderThickness (1.4f);
}

MeterRowWithSliders::~MeterRowWithSliders() = default;

void MeterRowWithSliders::setRowDismissCallback (std::function<void()> callback)
{
    rowDismissCallback = std::move (callback);
}

void MeterRowWithSliders::setMetersActive (bool shouldBeActive)
{
    metersActive = shouldBeActive;
}

// The sections do not exist yet: there is nothing to refresh.
void MeterRowWithSliders::refreshSections() {}
