/*
 * Checks the solver that divides a panel's rectangle among its graphs, from its tables up to whole
 * layouts. A layout, a rectangle and flags go in; out come placed tiles, the split bars between
 * them with their drag ranges, and the kinds that found no room. Fixed examples pin exact pixels,
 * while random and very small panels are held to general rules: nothing overlaps, nothing leaves
 * the area and bars stay within their range. The bars are 8 pixels thick, which explains most of
 * the sums below.
 */
#include "ui/graphs/layout/TileSolver.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace
{
using K = GraphKind;
using R = juce::Rectangle<int>;

// The hero region given here is not a request, as the entry is not marked as placed by the user.
// The solver still picks a region by class, so a vectorscope next to a spectrogram goes to the
// column.
GraphLayout layoutOf (std::initializer_list<K> kinds, GraphLayout::PanelMode mode = GraphLayout::PanelMode::full)
{
    GraphLayout layout;
    layout.mode = mode;
    for (auto k : kinds)
        layout.graphs.push_back ({ k, GraphRegion::hero, false, false, 1.0f, 0 });
    return layout;
}

// The pointer leads into r.placements, so it is valid only until that result is assigned again or
// destroyed. Null means the kind was not placed.
const TilePlacement* placementOf (const TileLayoutResult& r, K kind)
{
    for (const auto& p : r.placements)
        if (p.kind == kind)
            return &p;
    return nullptr;
}
} // namespace

TEST (TileSolver, SpecsGiveTheFootprintsAndPreferredSizes)
{
    struct Row
    {
        K kind;
        std::pair<int, int> footprint, preferred;
    };
    // Footprints are the least size of a whole tile, frame included, and preferred sizes are never
    // below them. The worked examples further down rest on these numbers, so a change here moves
    // their pixels too.
    const Row rows[] = {
        { K::vectorscope, { 160, 212 }, { 260, 312 } },
        { K::polarSample, { 180, 172 }, { 280, 222 } },
        { K::polarLevel, { 180, 172 }, { 280, 222 } },
        { K::spectrum, { 340, 190 }, { 340, 310 } },
        { K::spectrogram, { 372, 300 }, { 700, 420 } },
        { K::waveform, { 320, 140 }, { 320, 250 } },
        { K::metering, { 347, 160 }, { 347, 335 } },
        { K::loudness, { 592, 220 }, { 592, 370 } },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (minimumTileFootprint (row.kind), row.footprint) << (int) row.kind;
        EXPECT_EQ (preferredTileSize (row.kind), row.preferred) << (int) row.kind;
    }
    // With no content the frame alone remains, 12 wide and 40 high. A vectorscope's 160 x 212
    // therefore leaves 148 x 172 for its content.
    EXPECT_EQ (minimumTileFootprint (K::mobile), std::make_pair (12, 40)) << "an all-zero spec plus the frame";
    // A number outside the enum must give a spec with zero width instead of reading past a table.
    EXPECT_EQ (getGraphTileSpec ((K) 42).minContentWidth, 0);
}

TEST (TileSolver, CandidateRegionsFollowClassPriority)
{
    using C = TileClass;
    using G = GraphRegion;
    struct Row
    {
        C tileClass;
        std::vector<G> strict, withFallback;
    };
    // Order counts, since the first region listed is the first choice. Fallback adds the hero
    // region for classes that otherwise stay out of it: last for most, but ahead of the column for
    // bands. The hero class gains nothing from it.
    const Row rows[] = {
        { C::band, { G::bands, G::column }, { G::bands, G::hero, G::column } },
        { C::scope, { G::column }, { G::column, G::hero } },
        { C::hero, { G::hero }, { G::hero } },
        { C::meter, { G::column, G::bands }, { G::column, G::bands, G::hero } },
        { C::loudness, { G::bands, G::column }, { G::bands, G::column, G::hero } },
    };
    // Both macros that have hero, column and bands must give the same lists, so a class does not
    // change its preference when the macro changes.
    for (const auto id : { MacroLayoutId::heroColumnBands, MacroLayoutId::heroOverBandsFullColumn })
    {
        for (const auto& row : rows)
        {
            EXPECT_EQ (regionCandidates (getMacroLayout (id), row.tileClass, false), row.strict) << (int) row.tileClass;
            EXPECT_EQ (regionCandidates (getMacroLayout (id), row.tileClass, true), row.withFallback) << (int) row.tileClass;
        }
    }
    EXPECT_EQ (regionCandidates (getMacroLayout (MacroLayoutId::stack), C::scope, false), std::vector<G> { G::stack });
    // An unknown id falls back to the default macro, so a stored number out of range still gives a
    // usable one.
    EXPECT_EQ (getMacroLayout ((MacroLayoutId) 7).id, MacroLayoutId::heroColumnBands);
}

