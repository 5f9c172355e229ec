#include "ui/displays/spectrogram/HostedSpectrogram.h"

HostedSpectrogram::HostedSpectrogram (juce::AudioProcessorValueTreeState& parameters)
    : HostedGraph (GraphKind::spectrogram)
{
    auto c = std::make_unique<SharedSpectrogramContainer> (parameters);
    container = c.get();
    // Inactive until its host shows it.
    container->getSpectrogram().setActive (false);
    setContainer (std::move (c));
}

void HostedSpectrogram::setGraphActive (bool shouldBeActive)
{
    HostedGraph::setGraphActive (shouldBeActive);
    container->getSpectrogram().setActive (shouldBeActive);
}

void HostedSpectrogram::pushPair (float left, float right)
{
    auto& spectrogram = container->getSpectrogram();
    pairsReceived += spectrogram.isActive() ? 1 : 0;
    spectrogram.pushSample (left, right);
}

int HostedSpectrogram::pullPairs (StereoPairFifo& feed, int reader, int)
{
    // Its own limit of 8192 a tick: the host's smaller tile limit would let fast rates lap it.
    const auto taken = container->pullSamples (feed, reader, getFeedCursor());
    pairsReceived += container->getSpectrogram().isActive() ? taken : 0;
    return taken;
}

void HostedSpectrogram::setSampleRate (double sampleRate)
{
    container->getSpectrogram().setSampleRate (sampleRate);
}
