/*
 * Checks the full editor's layout by building editors at chosen sizes, opening or closing regions
 * and comparing component bounds with figures worked out by hand. The tests get their editor from
 * make(), which sets the bounds directly with no window around it, and contentFor() gives the
 * rectangle that the main view, the side columns and the meters share. Column widths are kept in
 * the processor's state tree, so a test that depends on a stored width sets it before make(), and
 * editors built one after another in a test share that tree.
 */
#include "ui/editor/EditorTestSupport.h"

#include "ui/bars/BottomBarPanel.h"
#include "ui/bars/TopBarPanel.h"
#include "ui/foundation/widgets/ColumnResizeDividerComponent.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/limiter/LimiterSlotPanel.h"
#include "ui/limiter/MultibandEditorPanel.h"
#include "ui/limiter/ReservePanel.h"
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/meters/MeterRowWithSliders.h"
#include "ui/navigation/HelpPanel.h"
#include "ui/navigation/NavigationMasterPanel.h"

using namespace EditorTest;

namespace
{
// With the navigation rail expanded (180 px): the content area starts at x 190, y 44 and is
// 194 px narrower and 88 px lower than the editor.
constexpr int contentX = 190, contentY = 44, contentWidthLoss = 194, contentHeightLoss = 88;

// The 194 px are 190 on the left and 4 on the right, the 88 px are 44 above and 44 below. At 960 x
// 780 the content is 766 x 692 and ends at x 956, y 736.
juce::Rectangle<int> contentFor (int w, int h)
{
    return { contentX, contentY, w - contentWidthLoss, h - contentHeightLoss };
}

class EditorLayout : public EditorFixture
{
protected:
    /** A full editor of its own, as the host editor builds it, at a size. */
    Editor& make (int w, int h)
    {
        // A second call builds the new editor before the old one is destroyed. After it,
        // references and component pointers taken from the old editor dangle and must be fetched
        // again.
        fullEditor = std::make_unique<Editor> (*processor, parameters());
        fullEditor->setBounds (0, 0, w, h);
        return *fullEditor;
    }

    void TearDown() override
    {
        // The editor was built on the fixture's processor, so it has to go before the fixture
        // tears down.
        fullEditor.reset();
        EditorFixture::TearDown();
    }

    std::unique_ptr<Editor> fullEditor;
};
} // namespace

TEST_F (EditorLayout, PlacesBarsNavigationAndTheMainViewAtTheDefaultSize)
{
    auto& e = make (960, 780);

    EXPECT_EQ (e.getTopBar()->getBounds(), juce::Rectangle<int> (0, 0, 960, 40));
    EXPECT_EQ (e.getBottomBar()->getBounds(), juce::Rectangle<int> (0, 740, 960, 40));
    EXPECT_EQ (e.getNavigationMasterPanel()->getBounds(), juce::Rectangle<int> (4, 44, 180, 692));
    // Both inner panels are placed relative to the navigation column: the now-playing panel starts
    // at y 646 and the navigation panel ends at 642, which leaves a 4 px gap.
    EXPECT_EQ (e.getNowPlayingPanel()->getBounds(), juce::Rectangle<int> (0, 692 - 46, 180, 46));
    EXPECT_EQ (e.getNavigationPanel()->getBounds(), juce::Rectangle<int> (0, 0, 180, 692 - 50));

    // Limiter route with the meter row: the row along the bottom, the limiter column above it.
    const auto content = contentFor (960, 780);
    // With the content ending at y 736, the row covers 652 to 732. The limiter column gives up 88
    // px and ends at 648, 4 px above the row.
    EXPECT_EQ (e.getMeterRow()->getBounds(), juce::Rectangle<int> (content.getX(), content.getBottom() - 84, content.getWidth(), 80));
    EXPECT_EQ (e.getLimiterSlotPanel()->getBounds(), content.withTrimmedBottom (88));
    EXPECT_TRUE (e.getLimiterSlotPanel()->isVisible());
    EXPECT_FALSE (e.getGraphPanel()->isVisible());
    EXPECT_FALSE (e.getWaveformContainer()->isVisible());
    EXPECT_FALSE (e.getMultibandEditorPanel()->isVisible());
    EXPECT_FALSE (e.getGraphInspectorPanel()->isVisible());
    EXPECT_FALSE (e.getRightColumnDivider()->isVisible());
    EXPECT_EQ (e.getBackground()->getBounds(), e.getLocalBounds());
}

