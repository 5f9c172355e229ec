#pragma once

#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

struct TileLayoutResult;

/** Which graphs a graph panel shows and how the user arranged them; a plain value. Its text
    form (graphLayoutToXml / graphLayoutFromXml) is what the state tree, the graph layout
    settings file and graph presets store. */
enum class GraphKind : int
{
    vectorscope = 0,
    polarSample,
    polarLevel,
    spectrum,
    spectrogram,
    waveform,
    metering,
    loudness,
    mobile // recognised, never a tile: read and written as nothing
};

enum class GraphRegion : int
{
    hero = 0,
    column,
    bands,
    stack
};

enum class MacroLayoutId : int
{
    heroColumnBands = 0,
    heroOverBandsFullColumn,
    stack
};

enum class DividerId : int
{
    columnWidth = 0,
    bandHeight
};

struct GraphLayoutEntry
{
    GraphKind kind = GraphKind::vectorscope;
    GraphRegion region = GraphRegion::hero;
    bool userPlaced = false;
    bool locked = false;
    float weight = 1.0f;
    int lockedPx = 0;

    bool operator== (const GraphLayoutEntry& o) const noexcept
    {
        return kind == o.kind && region == o.region && userPlaced == o.userPlaced && locked == o.locked && weight == o.weight && lockedPx == o.lockedPx;
    }
};

struct DividerPosition
{
    MacroLayoutId macro = MacroLayoutId::heroColumnBands;
    DividerId id = DividerId::columnWidth;
    int px = 0;

    bool operator== (const DividerPosition& o) const noexcept { return macro == o.macro && id == o.id && px == o.px; }
};

struct GraphLayout
{
    enum class PanelMode : int
    {
        full = 0,
        split = 1
    };

    PanelMode mode = PanelMode::full;
    bool pinned = false;
    MacroLayoutId macro = MacroLayoutId::heroColumnBands;
    std::vector<GraphLayoutEntry> graphs;
    std::vector<DividerPosition> dividers;

    /** Removes the entries of the kind; the others keep their order. */
    void removeGraph (GraphKind kind);

    /** Sets the stored position of the split (macro, id), appending one when there is none. */
    void setDividerPx (MacroLayoutId macro, DividerId id, int px);

    /** Moves the entry of the kind into the region, at index of that region's display order
        (the kinds shown there, top to bottom); marks it user-placed. No entry: no change. */
    void moveGraph (GraphKind kind, GraphRegion region, const std::vector<GraphKind>& displayOrder, int index);

    /** Stores the positions of the movable macro splits of a solved layout (TileSolver.cpp). */
    void captureDividerPositions (const TileLayoutResult& result);

    bool operator== (const GraphLayout& o) const noexcept
    {
        return mode == o.mode && pinned == o.pinned && macro == o.macro && graphs == o.graphs && dividers == o.dividers;
    }
};

/** The layout's text: a "GraphLayout" element with "Graph" and "Divider" children, no
    declaration; numbers with "." whatever the locale. Any thread. */
juce::String graphLayoutToXml (const GraphLayout& layout);

/** Reads the first "GraphLayout" start tag of the text and what follows it (bad elements are
    dropped one by one). False, with the target untouched, when the text has no such tag. */
bool graphLayoutFromXml (const juce::String& text, GraphLayout& target);

/** The same on UTF-8 bytes; reads in one pass however long the text. */
bool graphLayoutFromXml (std::string_view text, GraphLayout& target);

inline bool graphLayoutFromXml (const char* text, GraphLayout& target)
{
    return graphLayoutFromXml (std::string_view (text != nullptr ? text : ""), target);
}
