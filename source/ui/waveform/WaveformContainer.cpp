#include "ui/waveform/WaveformContainer.h"

WaveformContainer::WaveformContainer (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
{
    setName ("WaveformContainer");
    setCardCached (true);
    setBorderThickness (1.4f);
}

WaveformContainer::~WaveformContainer() = default;

void WaveformContainer::switchWaveformOn()
{
    waveformOn = true;
}

void WaveformContainer::resetTransport()
{
    waveformOn = false;
}
