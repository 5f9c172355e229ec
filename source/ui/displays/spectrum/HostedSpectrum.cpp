/*
 * Connects the shared spectrum container to a graph host. Pairs reach the analyser singly through
 * pushPair() or in chunks through pullPairs(), which drains the ring by way of the base's feed
 * cursor. The host's active state is passed to both base and analyser.
 */
#include "ui/displays/spectrum/HostedSpectrum.h"

HostedSpectrum::HostedSpectrum (juce::AudioProcessorValueTreeState& parameters)
    : HostedGraph (GraphKind::spectrum)
{
    auto container = std::make_unique<SharedFftContainer> (parameters);
    spectrum = container.get();
    // Inactive until its host shows it.
    spectrum->getAnalyser().setActive (false);
    // Ownership moves on here; spectrum keeps pointing at the same object and is valid only while
    // that lives.
    setContainer (std::move (container));
}

void HostedSpectrum::setGraphActive (bool shouldBeActive)
{
    HostedGraph::setGraphActive (shouldBeActive);
    spectrum->getAnalyser().setActive (shouldBeActive);
}

void HostedSpectrum::pushPair (float left, float right)
{
    auto& analyser = spectrum->getAnalyser();
    pairsReceived += analyser.isActive() ? 1 : 0;
    analyser.pushSample (left, right);
}

// The caller's pair limit is ignored: the cursor alone decides how much is ready.
int HostedSpectrum::pullPairs (StereoPairFifo& feed, int reader, int)
{
    auto& cursor = getFeedCursor();
    const auto lapsBefore = cursor.getLapCount();
    const auto ready = cursor.prepare (feed, reader, StereoPairFifo::capacity / 2);
    // A changed lap count means pairs were skipped, and a frame must not span the gap.
    if (cursor.getLapCount() != lapsBefore)
        spectrum->getAnalyser().restartFrame();

    auto& analyser = spectrum->getAnalyser();
    constexpr int chunk = 256;
    StereoPair pairs[chunk];
    int taken = 0;
    while (taken < ready)
    {
        const auto n = juce::jmin (chunk, ready - taken);
        // A slot caught mid-write ends this tick; it is read at the next.
        int got = 0;
        // Reading singly keeps the pairs taken before a failed read.
        while (got < n && feed.read (reader, &pairs[got], 1))
            ++got;
        for (int i = 0; i < got; ++i)
            analyser.pushSample (pairs[i].left, pairs[i].right);
        pairsReceived += analyser.isActive() ? got : 0;
        taken += got;
        if (got < n)
            break;
    }
    if (taken > 0)
        cursor.noteRead (feed, reader);
    return taken;
}

void HostedSpectrum::setSampleRate (double sampleRate)
{
    spectrum->getAnalyser().setSampleRate (sampleRate);
}
