#pragma once

#include "ui/graphs/HostedGraph.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class YSRALimiterAudioProcessor;
struct DisplayRings;

/*  The one table of how each GraphKind is hosted: which container a tile makes, which stereo
    pair feed it drains and with which reader slot. A display that lands replaces its own row
    in GraphHosting.cpp and nothing else. Message thread. */

enum class GraphFeed : int
{
    none = 0, // the graph reads its own records or runs its own timer
    vectorscope,
    spectrum,
    polarSample,
    polarLevel
};

/** Which view drains a feed: each has its own reader slot, so all of them get every pair. */
enum class GraphReaderRole : int
{
    columnTile = 0, // a tile of the graphs column
    inspectorTile, // a tile of the inspector
    window // a detached window
};

struct GraphHostingRow
{
    GraphKind kind = GraphKind::mobile;
    GraphFeed feed = GraphFeed::none;
    int tileReader = 0; // the reader slot graph panel tiles use
    int inspectorReader = 0;
    int windowReader = 0;

    int readerFor (GraphReaderRole role) const noexcept
    {
        return role == GraphReaderRole::inspectorTile ? inspectorReader : role == GraphReaderRole::window ? windowReader
                                                                                                           : tileReader;
    }
};

/** The row of a kind; null for mobile and values outside the table. */
const GraphHostingRow* findGraphHostingRow (GraphKind kind);

/** The processor's ring behind a feed; null for none. */
StereoPairFifo* getGraphFeed (DisplayRings& rings, GraphFeed feed);

/** The kind's graph in its container; null for mobile and values outside the table. */
std::unique_ptr<HostedGraph> makeHostedGraph (GraphKind kind, YSRALimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters);

/** Opens (or shows and brings to the front) the kind's detached window through the processor;
    nothing for mobile. Message thread. */
void openGraphWindowFor (GraphKind kind, YSRALimiterAudioProcessor& processor);

/** The localised tile and selector title of a kind; "MOBILE" for mobile, empty outside the table. */
juce::String graphKindTitle (GraphKind kind);

/** The localised tooltip of the buttons that open a kind (or its window); empty for mobile and
    outside the table. */
juce::String graphWindowTooltip (GraphKind kind);

/** Largest number of pairs one tick takes for one tile: at 16 ms, 128,000 pairs a second. */
constexpr int maxPairsPerTick = 2048;

/** A window's tick (33 ms) takes all that is ready: 6336 pairs at 192 kHz. */
constexpr int maxPairsPerWindowTick = StereoPairFifo::capacity - 1;

/** One tick's feeding of a hosted graph: its feed drained (at most maxPairs) with the row's
    reader for the role, and the processor's sample rate when above 0. Returns the pairs taken. */
int feedHostedGraph (HostedGraph& graph, DisplayRings& rings, double sampleRate,
    GraphReaderRole role = GraphReaderRole::columnTile, int maxPairs = maxPairsPerTick);

/** Drops the graph's backlog on its reader for the role (it was just made or switched on). */
void restartHostedGraphFeed (HostedGraph& graph, DisplayRings& rings, GraphReaderRole role);
