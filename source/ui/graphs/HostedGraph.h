#pragma once

#include "analysis/StereoPairFifo.h"
#include "ui/graphs/layout/GraphLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What a graph tile (and later a detached window) holds for one GraphKind: the kind's graph
    container, with the switch, pair and sample-rate hooks the host drives. The per-kind rows
    that make one are in GraphHosting.cpp. Message thread. */
class HostedGraph : public juce::Component
{
public:
    explicit HostedGraph (GraphKind kind);
    ~HostedGraph() override;

    GraphKind getKind() const noexcept { return kind; }

    /** Starts or stops the graph's own repaint and clears its buffers; meters, which follow
        their own showing state, ignore it. */
    virtual void setGraphActive (bool shouldBeActive);
    bool isGraphActive() const noexcept { return active; }

    /** One (left, right) output pair. */
    virtual void pushPair (float left, float right);

    /** Takes what waits for the reader, at most maxPairs; the default reads pair by pair into
        pushPair and stops at a slot caught mid-write, to be read at the next tick. Returns the
        number of pairs taken. A graph that pulls for itself (the spectrogram) overrides it. */
    virtual int pullPairs (StereoPairFifo& feed, int reader, int maxPairs);

    /** The processor's sample rate, when it is above 0. */
    virtual void setSampleRate (double sampleRate);

    /** The container, for tests and for the host's look-ups. */
    juce::Component* getContainer() const noexcept { return container.get(); }

    void resized() override;

protected:
    /** Takes the container and shows it over the whole area. */
    void setContainer (std::unique_ptr<juce::Component> graphContainer);

private:
    const GraphKind kind;
    std::unique_ptr<juce::Component> container;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedGraph)
};
