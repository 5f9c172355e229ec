/*
 * Fits the graphs of a layout into a rectangle and returns tile placements, split bars and the
 * kinds that did not fit. chooseTileLayout runs solveTileLayout for the candidate macros and keeps
 * the best result. A solve first assigns graphs to regions one by one, testing the minimum size of
 * the whole tree after each, and then divides the rectangle from the root down to the tiles. Both
 * steps read the solver's assignments, so these must be complete before layoutNode runs.
 * captureDividerPositions turns solved bars back into stored positions, which later solves follow.
 */
#include "ui/graphs/layout/TileSolver.h"

#include <algorithm>
#include <cmath>

namespace
{
// One graph with the region chosen for it in this solve, which can differ from the region stored
// in the layout.
struct TileAssignment
{
    GraphKind kind;
    GraphRegion region;
    float weight;
    bool locked;
    int lockedPx;
};

struct Size
{
    int w = 0, h = 0;
};

// Holds references to the layout, the macro and the result, so these must outlive it. The
// emptiness and size queries look at the current assignments, so a tile added on trial counts at
// once.
class Solver
{
public:
    Solver (const GraphLayout& l, const MacroLayout& m, TileLayoutResult& r)
        : layout (l), macro (m), result (r) {}

    std::vector<TileAssignment> assignments;

    bool isEmpty (int node) const
    {
        return ! anyUnder (node, [] (const TileAssignment&)
            { return true; });
    }
    bool hasLocked (int node) const
    {
        return anyUnder (node, [] (const TileAssignment& a)
            { return a.locked; });
    }

    enum class Measure
    {
        minimum,
        compressed,
        preferred,
        natural
    };

    // Combines sizes up the tree. Children without tiles take no space and no gap, so a split with
    // one filled side measures like that side alone. The width matters to natural sizes alone.
    Size measure (int index, Measure kind, int width) const
    {
        const auto& node = macro.nodes[(size_t) index];
        if (node.type == LayoutNode::leaf)
            return measureLeaf (node.region, kind, width);

        const auto emptyA = isEmpty (node.childA), emptyB = isEmpty (node.childB);
        if (emptyA && emptyB)
            return {};
        if (emptyA)
            return measure (node.childB, kind, width);
        if (emptyB)
            return measure (node.childA, kind, width);

        const auto a = measure (node.childA, kind, width), b = measure (node.childB, kind, width);
        const auto natural = kind == Measure::natural;
        // A natural size of 0 means flexible, and one flexible part makes the whole flexible. For
        // other measures the parts and the gap add up: 212 above 190 gives 212 + 8 + 190 = 410.
        const auto sum = [natural] (int x, int y)
        { return natural && (x == 0 || y == 0) ? 0 : x + y + tileGap; };
        const auto most = [natural] (int x, int y)
        { return natural && (x == 0 || y == 0) ? 0 : std::max (x, y); };
        if (node.type == LayoutNode::sideBySide)
            return { sum (a.w, b.w), most (a.h, b.h) };
        return { most (a.w, b.w), sum (a.h, b.h) };
    }

