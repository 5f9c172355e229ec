/*
 * Checks the control panel's geometry: where its sections stand, how far the view scrolls, how it
 * slides to a newly shown section and how its right edge chooses a width. The tests first store
 * parameters, then build a panel from them and compare pixel positions, or change parameters and
 * let the message loop carry the change before measuring again. The reveal test replaces the
 * panel's clock and calls its timer by hand, so its positions don't depend on real time. The width
 * tests put the panel in a window and use pointer events, counting parameter notifications to tell
 * a real change from a repeated one.
 */
#include "ui/limiter/ControlPanelTestSupport.h"

using namespace ControlPanelTest;
using C = ControlPanel;

namespace
{
/** Counts the host notifications of one parameter. */
struct ChangeCounter : juce::AudioProcessorParameter::Listener
{
    // Registers for as long as the counter lives and unregisters in the destructor, so the
    // parameter has to outlive the counter.
    explicit ChangeCounter (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~ChangeCounter() override { parameter.removeListener (this); }
    // Counts the calls, not distinct values, so writing the same width twice would show if it were
    // notified. Gestures are left out because a drag may open and close one without choosing a
    // width.
    void parameterValueChanged (int, float) override { ++count; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    int count = 0;
};
} // namespace

using ControlPanelLayout = Fixture;

TEST_F (ControlPanelLayout, SectionPositionsFollowTheNavigationParameters)
{
    // The first four fields switch sections on, algorithm picks the soft section's variant, and
    // expected holds the left edges, where -1 means the section is hidden. Limiter 1 and multiband
    // have no switch here and are present in each case.
    struct Case
    {
        bool global, pass2, soft, hard;
        int algorithm;
        C::ColumnLayout expected;
    };

    for (const auto& c : {
             // Columns are 100 px wide with 1 px between them, starting at x = 5. Six of them put
             // the last at 5 + 5 * 101 = 510 and make the content 6 * 101 - 1 = 605 wide. With
             // algorithm 1 the soft section takes two columns, so the hard one moves from 510 to
             // 611 and the width grows to 7 * 101 - 1 = 706.
             Case { true, true, true, true, 0, { 5, 106, 207, 308, 409, 510, 605, 6 } },
             Case { true, false, false, false, 0, { 5, 106, 207, -1, -1, -1, 302, 3 } },
             Case { false, false, false, false, 0, { -1, 5, 106, -1, -1, -1, 201, 2 } },
             Case { true, false, true, false, 0, { 5, 106, 207, -1, 308, -1, 403, 4 } },
             Case { true, true, true, true, 1, { 5, 106, 207, 308, 409, 611, 706, 7 } },
             Case { false, true, false, true, 0, { -1, 5, 106, 207, -1, 308, 403, 4 } },
         })
    {
        set ("globalNavButton", c.global ? 1.0f : 0.0f);
        set ("pass2NavButton", c.pass2 ? 1.0f : 0.0f);
        set ("autoNavButton", c.soft ? 1.0f : 0.0f);
        set ("safetyNavButton", c.hard ? 1.0f : 0.0f);
        set ("softSafetyAlgorithm", (float) c.algorithm);

        auto& p = make();
        const auto l = p.computeColumnLayout();
        SCOPED_TRACE (juce::String ((int) c.global) + " " + juce::String ((int) c.pass2) + " " + juce::String ((int) c.soft) + " " + juce::String ((int) c.hard)
                      + " alg " + juce::String (c.algorithm));
        EXPECT_EQ (l.globalX, c.expected.globalX);
        EXPECT_EQ (l.limiter1X, c.expected.limiter1X);
        EXPECT_EQ (l.multibandX, c.expected.multibandX);
        EXPECT_EQ (l.limiter2X, c.expected.limiter2X);
        EXPECT_EQ (l.softSafetyX, c.expected.softSafetyX);
        EXPECT_EQ (l.hardSafetyX, c.expected.hardSafetyX);
        EXPECT_EQ (l.contentWidth, c.expected.contentWidth);
        EXPECT_EQ (l.columnCount, c.expected.columnCount);

        // Columns stand where the layout puts them (the view is not scrolled).
        EXPECT_EQ (p.getColumn (C::multibandColumn).getBounds(), juce::Rectangle<int> (c.expected.multibandX, 40, 100, 916));
        // The limiter 1 drop-down spans its own column and the multiband one next to it: 100 + 1 +
        // 100 = 201. It ends at y = 40, where the multiband column starts.
        EXPECT_EQ (p.getLimiter1TypeDropDown().getBounds(), juce::Rectangle<int> (c.expected.limiter1X, 10, 201, 30));
        // A hidden soft section has no width worth checking; a shown one has a drop-down as wide
        // as its one or two columns.
        if (c.soft)
            EXPECT_EQ (p.getSoftSafetyTypeDropDown().getWidth(), c.algorithm == 1 ? 201 : 100);
        if (c.global)
            EXPECT_EQ (p.getColumn (C::globalColumn).getBounds(), juce::Rectangle<int> (5, 10, 100, 660));
    }
}

TEST_F (ControlPanelLayout, HorizontalRangeIsEmptyWhileTheContentFits)
{
    set ("globalNavButton", 1.0f);
    // The visible width K is the panel's width less 10, so 312 gives 302, exactly the content of
    // three columns (3 * 101 - 1).
    auto& p = make (312, 700);
    EXPECT_EQ (p.getHorizontalScrollBar().getMaximumRangeLimit(), 0.0) << "K = 302 covers the 302 px content";

    // 230 - 10 would be 220, below the smallest K of 280. The limit is then the hidden 22 px plus
    // 50 px of extra travel, 72 in total.
    p.setSize (230, 700);
    EXPECT_EQ (p.getHorizontalScrollBar().getMaximumRangeLimit(), 302.0 - 280.0 + 50.0) << "K is clamped to 280";
}

TEST_F (ControlPanelLayout, AShortPanelKeepsItsColumnsAndScrollsTheWholeHeight)
{
    set ("globalNavButton", 1.0f);
    set ("safetyNavButton", 1.0f);
    auto& p = make (730, 30);

    // The drop-down gives way to the panel's height: from y = 10 only 20 of its usual 30 px are
    // left. The columns don't follow and keep their full heights beyond the panel's edge.
    EXPECT_EQ (p.getLimiter1TypeDropDown().getBounds(), juce::Rectangle<int> (106, 10, 201, 20));
    EXPECT_EQ (p.getColumn (C::multibandColumn).getY(), 40);
    EXPECT_EQ (p.getColumn (C::globalColumn).getBounds(), juce::Rectangle<int> (5, 10, 100, 660));
    EXPECT_EQ (p.getColumn (C::hardSafetyColumn).getBounds(), juce::Rectangle<int> (308, 10, 100, 400));
    EXPECT_EQ (p.getVerticalScrollBar().getMaximumRangeLimit(), 1105.0);
}

TEST_F (ControlPanelLayout, TheStoredTypesShowFromTheFirstPaint)
{
    // Regression: the panel showed the YSRA PASS1 columns until the drop-downs' change messages arrived.
    set ("typeLimiter1Slot1", 2.0f);
    set ("typeLimiter2Slot1", 3.0f);
    set ("pass2NavButton", 1.0f);

    // Built directly and checked without running the message loop, so what is visible here can
    // only come from the constructor. The stored value is the type's index: 2 is the standard
    // column, 3 the enhanced one.
    ControlPanel p (parameters(), *processor, nullptr);

    EXPECT_TRUE (p.getColumn (C::limiter1Standard).isVisible());
    EXPECT_FALSE (p.getColumn (C::limiter1Ysra).isVisible());
    EXPECT_TRUE (p.getColumn (C::limiter2Enhanced).isVisible());
    EXPECT_FALSE (p.getColumn (C::limiter2Ysra).isVisible());
    EXPECT_EQ (p.getLimiter1TypeDropDown().getSelectedIndex(), 2);
}

TEST_F (ControlPanelLayout, TypeColumnsStackTheirRowsTopToBottom)
{
    set ("typeLimiter1Slot1", 1.0f);
    set ("typeLimiter2Slot1", 1.0f);
    set ("pass2NavButton", 1.0f);
    auto& p = make (730, 1100);

    // Looks for a knob first, then for a toggle, and gives -1 when the column has neither. Each id
    // below stands on the right of one EXPECT_LT, so a missing row fails there instead of passing
    // as the topmost one.
    auto yOf = [&] (C::Column c, const char* id) -> int
    {
        if (auto* k = p.getColumn (c).findKnobRow (id))
            return k->getY();
        if (auto* t = p.getColumn (c).findToggleRow (id))
            return t->getY();
        return -1;
    };

    const auto titleY = p.getTitle (C::limiter1Simple).getY();
    EXPECT_LT (titleY, yOf (C::limiter1Simple, "attackSimpleLimiter1Slot1"));
    EXPECT_LT (yOf (C::limiter1Simple, "attackSimpleLimiter1Slot1"), yOf (C::limiter1Simple, "releaseSimpleLimiter1Slot1"));
    EXPECT_LT (yOf (C::limiter1Simple, "releaseSimpleLimiter1Slot1"), yOf (C::limiter1Simple, "lookaheadSimpleLimiter1Slot1"));
    EXPECT_LT (yOf (C::limiter1Simple, "lookaheadSimpleLimiter1Slot1"), yOf (C::limiter1Simple, "kneeWidthSimpleLimiter1Slot1"));
    // Limiter 1 has no threshold row of its own, and limiter 2's must not slip into its column.
    EXPECT_EQ (p.getColumn (C::limiter1Simple).findKnobRow ("thresholdSimpleLimiter2Slot1"), nullptr);

    // Limiter 2: PASS 2 second from the top, then THRESHOLD; no LOOKAHEAD row.
    EXPECT_LT (p.getTitle (C::limiter2Simple).getY(), yOf (C::limiter2Simple, "enabledSimpleLimiter2Slot1"));
    EXPECT_LT (yOf (C::limiter2Simple, "enabledSimpleLimiter2Slot1"), yOf (C::limiter2Simple, "thresholdSimpleLimiter2Slot1"));
    EXPECT_LT (yOf (C::limiter2Simple, "thresholdSimpleLimiter2Slot1"), yOf (C::limiter2Simple, "attackSimpleLimiter2Slot1"));
    EXPECT_EQ (p.getColumn (C::limiter2Simple).findKnobRow ("lookaheadSimpleLimiter2Slot1"), nullptr);

    // Choosing a type in the drop-down swaps the column.
    p.getLimiter1TypeDropDown().getComboBox().setSelectedItemIndex (3, juce::sendNotificationSync);
    settle();
    EXPECT_TRUE (p.getColumn (C::limiter1Enhanced).isVisible());
    EXPECT_FALSE (p.getColumn (C::limiter1Simple).isVisible());
    EXPECT_NEAR (normalised ("typeLimiter1Slot1"), 1.0f, 1.0e-6f);
}

TEST_F (ControlPanelLayout, RevealSlidesToTheNewSectionHoldsAndSlidesBack)
{
    set ("globalNavButton", 0.0f);
    auto& p = make (330, 700);
    double now = 1000.0;
    // The panel reads its time from now by reference, so assigning to now moves the animation. It
    // has to be in place before the reveal starts, which makes 1000 the animation's zero.
    p.clock = [&now]
    { return now; };

    // Sections that still fit do not move the view.
    EXPECT_FALSE (p.isRevealAnimationRunning()) << "at start";
    set ("safetyNavButton", 1.0f);
    settle();
    EXPECT_FALSE (p.isRevealAnimationRunning());
    set ("safetyNavButton", 0.0f);
    set ("globalNavButton", 1.0f);
    settle();
    EXPECT_FALSE (p.isRevealAnimationRunning());

    set ("autoNavButton", 1.0f); // content 403 against a visible 315
    settle();
    ASSERT_TRUE (p.isRevealAnimationRunning());
    EXPECT_EQ (p.getRevealPhase(), 1);
    p.stopTimer(); // the test drives the ticks

    // atMs counts from the start of the reveal. Phase 1 slides out, 2 holds, 3 slides back and 0
    // is idle.
    struct Tick
    {
        double atMs;
        double offset;
        int phase;
    };

    // The slide out takes 500 ms and slows down towards its end: at 250 ms half the time is left,
    // and 1 - 0.5^3 = 0.875 of the 68 px is done, which is 59.5. The hold lasts until 1300 ms, and
    // the way back takes 600 ms, passing 34 px at its middle.
    for (const auto& t : { Tick { 0, 0.0, 1 }, Tick { 250, 68.0 * (1.0 - 0.125), 1 }, Tick { 500, 68.0, 2 }, Tick { 1000, 68.0, 2 },
             Tick { 1300, 68.0, 3 }, Tick { 1600, 34.0, 3 }, Tick { 1900, 0.0, 0 } })
    {
        SCOPED_TRACE (t.atMs);
        now = 1000.0 + t.atMs;
        p.timerCallback();
        EXPECT_NEAR (p.getHorizontalPanOffset(), t.offset, 0.01);
        // The layout keeps the bar on whole pixels.
        EXPECT_NEAR (p.getHorizontalScrollBar().getCurrentRangeStart(), std::floor (t.offset + 1.0e-9), 0.01);
        EXPECT_EQ (p.getRevealPhase(), t.phase);
    }

    EXPECT_FALSE (p.isRevealAnimationRunning());
}

TEST_F (ControlPanelLayout, ChoosingMvp2WidensTheSoftSectionAndReveals)
{
    set ("autoNavButton", 1.0f);
    auto& p = make (330, 700);
    const auto before = p.computeColumnLayout().contentWidth;
    EXPECT_EQ (p.getSoftSafetyTypeDropDown().getWidth(), 100);

    // Index 1 is the two-column variant. Content grows from 3 * 101 - 1 = 302 to 403, which no
    // longer fits a panel 330 px wide, so the reveal has to start.
    p.getSoftSafetyTypeDropDown().getComboBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    settle();

    EXPECT_EQ (p.computeColumnLayout().contentWidth, before + 101);
    EXPECT_EQ (p.getSoftSafetyTypeDropDown().getWidth(), 201);
    EXPECT_TRUE (p.isRevealAnimationRunning());
    // The parameter stores a 0 to 1 value; converting it back and rounding gives the plain choice
    // index.
    EXPECT_EQ (juce::roundToInt (parameters().getParameter ("softSafetyAlgorithm")->convertFrom0to1 (normalised ("softSafetyAlgorithm"))), 1);
}

TEST_F (ControlPanelLayout, WheelStepsMoveTheViewAndADragStartsFromThere)
{
    set ("globalNavButton", 1.0f);
    set ("autoNavButton", 1.0f);
    set ("safetyNavButton", 1.0f);
    auto& p = make (330, 400);

    auto& vertical = p.getVerticalScrollBar();
    const auto visible = vertical.getCurrentRangeSize();
    // The distance the bar's start can travel: the whole range less the part in view.
    const auto span = vertical.getMaximumRangeLimit() - visible;

    juce::MouseWheelDetails wheel {};
    // A negative delta scrolls down. The step is a share of the travel, so -0.1 moves the view by
    // 0.1 * 0.95 of it.
    wheel.deltaY = -0.1f;
    p.mouseWheelMove (WidgetTest::mouseEventAt (p, { 150, 300 }, { 150, 300 }), wheel);
    EXPECT_NEAR (vertical.getCurrentRangeStart(), 0.1 * 0.95 * span, 1.0e-4);

    // The vertical delta is cleared so that the second event moves the view sideways alone.
    wheel.deltaY = 0.0f;
    wheel.deltaX = -0.1f;
    p.mouseWheelMove (WidgetTest::mouseEventAt (p, { 150, 300 }, { 150, 300 }), wheel);
    settle();
    const auto wheeledX = p.getHorizontalScrollBar().getCurrentRangeStart();
    EXPECT_GT (wheeledX, 0.0);

    // Regression: a drag after a wheel move jumped back to the last dragged offset (0).
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    p.mouseDown (WidgetTest::mouseEventAt (p, { 150, 300 }, { 150, 300 }, left));
    // The pointer goes 2 px to the left, from 150 to 148, which pushes the view 2 px to the right
    // of where the wheel left it.
    p.mouseDrag (WidgetTest::mouseEventAt (p, { 148, 300 }, { 150, 300 }, left));
    p.mouseUp (WidgetTest::mouseEventAt (p, { 148, 300 }, { 150, 300 }));
    EXPECT_NEAR (p.getHorizontalPanOffset(), wheeledX + 2.0, 1.0e-6);
}

using ControlPanelWidthPointer = Fixture;

TEST_F (ControlPanelWidthPointer, TheRightEdgeChoosesTheNearestWidthAndWritesOnlyChanges)
{
    set ("controlPanelWidthIncrement", 0.0f); // 230
    set ("globalNavButton", 1.0f);
    set ("autoNavButton", 1.0f);
    panel = std::make_unique<ControlPanel> (parameters(), *processor, nullptr);
    panel->setSize (230, 500);
    WidgetTest::Window window (*panel);
    settle();

    // Attached after the panel has settled, so that notifications from building it aren't counted.
    ChangeCounter changes (*parameters().getParameter ("controlPanelWidthIncrement"));

    // The columns run past the edge here; the handle still takes the press.
    window.press ({ 229.0f, 250.0f });
    EXPECT_TRUE (panel->isHoveringResizeEdge());
    window.drag ({ 279.0f, 250.0f }); // w = 280: a tie, the smaller width
    EXPECT_EQ (changes.count, 0) << "230 was already chosen";

    // The width is the pointer's x plus one. 281 is 51 px from 230 but 49 px from 330, so the next
    // width wins and the parameter moves one step to 0.2.
    window.drag ({ 280.0f, 250.0f }); // w = 281
    EXPECT_EQ (changes.count, 1);
    EXPECT_NEAR (normalised ("controlPanelWidthIncrement"), 0.2f, 1.0e-6f);

    window.drag ({ 300.0f, 250.0f });
    EXPECT_EQ (changes.count, 1) << "still 330: nothing written";

    // A pointer far past the largest width stops at that width, the top of the parameter's range.
    window.drag ({ 900.0f, 250.0f });
    EXPECT_NEAR (normalised ("controlPanelWidthIncrement"), 1.0f, 1.0e-6f);
    window.release ({ 900.0f, 250.0f });
    pump();
    // The panel goes while the window that shows it still exists.
    panel.reset();
}

// Guards against the width handle's strip lying over the vertical scroll bar: a press on the
// bar's right-hand pixels resized the panel instead of scrolling it.
TEST_F (ControlPanelWidthPointer, TheVerticalScrollBarKeepsItsWholeWidth)
{
    set ("controlPanelWidthIncrement", 0.2f); // 330
    panel = std::make_unique<ControlPanel> (parameters(), *processor, nullptr);
    panel->setSize (330, 500);
    WidgetTest::Window window (*panel);
    settle();

    auto& bar = panel->getVerticalScrollBar();
    ASSERT_GT (bar.getMaximumRangeLimit(), bar.getCurrentRangeSize()) << "the panel scrolls vertically";
    // On the thumb (at the bar's top while the view is at the top).
    const auto inBar = juce::Point<float> ((float) panel->getWidth() - 4.0f, (float) bar.getY() + 5.0f);
    ASSERT_TRUE (bar.getBounds().toFloat().contains (inBar));
    ASSERT_GE (inBar.x, (float) (panel->getWidth() - ControlPanel::resizeEdgeWidth)) << "inside the edge strip too";

    ChangeCounter changes (*parameters().getParameter ("controlPanelWidthIncrement"));
    const auto startBefore = bar.getCurrentRangeStart();
    window.press (inBar);
    // Moves both ways at once: the sideways part would change the width if the edge handle had
    // taken the press, and the downward part moves the thumb if the bar did.
    window.drag (inBar + juce::Point<float> (150.0f, 40.0f));
    window.release (inBar + juce::Point<float> (150.0f, 40.0f));
    settle();

    EXPECT_EQ (changes.count, 0) << "no width chosen";
    EXPECT_GT (bar.getCurrentRangeStart(), startBefore) << "the bar's thumb took the press";
    panel.reset();
}
