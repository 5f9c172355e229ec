#pragma once

#include "ui/graphs/HostedGraph.h"

#include <cstdint>

/** Stands in a tile for a display that has not landed yet: its title, "not built yet" and the
    number of pairs and of the last sample rate it was handed, so the hosting can be seen
    working. Message thread. */
class GraphPlaceholder : public HostedGraph
{
public:
    GraphPlaceholder (GraphKind kind, juce::String title);

    void pushPair (float left, float right) override;
    void setSampleRate (double sampleRate) override;

    std::int64_t getPairsReceived() const noexcept { return pairsReceived; }
    double getSampleRate() const noexcept { return sampleRate; }
    const juce::String& getTitle() const noexcept { return title; }

    void paint (juce::Graphics& g) override;

private:
    const juce::String title;
    std::int64_t pairsReceived = 0;
    double sampleRate = 0.0;
};
