#pragma once

#include "ui/editor/EditorTestSupport.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/layout/GraphLayout.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

/*  The gestures of a full-mode graph panel, made with pen events through the window that shows
    it, whether that holds the panel alone or the whole editor, and checked against the stored
    layout after each. Callers check HasFatalFailure() if they go on afterwards. */
namespace GraphPanelDrags
{
/** A full-mode panel on the desktop and the processor state its layout is stored in. */
struct Target
{
    WidgetTest::Window& window;
    GraphPanel& panel;
    juce::AudioProcessorValueTreeState& parameters;

    juce::String storedText() const { return readStoredGraphLayout (parameters, GraphLayout::PanelMode::full); }

    /** A point of a component in the window's coordinates, through any scaling on the way. */
    juce::Point<float> at (juce::Component& c, juce::Point<int> local) const
    {
        return window.getHost().getLocalPoint (&c, local).toFloat();
    }

    juce::Point<float> centreOf (juce::Component& c) const { return at (c, c.getLocalBounds().getCentre()); }
};

/** Counts writes of the full panel's stored layout. */
struct StoreCounter : EditorTest::PropertyCounter
{
    explicit StoreCounter (juce::AudioProcessorValueTreeState& parameters)
        : PropertyCounter (parameters.state, "graph_layout_full") {}
};

/** The kinds of a region holding at least three tiles, top to bottom (empty if there is none). */
inline std::vector<GraphKind> regionOfThree (const GraphPanel& p)
{
    std::vector<GraphKind> order;
    for (auto region : { GraphRegion::hero, GraphRegion::column, GraphRegion::bands, GraphRegion::stack })
        if (p.kindsInRegion (region).size() >= 3)
            order = p.kindsInRegion (region);
    return order;
}

inline juce::String describePlacements (const GraphPanel& p)
{
    juce::String placed;
    for (const auto& pl : p.getSolved().placements)
        placed << (int) pl.kind << "@" << (int) pl.region << " " << pl.bounds.toString() << "; ";
    return placed;
}

/** Drags the top tile A of a region of three by its title below the third, C: the region reads
    B, C, A, in the panel and in the layout stored once, at release. */
inline void reorderTopTileToTheBottom (const Target& t)
{
    auto& p = t.panel;
    const auto order = regionOfThree (p);
    ASSERT_GE (order.size(), 3u) << describePlacements (p);

    StoreCounter stores (t.parameters);
    const auto before = t.storedText();
    auto* a = p.findTile (order[0]);
    auto* c = p.findTile (order[2]);
    ASSERT_TRUE (a != nullptr && c != nullptr);
    const auto from = t.at (*a, { 40, 12 });
    const auto to = t.at (*c, { c->getWidth() / 2, c->getHeight() - 10 });

    t.window.press (from);
    t.window.drag (from + juce::Point<float> (0.0f, 10.0f));
    t.window.drag (to);
    EXPECT_TRUE (p.getDropIndicator().isVisible());
    EXPECT_TRUE (p.getDropIndicator().isValid());
    EXPECT_EQ (stores.count, 0) << "nothing is stored during a drag";
    EXPECT_TRUE (t.storedText() == before);
    t.window.release (to);
    WidgetTest::pump();

    EXPECT_FALSE (p.getDropIndicator().isVisible());
    EXPECT_EQ (stores.count, 1);
    const auto now = regionOfThree (p);
    ASSERT_GE (now.size(), 3u) << describePlacements (p);
    EXPECT_EQ (now[0], order[1]);
    EXPECT_EQ (now[1], order[2]);
    EXPECT_EQ (now[2], order[0]);

    // The stored text lists the graphs in the new order.
    GraphLayout stored;
    ASSERT_TRUE (graphLayoutFromXml (t.storedText(), stored)) << t.storedText();
    std::vector<GraphKind> storedOrder;
    for (const auto& e : stored.graphs)
        if (std::find (order.begin(), order.begin() + 3, e.kind) != order.begin() + 3)
            storedOrder.push_back (e.kind);
    EXPECT_EQ (storedOrder, (std::vector<GraphKind> { order[1], order[2], order[0] }));
}

/** Drags the spectrogram's tile over the bottom (bands) zone: the indicator shows there in red
    and the release drops and stores nothing. The panel's image at that moment is saved. */
inline void spectrogramOverTheBandsZoneIsRefused (const Target& t, const juce::String& pngName)
{
    auto& p = t.panel;
    auto* tile = p.findTile (GraphKind::spectrogram);
    ASSERT_NE (tile, nullptr);
    const auto area = p.getTileArea();
    StoreCounter stores (t.parameters);
    const auto before = t.storedText();

    const auto from = t.at (*tile, { 40, 12 });
    // The bottom zone, left of the right zone.
    const juce::Point<int> bottomInPanel (area.getX() + 60, area.getBottom() - 6);
    const auto bottom = t.at (p, bottomInPanel);
    const auto target = p.findDropTarget (GraphKind::spectrogram, bottomInPanel);
    ASSERT_FALSE (target.bounds.isEmpty()) << "the point must be a zone or a tile";
    ASSERT_EQ (target.region, GraphRegion::bands) << "the bottom zone is the bands region";
    EXPECT_FALSE (target.valid);

    t.window.press (from);
    t.window.drag (from + juce::Point<float> (0.0f, 10.0f));
    t.window.drag (bottom);
    EXPECT_TRUE (p.getDropIndicator().isVisible());
    EXPECT_FALSE (p.getDropIndicator().isValid());
    {
        const auto image = WidgetTest::snapshot (p);
        WidgetTest::savePng (image, pngName, "graphs");
        const auto& indicator = p.getDropIndicator();
        const auto px = WidgetTest::pixel (image, indicator.getX() + 1, indicator.getBounds().getCentreY());
        EXPECT_GT (px.getRed(), px.getBlue() + 40) << px.toDisplayString (true);
    }
    EXPECT_EQ (stores.count, 0);
    t.window.release (bottom);
    WidgetTest::pump();

    EXPECT_FALSE (p.getDropIndicator().isVisible());
    EXPECT_EQ (stores.count, 0) << "a refused drop stores nothing";
    EXPECT_TRUE (t.storedText() == before);
    EXPECT_NE (p.findTile (GraphKind::spectrogram), nullptr);
}

/** Index of a macro divider that can move (its bounds apart), or -1. */
inline int movableMacroDivider (const GraphPanel& p)
{
    int index = -1;
    for (size_t i = 0; i < p.getSolved().splits.size(); ++i)
    {
        const auto& s = p.getSolved().splits[i];
        if (s.scope == LayoutSplit::macroSplit && s.minPx < s.maxPx)
            index = (int) i;
    }
    return index;
}

/** Pushes a macro divider 2000 px right or down: it stops at its bound during the drag, stores
    nothing until the release, and is stored once, at that bound. */
inline void dividerDragClampsAndStoresOnceAtRelease (const Target& t)
{
    auto& p = t.panel;
    const int index = movableMacroDivider (p);
    ASSERT_GE (index, 0) << graphLayoutToXml (p.getLayout());
    const auto split = p.getSolved().splits[(size_t) index];
    ASSERT_LT ((size_t) index, p.getDividers().size());
    auto& divider = *p.getDividers()[(size_t) index];
    EXPECT_TRUE (divider.isVisible());

    StoreCounter stores (t.parameters);
    const auto before = t.storedText();
    const auto sameDivider = [&split] (const DividerPosition& d)
    { return d.macro == split.macro && d.id == split.dividerId; };
    const auto from = t.centreOf (divider);
    const auto push = split.sideBySide ? juce::Point<float> (2000.0f, 0.0f) : juce::Point<float> (0.0f, 2000.0f);
    t.window.press (from);
    t.window.drag (from + push * 0.5f);
    t.window.drag (from + push);
    EXPECT_EQ (stores.count, 0);
    EXPECT_TRUE (t.storedText() == before) << "nothing is stored during a drag";
    const auto during = std::find_if (p.getLayout().dividers.begin(), p.getLayout().dividers.end(), sameDivider);
    ASSERT_NE (during, p.getLayout().dividers.end());
    // Right or down shrinks a measured second side to its minimum, else grows it to its maximum.
    const int bound = split.measuresSecond ? split.minPx : split.maxPx;
    EXPECT_EQ (during->px, bound);
    t.window.release (from + push);
    WidgetTest::pump();
    EXPECT_EQ (stores.count, 1);

    GraphLayout stored;
    ASSERT_TRUE (graphLayoutFromXml (t.storedText(), stored)) << t.storedText();
    const auto kept = std::find_if (stored.dividers.begin(), stored.dividers.end(), sameDivider);
    ASSERT_NE (kept, stored.dividers.end());
    EXPECT_EQ (kept->px, bound);
}
} // namespace GraphPanelDrags
