/*
 * Places the limiter panel's columns from left to right, decides which of them are shown and pans
 * the result when it does not fit. Slot positions come from computeColumnLayout(), which reads
 * column visibility and the sub-column count, so visibility has to be applied before resized()
 * places the columns. The scroll bars hold the view offset that resized() subtracts, while panX
 * and panY carry the same offset for dragging and for the reveal animation. Changes of limiter
 * type or soft safety algorithm are posted, and the posted methods do nothing while the panel has
 * no parent.
 */
#include "ui/limiter/ControlPanel.h"

#include <cmath>

namespace
{
// A step is one column plus a one pixel gap, so n adjacent columns span columnStep * n - 1 pixels:
// two columns take 201.
constexpr int columnWidth = 100, columnStep = 101, leftMargin = 5;
// Heights by limiter type. The index is the same one that selects the row id lists below and that
// is added to limiter1Ysra or limiter2Ysra to get a column.
constexpr int limiter1Heights[] = { 605, 455, 695, 780 };
constexpr int limiter2Heights[] = { 755, 500, 845, 925 };
constexpr int multibandHeight = 916, legacyHeight = 710, globalHeight = 660, hardSafetyHeight = 400;
constexpr int headerHeight = 30;
// The reveal runs in three phases, one after the other: 500 ms out, 800 ms at rest and 600 ms
// back, about 1.9 seconds in total.
constexpr double revealSlideOutMs = 500.0, revealHoldMs = 800.0, revealSlideBackMs = 600.0;

// Row ids of the type columns, bottom row first.
const juce::StringArray& limiter1RowIds (int type)
{
    // Built once, on the first call, and returned by reference afterwards. The index is not
    // checked here, so callers must pass 0 to 3; applyLimiter1TypeColumn() rejects other values
    // first.
    static const juce::StringArray ids[] = {
        { "maxFilterCutoffLimiter1Slot1", "maxFilterSlopeLimiter1Slot1", "maxFilterEnableLimiter1Slot1", "lookaheadLimiter1Slot1",
            "releaseLimiter1Slot1", "attackLimiter1Slot1", "ysra_pass1_label" },
        { "kneeWidthSimpleLimiter1Slot1", "lookaheadSimpleLimiter1Slot1", "releaseSimpleLimiter1Slot1", "attackSimpleLimiter1Slot1",
            "simple_label" },
        { "standardAutoEnvModeL1S1", "standardAutoEnvEnabledL1S1", "standardAutoReleaseEnabledL1S1", "standardSmoothAmountL1S1",
            "standardAutoEnvTransL1S1", "standardLookaheadL1S1", "standardReleaseL1S1", "standardAttackL1S1", "standard_label" },
        { "enhancedRunningAvgSizeL1S1", "enhancedRunningAvgWeightL1S1", "enhancedMaxFilterLengthL1S1", "enhancedMaxFilterHoldL1S1",
            "enhancedLookaheadL1S1", "enhancedReleaseL1S1", "enhancedAttackL1S1", "enhanced_label" },
    };
    return ids[type];
}

// Follows the type order of limiter1RowIds(), with the same precondition on the index. These lists
// add a threshold row and the shared enabledSimpleLimiter2Slot1 toggle, which appears in all four
// types.
const juce::StringArray& limiter2RowIds (int type)
{
    static const juce::StringArray ids[] = {
        { "maxFilterCutoffLimiter2Slot1", "maxFilterSlopeLimiter2Slot1", "maxFilterEnableLimiter2Slot1", "lookaheadLimiter2Slot1",
            "releaseLimiter2Slot1", "attackLimiter2Slot1", "thresholdLimiter2Slot1", "enabledSimpleLimiter2Slot1", "ysra_pass1_label" },
        { "kneeWidthSimpleLimiter2Slot1", "releaseSimpleLimiter2Slot1", "attackSimpleLimiter2Slot1", "thresholdSimpleLimiter2Slot1",
            "enabledSimpleLimiter2Slot1", "simple_label" },
        { "standardAutoEnvModeL2S1", "standardAutoEnvEnabledL2S1", "standardAutoReleaseEnabledL2S1", "standardSmoothAmountL2S1",
            "standardAutoEnvTransL2S1", "standardLookaheadL2S1", "standardReleaseL2S1", "standardAttackL2S1", "standardThresholdL2S1",
            "enabledSimpleLimiter2Slot1", "standard_label" },
        { "enhancedRunningAvgSizeL2S1", "enhancedRunningAvgWeightL2S1", "enhancedMaxFilterLengthL2S1", "enhancedMaxFilterHoldL2S1",
            "enhancedLookaheadL2S1", "enhancedReleaseL2S1", "enhancedAttackL2S1", "enhancedThresholdL2S1", "enabledSimpleLimiter2Slot1",
            "enhanced_label" },
    };
    return ids[type];
}
} // namespace

