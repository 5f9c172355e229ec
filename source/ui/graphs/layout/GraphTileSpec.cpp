/*
 * Derives tile sizes from a per-kind table and describes the macro layouts that receive the tiles.
 * The three size functions start from getGraphTileSpec and add the controls' extra space and the
 * tile frame to a content size. The macro layouts sit in one static vector behind getMacroLayout,
 * and regionCandidates ranks the regions of such a layout for a tile class. Tree nodes name their
 * children by index and getMacroLayout picks by position, so the order of the entries in
 * definitions matters.
 */
#include "ui/graphs/layout/GraphTileSpec.h"

#include <algorithm>
#include <tuple>

// The values follow the field order of GraphTileSpec. A 0 in the preferred, ratio or natural
// fields means the kind has no such rule, and the size functions then use another one.
GraphTileSpec getGraphTileSpec (GraphKind kind)
{
    switch (kind)
    {
        case GraphKind::vectorscope:
            return { TileClass::scope, 48, 72, 100, 100, 200, 200, 1.0f, 0, 0.0f };
        case GraphKind::polarSample:
        case GraphKind::polarLevel:
            return { TileClass::scope, 48, 72, 120, 60, 220, 110, 2.0f, 0, 0.0f };
        case GraphKind::spectrum:
            return { TileClass::band, 0, 0, 328, 150, 0, 270, 0.0f, 360, 0.0f };
        case GraphKind::spectrogram:
            return { TileClass::hero, 0, 0, 360, 260, 688, 380, 0.0f, 0, 0.6f };
        case GraphKind::waveform:
            return { TileClass::band, 0, 0, 308, 100, 0, 210, 0.0f, 280, 0.0f };
        case GraphKind::metering:
            return { TileClass::meter, 335, 0, 0, 120, 0, 295, 0.0f, 350, 0.0f };
        case GraphKind::loudness:
            return { TileClass::loudness, 580, 0, 0, 180, 0, 330, 0.0f, 320, 0.0f };
        case GraphKind::mobile:
        default:
            return {};
    }
}

// The vectorscope needs 48 + 100 + 12 = 160 by 72 + 100 + 40 = 212 px, the spectrogram 372 by 300.
std::pair<int, int> minimumTileFootprint (GraphKind kind)
{
    const auto s = getGraphTileSpec (kind);
    return { s.extraWidth + s.minContentWidth + tileFrameWidth, s.extraHeight + s.minContentHeight + tileFrameHeight };
}

namespace
{
bool hasFixedWidth (TileClass c) { return c == TileClass::meter || c == TileClass::loudness; }
} // namespace

std::pair<int, int> preferredTileSize (GraphKind kind)
{
    const auto s = getGraphTileSpec (kind);
    const auto footprint = minimumTileFootprint (kind);
    int width = footprint.first;
    // The width of these classes lies wholly in extraWidth: metering is 335 + 12 = 347 px wide.
    if (hasFixedWidth (s.tileClass))
        width = s.extraWidth + tileFrameWidth;
    else if (s.preferredContentWidth > 0)
        width = s.extraWidth + s.preferredContentWidth + tileFrameWidth;
    const auto height = s.preferredContentHeight > 0 ? s.extraHeight + s.preferredContentHeight + tileFrameHeight : footprint.second;
    return { width, height };
}

std::pair<int, int> naturalTileSize (GraphKind kind, int width)
{
    const auto s = getGraphTileSpec (kind);
    const auto footprint = minimumTileFootprint (kind);
    // A tile narrower than its controls and frame has no content width. A ratio then yields 0,
    // which leaves the height flexible.
    const auto content = (float) std::max (width - s.extraWidth - tileFrameWidth, 0);

    int m = 0;
    if (s.aspectRatio > 0.0f)
        m = (int) (content / s.aspectRatio + 0.5f);
    else if (s.heightPerWidth > 0.0f)
        m = (int) (content * s.heightPerWidth + 0.5f);
    // The fixed natural height stands alone when no ratio gave a height; otherwise it caps the
    // ratio's result.
    if (s.naturalContentHeight > 0)
        m = m == 0 ? s.naturalContentHeight : std::min (m, s.naturalContentHeight);

    // A spectrogram 700 px wide has 688 px of content, so 412.8 rounds to 413 and the height is
    // 453. A known height is never below the minimum footprint.
    const auto naturalHeight = m == 0 ? 0 : std::max (m + s.extraHeight + tileFrameHeight, footprint.second);
    const auto naturalWidth = hasFixedWidth (s.tileClass) ? footprint.first : 0;
    return { naturalWidth, naturalHeight };
}