    // Divides the area between the two children and records the bar, then descends. A split with
    // one empty side hands its whole area to the other and records no bar.
    void layoutNode (int index, juce::Rectangle<int> area)
    {
        const auto& node = macro.nodes[(size_t) index];
        if (node.type == LayoutNode::leaf)
        {
            layoutRegionTiles (node.region, area);
            return;
        }

        const auto emptyA = isEmpty (node.childA), emptyB = isEmpty (node.childB);
        if (emptyA && emptyB)
            return;
        if (emptyA || emptyB)
        {
            layoutNode (emptyA ? node.childB : node.childA, area);
            return;
        }

        const auto across = node.type == LayoutNode::sideBySide;
        const auto along = [across] (Size s)
        { return across ? s.w : s.h; };
        const auto extent = across ? area.getWidth() : area.getHeight();
        const auto avail = std::max (extent - tileGap, 0);
        // All sizes ending in S belong to the measured child, those ending in O to the other one.
        // The divider position stands for the measured child.
        const auto measured = node.measuresSecond ? node.childB : node.childA;
        const auto other = node.measuresSecond ? node.childA : node.childB;

        const auto cS = along (measure (measured, Measure::compressed, 0));
        const auto cO = along (measure (other, Measure::compressed, 0));
        auto maxS = std::max (cS, avail - cO);
        auto minS = cS;
        int size = 0;

        // Not even the compressed sizes fit, so both sides shrink in proportion and the bar cannot
        // move. With compressed heights 104 and 48 in 120 px, the measured side gets 104 * 120 /
        // 152 = 82.
        if ((juce::int64) cS + cO > avail)
        {
            size = cS + cO == 0 ? avail / 2 : (int) ((juce::int64) cS * avail / (cS + cO));
            minS = maxS = size;
        }
        else if (const auto* stored = findDivider (node.dividerId); stored != nullptr && stored->px >= 0)
        {
            // A stored position may squeeze a side below its minimum footprint, but not below its
            // compressed size. It is clamped for this area and the stored value stays as it was.
            size = juce::jlimit (cS, maxS, stored->px);
        }
        else
        {
            const auto mS = along (measure (measured, Measure::minimum, 0));
            const auto mO = along (measure (other, Measure::minimum, 0));
            auto pS = along (measure (measured, Measure::preferred, 0));
            if (pS <= 0)
                pS = mS;
            // The automatic size starts at the preferred size, within limits that leave both sides
            // their minimum. When these limits cross, the space is shared in proportion to the
            // minimums.
            const auto lo = std::max (cS, mS);
            const auto hi = std::min (maxS, avail - mO);
            if (lo > hi)
                size = mS + mO == 0 ? avail / 2 : (int) ((juce::int64) mS * avail / (mS + mO));
            else
                size = juce::jlimit (lo, hi, pS);

            // The measured side does not grow beyond its natural size, though its lower limit wins
            // over that.
            if (const auto nS = along (measure (measured, Measure::natural, area.getWidth())); nS > 0)
                size = std::min (size, std::max (lo, nS));
            // Space the other side cannot use goes to the measured one; coming last, this may
            // exceed the limit above. With a vectorscope over a spectrum in 400 by 800 px, 792 px
            // are available and the bands prefer 310. The vectorscope's natural height is 452, so
            // the bands grow to 792 - 452 = 340.
            if (const auto nO = along (measure (other, Measure::natural, area.getWidth())); nO > 0)
                size = std::max (size, avail - nO);
            size = juce::jlimit (cS, maxS, size);
        }

        // A locked tile on either side freezes the bar at the size just found. Equal limits also
        // keep captureDividerPositions from storing it.
        if (hasLocked (node.childA) || hasLocked (node.childB))
            minS = maxS = size;

        // Turns the measured size into sizes by position. Taking the second from the remainder
        // makes both add up to the available space.
        const auto first = node.measuresSecond ? avail - size : size;
        const auto second = avail - first;

        LayoutSplit split;
        split.scope = LayoutSplit::macroSplit;
        split.sideBySide = across;
        split.macro = macro.id;
        split.dividerId = node.dividerId;
        split.measuresSecond = node.measuresSecond;
        split.sizePx = size;
        split.minPx = minS;
        split.maxPx = maxS;

        juce::Rectangle<int> a, b;
        if (across)
        {
            a = { area.getX(), area.getY(), first, area.getHeight() };
            // In an area smaller than the gap, the bar is cut to what is there instead of reaching
            // past the edge.
            split.bounds = { area.getX() + first, area.getY(), std::min (tileGap, std::max (0, area.getWidth() - first)), area.getHeight() };
            b = { area.getX() + first + tileGap, area.getY(), second, area.getHeight() };
        }
        else
        {
            a = { area.getX(), area.getY(), area.getWidth(), first };
            split.bounds = { area.getX(), area.getY() + first, area.getWidth(), std::min (tileGap, std::max (0, area.getHeight() - first)) };
            b = { area.getX(), area.getY() + first + tileGap, area.getWidth(), second };
        }
        result.splits.push_back (split);
        layoutNode (node.childA, a);
        layoutNode (node.childB, b);
    }

private:
    template <typename Predicate>
    bool anyUnder (int index, Predicate&& predicate) const
    {
        const auto& node = macro.nodes[(size_t) index];
        if (node.type != LayoutNode::leaf)
            return anyUnder (node.childA, predicate) || anyUnder (node.childB, predicate);
        return std::any_of (assignments.begin(), assignments.end(), [&] (const TileAssignment& a)
            { return a.region == node.region && predicate (a); });
    }

