// GraphPanel: moving tiles by drag and drop, and dragging the split bars.
#include "ui/graphs/GraphPanel.h"

#include "ui/graphs/layout/GraphTileSpec.h"

// Reads the last solved placements, not the stored layout, so a hidden kind is left out and a kind
// being dragged is still in the list.
std::vector<GraphKind> GraphPanel::kindsInRegion (GraphRegion region) const
{
    std::vector<GraphKind> kinds;
    for (const auto& p : solved.placements)
        if (p.region == region)
            kinds.push_back (p.kind);
    return kinds;
}

void GraphPanel::beginTileDrag (GraphKind kind)
{
    dragging = true;
    draggingKind = kind;
    dropTarget = {};
    if (auto* tile = findTile (kind))
        tile->setAlpha (0.6f);
}

// Needs beginTileDrag for the same kind first; a call for another kind is ignored. This only shows
// where the tile would go and leaves the layout as it is.
void GraphPanel::moveTileDrag (GraphKind kind, juce::Point<int> position)
{
    if (! dragging || kind != draggingKind)
        return;
    dropTarget = findDropTarget (kind, position);
    // A target without bounds means there is nothing to show at this spot. A refused target that
    // has bounds is still shown, marked through setValid.
    if (dropTarget.bounds.getWidth() > 0 && dropTarget.bounds.getHeight() > 0)
    {
        dropIndicator.setBounds (dropTarget.bounds);
        dropIndicator.setValid (dropTarget.valid);
        dropIndicator.setVisible (true);
        dropIndicator.repaint();
        dropIndicator.toFront (false);
    }
    else
        dropIndicator.setVisible (false);
}

void GraphPanel::endTileDrag (GraphKind kind, juce::Point<int> position)
{
    if (! dragging || kind != draggingKind)
        return;
    dragging = false;
    dropIndicator.setVisible (false);
    if (auto* tile = findTile (kind))
        tile->setAlpha (1.0f);

    // Worked out again from the release point, so the drop does not depend on the last move event.
    // The drag state, the indicator and the alpha are reset above, before a refused drop returns.
    const auto target = findDropTarget (kind, position);
    if (! target.valid)
        return;
    // Must come before the move and resized(), while solved still describes the layout the user
    // was looking at.
    layout.captureDividerPositions (solved);
    layout.moveGraph (kind, target.region, target.order, target.index);
    resized();
    repaint();
    storeLayout();
}

// Looks first for another tile under the mouse, then for a zone along the right, bottom or left
// edge of the tile area.
GraphPanel::DropTarget GraphPanel::findDropTarget (GraphKind kind, juce::Point<int> position) const
{
    DropTarget target;
    const auto area = getTileArea();
    if (getWidth() <= 16 || area.getHeight() <= 0 || ! area.contains (position))
        return target;

    // Every region of the macro layouts stacks its tiles top to bottom.
    for (const auto& p : solved.placements)
        if (p.kind != kind && p.bounds.contains (position))
        {
            target.region = p.region;
            target.order = kindsInRegion (p.region);
            // The tile's middle line decides the side: with a top of 100 and a height of 80, y up
            // to 140 inserts before it and 141 onwards after it.
            const bool before = position.y <= p.bounds.getY() + p.bounds.getHeight() / 2;
            int index = 0;
            // Counts the tiles ahead of p as if the dragged one were already taken out. With the
            // order A, B, C and A dropped on the lower half of C, only B is counted, and the step
            // for "after" makes the index 2.
            for (auto k : target.order)
            {
                if (k == p.kind)
                    break;
                if (k != kind)
                    ++index;
            }
            target.index = index + (before ? 0 : 1);
            const int y = before ? p.bounds.getY() : p.bounds.getBottom();
            // A 6 px strip centred on the edge where the tile would go in.
            target.bounds = { p.bounds.getX(), y - 3, p.bounds.getWidth(), 6 };
            target.valid = canDropAt (kind, target);
            return target;
        }

    // Reached when the mouse is over no other tile, so over a gap or over the dragged tile itself.
    const auto& macro = getMacroLayout (solved.macro);
    if (macro.regions.size() < 2)
        return target;
    // A zone is an eighth of the area but at least 24 px: 800 wide gives 100, 100 wide gives 24.
    // The tests run right, bottom, left, so the bottom right corner counts as column and the
    // bottom left one as bands.
    const int zw = juce::jmax (24, area.getWidth() / 8), zh = juce::jmax (24, area.getHeight() / 8);
    GraphRegion region;
    if (position.x >= area.getRight() - zw)
    {
        region = GraphRegion::column;
        const int w = juce::jmin (area.getWidth(), zw);
        target.bounds = { area.getRight() - w, area.getY(), w, area.getHeight() };
    }
    else if (position.y >= area.getBottom() - zh)
    {
        region = GraphRegion::bands;
        const int h = juce::jmin (area.getHeight(), zh);
        target.bounds = { area.getX(), area.getBottom() - h, area.getWidth(), h };
    }
    else if (position.x < area.getX() + zw)
    {
        region = GraphRegion::hero;
        target.bounds = { area.getX(), area.getY(), juce::jmin (area.getWidth(), zw), area.getHeight() };
    }
    else
        return target;

    if (macro.findRegion (region) == nullptr)
        return target;
    target.region = region;
    target.order = kindsInRegion (region);
    target.index = (int) target.order.size();
    target.valid = canDropAt (kind, target);
    return target;
}

