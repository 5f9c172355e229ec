#pragma once

#include "ui/displays/spectrogram/SharedSpectrogramContainer.h"
#include "ui/graphs/HostedGraph.h"

/** The spectrogram as a tile or window hosts it: switched with the host and fed from the
    spectrum ring at the processor's rate. Each tick takes what is ready (at most 8192 pairs);
    after a lap the reader jumps to the newest pairs and the frame restarts empty. Message
    thread. */
class HostedSpectrogram : public HostedGraph
{
public:
    explicit HostedSpectrogram (juce::AudioProcessorValueTreeState& parameters);

    SharedSpectrogramContainer& getSpectrogramContainer() noexcept { return *container; }

    void setGraphActive (bool shouldBeActive) override;
    void pushPair (float left, float right) override;
    int pullPairs (StereoPairFifo& feed, int reader, int maxPairs) override;
    void setSampleRate (double sampleRate) override;

    /** Pairs handed to the spectrogram while it was active: for tests. */
    std::int64_t getPairsReceived() const noexcept { return pairsReceived; }

private:
    SharedSpectrogramContainer* container = nullptr;
    std::int64_t pairsReceived = 0;
};
