#include "ui/meters/MeterContainerWithSliders.h"

MeterContainerWithSliders::MeterContainerWithSliders (const juce::String& name, YSRALimiterAudioProcessor& proc,
    juce::AudioProcessorValueTreeState& p, juce::LookAndFeel*, Source s)
    : RoundedPanelBase (15.0f)
    , processor (proc)
    , parameters (p)
    , source (s)
{
    setName (name.isNotEmpty() ? name : juce::String ("MeterContainerWithSliders"));
    setCardCached (true);
    setBorderThickness (1.4f);
}

MeterContainerWithSliders::~MeterContainerWithSliders() = default;

void MeterContainerWithSliders::setRowToggleCallback (std::function<void()> callback)
{
    rowToggleCallback = std::move (callback);
}

void MeterContainerWithSliders::setMetersActive (bool shouldBeActive)
{
    metersActive = shouldBeActive;
}

// The sections do not exist yet: there are no levels to copy and no meters to repaint.
void MeterContainerWithSliders::refreshMeterValues() {}

void MeterContainerWithSliders::repaintMeterSections() {}
