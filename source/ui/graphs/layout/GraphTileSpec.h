#pragma once

#include "ui/graphs/layout/GraphLayout.h"

#include <utility>
#include <vector>

/*  Per-kind sizing rules of graph tiles and the three macro layouts as split trees of regions.
    Pure values; the static definitions are built once, safely from any thread. */

enum class TileClass : int
{
    band = 0,
    scope,
    hero,
    meter,
    loudness
};

struct GraphTileSpec
{
    TileClass tileClass = TileClass::band;
    int extraWidth = 0, extraHeight = 0;
    int minContentWidth = 0, minContentHeight = 0;
    int preferredContentWidth = 0, preferredContentHeight = 0;
    float aspectRatio = 0.0f;
    int naturalContentHeight = 0;
    float heightPerWidth = 0.0f;
};

/** A tile's frame around its graph's controls and drawing area. */
constexpr int tileFrameWidth = 12;
constexpr int tileFrameHeight = 40;
/** The gap between tiles and between regions, which a split bar fills. */
constexpr int tileGap = 8;
constexpr int compressedTileWidth = 100;
constexpr int compressedTileHeight = 48;

/** The sizing rules of a kind; all zero for mobile and anything outside the table. */
GraphTileSpec getGraphTileSpec (GraphKind kind);

/** Smallest tile (width, height) the kind's graph draws in. */
std::pair<int, int> minimumTileFootprint (GraphKind kind);

/** Size a tile asks for. */
std::pair<int, int> preferredTileSize (GraphKind kind);

/** (width, height) a tile takes at the given width; a 0 component means flexible. */
std::pair<int, int> naturalTileSize (GraphKind kind, int width);

struct RegionSpec
{
    GraphRegion region = GraphRegion::hero;
    std::vector<TileClass> acceptedClasses; // highest priority first
    int preferredCount = 0; // the rest are fallback classes
};

struct LayoutNode
{
    enum Type : int
    {
        leaf = 0,
        sideBySide = 1,
        stacked = 2
    };

    Type type = leaf;
    GraphRegion region = GraphRegion::hero;
    DividerId dividerId = DividerId::columnWidth;
    bool measuresSecond = false;
    int childA = -1, childB = -1;
};

struct MacroLayout
{
    MacroLayoutId id = MacroLayoutId::heroColumnBands;
    const char* name = "";
    std::vector<RegionSpec> regions;
    std::vector<LayoutNode> nodes;
    int rootNode = 0;
    int heroPromotionMinColumnTiles = -1; // negative: no hero promotion

    const RegionSpec* findRegion (GraphRegion region) const;
};

/** 1 heroOverBandsFullColumn, 2 stack, anything else heroColumnBands. */
const MacroLayout& getMacroLayout (MacroLayoutId id);

/** split: [stack]; any other mode: [heroColumnBands, heroOverBandsFullColumn]. */
const std::vector<MacroLayoutId>& macroLayoutsForMode (GraphLayout::PanelMode mode);

/** Regions that take the class, best first; fallback classes only when allowed. */
std::vector<GraphRegion> regionCandidates (const MacroLayout& macro, TileClass tileClass, bool allowFallback);