// Gives the number of column slots the soft safety section takes. A hidden or empty mvp2 column
// still counts as one, so the section's slot never shrinks to zero width.
int ControlPanel::getSoftSafetySubColumns() const
{
    return getColumn (mvp2Column).isVisible() ? juce::jmax (1, getColumn (mvp2Column).getColumnCount()) : 1;
}

int ControlPanel::getMvp2ColumnHeight() const
{
    return getColumn (mvp2Column).preferredHeight();
}

// Walks from left to right with next as the left edge of the following free slot. Optional
// sections move it on when they are visible, so hiding one closes the gap. With the global column
// shown, limiter 1 starts at 106 and multiband at 207; without it they start at 5 and 106.
ControlPanel::ColumnLayout ControlPanel::computeColumnLayout() const
{
    ColumnLayout layout;
    auto next = leftMargin;

    if (getColumn (globalColumn).isVisible())
    {
        layout.globalX = leftMargin;
        next += columnStep;
        layout.columnCount = 1;
    }

    // Limiter 1 and multiband take their two slots without a visibility test, so columnCount is at
    // least 2.
    layout.limiter1X = next;
    layout.multibandX = next + columnStep;
    layout.columnCount += 2;
    next += 2 * columnStep;

    // The end iterator is one past limiter2Enhanced. This relies on the four limiter 2 values
    // being consecutive in the Column enum, as the casts from limiter2Ysra + type do elsewhere.
    const auto anyLimiter2 = std::any_of (columns.begin() + limiter2Ysra, columns.begin() + limiter2Enhanced + 1,
        [] (const auto& c)
        { return c->isVisible(); });

    if (anyLimiter2)
    {
        layout.limiter2X = next;
        next += columnStep;
        layout.columnCount += 1;
    }

    // The legacy and mvp2 columns share one starting position, because the algorithm shows one or
    // the other. The slot is as wide as the sub-columns of mvp2 when that is the visible one.
    if (getColumn (legacyColumn).isVisible() || getColumn (mvp2Column).isVisible())
    {
        layout.softSafetyX = next;
        const auto n = getSoftSafetySubColumns();
        next += columnStep * n;
        layout.columnCount += n;
    }

    if (getColumn (hardSafetyColumn).isVisible())
    {
        layout.hardSafetyX = next;
        next += columnStep;
        layout.columnCount += 1;
    }

    // Removes the left margin of 5 and the gap of 1 after the last column. With the two fixed
    // columns alone, next is 207 and the content is 201 wide.
    layout.contentWidth = next - 6;
    return layout;
}

// Applies the section switches and lays the panel out again. Passing true skips everything while
// the panel has no parent; passing false still sets visibility, but the reveal animation needs a
// parent in both cases.
void ControlPanel::updateSectionVisibility (bool onlyWhenInParent)
{
    if (onlyWhenInParent && getParentComponent() == nullptr)
        return;

    // Must be counted before the switches are applied, since the comparison below starts the
    // reveal when columns were added and not when some were removed.
    const auto columnsBefore = computeColumnLayout().columnCount;
    applySectionVisibility();

    if (computeColumnLayout().columnCount > columnsBefore && getParentComponent() != nullptr)
        post ([] (ControlPanel& panel)
            { panel.startColumnRevealAnimation(); });

    postResized();
}

