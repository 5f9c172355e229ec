#pragma once

#include "analysis/RingReadCursor.h"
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
        pushPair and stops at a slot caught mid-write, to be read at the next tick. A reader the
        writer lapped first jumps to the newest pairs (at most half the ring). Returns the number
        of pairs taken. A graph that pulls for itself (the spectrogram) overrides it, keeping
        the feed cursor up to date. */
    virtual int pullPairs (StereoPairFifo& feed, int reader, int maxPairs);

    /** Drops the reader's backlog: the graph was just made or switched on, and what waits is
        old audio. */
    void restartFeed (StereoPairFifo& feed, int reader) noexcept { feedCursor.restart (feed, reader); }
    const RingReadCursor& getFeedCursor() const noexcept { return feedCursor; }

    /** A graph that reads its own rings (no pair feed) moves to the readers of the host's role
        and drops their backlog. */
    virtual void restartOwnReaders (int /*readerSlot*/) {}
    /** The processor's sample rate, when it is above 0. */
    virtual void setSampleRate (double sampleRate);

    /** The container, for tests and for the host's look-ups. */
    juce::Component* getContainer() const noexcept { return container.get(); }

    void resized() override;

protected:
    /** Takes the container and shows it over the whole area. */
    void setContainer (std::unique_ptr<juce::Component> graphContainer);

    RingReadCursor& getFeedCursor() noexcept { return feedCursor; }

private:
    const GraphKind kind;
    std::unique_ptr<juce::Component> container;
    RingReadCursor feedCursor;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedGraph)
};