TEST (TileSolver, WorkedExamplesComeOutExactly)
{
    const R bounds { 0, 0, 1000, 600 };
    {
        // The vectorscope gets its preferred width of 260 and the spectrogram the rest: 1000 - 8 -
        // 260 = 732. Placements come in region order, so the spectrogram is first although it was
        // listed second.
        const auto r = chooseTileLayout (layoutOf ({ K::vectorscope, K::spectrogram }), bounds, 0);
        EXPECT_EQ (r.macro, MacroLayoutId::heroColumnBands);
        ASSERT_EQ (r.placements.size(), 2u);
        EXPECT_EQ (r.placements[0].kind, K::spectrogram);
        EXPECT_EQ (r.placements[0].bounds, R (0, 0, 732, 600));
        EXPECT_EQ (r.placements[1].bounds, R (740, 0, 260, 600));
        ASSERT_EQ (r.splits.size(), 1u);
        EXPECT_EQ (r.splits[0].bounds, R (732, 0, 8, 600));
        EXPECT_TRUE (r.splits[0].sideBySide);
        EXPECT_EQ (r.splits[0].dividerId, DividerId::columnWidth);
        // The size is that of the column, to the right of the bar. It may shrink to 100 and grow
        // until 100 are left for the hero: 1000 - 8 - 100 = 892.
        EXPECT_EQ (std::make_tuple (r.splits[0].sizePx, r.splits[0].minPx, r.splits[0].maxPx), std::make_tuple (260, 100, 892));
    }
    {
        const auto r = chooseTileLayout (layoutOf ({ K::vectorscope, K::spectrogram, K::spectrum }), bounds, 0);
        ASSERT_EQ (r.placements.size(), 3u);
        EXPECT_EQ (r.placements[0].kind, K::spectrogram);
        EXPECT_EQ (r.placements[1].kind, K::vectorscope);
        EXPECT_EQ (r.placements[2].kind, K::spectrum);
        EXPECT_EQ (r.placements[0].bounds, R (0, 0, 732, 300));
        EXPECT_EQ (r.placements[1].bounds, R (740, 0, 260, 300));
        // The band gets 292, not the spectrum's preferred 310. With 310 the row above would have
        // 600 - 8 - 310 = 282, less than the 300 a spectrogram needs; 600 - 8 - 300 gives 292.
        EXPECT_EQ (r.placements[2].bounds, R (0, 308, 1000, 292));
        ASSERT_EQ (r.splits.size(), 2u);
        EXPECT_EQ (r.splits[0].dividerId, DividerId::bandHeight);
        EXPECT_EQ (r.splits[0].bounds, R (0, 300, 1000, 8));
        // A band may go down to 48, and up to what leaves 48 above it: 600 - 8 - 48 = 544.
        EXPECT_EQ (std::make_tuple (r.splits[0].sizePx, r.splits[0].minPx, r.splits[0].maxPx), std::make_tuple (292, 48, 544));
        EXPECT_EQ (r.splits[1].dividerId, DividerId::columnWidth);
        // The outer split is listed first, so this one divides only the row above the band and is
        // 300 high, not 600.
        EXPECT_EQ (r.splits[1].bounds, R (732, 0, 8, 300));
        EXPECT_EQ (r.demotions, 0);
    }
    {
        const auto r = chooseTileLayout (layoutOf ({ K::spectrogram }), R (0, 0, 800, 600), 0);
        ASSERT_EQ (r.placements.size(), 1u);
        EXPECT_EQ (r.placements[0].bounds, R (0, 0, 800, 600));
        EXPECT_TRUE (r.splits.empty());
    }
}

