/*
 * Checks the geometry, texts, mouse behaviour and painting of a graph tile, of the bar of graph
 * selector buttons and of the drop indicator. The fixtures load English first, because widget
 * texts come from the one LocaleManager instance that all tests in a process share, and two tests
 * switch it to German. Layout tests set a size and compare exact bounds worked out from the
 * margins and gaps. Mouse tests either call the tile's handlers directly with made-up events or
 * send input through a test window, and compare the order of callbacks kept by a recorder. Paint
 * tests compare pixels of snapshots taken before and after a state change.
 */
#include "ui/graphs/GraphTile.h"
#include "ui/graphs/GraphDropIndicator.h"
#include "ui/graphs/GraphSelectorBar.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/theme/ThemeColours.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

using WidgetTest::mouseEventAt;

namespace
{
struct GraphTileFixture : WidgetTest::WidgetFixture
{
    // Before the members of derived fixtures are built: they read their texts when constructed,
    // and a test run in a process of its own starts with no language loaded.
    GraphTileFixture() { LocaleManager::getInstance().loadEmbeddedLanguage ("en"); }

    void SetUp() override
    {
        // The base set-up runs first, so that English is loaded last and is in force when the test
        // body starts.
        WidgetTest::WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }
};

// Records the tile's callbacks in order.
struct TileRecorder
{
    // One entry per callback, with positions written out as text, so a single comparison checks
    // kind, order, coordinates and count.
    std::vector<juce::String> events;

    // The lambdas hold this recorder's address, so it must stay where it is, neither copied nor
    // moved, while the tile can still call them. Attaching replaces all six callbacks.
    void attach (GraphTile& tile)
    {
        tile.onDragStarted = [this]
        { events.push_back ("start"); };
        tile.onDragMoved = [this] (int x, int y)
        { events.push_back ("move " + juce::String (x) + "," + juce::String (y)); };
        tile.onDropped = [this] (int x, int y)
        { events.push_back ("drop " + juce::String (x) + "," + juce::String (y)); };
        tile.onLockChanged = [this] (bool on)
        { events.push_back (on ? "lock on" : "lock off"); };
        tile.onOpenInWindow = [this]
        { events.push_back ("open"); };
        tile.onRemove = [this]
        { events.push_back ("remove"); };
    }
};
} // namespace

using GraphTileLayout = GraphTileFixture;

TEST_F (GraphTileLayout, HeaderButtonsTakeTheirWidthsFromTheRightAndTheContentTheRest)
{
    struct Case
    {
        // Size of the tile; the rectangles below are the expected bounds in the tile's own
        // coordinates.
        int w, h;
        juce::Rectangle<int> remove, open, lock, label, content;
    };
    // The frame is 6 px and the header 24 px high, with the content starting 4 px below it at y
    // 34. For 300 px the inner right edge is 294: remove takes 26 (x 268), then after a gap of 4
    // open takes 52 (x 212), after another 4 lock takes 48 (x 160), and the label ends 6 px before
    // lock, which leaves 148.
    const Case cases[] = {
        // 88 inner pixels: remove and open keep theirs, lock gets the 2 left after the gaps.
        { 100, 40, { 68, 6, 26, 24 }, { 12, 6, 52, 24 }, { 6, 6, 2, 24 }, { 6, 6, 0, 24 }, { 6, 34, 88, 0 } },
        { 300, 200, { 268, 6, 26, 24 }, { 212, 6, 52, 24 }, { 160, 6, 48, 24 }, { 6, 6, 148, 24 }, { 6, 34, 288, 160 } },
        // Shorter than the frame: no header or content height.
        { 20, 10, { 6, 6, 8, 0 }, { 6, 6, 0, 0 }, { 6, 6, 0, 0 }, { 6, 6, 0, 0 }, { 6, 6, 8, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        GraphTile tile (GraphKind::metering, "METERING", std::make_unique<juce::Component>());
        tile.setSize (c.w, c.h);
        EXPECT_EQ (tile.getRemoveButton().getBounds(), c.remove);
        EXPECT_EQ (tile.getOpenButton().getBounds(), c.open);
        EXPECT_EQ (tile.getLockButton().getBounds(), c.lock);
        EXPECT_EQ (tile.getTitleLabel().getBounds(), c.label);
        EXPECT_EQ (tile.getContent()->getBounds(), c.content);
    }
}

TEST_F (GraphTileLayout, TextsComeFromTheLanguageAndTheContentIsAChild)
{
    auto content = std::make_unique<juce::Component>();
    // Ownership moves into the tile on the next line, so a plain pointer is kept to look at the
    // content afterwards.
    auto* raw = content.get();
    GraphTile tile (GraphKind::vectorscope, "VECTOR", std::move (content));
    EXPECT_EQ (raw->getParentComponent(), &tile);
    EXPECT_TRUE (raw->isVisible());
    EXPECT_EQ (tile.getTitleLabel().getText(), "VECTOR");
    EXPECT_EQ (tile.getLockButton().getButtonText(), "LOCK");
    EXPECT_EQ (tile.getOpenButton().getButtonText(), "OPEN");
    EXPECT_EQ (tile.getRemoveButton().getButtonText(), "X");
    EXPECT_EQ (tile.getRemoveButton().getTooltip(), "Remove this graph from the panel");

    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    // The title is handed in by the caller, while the button texts are read again from the
    // language, so the language has to be loaded before this call.
    tile.refreshTexts ("VEKTOR");
    EXPECT_EQ (tile.getTitleLabel().getText(), "VEKTOR");
    EXPECT_EQ (tile.getLockButton().getButtonText(), "FIXIEREN");
    // The literal is split after the two UTF-8 bytes because a hex escape takes every hex digit
    // that follows; joined up, the two F's would become part of the escape.
    EXPECT_EQ (tile.getOpenButton().getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xc3\x96"
                                                                                           "FFNEN")));

    GraphTile empty (GraphKind::waveform, "WAVEFORM", nullptr);
    empty.setSize (200, 100); // no content to place
    EXPECT_EQ (empty.getContent(), nullptr);
}

