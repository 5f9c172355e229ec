/*
 * Wraps a waveform container as a hosted graph and passes the host's activity, sample rate and
 * reader slot on to its waveform, filtering out repeated values.
 */
#include "ui/waveform/HostedWaveformGraph.h"

HostedWaveformGraph::HostedWaveformGraph (YSRALimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters)
    : HostedGraph (GraphKind::waveform)
{
    auto container = std::make_unique<SharedWaveformContainer> (parameters, processor, false, SharedWaveformContainer::noReaders);
    // The raw pointer is taken before the move, after which the base class holds the container.
    shared = container.get();
    // Still until the host switches it on.
    shared->getWaveform().setActive (false);
    setContainer (std::move (container));
}

void HostedWaveformGraph::setGraphActive (bool shouldBeActive)
{
    // Read before the base call, which may change what isGraphActive() returns.
    const auto changed = shouldBeActive != isGraphActive();
    HostedGraph::setGraphActive (shouldBeActive);
    if (changed)
        shared->getWaveform().setActive (shouldBeActive);
}

void HostedWaveformGraph::setSampleRate (double sampleRate)
{
    if (sampleRate > 0.0 && sampleRate != lastRate)
    {
        lastRate = sampleRate;
        shared->getWaveform().setSampleRate (sampleRate);
    }
}

void HostedWaveformGraph::restartOwnReaders (int slot)
{
    // Starting from -1, a first restart with slot 2 attaches readers; a second with 2 only skips
    // the backlog.
    if (slot != readerSlot)
    {
        readerSlot = slot;
        shared->useReaderSlot (slot);
    }
    else
    {
        // Same readers: only what waited is dropped.
        shared->getWaveform().skipBacklog();
    }
}
