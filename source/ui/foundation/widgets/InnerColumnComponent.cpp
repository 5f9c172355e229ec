/*
 * Stacks rows of three kinds in one or two columns. Each kind has its own row list with an id list
 * in the same order, and an id is turned into a RowRef (kind and index) before measuring or
 * placing. Each change to rows or order calls resized, which builds entry lists and hands them to
 * stackRows. Knob and toggle rows are owned here; component rows are borrowed, so they must stay
 * alive until clearRows or the end of this object.
 */
#include "ui/foundation/widgets/InnerColumnComponent.h"

#include <algorithm>

InnerColumnComponent::InnerColumnComponent()
    : RoundedPanelBase (15.0f)
{
    setBorderThickness (1.4f);
    // Knobs on the card repaint often (automation); the card under them is copied, not filled.
    setCardCached (true);
    repaint();
}

InnerColumnComponent::~InnerColumnComponent()
{
    clearRows();
}

void InnerColumnComponent::addKnobRow (std::unique_ptr<RotaryKnobContainer> knob, const juce::String& id)
{
    if (knob == nullptr)
        return;

    // Needs *knob, so it must come before the move, which leaves the pointer null. The row and id
    // lists grow together: one index serves both.
    addAndMakeVisible (*knob);
    knobRows.push_back (std::move (knob));
    knobRowIds.add (id);
    resized();
}

void InnerColumnComponent::addToggleRow (std::unique_ptr<ToggleButtonContainer> toggle, const juce::String& id)
{
    if (toggle == nullptr)
        return;

    addAndMakeVisible (*toggle);
    toggleRows.push_back (std::move (toggle));
    toggleRowIds.add (id);
    resized();
}

void InnerColumnComponent::addRow (juce::Component* row, const juce::String& id, int height)
{
    if (row == nullptr)
        return;

    addAndMakeVisible (row);
    componentRows.push_back (row);
    componentRowIds.add (id);
    componentRowHeights.push_back (height);
    resized();
}

void InnerColumnComponent::addRow (juce::Component* row, const juce::String& id)
{
    addRow (row, id, toggleRowHeight);
}

void InnerColumnComponent::addRow (ButtonLabelContainer* row, const juce::String& id)
{
    if (row == nullptr)
        return;

    // Dereferences row, hence the null test above although the next addRow has its own. This size
    // remains only when the order in use leaves the row out.
    row->setBounds (0, 0, 80, 60);
    addRow (static_cast<juce::Component*> (row), id, 60);
}

void InnerColumnComponent::setRowIds (const juce::StringArray& ids)
{
    rowOrder = ids;
    secondColumnOrder.clear();
    columnCount = 1;
    resized();
}

void InnerColumnComponent::setRowIds (const juce::StringArray& ids, const juce::StringArray& secondIds)
{
    // An empty second list gives the one-column state, so columnCount and secondColumnOrder agree;
    // resized looks at the list, preferredHeight at the count.
    rowOrder = ids;
    secondColumnOrder = secondIds;
    columnCount = secondIds.isEmpty() ? 1 : 2;
    resized();
}

void InnerColumnComponent::setStackFromTop (bool shouldStackFromTop)
{
    stackFromTop = shouldStackFromTop;
    resized();
}

RotaryKnobContainer* InnerColumnComponent::findKnobRow (const juce::String& id) const
{
    const auto index = knobRowIds.indexOf (id);
    return index >= 0 ? knobRows[(size_t) index].get() : nullptr;
}

ToggleButtonContainer* InnerColumnComponent::findToggleRow (const juce::String& id) const
{
    const auto index = toggleRowIds.indexOf (id);
    return index >= 0 ? toggleRows[(size_t) index].get() : nullptr;
}

std::optional<InnerColumnComponent::RowRef> InnerColumnComponent::findRow (const juce::String& id) const
{
    // Knobs are searched first, then toggles, then components, and the first match wins: a second
    // row under a used id cannot be reached by an order.
    if (const auto i = knobRowIds.indexOf (id); i >= 0)
        return RowRef { RowRef::Kind::knob, (size_t) i };
    if (const auto i = toggleRowIds.indexOf (id); i >= 0)
        return RowRef { RowRef::Kind::toggle, (size_t) i };
    if (const auto i = componentRowIds.indexOf (id); i >= 0)
        return RowRef { RowRef::Kind::component, (size_t) i };
    return std::nullopt;
}

int InnerColumnComponent::heightOf (RowRef row) const
{
    switch (row.kind)
    {
        case RowRef::Kind::knob:
            return knobRowHeight;
        case RowRef::Kind::toggle:
            return toggleRowHeight;
        case RowRef::Kind::component:
            return row.index < componentRowHeights.size() ? componentRowHeights[row.index] : componentRowHeight;
    }
    return 0;
}

std::vector<InnerColumnComponent::StackEntry> InnerColumnComponent::entriesFor (const juce::StringArray& ids) const
{
    std::vector<StackEntry> entries;
    for (const auto& id : ids)
        entries.emplace_back (findRow (id), id);
    return entries;
}