TEST_F (EditorLayout, RightColumnLeavesTheRestOfTheContentItsMinimum)
{
    // 800 px of content: at most 800 - 321 = 479 px for the column.
    auto& e = make (800 + contentWidthLoss, 780);
    e.setRightColumnOpen (true);
    // The 321 px held back are the limiter's 315 and the divider's 6: 479 + 6 + 315 = 800.
    EXPECT_EQ (e.getGraphInspectorPanel()->getWidth(), 479);
    EXPECT_EQ (e.getRightColumnDivider()->getBounds().getWidth(), 6);
    EXPECT_EQ (e.getRightColumnDivider()->getRight(), e.getGraphInspectorPanel()->getX());
    EXPECT_EQ (e.getLimiterSlotPanel()->getWidth(), 315);
    EXPECT_TRUE (parameterOn ("graph_inspector_active"));

    // The meter row and the help panel move into the column.
    e.setHelpPanelOpen (true);
    EXPECT_EQ (e.getMeterRow()->getX(), e.getGraphInspectorPanel()->getX());
    EXPECT_EQ (e.getMeterRow()->getWidth(), 479);
    EXPECT_EQ (e.getHelpPanel()->getWidth(), 479);
    EXPECT_EQ (e.getHelpPanel()->getHeight(), 60);
    // Stacked from the bottom: the content ends at y 736, the help panel covers 672 to 732 and the
    // meter row ends at 668.
    EXPECT_EQ (e.getHelpPanel()->getBottom(), contentFor (e.getWidth(), 780).getBottom() - 4);
    EXPECT_EQ (e.getMeterRow()->getBottom(), e.getHelpPanel()->getY() - 4);
}

TEST_F (EditorLayout, ColumnIsDroppedWhenLessThan322PxAreAvailable)
{
    auto& e = make (322 + contentWidthLoss, 780);
    e.setRightColumnOpen (true);
    EXPECT_TRUE (e.getGraphInspectorPanel()->isVisible());
    // 322 - 321 leaves a single pixel, which still counts as an open column.
    EXPECT_EQ (e.getGraphInspectorPanel()->getWidth(), 1);
    EXPECT_TRUE (parameterOn ("graph_inspector_active"));

    e.setSize (321 + contentWidthLoss, 780);
    EXPECT_FALSE (e.getGraphInspectorPanel()->isVisible());
    EXPECT_FALSE (e.getRightColumnDivider()->isVisible());
    EXPECT_TRUE (e.getRightColumnDivider()->getBounds().isEmpty());
    // The parameter follows the column that is laid out, not the request: nobody closed the
    // column, yet it reads off.
    EXPECT_FALSE (parameterOn ("graph_inspector_active"));
    // The meter row is back along the content area's bottom, across its whole width.
    EXPECT_EQ (e.getMeterRow()->getWidth(), 321);
    EXPECT_EQ (e.getMeterRow()->getX(), contentX);
}

// The panel gets the content height less 154 px, up to 300: a height of 300 gives 146, 155 gives
// 1, 154 gives none, and 500 would give 346 but stops at 300. The 154 px are 150 for the limiter
// and the 4 px gap.
TEST_F (EditorLayout, DrivePanelTakesTheContentBelow154Px)
{
    // Without meters or help the content is the editor less 88 px.
    for (const auto [contentHeight, expected] : { std::pair { 300, 146 }, { 155, 1 }, { 154, 0 }, { 500, 300 } })
    {
        SCOPED_TRACE (contentHeight);
        auto& e = make (1200, contentHeight + contentHeightLoss);
        // The meter row would take its own share of the height and shift these thresholds.
        e.setMeterPanelVisible (false);
        e.setDrivePanelOpen (true);

        const auto content = contentFor (1200, contentHeight + contentHeightLoss);
        auto* drive = e.getMultibandEditorPanel();
        EXPECT_EQ (drive->isVisible(), expected > 0);
        if (expected > 0)
        {
            EXPECT_EQ (drive->getHeight(), expected);
            EXPECT_EQ (drive->getBottom(), content.getBottom() - 4) << "a 4 px gap below the drive panel";
            EXPECT_EQ (e.getLimiterSlotPanel()->getBottom(), drive->getY());
        }
        else
        {
            // With no room for the drive panel its gap goes too, so the limiter fills the content
            // to the bottom edge.
            EXPECT_EQ (e.getLimiterSlotPanel()->getBounds(), content);
        }
    }
}

