#pragma once

#include "ui/displays/spectrogram/HostedSpectrogram.h"
#include "ui/displays/spectrum/HostedSpectrum.h"
#include "ui/graphs/GraphPlaceholder.h"
#include "ui/graphs/HostedStereoGraph.h"

#include <cstdint>

/** What a hosted graph was handed, whether a landed display or a placeholder: pairs and the
    last sample rate (-1 for a graph that does not count it). */
namespace HostedGraphCounts
{
inline std::int64_t pairs (const juce::Component* graph)
{
    if (auto* p = dynamic_cast<const GraphPlaceholder*> (graph))
        return p->getPairsReceived();
    if (auto* s = dynamic_cast<const HostedStereoGraph*> (graph))
        return s->getPairsReceived();
    if (auto* s = dynamic_cast<const HostedSpectrum*> (graph))
        return s->getPairsReceived();
    if (auto* s = dynamic_cast<const HostedSpectrogram*> (graph))
        return s->getPairsReceived();
    return -1;
}

inline double sampleRate (const juce::Component* graph)
{
    if (auto* p = dynamic_cast<const GraphPlaceholder*> (graph))
        return p->getSampleRate();
    if (auto* s = dynamic_cast<const HostedStereoGraph*> (graph))
        return s->getSampleRate();
    return -1.0;
}
} // namespace HostedGraphCounts