void ControlPanel::applySectionVisibility()
{
    getColumn (globalColumn).setVisible (isOn ("globalNavButton"));

    const auto pass2 = isOn ("pass2NavButton");
    limiter2TypeDropDown->setVisible (pass2);
    // The index can be negative when nothing is selected, so it is checked before it is turned
    // into a column. Just the selected type is switched here; applyLimiter2TypeColumn() is what
    // hides the other three.
    const auto type = limiter2TypeDropDown->getSelectedIndex();
    if (juce::isPositiveAndBelow (type, 4))
        getColumn ((Column) (limiter2Ysra + type)).setVisible (pass2);

    const auto soft = isOn ("autoNavButton");
    softSafetyTypeDropDown->setVisible (soft);

    // Without the parameter the algorithm stays 0, which selects the legacy column. Algorithm 1
    // selects mvp2 and every other value falls back to legacy.
    auto algorithm = 0;
    if (auto* parameter = parameters.getParameter ("softSafetyAlgorithm"))
        algorithm = (int) parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));

    getColumn (legacyColumn).setVisible (algorithm != 1 && soft);
    getColumn (mvp2Column).setVisible (algorithm == 1 && soft);
    getColumn (hardSafetyColumn).setVisible (isOn ("safetyNavButton"));
}

// Defers the layout to a posted call, so code running inside a control's callback does not move
// components straight away.
void ControlPanel::postResized()
{
    post ([] (ControlPanel& panel)
        { panel.resized(); });
}

// Shows one of the four limiter 1 columns and gives it its rows. They share one slot in resized(),
// so exactly one may be visible. An index outside 0 to 3 changes nothing and leaves the previous
// type on screen.
void ControlPanel::applyLimiter1TypeColumn (int type)
{
    if (! juce::isPositiveAndBelow (type, 4))
        return;

    for (int t = 0; t < 4; ++t)
        getColumn ((Column) (limiter1Ysra + t)).setVisible (t == type);

    getColumn ((Column) (limiter1Ysra + type)).setRowIds (limiter1RowIds (type));
}

void ControlPanel::applyLimiter2TypeColumn (int type)
{
    if (! juce::isPositiveAndBelow (type, 4))
        return;

    // A limiter 2 column needs both the matching type and the pass 2 switch. Its rows are set even
    // while pass 2 is off, so applySectionVisibility() can later show the column with no further
    // setup.
    const auto pass2 = isOn ("pass2NavButton");
    for (int t = 0; t < 4; ++t)
        getColumn ((Column) (limiter2Ysra + t)).setVisible (t == type && pass2);

    getColumn ((Column) (limiter2Ysra + type)).setRowIds (limiter2RowIds (type));
}

void ControlPanel::showLimiter1TypeColumn (int type)
{
    if (getParentComponent() != nullptr)
        applyLimiter1TypeColumn (type);
}

void ControlPanel::showLimiter2TypeColumn (int type)
{
    if (getParentComponent() != nullptr)
        applyLimiter2TypeColumn (type);
}

void ControlPanel::applySoftSafetyColumn (int algorithm)
{
    const auto on = isOn ("autoNavButton");
    getColumn (legacyColumn).setVisible (algorithm != 1 && on);
    getColumn (mvp2Column).setVisible (algorithm == 1 && on);
}

// Switches the soft safety column and lays out at once instead of posting, so the scroll bar
// ranges already match the new width when the reveal starts.
void ControlPanel::showSoftSafetyColumn (int algorithm)
{
    if (getParentComponent() == nullptr)
        return;

    const auto widthBefore = computeColumnLayout().contentWidth;
    applySoftSafetyColumn (algorithm);
    resized();

    // The content widens when mvp2 brings more sub-columns than the single slot it replaces: going
    // from one to two adds 101 pixels. A switch that leaves the width alone starts no animation.
    if (isOn ("autoNavButton") && algorithm == 1 && computeColumnLayout().contentWidth > widthBefore)
        startColumnRevealAnimation();
}

