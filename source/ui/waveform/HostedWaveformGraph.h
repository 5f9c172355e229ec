#pragma once

#include "ui/graphs/HostedGraph.h"
#include "ui/waveform/SharedWaveformContainer.h"

/** The waveform as a hosted graph: a SharedWaveformContainer that reads its own rings. Its
    readers follow the role the host restarts it with (a column tile, an inspector tile or the
    detached window); until then it reads nothing. Message thread. */
class HostedWaveformGraph : public HostedGraph
{
public:
    HostedWaveformGraph (YSRALimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters);

    void setGraphActive (bool shouldBeActive) override;
    void setSampleRate (double sampleRate) override;
    void restartOwnReaders (int readerSlot) override;

    SharedWaveformContainer& getWaveformContainer() noexcept { return *shared; }
    int getReaderSlot() const noexcept { return readerSlot; }

private:
    SharedWaveformContainer* shared = nullptr; // owned as the hosted container
    int readerSlot = SharedWaveformContainer::noReaders;
    double lastRate = 0.0;
};