    // Tiles of a region are stacked, so widths take the maximum and heights add up with a gap
    // between neighbours. For natural sizes, one flexible tile makes that dimension of the region
    // flexible.
    Size measureLeaf (GraphRegion region, Measure kind, int width) const
    {
        Size total;
        int n = 0;
        for (const auto& a : assignments)
        {
            if (a.region != region)
                continue;
            std::pair<int, int> s;
            switch (kind)
            {
                case Measure::minimum:
                    s = minimumTileFootprint (a.kind);
                    break;
                case Measure::compressed:
                    s = { compressedTileWidth, compressedTileHeight };
                    break;
                case Measure::preferred:
                    s = preferredTileSize (a.kind);
                    break;
                case Measure::natural:
                    s = naturalTileSize (a.kind, width);
                    break;
            }
            if (n == 0)
                total = { s.first, s.second };
            else if (kind == Measure::natural)
                total = { total.w == 0 || s.first == 0 ? 0 : std::max (total.w, s.first),
                    total.h == 0 || s.second == 0 ? 0 : total.h + s.second + tileGap };
            else
                total = { std::max (total.w, s.first), total.h + s.second + tileGap };
            ++n;
        }
        return total;
    }

    // Positions are kept per macro, so a width set in one macro does not affect the other. The
    // first match counts.
    const DividerPosition* findDivider (DividerId id) const
    {
        for (const auto& d : layout.dividers)
            if (d.macro == macro.id && d.id == id)
                return &d;
        return nullptr;
    }

    // Stacks the region's tiles in assignment order over the full width and adds a bar between
    // neighbours.
    void layoutRegionTiles (GraphRegion region, juce::Rectangle<int> area)
    {
        std::vector<const TileAssignment*> tiles;
        for (const auto& a : assignments)
            if (a.region == region)
                tiles.push_back (&a);
        if (tiles.empty())
            return;

        const auto n = (int) tiles.size();
        const auto free = std::max (area.getHeight() - tileGap * (n - 1), 0);
        std::vector<float> weights;
        std::vector<int> fixed;
        for (const auto* t : tiles)
        {
            // Weights that are zero, negative or not a number count as 1, so distributeExtent gets
            // positive weights to divide by.
            weights.push_back (t->weight > 0.0f ? t->weight : 1.0f);
            // A locked tile without a stored height is sized by weight like an unlocked one; its
            // bars are still frozen below.
            fixed.push_back (t->locked && t->lockedPx > 0 ? t->lockedPx : 0);
        }
        const auto sizes = distributeExtent (free, compressedTileHeight, weights, fixed);

        auto y = area.getY();
        for (int j = 0; j < n; ++j)
        {
            const auto footprint = minimumTileFootprint (tiles[(size_t) j]->kind);
            const auto s = sizes[(size_t) j];
            // The last value is true when the tile is narrower or lower than its minimum
            // footprint.
            result.placements.push_back ({ tiles[(size_t) j]->kind, region, { area.getX(), y, area.getWidth(), s },
                area.getWidth() < footprint.first || s < footprint.second });
            if (j + 1 < n)
            {
                LayoutSplit split;
                split.scope = LayoutSplit::tileSplit;
                // Too low an area (forced tiles of 0 px) ends the bars at its bottom.
                split.bounds = { area.getX(), y + s, area.getWidth(), std::min (tileGap, std::max (0, area.getBottom() - (y + s))) };
                split.macro = macro.id;
                split.dividerId = DividerId::columnWidth;
                split.region = region;
                split.kindBefore = tiles[(size_t) j]->kind;
                split.kindAfter = tiles[(size_t) j + 1]->kind;
                split.sizePx = s;
                // Moving the bar trades height between its two tiles. With 200 and 150 px, the
                // upper tile can range from 48 to 200 + 150 - 48 = 302.
                split.minPx = std::min (s, compressedTileHeight);
                split.maxPx = std::max (split.minPx, s + sizes[(size_t) j + 1] - compressedTileHeight);
                if (tiles[(size_t) j]->locked || tiles[(size_t) j + 1]->locked)
                    split.minPx = split.maxPx = s;
                result.splits.push_back (split);
            }
            y = std::min (y + s + tileGap, area.getBottom());
        }
    }

    const GraphLayout& layout;
    const MacroLayout& macro;
    TileLayoutResult& result;
};

int positionIn (const RegionSpec& spec, TileClass c)
{
    const auto at = std::find (spec.acceptedClasses.begin(), spec.acceptedClasses.end(), c);
    return at == spec.acceptedClasses.end() ? -1 : (int) (at - spec.acceptedClasses.begin());
}
} // namespace