void ControlPanel::scheduleLimiter1TypeColumn (int type)
{
    post ([type] (ControlPanel& panel)
        { panel.showLimiter1TypeColumn (type); });
}

void ControlPanel::scheduleLimiter2TypeColumn (int type)
{
    post ([type] (ControlPanel& panel)
        { panel.showLimiter2TypeColumn (type); });
}

void ControlPanel::scheduleSoftSafetyColumn (int algorithm)
{
    post ([algorithm] (ControlPanel& panel)
        { panel.showSoftSafetyColumn (algorithm); });
}

// Places everything from the current scroll offsets, then refreshes the bar ranges for the new
// size. Setting a bar can trigger scrollBarMoved(), which posts another resized(); JUCE notifies
// when the range really changes, so this settles once the values are stable.
void ControlPanel::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto v = verticalScrollBar.isVisible() ? (int) verticalScrollBar.getCurrentRangeStart() : 0;
    const auto h = horizontalScrollBar.isVisible() ? (int) horizontalScrollBar.getCurrentRangeStart() : 0;

    // The minima keep the sizes from going negative on a tiny panel. At a height of 800, t is 10,
    // k is 30 and C, the height left below the header, is 760.
    const auto t = juce::jmin (H, 10);
    const auto k = juce::jmin (H - t, headerHeight);
    const auto C = H - (t + k);
    const auto U = W - juce::jmin (W, 10);
    const auto layout = computeColumnLayout();
    const auto mvp2Visible = getColumn (mvp2Column).isVisible();
    const auto mvp2Height = getMvp2ColumnHeight();
    const auto softWidth = mvp2Visible ? columnStep * getSoftSafetySubColumns() - 1 : columnWidth;

    // Header drop-downs.
    limiter1TypeDropDown->setBounds (layout.limiter1X - h, t - v, 201, k);
    if (layout.limiter2X >= 0)
        limiter2TypeDropDown->setBounds (layout.limiter2X - h, t - v, columnWidth, k);
    if (layout.softSafetyX >= 0)
        softSafetyTypeDropDown->setBounds (layout.softSafetyX - h, t - v, softWidth, k);

    // Fixed column heights.
    for (int type = 0; type < 4; ++type)
    {
        // The minimum heights are set before the explicit resized() calls below. Those calls are
        // needed because setBounds() lets a JUCE component lay itself out again when its size
        // changes, not when its content or minimum height alone does.
        getColumn ((Column) (limiter1Ysra + type)).minimumHeight = limiter1Heights[type];
        getColumn ((Column) (limiter2Ysra + type)).minimumHeight = limiter2Heights[type];
    }
    getColumn (legacyColumn).minimumHeight = legacyHeight;
    getColumn (mvp2Column).minimumHeight = mvp2Height;
    getColumn (hardSafetyColumn).minimumHeight = hardSafetyHeight;
    getColumn (globalColumn).minimumHeight = globalHeight;
    for (auto c : { limiter1Ysra, limiter1Simple, limiter1Standard, limiter1Enhanced, limiter2Ysra, limiter2Simple, limiter2Standard,
             limiter2Enhanced, legacyColumn, mvp2Column, hardSafetyColumn, globalColumn })
        getColumn (c).resized();

    // Scroll bars.
    const auto G = (int) (C * 0.25);
    verticalScrollBar.setBounds (U - 8, H - G, 15, G);
    const auto J = (int) (U * 0.25);
    horizontalScrollBar.setBounds (U - J, H - 25, J, 15);
    verticalScrollBar.setVisible (true);
    horizontalScrollBar.setVisible (true);

    // Starts from the tallest limiter 2 type, so with no limiter 2 column visible the scroll range
    // is computed as if the 925 pixel one were there.
    auto shownLimiter2Height = limiter2Heights[3];
    for (int type = 0; type < 4; ++type)
        if (getColumn ((Column) (limiter2Ysra + type)).isVisible())
            shownLimiter2Height = limiter2Heights[type];

    const auto softHeight = getColumn (legacyColumn).isVisible() ? legacyHeight : mvp2Height;
    // For the simple limiter 2 type and the legacy column, the largest of 500, 916, 710 and 660 is
    // 916, which gives 996 with the extra 80.
    const auto I = juce::jmax (shownLimiter2Height, multibandHeight, softHeight, globalHeight) + 80;
    const auto tallest = juce::jmax (I, 725);

    if (C < 725 || C < I)
    {
        verticalScrollBar.setRangeLimits (0.0, (double) (tallest - C + 100));
        // The visible size is passed as a ratio below 1, not in pixels, so nearly the whole range
        // can be reached as a start value. With C at 760 and tallest at 996 the limit is 336 and
        // the size about 0.76.
        verticalScrollBar.setCurrentRange (v, (double) C / tallest);
    }
    else
    {
        verticalScrollBar.setRangeLimits (0.0, 0.0);
    }

    // The width compared with the content is held between 280 and 730. At U = 490 and a content
    // width of 605, the limit becomes 605 - 490 + 50 = 165.
    const auto K = juce::jlimit (280, 730, U);
    if (K < layout.contentWidth)
    {
        horizontalScrollBar.setRangeLimits (0.0, (double) (layout.contentWidth - K + 50));
        horizontalScrollBar.setCurrentRange (h, (double) K / layout.contentWidth);
    }
    else
    {
        horizontalScrollBar.setRangeLimits (0.0, 0.0);
    }

    // Columns; those under a header drop-down start below its full height.
    const auto y0 = t + headerHeight - v;
    const juce::Rectangle<int> none;
    // The global and hard safety columns have no header drop-down, so they start at the top
    // margin. A section without a slot gets an empty rectangle, which keeps stale bounds from
    // lingering.
    getColumn (globalColumn).setBounds (layout.globalX >= 0 ? juce::Rectangle<int> (layout.globalX - h, t - v, columnWidth, globalHeight) : none);

    for (int type = 0; type < 4; ++type)
    {
        // All four types get the same slot whether visible or not, so a type switch shows a column
        // that is already in place.
        getColumn ((Column) (limiter1Ysra + type)).setBounds (layout.limiter1X - h, y0, columnWidth, limiter1Heights[type]);
        getColumn ((Column) (limiter2Ysra + type))
            .setBounds (layout.limiter2X >= 0 ? juce::Rectangle<int> (layout.limiter2X - h, y0, columnWidth, limiter2Heights[type]) : none);
    }

    getColumn (multibandColumn).setBounds (layout.multibandX - h, y0, columnWidth, multibandHeight);
    getColumn (legacyColumn)
        .setBounds (layout.softSafetyX >= 0 ? juce::Rectangle<int> (layout.softSafetyX - h, y0, columnWidth, legacyHeight) : none);
    getColumn (mvp2Column)
        .setBounds (layout.softSafetyX >= 0 ? juce::Rectangle<int> (layout.softSafetyX - h, y0, columnStep * getColumn (mvp2Column).getColumnCount() - 1,
                        mvp2Height)
                                            : none);
    getColumn (hardSafetyColumn)
        .setBounds (layout.hardSafetyX >= 0 ? juce::Rectangle<int> (layout.hardSafetyX - h, t - v, columnWidth, hardSafetyHeight) : none);

    // The edge strip goes over the columns but under the scroll bars: the vertical bar reaches
    // into the right-most pixels and keeps all of its width.
    if (resizeEdge != nullptr)
    {
        resizeEdge->setBounds (W - juce::jmin (W, resizeEdgeWidth), 0, juce::jmin (W, resizeEdgeWidth), H);
        resizeEdge->toFront (false);
    }

    verticalScrollBar.toFront (false);
    horizontalScrollBar.toFront (false);
}