// Checks the region's accepted classes first, then tries the move on a copy of the layout. The
// drop is refused if the solver would hide the dragged kind; other kinds being hidden does not
// refuse it.
bool GraphPanel::canDropAt (GraphKind kind, const DropTarget& target) const
{
    const auto* spec = getMacroLayout (solved.macro).findRegion (target.region);
    if (spec == nullptr)
        return false;
    const auto tileClass = getGraphTileSpec (kind).tileClass;
    if (std::find (spec->acceptedClasses.begin(), spec->acceptedClasses.end(), tileClass) == spec->acceptedClasses.end())
        return false;
    auto copy = layout;
    copy.moveGraph (kind, target.region, target.order, target.index);
    const auto trial = solveTileLayout (copy, solved.macro, getTileSolveArea(), TileLayoutFlags::testEdit);
    return std::find (trial.hiddenKinds.begin(), trial.hiddenKinds.end(), kind) == trial.hiddenKinds.end();
}

// An index out of range leaves the drag inactive, so the later dragDivider and endDividerDrag
// calls do nothing.
void GraphPanel::beginDividerDrag (int index)
{
    dividerDrag = {};
    if (index < 0 || index >= (int) solved.splits.size())
        return;
    // Kept as a copy, so the limits and start size stay those of the drag's start when the layout
    // is solved again on the way.
    dividerDrag.split = solved.splits[(size_t) index];
    dividerDrag.active = true;
    const auto& split = dividerDrag.split;
    if (split.scope != LayoutSplit::tileSplit)
        return;
    // The region's tiles keep their sizes; only the bar's two neighbours change.
    for (const auto& p : solved.placements)
        if (p.region == split.region)
        {
            const int extent = split.sideBySide ? p.bounds.getWidth() : p.bounds.getHeight();
            // Turns the weights of the whole region into current pixel sizes, so dragDivider can
            // write pixels for the two neighbours on the same scale as the rest.
            setWeight (p.kind, extent);
            if (p.kind == split.kindBefore)
                dividerDrag.startBefore = extent;
            if (p.kind == split.kindAfter)
                dividerDrag.startAfter = extent;
        }
}

// The offset counts from the start of the drag, not from the last call, so the sizes are worked
// out from the stored start values and clamping does not add up over moves.
void GraphPanel::dragDivider (int offset)
{
    if (! dividerDrag.active)
        return;
    const auto& split = dividerDrag.split;
    // Takes 64 bits, so adding a large offset cannot overflow before the clamp.
    const auto clampToBar = [&split] (juce::int64 size)
    {
        return (int) (size < split.minPx ? split.minPx : juce::jmin (size, (juce::int64) split.maxPx));
    };
    if (split.scope == LayoutSplit::tileSplit)
    {
        const int size = clampToBar ((juce::int64) dividerDrag.startBefore + offset);
        setWeight (split.kindBefore, size);
        // The second tile takes what is left of the pair's total: 200 and 300 with an offset of 40
        // become 240 and 260.
        setWeight (split.kindAfter, dividerDrag.startBefore + dividerDrag.startAfter - size);
    }
    else
    {
        // When the size belongs to the part after the bar, moving forwards shrinks it: 300 with an
        // offset of 20 becomes 280.
        const auto moved = split.measuresSecond ? (juce::int64) split.sizePx - offset : (juce::int64) split.sizePx + offset;
        layout.setDividerPx (split.macro, split.dividerId, clampToBar (moved));
    }
    resized();
    repaint();
}

void GraphPanel::endDividerDrag()
{
    if (! dividerDrag.active)
        return;
    // The layout is stored once here, not on each move.
    dividerDrag = {};
    storeLayout();
}