// The pointer leads into this layout's own regions and is null when the macro has no such region,
// as with hero in the stack.
const RegionSpec* MacroLayout::findRegion (GraphRegion r) const
{
    for (const auto& spec : regions)
        if (spec.region == r)
            return &spec;
    return nullptr;
}

namespace
{
using C = TileClass;

// Both full-panel macros share these regions and differ in their split trees alone. The hero
// region prefers one class, so the other four reach it as fallbacks, by promotion or by the user's
// choice.
std::vector<RegionSpec> heroLayoutRegions()
{
    return { { GraphRegion::hero, { C::hero, C::scope, C::band, C::meter, C::loudness }, 1 },
        { GraphRegion::column, { C::scope, C::meter, C::band, C::loudness }, 4 },
        { GraphRegion::bands, { C::band, C::loudness, C::meter }, 3 } };
}

LayoutNode leafOf (GraphRegion region) { return { LayoutNode::leaf, region, DividerId::columnWidth, false, -1, -1 }; }

// Splits measure their second child, so a divider position is the size of the column or of the
// bands, not of the hero.
LayoutNode splitOf (LayoutNode::Type type, DividerId id, int a, int b) { return { type, GraphRegion::hero, id, true, a, b }; }

const std::vector<MacroLayout>& definitions()
{
    static const std::vector<MacroLayout> macros = []
    {
        std::vector<MacroLayout> all;
        // Nodes 0 to 2 are the leaves. Node 3 puts hero and column side by side, and root node 4
        // puts that pair above the bands.
        all.push_back ({ MacroLayoutId::heroColumnBands, "hero-column-bands", heroLayoutRegions(),
            { leafOf (GraphRegion::hero), leafOf (GraphRegion::column), leafOf (GraphRegion::bands),
                splitOf (LayoutNode::sideBySide, DividerId::columnWidth, 0, 1),
                splitOf (LayoutNode::stacked, DividerId::bandHeight, 3, 2) },
            4, 0 });
        // Here node 3 stacks hero over bands, and root node 4 sets the column beside both at full
        // height.
        all.push_back ({ MacroLayoutId::heroOverBandsFullColumn, "hero-over-bands-full-column", heroLayoutRegions(),
            { leafOf (GraphRegion::hero), leafOf (GraphRegion::column), leafOf (GraphRegion::bands),
                splitOf (LayoutNode::stacked, DividerId::bandHeight, 0, 2),
                splitOf (LayoutNode::sideBySide, DividerId::columnWidth, 3, 1) },
            4, 0 });
        all.push_back ({ MacroLayoutId::stack, "stack",
            { { GraphRegion::stack, { C::hero, C::band, C::scope, C::meter, C::loudness }, 5 } },
            { leafOf (GraphRegion::stack) },
            0, -1 });
        return all;
    }();
    return macros;
}
} // namespace

const MacroLayout& getMacroLayout (MacroLayoutId id)
{
    const auto& all = definitions();
    // These indices repeat the order of the push_back calls in definitions.
    if (id == MacroLayoutId::heroOverBandsFullColumn)
        return all[1];
    if (id == MacroLayoutId::stack)
        return all[2];
    return all[0];
}

const std::vector<MacroLayoutId>& macroLayoutsForMode (GraphLayout::PanelMode mode)
{
    static const std::vector<MacroLayoutId> split { MacroLayoutId::stack };
    static const std::vector<MacroLayoutId> full { MacroLayoutId::heroColumnBands, MacroLayoutId::heroOverBandsFullColumn };
    return mode == GraphLayout::PanelMode::split ? split : full;
}

std::vector<GraphRegion> regionCandidates (const MacroLayout& macro, TileClass tileClass, bool allowFallback)
{
    std::vector<std::tuple<int, int, GraphRegion>> found;
    for (size_t i = 0; i < macro.regions.size(); ++i)
    {
        const auto& spec = macro.regions[i];
        const auto at = std::find (spec.acceptedClasses.begin(), spec.acceptedClasses.end(), tileClass);
        if (at == spec.acceptedClasses.end())
            continue;
        const auto j = (int) (at - spec.acceptedClasses.begin());
        if (allowFallback || j < spec.preferredCount)
            found.emplace_back (j, (int) i, spec.region);
    }
    // Sorts by the class's place in a region's list, then by region order. For a band, bands ranks
    // 0 and hero and column both rank 2: with fallback the result is bands, hero, column; without
    // it, bands, column.
    std::stable_sort (found.begin(), found.end(), [] (const auto& a, const auto& b)
        { return std::tie (std::get<0> (a), std::get<1> (a)) < std::tie (std::get<0> (b), std::get<1> (b)); });

    std::vector<GraphRegion> regions;
    for (const auto& f : found)
        regions.push_back (std::get<2> (f));
    return regions;
}