// Moves a bar by a share of its scrollable span rather than by pixels: with a span of 300, a delta
// of 0.1 moves it back by 28.5. A positive delta goes towards the start. When nothing can scroll
// the span is 0 and so is the start.
void ControlPanel::scrollBy (juce::ScrollBar& bar, float delta)
{
    const auto visible = bar.getCurrentRangeSize();
    const auto span = juce::jmax (0.0, bar.getMaximumRangeLimit() - bar.getMinimumRangeLimit() - visible);
    const auto start = juce::jlimit (0.0, span, bar.getCurrentRangeStart() - delta * 0.95 * span);
    bar.setCurrentRange (start, visible);
}

void ControlPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto dy = wheel.deltaY, dx = wheel.deltaX;

    // A plain vertical wheel wins even if the event also has a horizontal part. With shift held,
    // the horizontal bar moves instead, using deltaX when there is one and deltaY otherwise. An
    // event with no movement goes to the base class.
    if (dy != 0.0f && ! e.mods.isShiftDown())
        scrollBy (verticalScrollBar, dy);
    else if (dy != 0.0f || dx != 0.0f)
        scrollBy (horizontalScrollBar, dx != 0.0f ? dx : dy);
    else
        RoundedPanelBase::mouseWheelMove (e, wheel);
}