TEST_F (EditorLayout, StoredColumnWidthsAreClampedOnReading)
{
    for (const auto [stored, expected] : { std::pair { 100, 240 }, { 5000, 700 }, { 450, 450 } })
    {
        state().setProperty ("ui_editor_right_column_width", stored, nullptr);
        auto& e = make (1600, 900);
        EXPECT_EQ (e.getRightColumnWidth(), expected) << stored;
    }

    for (const auto [stored, expected] : { std::pair { 0, 220 }, { 10000, 10000 }, { 300, 300 } })
    {
        // Only the low end is limited here: 0 reads as 220, but 10000 comes back unchanged, so the
        // layout has to apply the upper limit itself.
        state().setProperty ("ui_editor_limiter_reserve_width", stored, nullptr);
        auto& e = make (1600, 900);
        EXPECT_EQ (e.getReserveColumnWidth(), expected) << stored;

        // Laid out, a large request is limited by the content width less 321 px.
        e.setTestColumnOpen (true);
        const auto content = contentFor (1600, 900);
        // The content is 1406 px wide, so a request of 10000 ends up as 1085 while 220 and 300 fit
        // as they are.
        EXPECT_EQ (e.getReservePanel()->getWidth(), juce::jmin (expected, content.getWidth() - 321)) << stored;
    }

    // Text where a number belongs reads as missing.
    state().setProperty ("ui_editor_right_column_width", "wide", nullptr);
    EXPECT_EQ (make (1600, 900).getRightColumnWidth(), 600);
}

TEST_F (EditorLayout, DraggingTheRightDividerWidensTheColumnAndReleaseWritesBothWidths)
{
    // 971 - 321 = 650, so the column opens at its full 600 px and has exactly 50 px left to grow.
    auto& e = make (971 + contentWidthLoss, 900);
    e.setRightColumnOpen (true);
    ASSERT_EQ (e.getGraphInspectorPanel()->getWidth(), 600);

    PropertyCounter rightWrites (state(), "ui_editor_right_column_width");
    PropertyCounter reserveWrites (state(), "ui_editor_limiter_reserve_width");
    auto* divider = e.getRightColumnDivider();
    divider->onDragStart();
    // A negative distance moves the divider left, which widens the column on its right. The layout
    // follows at once, but the state is written only on release.
    divider->onDrag (-50);
    EXPECT_EQ (e.getGraphInspectorPanel()->getWidth(), 650);
    EXPECT_EQ (rightWrites.count, 0);

    divider->onDragEnd();
    EXPECT_EQ ((int) state().getProperty ("ui_editor_right_column_width"), 650);
    // Release stores the other column's width as well, although this test has not opened that
    // column yet.
    EXPECT_EQ ((int) state().getProperty ("ui_editor_limiter_reserve_width"), 281);
    EXPECT_EQ (rightWrites.count, 1);
    EXPECT_EQ (reserveWrites.count, 1);

    // The test column's divider in the same way.
    auto& wide = make (1600, 900);
    wide.setTestColumnOpen (true);
    auto* testDivider = wide.getReserveColumnDivider();
    ASSERT_TRUE (testDivider->isVisible());
    testDivider->onDragStart();
    testDivider->onDrag (-20);
    testDivider->onDragEnd();
    EXPECT_EQ ((int) state().getProperty ("ui_editor_limiter_reserve_width"), 301);
}

