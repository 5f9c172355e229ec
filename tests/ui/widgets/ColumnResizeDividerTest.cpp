/*
 * Drives a draggable column divider with hand-made mouse events and records its callbacks as
 * strings, so one list shows which callbacks ran, in what order and with what distance. The
 * remaining tests check the line's geometry, the cursor for each orientation and the line's
 * opacity in snapshots.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/ColumnResizeDividerComponent.h"

#include <vector>

using namespace WidgetTest;

class ColumnResizeDividerTest : public WidgetFixture
{
protected:
    ColumnResizeDividerComponent divider;
    std::vector<juce::String> calls;

    // The size of 12 by 200 puts the centre at (6, 100), the default press point of at(), and the
    // line at x 5 to 7.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        divider.setSize (12, 200);
        divider.onDragStart = [this]
        { calls.push_back ("start"); };
        divider.onDrag = [this] (int d)
        { calls.push_back (juce::String (d)); };
        divider.onDragEnd = [this]
        { calls.push_back ("end"); };
    }

    // The event carries its own position and that of the press; the drag distance is the
    // difference between them.
    juce::MouseEvent at (float x, float y, float downX = 6.0f, float downY = 100.0f)
    {
        return mouseEventAt (divider, { x, y }, { downX, downY }, juce::ModifierKeys::leftButtonModifier);
    }
};

// The line is 2 px thick, centred across the divider at (12 - 2) / 2 = 5, and stops 14 px short of
// both ends: 200 - 28 = 172. A length of 27 would give -1 and is held at 0.
TEST_F (ColumnResizeDividerTest, LineGeometry)
{
    using O = ColumnResizeDividerComponent::Orientation;
    EXPECT_EQ (ColumnResizeDividerComponent::lineBounds (O::Vertical, 12, 200), juce::Rectangle<float> (5.0f, 14.0f, 2.0f, 172.0f));
    EXPECT_EQ (ColumnResizeDividerComponent::lineBounds (O::Horizontal, 200, 12), juce::Rectangle<float> (14.0f, 5.0f, 172.0f, 2.0f));
    EXPECT_EQ (ColumnResizeDividerComponent::lineBounds (O::Vertical, 12, 27).getHeight(), 0.0f) << "shorter than 28: nothing";
    EXPECT_EQ (ColumnResizeDividerComponent::lineBounds (O::Vertical, 2, 100).getX(), 1.0f);
}

// From the press at 6, 9.5 gives 3.5 and rounds to 4, while 8.5 gives 2.5 and rounds to 2. On the
// negative side 0.5 gives -5.5, which becomes -6.
TEST_F (ColumnResizeDividerTest, DragReportsRoundedDistanceFromThePress)
{
    divider.mouseDown (at (6.0f, 100.0f));
    EXPECT_TRUE (divider.isDragging());

    // Halves go to the even neighbour; every event measures from the press.
    for (const auto [x, expected] : { std::pair<float, int> { 9.5f, 4 }, std::pair<float, int> { 8.5f, 2 },
             std::pair<float, int> { 6.0f, 0 }, std::pair<float, int> { 3.4f, -3 }, std::pair<float, int> { 0.5f, -6 } })
    {
        calls.clear();
        // The 40 px moved along y must not count for a vertical divider.
        divider.mouseDrag (at (x, 140.0f));
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0], juce::String (expected)) << x;
    }

    calls.clear();
    divider.mouseUp (at (6.0f, 100.0f));
    EXPECT_EQ (calls, std::vector<juce::String> { "end" });
    EXPECT_FALSE (divider.isDragging());

    // A horizontal divider measures along y.
    divider.orientation = ColumnResizeDividerComponent::Orientation::Horizontal;
    divider.mouseDown (at (6.0f, 100.0f));
    calls.clear();
    // 102.5 - 100 = 2.5 rounds to 2; the 44 px moved along x are ignored.
    divider.mouseDrag (at (50.0f, 102.5f));
    EXPECT_EQ (calls, std::vector<juce::String> { "2" });
}

TEST_F (ColumnResizeDividerTest, UpWithoutDownAndDragWithoutDownCallNothing)
{
    divider.mouseDrag (at (20.0f, 100.0f));
    divider.mouseUp (at (20.0f, 100.0f));
    EXPECT_TRUE (calls.empty());

    // An empty callback has to be skipped, leaving the others working.
    divider.onDrag = nullptr;
    divider.mouseDown (at (6.0f, 100.0f));
    divider.mouseDrag (at (20.0f, 100.0f));
    EXPECT_EQ (calls, std::vector<juce::String> { "start" });
}

TEST_F (ColumnResizeDividerTest, CursorFollowsOrientation)
{
    divider.updateMouseCursor();
    EXPECT_EQ (divider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    divider.orientation = ColumnResizeDividerComponent::Orientation::Horizontal;
    // The cursor is read only after this call, which brings it in line with the orientation just
    // assigned.
    divider.updateMouseCursor();
    EXPECT_EQ (divider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
}

TEST_F (ColumnResizeDividerTest, LineBrightensWhileDragging)
{
    // Text colour at 0x29 idle and 0x52 while dragging; the line is 2 px wide at x 5..7.
    const auto idle = pixel (snapshot (divider), 5, 100);
    EXPECT_TRUE (colourNear (idle, juce::Colour (0x29FFFFFF), 2));
    EXPECT_EQ (pixel (snapshot (divider), 5, 5).getAlpha(), 0) << "stops 14 px short of the end";

    divider.mouseDown (at (6.0f, 100.0f));
    // The press alone brightens the line, before any drag event.
    EXPECT_TRUE (colourNear (pixel (snapshot (divider), 5, 100), juce::Colour (0x52FFFFFF), 2));
}