void ControlPanel::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    // The pan offsets follow the bars, so a drag after a wheel or bar move starts where the view is.
    if (bar == &horizontalScrollBar)
        panX = newRangeStart;
    else if (bar == &verticalScrollBar)
        panY = newRangeStart;

    // The offsets above are stored at once, while the layout waits for a posted call. A bar other
    // than these two causes a repaint without a new layout.
    const auto own = bar == &horizontalScrollBar || bar == &verticalScrollBar;
    post ([own] (ControlPanel& panel)
        {
            if (own)
                panel.resized();
            panel.repaint(); });
}

void ControlPanel::mouseMove (const juce::MouseEvent& e)
{
    const auto hovering = e.x >= getWidth() - resizeEdgeWidth && e.x <= getWidth();

    // The cursor is touched just when the pointer enters or leaves the edge strip, not on every
    // move.
    if (hovering != edgeHover)
    {
        edgeHover = hovering;
        setMouseCursor (hovering ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    }
}

void ControlPanel::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void ControlPanel::mouseExit (const juce::MouseEvent&)
{
    edgeHover = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void ControlPanel::mouseDown (const juce::MouseEvent& e)
{
    // Any mouse button ends the reveal, since this comes before the left button test. Otherwise
    // the timer would keep overwriting the offset that the user is dragging.
    stopColumnRevealAnimation();

    if (! e.mods.isLeftButtonDown())
        return;

    dragging = true;
    // The kind of drag is fixed here from the last hover state and kept until mouseUp(), so
    // leaving the strip during a resize does not turn it into a pan.
    resizing = edgeHover;
    dragStart = lastMouse = e.getPosition();
    widthAtResizeStart = getWidth();
}

// Either pans the view or picks a panel width. Resizing goes through the width parameter; the
// bounds are not changed here.
void ControlPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    if (! resizing)
    {
        panByDrag (e);
        return;
    }

    // The wanted width is measured from where the drag began, so errors do not add up over many
    // events. The nearest choice wins, and on a tie the lower index is kept.
    const auto wanted = widthAtResizeStart + (e.x - dragStart.x);
    size_t chosen = 0;
    for (size_t i = 1; i < widthChoices.size(); ++i)
        if (std::abs (widthChoices[i] - wanted) < std::abs (widthChoices[chosen] - wanted))
            chosen = i;

    // Turns the index into a normalised parameter value in steps of 0.2, so index 3 gives 0.6. The
    // 0.01 tolerance stops the same step from being sent to the host on every mouse event.
    const auto value = (float) chosen / 5.0f;
    if (auto* parameter = parameters.getParameter ("controlPanelWidthIncrement"))
        if (std::abs (parameter->getValue() - value) > 0.01f)
            parameter->setValueNotifyingHost (value);
}

void ControlPanel::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    resizing = false;
}