TEST (TileSolver, PlacesSingleGraphsAndDegenerateBounds)
{
    // The origin is away from zero so that a tile placed relative to the panel, without its
    // offset, fails the comparison.
    const R bounds { 10, 20, 1000, 600 };
    const auto spectrum = chooseTileLayout (layoutOf ({ K::spectrum }), bounds, 0);
    ASSERT_EQ (spectrum.placements.size(), 1u);
    EXPECT_EQ (spectrum.placements[0].region, GraphRegion::hero) << "promoted to the hero";
    EXPECT_EQ (spectrum.placements[0].bounds, bounds);

    // Unlike the spectrum, a lone loudness graph stays in the bands region. With no other region
    // in use, it still fills the whole area.
    const auto loudness = chooseTileLayout (layoutOf ({ K::loudness }), bounds, 0);
    ASSERT_EQ (loudness.placements.size(), 1u);
    EXPECT_EQ (loudness.placements[0].region, GraphRegion::bands);
    EXPECT_EQ (loudness.placements[0].bounds, bounds);

    const auto empty = chooseTileLayout ({}, bounds, TileLayoutFlags::panelLayout);
    EXPECT_EQ (empty.macro, MacroLayoutId::heroColumnBands);
    EXPECT_TRUE (empty.placements.empty() && empty.splits.empty() && empty.hiddenKinds.empty());

    const auto layout = layoutOf ({ K::waveform, K::mobile, K::vectorscope, K::spectrogram });
    // A width of 0 leaves nothing to place, even with the panel's flags. The hidden kinds keep the
    // layout's order, and mobile is left out of them because it is not a tile the solver handles.
    const auto zero = chooseTileLayout (layout, R (0, 0, 0, 600), TileLayoutFlags::panelLayout);
    EXPECT_TRUE (zero.placements.empty() && zero.splits.empty());
    EXPECT_EQ (zero.hiddenKinds, (std::vector<K> { K::waveform, K::vectorscope, K::spectrogram }));

    // In split mode the macro is the stack: tiles take the full width and follow each other
    // downwards, 8 pixels apart.
    const auto split = chooseTileLayout (layoutOf ({ K::spectrum, K::vectorscope }, GraphLayout::PanelMode::split), R (0, 0, 600, 900), 0);
    EXPECT_EQ (split.macro, MacroLayoutId::stack);
    ASSERT_EQ (split.placements.size(), 2u);
    EXPECT_EQ (split.placements[0].bounds.getWidth(), 600);
    EXPECT_EQ (split.placements[1].bounds.getY(), split.placements[0].bounds.getBottom() + 8);
}

TEST (TileSolver, SharesARegionByWeightWithAFloor)
{
    // The arguments are the extent, the floor, the weights and the locked sizes, where 0 means not
    // locked. Weights 1, 1, 2 cut 384 into quarters of 96.
    EXPECT_EQ (distributeExtent (384, 48, { 1, 1, 2 }, { 0, 0, 0 }), (std::vector<int> { 96, 96, 192 }));
    // Three floors of 48 need 144, more than the 84 there are, so the floor gives way and the
    // parts are equal.
    EXPECT_EQ (distributeExtent (84, 48, { 1, 1, 1 }, { 0, 0, 0 }), (std::vector<int> { 28, 28, 28 }));
    // By weight alone the first part would get about 4 of 400. It is raised to 48 and the other
    // takes the remaining 352.
    EXPECT_EQ (distributeExtent (400, 48, { 1, 100 }, { 0, 0 }), (std::vector<int> { 48, 352 }));
    EXPECT_EQ (distributeExtent (400, 48, { 1, 1 }, { 300, 0 }), (std::vector<int> { 300, 100 }));
    // Locked sizes of 300 and 500 make 800 for an extent of 400, so both are halved.
    EXPECT_EQ (distributeExtent (400, 48, { 1, 1 }, { 300, 500 }), (std::vector<int> { 150, 250 })) << "over-full: by floors, rest to the last";
    // The two large weights add up to more than a float can hold, so the sum must not be formed in
    // float. The small one gets its floor of 48 and the others share 952, 476 each.
    EXPECT_EQ (distributeExtent (1000, 48, { 3e38f, 3e38f, 1 }, { 0, 0, 0 }), (std::vector<int> { 476, 476, 48 }));

    // Through the solver: a stack 400 high with weights 1, 1, 2; bars at 96 and 200.
    auto layout = layoutOf ({ K::spectrum, K::waveform, K::metering }, GraphLayout::PanelMode::split);
    // Two bars of 8 leave 384 of the 400, which gives heights of 96, 96 and 192. The second tile
    // starts at 104 and ends at 200, and the third starts at 208.
    layout.graphs[2].weight = 2.0f;
    const auto r = chooseTileLayout (layout, R (0, 0, 800, 400), TileLayoutFlags::panelLayout);
    ASSERT_EQ (r.placements.size(), 3u);
    EXPECT_EQ (r.placements[2].bounds, R (0, 208, 800, 192));
    ASSERT_EQ (r.splits.size(), 2u);
    EXPECT_EQ (r.splits[0].bounds.getY(), 96);
    EXPECT_EQ (r.splits[1].bounds.getY(), 200);
    EXPECT_EQ (r.splits[1].kindBefore, K::waveform);
    // Only the two tiles beside the bar share its movement: 96 + 192 = 288, and keeping 48 for one
    // leaves at most 240 for the other.
    EXPECT_EQ (std::make_tuple (r.splits[1].minPx, r.splits[1].maxPx), std::make_tuple (48, 240));
}