using GraphTileMouse = GraphTileFixture;

TEST_F (GraphTileMouse, OnlyAPressInTheHeaderStripArmsADrag)
{
    struct Case
    {
        float pressY;
        bool starts;
    };
    // The strip is the header's 24 px below the 6 px frame, with the top edge included and the
    // bottom edge not: 6 and 29 arm a drag, 5 and 30 don't.
    const Case cases[] = { { 5.0f, false }, { 6.0f, true }, { 29.0f, true }, { 30.0f, false }, { 100.0f, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pressY);
        GraphTile tile (GraphKind::spectrum, "FFT", nullptr);
        tile.setSize (200, 150);
        TileRecorder rec;
        rec.attach (tile);
        const juce::Point<float> down (50.0f, c.pressY);
        tile.mouseDown (mouseEventAt (tile, down, down));
        // 20 px is well past the drag threshold, so only the place of the press decides whether a
        // drag starts.
        tile.mouseDrag (mouseEventAt (tile, down + juce::Point<float> (20.0f, 0.0f), down));
        EXPECT_EQ (tile.isDragging(), c.starts);
        // The first event must be the start, since the same mouse movement may also report a move.
        EXPECT_EQ (! rec.events.empty() && rec.events.front() == "start", c.starts);
    }
}

TEST_F (GraphTileMouse, DragStartsAtFourRoundedPixelsAndReportsParentPositionsThroughRealEvents)
{
    juce::Component parent;
    parent.setSize (400, 300);
    GraphTile tile (GraphKind::spectrum, "FFT", nullptr);
    parent.addAndMakeVisible (tile);
    // The offset of (30, 40) makes tile and parent coordinates differ, so a position reported in
    // the wrong space would fail the comparison.
    tile.setBounds (30, 40, 200, 150);
    TileRecorder rec;
    rec.attach (tile);

    WidgetTest::Window window (parent);
    // At a width of 200 the title label covers x 6 to 54, so this press lands on it and still has
    // to start the tile's drag.
    window.press ({ 80.0f, 50.0f }); // tile (50, 10), in the header
    window.drag ({ 83.0f, 50.0f }); // 3 px: nothing
    EXPECT_TRUE (rec.events.empty());
    EXPECT_FALSE (tile.isDragging());
    window.drag ({ 83.6f, 50.0f }); // 3.6 rounds to 4: starts and moves
    window.drag ({ 150.0f, 120.0f });
    window.release ({ 160.0f, 125.0f });
    WidgetTest::pump();

    // The 83.6 of the first effective drag is reported as 84. Start comes once, before the first
    // move, and the release reports its own position rather than the last move's.
    const std::vector<juce::String> expected { "start", "move 84,50", "move 150,120", "drop 160,125" };
    EXPECT_EQ (rec.events, expected);
    EXPECT_FALSE (tile.isDragging());

    // A press and release without movement drops nothing.
    rec.events.clear();
    window.click ({ 80.0f, 50.0f });
    EXPECT_TRUE (rec.events.empty());
}