void ControlPanel::panByDrag (const juce::MouseEvent& e)
{
    const auto W = getWidth(), H = getHeight();
    const auto layout = computeColumnLayout();

    // Moving the pointer left raises panX and brings columns from the right into view. Each event
    // adds just the distance since the previous one, which is why lastMouse is updated at the end.
    panX += lastMouse.x - e.x;
    panY += lastMouse.y - e.y;

    const auto visibleWidth = W - (verticalScrollBar.isVisible() ? verticalScrollBar.getWidth() : 0);
    // With a content width of 605 and 500 pixels visible, panX stays between 0 and 105. Content
    // that fits pins it to 0.
    panX = juce::jlimit (0.0, (double) juce::jmax (0, layout.contentWidth - visibleWidth), panX);

    const auto tallest = std::max ({ 605, 916, 660, 755, 710, getMvp2ColumnHeight(), 400 });
    const auto barHeight = horizontalScrollBar.isVisible() ? horizontalScrollBar.getHeight() : 0;
    panY = juce::jlimit (0.0, (double) juce::jmax (0, tallest + barHeight - H + 65), panY);

    const auto x = panX, y = panY; // the bars' notifications may move the offsets again
    horizontalScrollBar.setCurrentRange (x, horizontalScrollBar.getCurrentRangeSize());
    verticalScrollBar.setCurrentRange (y, verticalScrollBar.getCurrentRangeSize());
    panX = x;
    panY = y;
    lastMouse = e.getPosition();
    postResized();
}

// Briefly slides the view to the right to show columns that lie outside it, then returns. It does
// nothing when a run is already under way or when all columns fit.
void ControlPanel::startColumnRevealAnimation()
{
    if (revealRunning)
        return;

    const auto visibleWidth = getWidth() - (verticalScrollBar.isVisible() ? verticalScrollBar.getWidth() : 0);
    const auto contentWidth = computeColumnLayout().contentWidth;

    if (visibleWidth >= contentWidth)
        return;

    revealStart = panX;
    // Stops 20 pixels short of the far end: content of 605 in 500 visible pixels gives a target of
    // 85. An overflow of less than 20 gives 0.
    revealTarget = juce::jmax (0.0, (double) (contentWidth - visibleWidth - 20));
    revealPhase = 1;
    phaseStartMs = clock();
    revealRunning = true;
    startTimer (16);
}

void ControlPanel::stopColumnRevealAnimation()
{
    revealRunning = false;
    revealPhase = 0;
    stopTimer();
}

void ControlPanel::timerCallback()
{
    if (! revealRunning)
    {
        stopTimer();
        return;
    }

    const auto now = clock();
    const auto elapsed = now - phaseStartMs;
    double offset = panX;

    switch (revealPhase)
    {
        case 1:
        {
            const auto p = juce::jlimit (0.0, 1.0, elapsed / revealSlideOutMs);
            // Cubic ease-out, fast at first and slow at the end. Halfway through the time, 1 -
            // 0.5^3 = 0.875 of the distance is already covered.
            offset = revealStart + (revealTarget - revealStart) * (1.0 - std::pow (1.0 - p, 3.0));
            if (p >= 1.0)
            {
                revealPhase = 2;
                // Each phase is timed from the tick that ended the previous one, so a late tick
                // delays the next phase instead of shortening it.
                phaseStartMs = now;
            }
            break;
        }
        case 2:
            if (elapsed >= revealHoldMs)
            {
                revealPhase = 3;
                phaseStartMs = now;
            }
            break;
        case 3:
        {
            const auto p = juce::jlimit (0.0, 1.0, elapsed / revealSlideBackMs);
            // Sine ease in both directions: the factor is 0 at p = 0, 0.5 halfway and 1 at the
            // end, so the way back starts and stops gently.
            offset = revealTarget + (revealStart - revealTarget) * (std::sin ((p - 0.5) * juce::MathConstants<double>::pi) + 1.0) / 2.0;
            if (p >= 1.0)
            {
                // Returns to the exact start value, free of rounding. The timer is stopped here,
                // but the code after the switch still runs once to put the view there.
                offset = revealStart;
                stopColumnRevealAnimation();
            }
            break;
        }
        default:
            stopTimer();
            return;
    }

    panX = offset;
    horizontalScrollBar.setCurrentRange (offset, horizontalScrollBar.getCurrentRangeSize());
    // Set again because the bar's notification can write panX in between, as in panByDrag().
    panX = offset;
    resized();
}
