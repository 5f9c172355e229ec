#pragma once

#include "ui/graphs/HostedGraph.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>

class ShowingWatcher;

/** A stereo-field graph (vectorscope, polar sample, polar level) in its container, as a tile or
    window holds it: the host's switch reaches the display, each drained pair the display and
    both meters. A graph that stops showing switches its display off (its own timer would run
    on in a hidden column or minimised window); the host's next tick once it shows again
    switches it back on. Message thread. */
class HostedStereoGraph : public HostedGraph
{
public:
    /** Makes the kind's container; null for a kind that is not a stereo-field graph. */
    static std::unique_ptr<HostedStereoGraph> create (GraphKind kind, juce::AudioProcessorValueTreeState& state);
    ~HostedStereoGraph() override;

    void setGraphActive (bool shouldBeActive) override;
    void pushPair (float left, float right) override;
    void setSampleRate (double sampleRate) override { lastSampleRate = sampleRate; }

    /** Pairs handed to the container since construction, and the last rate the host gave. */
    std::int64_t getPairsReceived() const noexcept { return pairsReceived; }
    double getSampleRate() const noexcept { return lastSampleRate; }

private:
    HostedStereoGraph (GraphKind kind, std::unique_ptr<juce::Component> container,
        std::function<void (bool)> setActive, std::function<void (float, float)> push);

    std::function<void (bool)> setDisplayActive;
    std::function<void (float, float)> pushToContainer;
    std::int64_t pairsReceived = 0;
    double lastSampleRate = 0.0;
    std::unique_ptr<ShowingWatcher> showingWatcher;
};