// Splits an extent into sizes: fixed sizes first, the rest by weight, and no size below the
// minimum while there is room. For an extent of 0 or more and at least one weight, the sizes add
// up to it exactly. fixedSizes must have an entry for each weight, with 0 for none.
std::vector<int> distributeExtent (int extent, int minimum, const std::vector<float>& weights, const std::vector<int>& fixedSizes)
{
    const auto n = weights.size();
    std::vector<int> sizes (n, 0);
    if (n == 0)
        return sizes;

    // 64 bits: a locked size may be as large as a 32-bit value can hold.
    juce::int64 floorSum = 0;
    std::vector<juce::int64> floors (n);
    for (size_t i = 0; i < n; ++i)
    {
        floors[i] = fixedSizes[i] > 0 ? std::max (minimum, fixedSizes[i]) : minimum;
        floorSum += floors[i];
    }

    // Too little room: all sizes shrink in proportion to their floors, fixed ones included. Three
    // floors of 48 in 100 px give 33 each, and the last takes the left-over pixel to make 34.
    if ((juce::int64) extent < floorSum)
    {
        juce::int64 given = 0;
        for (size_t i = 0; i < n; ++i)
        {
            sizes[i] = floorSum > 0 ? (int) ((juce::int64) std::max (extent, 0) * floors[i] / floorSum) : 0;
            given += sizes[i];
        }
        if (extent - given > 0)
            sizes.back() += (int) (extent - given);
        return sizes;
    }

    std::vector<bool> done (n, false);
    juce::int64 rest = extent;
    double weightSum = 0.0; // shares in double: huge weights stay finite
    for (size_t i = 0; i < n; ++i)
    {
        if (fixedSizes[i] > 0)
        {
            sizes[i] = (int) floors[i];
            done[i] = true;
            rest -= sizes[i];
        }
        else
        {
            weightSum += weights[i];
        }
    }

    // Reads rest and weightSum afresh at each call, so it follows the changes made in the loop
    // below.
    const auto share = [&] (size_t i)
    { return weightSum > 0.0 ? (double) rest * weights[i] / weightSum : 0.0; };
    // Raising one tile to the minimum leaves less for the others, so just one is settled per round
    // and the shares are tested again. For 300 px, minimum 48 and weights 1, 1, 8, the first share
    // of 30 becomes 48, then the second of 28 becomes 48, and the third gets 204. At most n tiles
    // can be settled, so n + 1 rounds suffice.
    for (size_t round = 0; round <= n; ++round)
    {
        bool fixedOne = false;
        for (size_t i = 0; i < n && ! fixedOne; ++i)
        {
            if (done[i] || share (i) >= minimum)
                continue;
            sizes[i] = minimum;
            done[i] = true;
            rest -= minimum;
            weightSum -= weights[i];
            fixedOne = true;
        }
        if (! fixedOne)
            break;
    }

    int lastShared = -1;
    for (size_t i = 0; i < n; ++i)
    {
        if (done[i])
            continue;
        // Rounding down keeps the sum within the extent; the last weighted tile takes the lost
        // pixels.
        sizes[i] = (int) std::floor (share (i));
        lastShared = (int) i;
    }

    juce::int64 total = 0;
    for (auto s : sizes)
        total += s;
    const auto d = (juce::int64) extent - total;
    if (lastShared >= 0)
        sizes[(size_t) lastShared] += (int) d;
    else
        sizes.back() += (int) std::max<juce::int64> (d, 0);
    return sizes;
}