TEST (TileSolver, LocksFreezeSplitsAndStoredPositionsAreClamped)
{
    auto layout = layoutOf ({ K::vectorscope, K::spectrogram, K::spectrum });
    // Marked as placed by the user and locked, so its size must hold. Moving either bar, band or
    // column, would resize it, so both must have equal limits.
    layout.graphs[0] = { K::vectorscope, GraphRegion::column, true, true, 1.0f, 0 };
    const R bounds { 0, 0, 1000, 600 };
    auto r = chooseTileLayout (layout, bounds, TileLayoutFlags::panelLayout);
    for (const auto& s : r.splits)
        EXPECT_EQ (s.minPx, s.maxPx) << "a split above a locked tile is frozen";

    layout.graphs[0].locked = false;
    // A stored position far outside the range is pulled back to the nearest limit on solving, 5000
    // to 892 here and 3 to 100 below. The layout itself keeps the number it was given.
    layout.setDividerPx (MacroLayoutId::heroColumnBands, DividerId::columnWidth, 5000);
    r = chooseTileLayout (layout, bounds, TileLayoutFlags::panelLayout);
    ASSERT_EQ (r.splits.size(), 2u);
    EXPECT_EQ (r.splits[1].sizePx, 892);
    layout.setDividerPx (MacroLayoutId::heroColumnBands, DividerId::columnWidth, 3);
    r = chooseTileLayout (layout, bounds, TileLayoutFlags::panelLayout);
    EXPECT_EQ (r.splits[1].sizePx, 100);
    GraphLayout captured;
    // Capturing takes the solved sizes, so the column is stored as 100 and not as the 3 that was
    // asked for.
    captured.captureDividerPositions (r);
    EXPECT_EQ (captured.dividers, (std::vector<DividerPosition> { { MacroLayoutId::heroColumnBands, DividerId::bandHeight, 292 }, { MacroLayoutId::heroColumnBands, DividerId::columnWidth, 100 } }));

    // A second column tile, locked at 200 pixels high. The larger panel below has room for both,
    // which brings in a split between two tiles of one region.
    layout.graphs.push_back ({ K::waveform, GraphRegion::column, true, true, 1.0f, 200 });
    r = chooseTileLayout (layout, R (0, 0, 1400, 900), TileLayoutFlags::panelLayout);
    // This points into r, so r must not be assigned again before the last use of it.
    const auto* waveform = placementOf (r, K::waveform);
    ASSERT_NE (waveform, nullptr);
    EXPECT_EQ (waveform->bounds.getHeight(), 200);
    const auto tileSplit = std::find_if (r.splits.begin(), r.splits.end(), [] (const auto& s)
        { return s.scope == LayoutSplit::tileSplit; });
    ASSERT_NE (tileSplit, r.splits.end());
    EXPECT_EQ (tileSplit->minPx, tileSplit->maxPx) << "the split next to a locked tile is frozen";

    GraphLayout frozen;
    frozen.captureDividerPositions (r);
    EXPECT_TRUE (frozen.dividers.empty()) << "frozen splits are not stored";
}

