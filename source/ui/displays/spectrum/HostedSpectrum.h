#pragma once

#include "ui/displays/spectrum/SharedFftContainer.h"
#include "ui/graphs/HostedGraph.h"

/** The spectrum analyser as a tile or window hosts it: switched with the host, fed from the
    spectrum ring at the processor's rate. Each tick takes everything that is ready (up to the
    ring's capacity less one), so no rate or tick delay makes the ring lap it in normal running;
    after a lap the reader jumps to the newest pairs and the frame restarts empty, levels kept.
    Message thread. */
class HostedSpectrum : public HostedGraph
{
public:
    explicit HostedSpectrum (juce::AudioProcessorValueTreeState& parameters);

    SharedFftContainer& getSpectrumContainer() noexcept { return *spectrum; }

    void setGraphActive (bool shouldBeActive) override;
    void pushPair (float left, float right) override;
    int pullPairs (StereoPairFifo& feed, int reader, int maxPairs) override;
    void setSampleRate (double sampleRate) override;

    /** Pairs handed to the analyser while it was active: for tests. */
    std::int64_t getPairsReceived() const noexcept { return pairsReceived; }

private:
    SharedFftContainer* spectrum = nullptr;
    std::int64_t pairsReceived = 0;
};
