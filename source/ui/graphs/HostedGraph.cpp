/*
 * Supplies the behaviour a graph falls back on: pairs and sample rate are dropped, and the feed is
 * drained one pair at a time through the shared cursor.
 */
#include "ui/graphs/HostedGraph.h"

HostedGraph::HostedGraph (GraphKind graphKind)
    : kind (graphKind)
{
}

HostedGraph::~HostedGraph() = default;

void HostedGraph::setGraphActive (bool shouldBeActive)
{
    active = shouldBeActive;
}

void HostedGraph::pushPair (float, float) {}

int HostedGraph::pullPairs (StereoPairFifo& feed, int reader, int maxPairs)
{
    const auto keepOnLap = juce::jmin (maxPairs, StereoPairFifo::capacity / 2);
    const auto ready = juce::jmin (feedCursor.prepare (feed, reader, keepOnLap), maxPairs);
    int taken = 0;
    StereoPair pair;
    while (taken < ready && feed.read (reader, &pair, 1))
    {
        pushPair (pair.left, pair.right);
        ++taken;
    }
    // The cursor is told once per drained batch; a tick that took nothing leaves it as prepare
    // left it.
    if (taken > 0)
        feedCursor.noteRead (feed, reader);
    return taken;
}

void HostedGraph::setSampleRate (double) {}

void HostedGraph::setContainer (std::unique_ptr<juce::Component> graphContainer)
{
    container = std::move (graphContainer);
    if (container != nullptr)
    {
        // The host may have its size already, so resized is called by hand; no later call is
        // certain.
        addAndMakeVisible (*container);
        resized();
    }
}

void HostedGraph::resized()
{
    if (container != nullptr)
        container->setBounds (getLocalBounds());
}