// Guards against overlapping or uncovered tiles, split positions outside their drag range and
// overflow from extreme locked sizes or weights, over many random layouts.
TEST (TileSolver, RandomLayoutsKeepTheGeometryWhole)
{
    // The fixed seed repeats the same cases on every run with the same standard library, so the
    // case number in a failure message can be found again. Another library may draw different
    // cases from it.
    std::mt19937 random (20261218);
    const auto uniform = [&random] (int lo, int hi)
    { return std::uniform_int_distribution<int> (lo, hi) (random); };
    const K kinds[] = { K::vectorscope, K::polarSample, K::polarLevel, K::spectrum, K::spectrogram, K::waveform, K::metering, K::loudness };

    int checkedCover = 0;
    for (int n = 0; n < 3000; ++n)
    {
        GraphLayout layout;
        layout.mode = uniform (0, 1) == 0 ? GraphLayout::PanelMode::full : GraphLayout::PanelMode::split;
        layout.pinned = uniform (0, 3) == 0;
        layout.macro = (MacroLayoutId) uniform (0, 2);
        for (auto k : kinds)
        {
            if (uniform (0, 1) == 0)
                continue;
            GraphLayoutEntry e { k, (GraphRegion) uniform (0, 3), uniform (0, 3) == 0, uniform (0, 4) == 0, 1.0f, 0 };
            // About one weight in 21 is near the largest float, so that two of them overflow when
            // added; the others run from 0.025 to 10.
            e.weight = uniform (0, 20) == 0 ? 3e38f : (float) uniform (1, 400) / 40.0f;
            // One locked size in six is the largest int, which would overflow as soon as a gap or
            // another size were added to it in int.
            if (e.locked)
                e.lockedPx = uniform (0, 5) == 0 ? 2147483647 : uniform (0, 700);
            layout.graphs.push_back (e);
        }
        std::shuffle (layout.graphs.begin(), layout.graphs.end(), random);
        // Width and height may come out as 0 or far too small, so the cases include panels where
        // tiles are squeezed or hidden.
        const R bounds { uniform (0, 50), uniform (0, 50), uniform (0, 2560), uniform (0, 1440) };
        const auto flags = uniform (0, 1) == 0 ? TileLayoutFlags::panelLayout : TileLayoutFlags::testEdit;
        const auto r = chooseTileLayout (layout, bounds, flags);
        const auto context = "case " + std::to_string (n);

        // Checked before hidden kinds are sorted out, because the drag range must hold for a
        // partly filled panel too.
        for (const auto& s : r.splits)
            ASSERT_TRUE (s.minPx <= s.sizePx && s.sizePx <= s.maxPx) << context;

        if (! r.hiddenKinds.empty())
            continue;

        // Tiles and bars are checked together. If all lie inside the area, no two overlap and
        // their areas add up to that of the panel, they cover it exactly, without a gap.
        std::vector<R> pieces;
        for (const auto& p : r.placements)
            pieces.push_back (p.bounds);
        for (const auto& s : r.splits)
            pieces.push_back (s.bounds);

        juce::int64 area = 0;
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            // An empty piece draws nothing and adds no area, so its position is left open.
            ASSERT_TRUE (bounds.contains (pieces[i]) || pieces[i].isEmpty()) << context;
            area += (juce::int64) pieces[i].getWidth() * pieces[i].getHeight();
            for (size_t j = i + 1; j < pieces.size(); ++j)
                ASSERT_TRUE (pieces[i].getIntersection (pieces[j]).isEmpty()) << context;
        }
        // A layout may have no graphs at all, and then there is nothing to cover the panel.
        if (! r.placements.empty())
        {
            ++checkedCover;
            ASSERT_EQ (area, (juce::int64) bounds.getWidth() * bounds.getHeight()) << context;
        }

        // Without stored splits each region is at least its tiles' minimum.
        if (layout.dividers.empty())
        {
            for (const auto region : { GraphRegion::hero, GraphRegion::column, GraphRegion::bands, GraphRegion::stack })
            {
                // Spanned by coordinates: a tile squeezed to 0 high by a huge locked neighbour
                // still holds its place.
                int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
                // Starting at -8 cancels one gap too many, as n tiles have n - 1 gaps. Minimum
                // heights of 212 and 172 give -8 + 220 + 180 = 392, which is 212 + 8 + 172.
                int minWidth = 0, minHeight = -8;
                for (const auto& p : r.placements)
                {
                    if (p.region != region)
                        continue;
                    left = std::min (left, p.bounds.getX());
                    top = std::min (top, p.bounds.getY());
                    right = std::max (right, p.bounds.getRight());
                    bottom = std::max (bottom, p.bounds.getBottom());
                    minWidth = std::max (minWidth, minimumTileFootprint (p.kind).first);
                    minHeight += minimumTileFootprint (p.kind).second + 8;
                }
                // Left still at its start value means that no tile lies in this region, so there
                // is nothing to measure.
                if (left != INT_MAX)
                    ASSERT_TRUE (right - left >= minWidth && bottom - top >= minHeight) << context;
            }
        }

        // A divider dragged far either way stops at its bounds. Nothing is hidden, so the pass
        // that found it is the first whose flags hide nothing.
        const auto strict = flags & ~TileLayoutFlags::allowFallback;
        // The drags below must be solved with the flags that gave r. With others a tile could
        // change region, and index i would then point to a different bar.
        const auto passFlags = solveTileLayout (layout, r.macro, bounds, strict).hiddenKinds.empty() ? strict : flags;
        for (size_t i = 0; i < r.splits.size(); ++i)
        {
            const auto& s = r.splits[i];
            // Bars between two tiles of one region are not set through a divider position, and
            // frozen ones cannot move, so neither can be dragged here.
            if (s.scope != LayoutSplit::macroSplit || s.minPx == s.maxPx)
                continue;
            for (const auto delta : { -2000, 2000 })
            {
                // Works on a copy, so the second drag starts from the original layout and not from
                // the end of the first.
                auto dragged = layout;
                dragged.setDividerPx (s.macro, s.dividerId, std::max (0, s.sizePx + delta));
                const auto again = solveTileLayout (dragged, r.macro, bounds, passFlags);
                ASSERT_EQ (again.splits.size(), r.splits.size()) << context;
                // With a size of 260 and a range of 100 to 892, the drag by -2000 stores 0 and
                // must give 100, and the drag by 2000 stores 2260 and must give 892.
                EXPECT_EQ (again.splits[i].sizePx, juce::jlimit (s.minPx, s.maxPx, s.sizePx + delta)) << context;
            }
        }
    }
    // Cases with hidden kinds leave the loop early. Without this count the test could pass while
    // hardly ever checking the cover.
    EXPECT_GT (checkedCover, 500) << "the table must reach laid-out cases";
}