TEST_F (GraphTileMouse, LockedTileNeverDragsAndShowsTheNormalCursor)
{
    GraphTile tile (GraphKind::metering, "METERING", nullptr);
    tile.setSize (200, 150);
    TileRecorder rec;
    rec.attach (tile);

    // The same x for both points, so only the height tells header from body.
    const juce::Point<float> header (50.0f, 10.0f), body (50.0f, 80.0f);
    tile.mouseMove (mouseEventAt (tile, header, header));
    EXPECT_EQ (tile.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    tile.mouseMove (mouseEventAt (tile, body, body));
    EXPECT_EQ (tile.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    tile.setLocked (true);
    EXPECT_TRUE (tile.getLockButton().getToggleState());
    EXPECT_TRUE (rec.events.empty()) << "setLocked must not call onLockChanged";
    EXPECT_EQ (tile.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    // The pointer was last over the body, where the cursor is normal anyway; moving back to the
    // header shows that the lock suppresses the hand.
    tile.mouseMove (mouseEventAt (tile, header, header));
    EXPECT_EQ (tile.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    tile.mouseDown (mouseEventAt (tile, header, header));
    // 40 px each way would start a drag in an unlocked tile.
    tile.mouseDrag (mouseEventAt (tile, header + juce::Point<float> (40.0f, 40.0f), header));
    tile.mouseUp (mouseEventAt (tile, header + juce::Point<float> (40.0f, 40.0f), header));
    EXPECT_TRUE (rec.events.empty());
}

TEST_F (GraphTileMouse, ButtonsCallTheirCallbacksAndEmptyCallbacksAreSafe)
{
    juce::Component parent;
    parent.setSize (300, 200);
    GraphTile tile (GraphKind::metering, "METERING", nullptr);
    parent.addAndMakeVisible (tile);
    // The tile sits at the parent's origin, so the buttons' bounds, which are relative to the
    // tile, can be used directly as window positions. Another offset would make the clicks miss.
    tile.setBounds (0, 0, 300, 200);
    TileRecorder rec;
    rec.attach (tile);
    WidgetTest::Window window (parent);

    const auto centre = [] (juce::Component& c)
    { return c.getBounds().getCentre().toFloat(); };
    window.click (centre (tile.getLockButton()));
    window.click (centre (tile.getLockButton()));
    window.click (centre (tile.getOpenButton()));
    window.click (centre (tile.getRemoveButton()));
    const std::vector<juce::String> expected { "lock on", "lock off", "open", "remove" };
    EXPECT_EQ (rec.events, expected);

    // Emptying a std::function and calling it would throw, so the clicks below check that the tile
    // tests each callback first.
    tile.onLockChanged = nullptr;
    tile.onOpenInWindow = nullptr;
    tile.onRemove = nullptr;
    window.click (centre (tile.getLockButton()));
    window.click (centre (tile.getOpenButton()));
    window.click (centre (tile.getRemoveButton()));
    // The first two clicks left the lock off; the third turns it on although nobody is listening.
    EXPECT_TRUE (tile.getLockButton().getToggleState());
}

TEST_F (GraphTileMouse, LockedTileDrawsItsInsetOutline)
{
    GraphTile tile (GraphKind::metering, "METERING", nullptr);
    tile.setSize (200, 120);
    const auto unlocked = WidgetTest::snapshot (tile);
    tile.setLocked (true);
    const auto locked = WidgetTest::snapshot (tile);
    WidgetTest::savePng (locked, "tile_locked", "graphs");
    // The outline runs 2.5 px inside the left edge, half way down.
    EXPECT_GT (WidgetTest::brightness (WidgetTest::pixel (locked, 2, 60)), WidgetTest::brightness (WidgetTest::pixel (unlocked, 2, 60)) + 0.05f);
    // This area, x 20 to 180 and y 40 to 100, leaves out both the outline and the header with its
    // lock button, so it must look the same in both states.
    EXPECT_TRUE (WidgetTest::sameImage (WidgetTest::snapshot (tile).getClippedImage ({ 20, 40, 160, 60 }),
        unlocked.getClippedImage ({ 20, 40, 160, 60 })));
}

namespace
{
struct SelectorBarFixture : GraphTileFixture
{
    // Declared before the bar, so the bar is destroyed first and never holds pointers to deleted
    // buttons.
    std::vector<std::unique_ptr<HorizontalButton>> owned;
    GraphSelectorBar bar;

    // The fixture keeps ownership and the bar gets plain pointers. They stay valid when the vector
    // grows, because only the unique_ptrs move, not the buttons.
    std::vector<juce::Button*> makeButtons (int n)
    {
        std::vector<juce::Button*> raw;
        for (int i = 0; i < n; ++i)
        {
            owned.push_back (std::make_unique<HorizontalButton> ("B" + juce::String (i)));
            raw.push_back (owned.back().get());
        }
        return raw;
    }
};
} // namespace

using GraphSelectorBarLayout = SelectorBarFixture;

TEST_F (GraphSelectorBarLayout, PreferredHeightFollowsRowsAndCollapse)
{
    // Without buttons the bar still asks for the height of one row: 6 + 30 + 6.
    EXPECT_EQ (bar.getPreferredHeight (700), 42);
    bar.setButtons (makeButtons (8));
    struct Case
    {
        int width;
        bool collapsed;
        int height;
    };
    // Height is 12 for the margins, 30 per row and 8 between rows, so 4 rows give 12 + 120 + 24 =
    // 156. The toggle takes width only when there are several rows, which can lower the column
    // count and add a row. With no width there is still one column, hence 8 rows. Collapsed counts
    // as a single row.
    const Case cases[] = {
        { 700, false, 42 }, // 684 px take all 8 in one row
        { 300, false, 80 }, // 4 columns, still 4 after the toggle's 32 px
        { 300, true, 42 },
        { 200, false, 156 }, // 184 px: 3 columns, 3 rows; 152 after the toggle: 2 columns, 4 rows
        { 0, false, 12 + 30 * 8 + 8 * 7 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + (c.collapsed ? " collapsed" : ""));
        bar.setCollapsed (c.collapsed);
        EXPECT_EQ (bar.getPreferredHeight (c.width), c.height);
    }
}

TEST_F (GraphSelectorBarLayout, ButtonsAreCentredInRowsAndTheToggleAppearsWithSeveralRows)
{
    auto buttons = makeButtons (8);
    bar.setButtons (buttons);
    bar.setSize (700, 42);
    // One row of 684: each (684 - 56) / 8 = 78 wide, starting (684 - 688 + 8) / 2 = 2 px in.
    EXPECT_FALSE (bar.getCollapseToggle().isVisible());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (buttons[(size_t) i]->getBounds(), juce::Rectangle<int> (10 + i * 86, 6, 78, 30)) << i;

    bar.setSize (300, 80);
    // Two rows of four in 252 px (284 less the toggle's 32): (252 - 24) / 4 = 57 wide, 0 in.
    EXPECT_TRUE (bar.getCollapseToggle().isVisible());
    // Right margin of 8 and centred in the height: x = 300 - 8 - 24, y = (80 - 24) / 2.
    EXPECT_EQ (bar.getCollapseToggle().getBounds(), juce::Rectangle<int> (268, 28, 24, 24));
    EXPECT_EQ (buttons[0]->getBounds(), juce::Rectangle<int> (8, 6, 57, 30));
    EXPECT_EQ (buttons[3]->getBounds(), juce::Rectangle<int> (8 + 3 * 65, 6, 57, 30));
    // The fifth button opens the second row, at 6 + 30 + 8 = 44.
    EXPECT_EQ (buttons[4]->getBounds(), juce::Rectangle<int> (8, 44, 57, 30));
    for (auto* b : buttons)
        EXPECT_EQ (b->getParentComponent(), &bar);
}

TEST_F (GraphSelectorBarLayout, CollapsedBarShowsTheButtonsThatAreOnElseItsTitle)
{
    auto buttons = makeButtons (8);
    bar.setButtons (buttons);
    bar.setSize (300, 80);
    std::vector<bool> reported;
    bar.onCollapsedChanged = [&reported] (bool c)
    { reported.push_back (c); };

    bar.setCollapsed (true);
    EXPECT_TRUE (reported.empty()) << "setCollapsed must not report";
    bar.setSize (300, 42);
    EXPECT_TRUE (bar.getTitleLabel().isVisible());
    EXPECT_EQ (bar.getTitleLabel().getText(), "GRAPHING");
    for (auto* b : buttons)
        EXPECT_FALSE (b->isVisible());

    buttons[2]->setToggleState (true, juce::dontSendNotification);
    buttons[5]->setToggleState (true, juce::dontSendNotification);
    // The states were set without notification and the size is unchanged, so the layout has to be
    // run by hand to pick up which buttons are on.
    bar.resized();
    EXPECT_FALSE (bar.getTitleLabel().isVisible());
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ (buttons[i]->isVisible(), i == 2 || i == 5) << i;
    EXPECT_EQ (buttons[2]->getY(), 6);

    // The chevron expands again and reports it.
    WidgetTest::Window window (bar);
    window.click (bar.getCollapseToggle().getBounds().getCentre().toFloat());
    EXPECT_FALSE (bar.isCollapsed());
    // Exactly one report: the click's, not the earlier setCollapsed call.
    EXPECT_EQ (reported, std::vector<bool> { false });
    EXPECT_EQ (bar.getPreferredHeight (300), 80);
    for (auto* b : buttons)
        EXPECT_TRUE (b->isVisible());
}

TEST_F (GraphSelectorBarLayout, NarrowButtonShowsTheShortTextAndTheTitleFollowsTheLanguage)
{
    auto buttons = makeButtons (8);
    // The cast holds because makeButtons creates nothing but HorizontalButton objects.
    auto* spectrogram = static_cast<HorizontalButton*> (buttons[4]);
    bar.setButtons (buttons);
    bar.setButtonTexts (spectrogram, "SPECTROGRAM", "SPECTRO");
    // Measured here rather than written as a number, because the width depends on the font the
    // platform supplies. The full text needs this width plus 12 px.
    const int fullWidth = (int) std::ceil (juce::Font (10.5f, juce::Font::bold).getStringWidthFloat ("SPECTROGRAM"));

    bar.setSize (700, 42); // 78 px buttons
    EXPECT_EQ (spectrogram->getButtonText(), spectrogram->getWidth() < fullWidth + 12 ? "SPECTRO" : "SPECTROGRAM");
    bar.setSize (300, 80); // 57 px buttons: always too narrow
    // Guards the premise: if the font were so narrow that the long text fitted into 57 px, the
    // next check would mean nothing.
    ASSERT_LT (spectrogram->getWidth(), fullWidth + 12);
    EXPECT_EQ (spectrogram->getButtonText(), "SPECTRO");
    bar.setSize (1100, 42); // 120 px buttons
    ASSERT_GE (spectrogram->getWidth(), fullWidth + 12);
    EXPECT_EQ (spectrogram->getButtonText(), "SPECTROGRAM");

    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    // Unlike the tile, which is told to refresh, the bar follows the language itself, but only
    // once the message loop has run.
    EXPECT_TRUE (WidgetTest::pumpUntil ([this]
        { return bar.getTitleLabel().getText() != "GRAPHING"; })); // the switch is posted
    EXPECT_EQ (bar.getTitleLabel().getText(), LocaleManager::getInstance().getText ("graphselectorbar_title"));
    EXPECT_NE (bar.getTitleLabel().getText(), "GRAPHING");
    bar.setSize (700, 80);
    WidgetTest::savePng (WidgetTest::snapshot (bar), "selector_bar", "graphs");
}

using GraphDropIndicatorPaint = GraphTileFixture;

TEST_F (GraphDropIndicatorPaint, InvalidTargetIsRedAndValidUsesTheTextColour)
{
    GraphDropIndicator indicator;
    indicator.setSize (120, 80);
    // Both start as true, so the checks prove that the call really wrote false.
    bool self = true, children = true;
    indicator.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    // Taken before any setValid call, so this also fixes valid as the initial state.
    const auto valid = WidgetTest::snapshot (indicator);
    indicator.setValid (false);
    const auto invalid = WidgetTest::snapshot (indicator);
    WidgetTest::savePng (invalid, "drop_indicator_invalid", "graphs");

    const auto inside = WidgetTest::pixel (invalid, 60, 40);
    EXPECT_NEAR (inside.getAlpha(), 0x38, 2);
    // Alpha is made opaque so that only the hue is compared. The tolerance covers rounding in a
    // premultiplied image: at alpha 56 one stored step is about 255 / 56 = 4.6 levels.
    EXPECT_TRUE (WidgetTest::colourNear (inside.withAlpha ((juce::uint8) 0xFF), juce::Colour (0xFFE05555), 4));
    const auto edge = WidgetTest::pixel (invalid, 60, 1);
    // The border must be far more opaque than the fill: above 176 against about 56.
    EXPECT_GT (edge.getAlpha(), 0xB0);

    const auto text = Theme::Colours::textPrimary.get();
    EXPECT_TRUE (WidgetTest::colourNear (WidgetTest::pixel (valid, 60, 40).withAlpha ((juce::uint8) 0xFF), text.withAlpha ((juce::uint8) 0xFF), 4));
}