// The low byte of flags forces tiles in that do not fit, and the next byte allows fallback
// regions. With empty bounds nothing is placed, and all kinds but mobile are reported hidden.
TileLayoutResult solveTileLayout (const GraphLayout& layout, MacroLayoutId macroId, juce::Rectangle<int> bounds, int flags)
{
    TileLayoutResult result;
    result.macro = macroId;
    const auto& macro = getMacroLayout (macroId);

    if (bounds.getWidth() < 1 || bounds.getHeight() < 1)
    {
        for (const auto& g : layout.graphs)
            if (g.kind != GraphKind::mobile)
                result.hiddenKinds.push_back (g.kind);
        return result;
    }

    const auto force = (flags & 0xff) != 0;
    const auto fallback = (flags & 0xff00) != 0;

    std::vector<const GraphLayoutEntry*> order;
    // Graphs of the hero class go first, so they can claim the hero region before another class is
    // promoted into it. Otherwise the layout's order decides who gets space first.
    for (const auto heroPass : { true, false })
        for (const auto& g : layout.graphs)
            if (g.kind != GraphKind::mobile && (getGraphTileSpec (g.kind).tileClass == TileClass::hero) == heroPass)
                order.push_back (&g);

    Solver solver (layout, macro, result);
    auto& assigned = solver.assignments;
    const auto* heroSpec = macro.findRegion (GraphRegion::hero);

    for (const auto* entry : order)
    {
        const auto tileClass = getGraphTileSpec (entry->kind).tileClass;
        const auto placedByUser = entry->userPlaced || entry->locked;
        std::vector<GraphRegion> candidates;

        // A graph placed or locked by the user gets its own region or none, whatever classes that
        // region accepts. If this macro lacks the region, the automatic choice applies.
        if (placedByUser && macro.findRegion (entry->region) != nullptr)
        {
            candidates = { entry->region };
        }
        else
        {
            candidates = regionCandidates (macro, tileClass, fallback);
            const auto count = [&assigned] (GraphRegion r)
            { return (int) std::count_if (assigned.begin(), assigned.end(), [r] (const auto& a)
                  { return a.region == r; }); };

            // While the hero region is empty, a class it accepts is tried there first, even
            // without fallback. Loudness is left out. The full-panel macros ask for 0 column
            // tiles, so this also applies to the first graph.
            if (macro.heroPromotionMinColumnTiles >= 0 && tileClass != TileClass::loudness && count (GraphRegion::hero) == 0
                && count (GraphRegion::column) >= macro.heroPromotionMinColumnTiles && heroSpec != nullptr && positionIn (*heroSpec, tileClass) >= 0)
            {
                // Removing the region first keeps it from being tried twice.
                candidates.erase (std::remove (candidates.begin(), candidates.end(), GraphRegion::hero), candidates.end());
                candidates.insert (candidates.begin(), GraphRegion::hero);
            }
        }

        bool placed = false;
        for (size_t c = 0; c < candidates.size() && ! placed; ++c)
        {
            // The tile is added on trial, because the minimum of the whole tree depends on which
            // regions are filled. If the total is too large, it is taken out again before the next
            // candidate.
            assigned.push_back ({ entry->kind, candidates[c], entry->weight, entry->locked, entry->lockedPx });
            const auto minimum = solver.measure (macro.rootNode, Solver::Measure::minimum, 0);
            if (minimum.w <= bounds.getWidth() && minimum.h <= bounds.getHeight())
            {
                placed = true;
                const auto* spec = macro.findRegion (candidates[c]);
                // Counts a tile pushed into a fallback region after a better one failed.
                // User-placed tiles and first choices do not count.
                if (! placedByUser && c > 0 && spec != nullptr && positionIn (*spec, tileClass) >= spec->preferredCount)
                    ++result.demotions;
            }
            else
            {
                assigned.pop_back();
            }
        }

        if (! placed)
        {
            // A forced tile stays listed as hidden although it also gets a placement, so
            // chooseTileLayout still prefers a macro where it fits. From then on the minimum
            // exceeds the bounds, so later graphs are listed and forced too.
            result.hiddenKinds.push_back (entry->kind);
            if (force && ! candidates.empty())
                assigned.push_back ({ entry->kind, candidates.front(), entry->weight, entry->locked, entry->lockedPx });
        }
    }

    solver.layoutNode (macro.rootNode, bounds);
    return result;
}

// A pinned macro is the single candidate, whatever the panel mode.
TileLayoutResult chooseTileLayout (const GraphLayout& layout, juce::Rectangle<int> bounds, int flags)
{
    const std::vector<MacroLayoutId> pinned { layout.macro };
    const auto& macros = layout.pinned ? pinned : macroLayoutsForMode (layout.mode);

    // Tries all macros without fallback regions before any with them, so a fallback is used when
    // it hides fewer graphs, not merely because it is allowed.
    std::vector<int> passes { flags & ~0xff00 };
    if ((flags & 0xff00) != 0)
        passes.push_back (flags);

    TileLayoutResult best;
    bool haveBest = false;
    for (const auto passFlags : passes)
    {
        for (const auto id : macros)
        {
            auto result = solveTileLayout (layout, id, bounds, passFlags);
            // The first result that shows everything wins at once, so the order of
            // macroLayoutsForMode is also a preference.
            if (result.hiddenKinds.empty())
                return result;
            // Fewer hidden graphs count first, then fewer demotions. A tie keeps the earlier
            // result.
            const auto better = ! haveBest || result.hiddenKinds.size() < best.hiddenKinds.size()
                                || (result.hiddenKinds.size() == best.hiddenKinds.size() && result.demotions < best.demotions);
            if (better)
            {
                best = std::move (result);
                haveBest = true;
            }
        }
    }
    return best;
}

// Bars with equal limits were frozen by a lock or by lack of space, so their sizes are not stored
// as the user's choice. Tile bars are skipped, since their sizes belong to the tiles and not to a
// divider.
void GraphLayout::captureDividerPositions (const TileLayoutResult& result)
{
    for (const auto& split : result.splits)
        if (split.scope == LayoutSplit::macroSplit && split.minPx < split.maxPx)
            setDividerPx (split.macro, split.dividerId, split.sizePx);
}