// Guards against a panel too low for its tiles (the editor resized very small): the forced
// tiles' split bars were stacked by their gaps below the area, over the panel's border and the
// regions under it.
TEST (TileSolver, ForcedTilesInATooLowAreaKeepTheirBarsInsideIt)
{
    const K kinds[] = { K::vectorscope, K::polarSample, K::polarLevel, K::spectrum, K::spectrogram, K::waveform, K::metering, K::loudness };
    for (const auto mode : { GraphLayout::PanelMode::full, GraphLayout::PanelMode::split })
        for (const auto height : { 1, 5, 13, 30 })
            for (const auto width : { 1, 40, 300 })
            {
                GraphLayout layout;
                layout.mode = mode;
                // Only the kind is given, so region, weight and lock keep the defaults of the
                // entry.
                for (auto k : kinds)
                    layout.graphs.push_back ({ k });
                // None of the heights has room for the bars of a full stack: eight tiles need
                // seven gaps of 8, or 56 pixels, and the highest area is 30. The offset stands for
                // a panel that is not at the origin.
                const R bounds { 8, 50, width, height };
                const auto r = chooseTileLayout (layout, bounds, TileLayoutFlags::panelLayout);
                const auto context = std::to_string ((int) mode) + " " + std::to_string (width) + "x" + std::to_string (height);
                // With the panel's flags all eight tiles must be placed, however small the area,
                // as long as it is not empty.
                EXPECT_EQ (r.placements.size(), 8u) << context;

                std::vector<R> pieces;
                for (const auto& p : r.placements)
                    pieces.push_back (p.bounds);
                for (const auto& s : r.splits)
                    pieces.push_back (s.bounds);
                for (size_t i = 0; i < pieces.size(); ++i)
                {
                    // Tiles squeezed to nothing are allowed, but any piece that still has an area
                    // must lie inside the panel.
                    EXPECT_TRUE (pieces[i].isEmpty() || bounds.contains (pieces[i])) << context << " " << pieces[i].toString();
                    for (size_t j = i + 1; j < pieces.size(); ++j)
                        EXPECT_TRUE (pieces[i].getIntersection (pieces[j]).isEmpty()) << context;
                }
            }
}