void InnerColumnComponent::placeRow (RowRef row, int x, int y, int width, int height)
{
    switch (row.kind)
    {
        case RowRef::Kind::knob:
            // A knob keeps its full size even when less space was free; it only consumes that.
            knobRows[row.index]->setKnobBounds (x, y, width, height);
            break;
        case RowRef::Kind::toggle:
            // Keeps the fixed toggle height whatever height is passed; only component rows shrink
            // with the space.
            toggleRows[row.index]->setBounds (x, y, width, toggleRowHeight);
            toggleRows[row.index]->repaint();
            break;
        case RowRef::Kind::component:
            componentRows[row.index]->setBounds (x, y, width, height);
            break;
    }
}

// Takes rows in entry order, from the bottom up unless stackFromTop. space is the height still
// free, and top + space is where a bottom-stacked row starts. With space 100, rows of 40 and 30
// and a gap of 10, the first is placed at top + 60 and the second at top + 20, leaving 20 free.
void InnerColumnComponent::stackRows (const std::vector<StackEntry>& entries, int x, int width, int top, int height,
    bool doubleGapAfterGlobalLabel)
{
    auto space = height - juce::jmin (height, innerMargin);
    auto cursor = top + juce::jmin (height, innerMargin); // next row's top when stacking downwards

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& [row, id] = entries[i];

        if (! row.has_value())
            continue;

        // Capped at what is left, so rows that come after the space ran out are given height 0.
        const auto h = juce::jmin (heightOf (*row), space);
        space -= h;

        if (stackFromTop)
        {
            placeRow (*row, x, cursor, width, h);
            cursor += h;
        }
        else
        {
            placeRow (*row, x, top + space, width, h);
        }

        if (i + 1 == entries.size())
            break;

        const auto gap = juce::jmin (space, doubleGapAfterGlobalLabel && id == globalLabelId ? 2 * rowGap : rowGap);
        space -= gap;
        cursor += gap;
    }
}

void InnerColumnComponent::resized()
{
    const auto x0 = innerMargin;
    const auto cw = juce::jmax (getWidth() - 2 * innerMargin, 0);
    const auto ch = juce::jmax (getHeight() - 2 * innerMargin, 0);

    if (! secondColumnOrder.isEmpty())
    {
        // With cw 210 and a columnGap of 10, both columns are 100 wide; an odd remainder goes to
        // the right column.
        const auto leftWidth = juce::jmin ((cw - columnGap) / 2, cw);
        const auto gap = juce::jmin (columnGap, cw - leftWidth);
        stackRows (entriesFor (rowOrder), x0, leftWidth, innerMargin, ch, true);
        stackRows (entriesFor (secondColumnOrder), x0 + leftWidth + gap, cw - leftWidth - gap, innerMargin, ch, true);
        return;
    }

    if (! rowOrder.isEmpty())
    {
        stackRows (entriesFor (rowOrder), x0, cw, innerMargin, ch, true);
        return;
    }

    // Without an order: on screen knobs, then toggles, then other rows, each in the order added.
    std::vector<StackEntry> entries;
    // Filled backwards because stackRows starts at the bottom: knobs K1 and K2, toggle T and
    // component C give C, T, K2, K1, which puts K1 on top. Stacking from the top needs the
    // reverse.
    for (auto i = componentRows.size(); i-- > 0;)
        entries.emplace_back (RowRef { RowRef::Kind::component, i }, componentRowIds[(int) i]);
    for (auto i = toggleRows.size(); i-- > 0;)
        entries.emplace_back (RowRef { RowRef::Kind::toggle, i }, toggleRowIds[(int) i]);
    for (auto i = knobRows.size(); i-- > 0;)
        entries.emplace_back (RowRef { RowRef::Kind::knob, i }, knobRowIds[(int) i]);

    if (stackFromTop)
        std::reverse (entries.begin(), entries.end());

    stackRows (entries, x0, cw, innerMargin, ch, false);
}

int InnerColumnComponent::preferredHeight() const
{
    int height = 0;

    if (columnCount == 1)
    {
        const auto rows = (int) (knobRows.size() + toggleRows.size() + componentRows.size());
        height = (int) knobRows.size() * knobRowHeight + (int) toggleRows.size() * toggleRowHeight
                 + (int) componentRows.size() * componentRowHeight + 2 * innerMargin;

        // Three rows have two gaps; the test keeps an empty column from losing one.
        if (rows > 0)
            height += (rows - 1) * rowGap;
    }
    else
    {
        for (const auto* ids : { &rowOrder, &secondColumnOrder })
        {
            auto column = 2 * innerMargin;
            int counted = 0;

            for (const auto& id : *ids)
            {
                // Ids without a row add neither height nor gap, and the taller of the two columns
                // decides.
                if (const auto row = findRow (id))
                {
                    column += heightOf (*row) + (counted > 0 ? rowGap : 0);
                    ++counted;
                }
            }

            height = juce::jmax (height, column);
        }
    }

    return juce::jmax (height, minimumHeight);
}

// Also drops the order and returns to one column, so setRowIds must be called again after
// refilling if an order is wanted. stackFromTop stays as it was.
void InnerColumnComponent::clearRows()
{
    knobRows.clear();
    toggleRows.clear();
    componentRows.clear();
    knobRowIds.clear();
    toggleRowIds.clear();
    componentRowIds.clear();
    componentRowHeights.clear();
    rowOrder.clear();
    secondColumnOrder.clear();
    columnCount = 1;
    resized();
}
