#pragma once

#include "ui/graphs/layout/GraphTileSpec.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/*  The geometry of the graph panel: a GraphLayout, a rectangle and a flags word in, tile and
    split bar rectangles out. Integer pixels; nothing here touches components or files. */

struct TilePlacement
{
    GraphKind kind = GraphKind::vectorscope;
    GraphRegion region = GraphRegion::hero;
    juce::Rectangle<int> bounds;
    bool belowMinimum = false; // narrower or lower than the kind's footprint
};

struct LayoutSplit
{
    enum Scope : int
    {
        macroSplit = 0, // between two parts of the macro tree
        tileSplit = 1 // between two tiles of one region
    };

    int scope = macroSplit;
    bool sideBySide = false; // a vertical bar
    juce::Rectangle<int> bounds;
    MacroLayoutId macro = MacroLayoutId::heroColumnBands;
    DividerId dividerId = DividerId::columnWidth;
    bool measuresSecond = false;
    GraphRegion region = GraphRegion::hero;
    GraphKind kindBefore = GraphKind::mobile, kindAfter = GraphKind::mobile;
    int sizePx = 0, minPx = 0, maxPx = 0; // equal bounds: the bar cannot move
};

struct TileLayoutResult
{
    MacroLayoutId macro = MacroLayoutId::heroColumnBands;
    std::vector<TilePlacement> placements; // depth first, top to bottom within a region
    std::vector<LayoutSplit> splits;
    std::vector<GraphKind> hiddenKinds;
    int demotions = 0;
};

namespace TileLayoutFlags
{
/** A graph that fits nowhere still goes to its first candidate (and is listed hidden). */
constexpr int force = 0x01;
/** Graphs may go to regions where their class is only a fallback. */
constexpr int allowFallback = 0x100;
/** What the panel passes when it tests an edit, and when it lays itself out. */
constexpr int testEdit = allowFallback;
constexpr int panelLayout = allowFallback | force;
} // namespace TileLayoutFlags

/** Solves one macro layout. */
TileLayoutResult solveTileLayout (const GraphLayout& layout, MacroLayoutId macro, juce::Rectangle<int> bounds, int flags);

/** The pinned macro, or the first of the mode's macros that hides nothing (else the one that
    hides the fewest, then demotes the fewest). */
TileLayoutResult chooseTileLayout (const GraphLayout& layout, juce::Rectangle<int> bounds, int flags);

/** One size per tile sharing an extent: fixed sizes first, then by weight with a floor of the
    minimum; proportional to the floors when even those do not fit. */
std::vector<int> distributeExtent (int extent, int minimum, const std::vector<float>& weights, const std::vector<int>& fixedSizes);