// Regression: each layout wrote the clamped width back into the request, so narrowing the
// window for a moment shrank the user's right column for good (and the next drag saved it).
TEST_F (EditorLayout, NarrowingTheWindowForAMomentKeepsTheRequestedColumnWidth)
{
    auto& e = make (1400, 900);
    e.setRightColumnOpen (true);
    ASSERT_EQ (e.getGraphInspectorPanel()->getWidth(), 600);

    PropertyCounter writes (state(), "ui_editor_right_column_width");
    e.setSize (800 + contentWidthLoss, 900);
    EXPECT_EQ (e.getGraphInspectorPanel()->getWidth(), 479);
    // The getter returns the request, which stays at 600 while the layout shows 479.
    EXPECT_EQ (e.getRightColumnWidth(), 600);

    e.setSize (1400, 900);
    EXPECT_EQ (e.getGraphInspectorPanel()->getWidth(), 600);
    EXPECT_EQ (writes.count, 0) << "a layout's clamp is never written";

    // A drag in the narrow window starts from the width the user sees.
    e.setSize (800 + contentWidthLoss, 900);
    e.getRightColumnDivider()->onDragStart();
    e.getRightColumnDivider()->onDrag (10);
    // 479 - 10 = 469. Starting from the requested 600 would give 590, clamped back to 479, and the
    // divider would seem stuck.
    EXPECT_EQ (e.getGraphInspectorPanel()->getWidth(), 469);
}

TEST_F (EditorLayout, MeterContainerSitsInTheContentCornerAndTheTestColumnMakesRoomForIt)
{
    auto& e = make (1400, 900);
    e.toggleMeterLayout();
    ASSERT_FALSE (e.isMeterRowMode());
    e.setTestColumnOpen (true);

    const auto content = contentFor (1400, 900);
    auto* container = e.getMeterContainer();
    EXPECT_TRUE (container->isVisible());
    // The content ends at x 1396, y 856, which puts the container's top left corner at 1081, 561.
    EXPECT_EQ (container->getBounds(), juce::Rectangle<int> (content.getRight() - 315, content.getBottom() - 295, 315, 295));
    // JUCE paints children in index order, so the higher index is drawn on top.
    EXPECT_GT (e.getIndexOfChildComponent (container), e.getIndexOfChildComponent (e.getLimiterSlotPanel()))
        << "the container lies over the main view";

    auto* test = e.getReservePanel();
    EXPECT_TRUE (test->isVisible());
    EXPECT_EQ (test->getWidth(), 281);
    EXPECT_EQ (test->getRight(), content.getRight());
    // 299 is the container's 295 px plus a 4 px gap. The column spans x 1115 to 1396, inside the
    // container's width, so it would be covered if it ran to the bottom.
    EXPECT_EQ (test->getBottom(), content.getBottom() - 299);
    EXPECT_EQ (e.getReserveColumnDivider()->getBottom(), content.getBottom() - 299);
    EXPECT_EQ (e.getLimiterSlotPanel()->getRight(), test->getX() - 6);
}

TEST_F (EditorLayout, ZeroSizedEditorLaysOutNothingAndSavesNoSize)
{
    auto& e = make (1200, 800);
    pump (400); // the construction's own save
    // Created after the wait, so that the save made by the construction is not counted.
    PropertyCounter writes (state(), "ui_editor_main_w");
    const auto barBefore = e.getTopBar()->getBounds();

    e.setSize (0, 800);
    EXPECT_EQ (e.getTopBar()->getBounds(), barBefore);
    e.setSize (1200, 0);
    // As long as the first wait, so a save queued by either resize would have arrived by now.
    pump (400);
    EXPECT_EQ (writes.count, 0);
}

TEST_F (EditorLayout, MinimumSizeFollowsTheOpenRegions)
{
    auto& e = make (1400, 900);
    // Meter row (940) + the control panel (330) + the navigation column (180).
    EXPECT_EQ (e.computeMinimumWidth(), 940 + 330 + 180);
    // 150 px for the limiter, 80 for the meter row and 40 for each bar.
    EXPECT_EQ (e.computeMinimumHeight(), 150 + 80 + 40 + 40);

    e.toggleMeterLayout();
    e.setDrivePanelOpen (true);
    e.setHelpPanelOpen (true);
    // The container's 315 px take the place of the row's 940, so the minimum width falls from 1450
    // to 1185 while the minimum height rises from 310 to 590.
    EXPECT_EQ (e.computeMinimumWidth(), 360 + 315 + 330 + 180);
    EXPECT_EQ (e.computeMinimumHeight(), 450 + 60 + 40 + 40);
}
