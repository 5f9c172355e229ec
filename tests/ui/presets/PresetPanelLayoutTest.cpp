/*
 * Pins the pixel geometry of the preset browser and which parts appear as its size, search text
 * and chosen category change. Each test starts from make(), which returns an attached 942 x 600
 * panel with its first refresh done and LIMITER / FULL_STATE chosen. Bounds are read straight
 * after setSize(), while clicks and text changes get a settle() first, so that posted work has run
 * before the check.
 */
#include "ui/presets/PresetPanelTestSupport.h"

#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"

using namespace PresetPanelTest;

namespace
{
using PresetPanelLayout = PanelFixture;
} // namespace

TEST_F (PresetPanelLayout, DefaultSizePlacesToolbarTablesAndBottomRow)
{
    auto& p = make();
    // Top row controls start at y 8, bottom row controls at y 562. The caption is centred, 371 +
    // 200 / 2 = 471 being half of 942, and CLOSE ends at 850 + 80 = 930, which leaves the 12 px
    // side margin.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        { &p.getSettingsButton(), { 892, 8, 30, 30 } },
        { &p.getSearchLabel(), { 12, 8, 60, 30 } },
        { &p.getSearchBox(), { 82, 8, 220, 30 } },
        { &p.getFilterButton(), { 312, 8, 90, 30 } },
        { &p.getAllButton(), { 412, 8, 80, 30 } },
        { &p.getFactoryButton(), { 500, 8, 80, 30 } },
        { &p.getUserButton(), { 588, 8, 80, 30 } },
        { &p.getLoadButton(), { 12, 562, 80, 30 } },
        { &p.getSaveButton(), { 102, 562, 80, 30 } },
        { &p.getResaveButton(), { 192, 562, 80, 30 } },
        { &p.getDeleteButton(), { 282, 562, 80, 30 } },
        { &p.getOpenButton(), { 760, 562, 80, 30 } },
        { &p.getCloseButton(), { 850, 562, 80, 30 } },
        { &p.getCaptionLabel(), { 371, 562, 200, 30 } },
        { &p.getBackground(), { 2, 2, 938, 596 } },
        { &p.getDialogLayer(), { 0, 0, 942, 600 } },
    };
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();

    // LIMITER is chosen: 17 subcategories and both pass lists, so all five tables show.
    // Tables area (12, 58, 918, 494): browse part 100 + 481 = 581 wide under a 20 px title.
    EXPECT_EQ (p.getTablesTitleLabel().getBounds(), juce::Rectangle<int> (12, 58, 581, 20));
    // Neighbouring browse tables keep a 5 px gap: 12 + 114 + 5 = 131 and 131 + 150 + 5 = 286. The
    // preset table ends at 286 + 307 = 593, 15 px before the pass part.
    EXPECT_EQ (p.getCategoryTable().getBounds(), juce::Rectangle<int> (12, 78, 114, 474));
    EXPECT_EQ (p.getSubcategoryTable().getBounds(), juce::Rectangle<int> (131, 78, 150, 474));
    EXPECT_EQ (p.getPresetTable().getBounds(), juce::Rectangle<int> (286, 78, 307, 474));
    // Pass part: x 608, width 322, below its 20 px title row; halves of 474 less 7, then 8.
    EXPECT_EQ (p.getPass1Table().getBounds(), juce::Rectangle<int> (608, 78, 322, 230));
    EXPECT_EQ (p.getPass2Table().getBounds(), juce::Rectangle<int> (608, 323, 322, 229));
    EXPECT_TRUE (p.getPass1Table().isVisible());
    // JUCE paints children in index order, so the highest index is the front one.
    EXPECT_EQ (p.getDialogLayer().getParentComponent()->getIndexOfChildComponent (&p.getDialogLayer()),
        p.getNumChildComponents() - 1)
        << "the dialog layer lies in front of everything";
}

TEST_F (PresetPanelLayout, SearchBoxWidthAndPassTablesFollowTheWidth)
{
    struct Case
    {
        int width, searchWidth;
        bool passTables;
    };
    // Widths come in pairs around each step. The search box follows width - 498, held within
    // 90..220: 588 gives 90, 589 gives 91, 718 gives 220. The pass tables need a width of 899; at
    // 898 they are gone.
    const Case cases[] = {
        { 560, 90, false },
        { 587, 90, false },
        { 588, 90, false },
        { 589, 91, false },
        { 650, 152, false },
        { 717, 219, false },
        { 718, 220, false },
        { 898, 220, false },
        { 899, 220, true },
        { 1400, 220, true },
    };
    auto& p = make();
    for (const auto& c : cases)
    {
        p.setSize (c.width, 600);
        EXPECT_EQ (p.getSearchBox().getWidth(), c.searchWidth) << c.width;
        // A left-out pass table is recognised by its empty bounds, not by isVisible().
        EXPECT_EQ (! p.getPass1Table().getBounds().isEmpty(), c.passTables) << c.width;
        EXPECT_EQ (! p.getPass2Table().getBounds().isEmpty(), c.passTables) << c.width;
        if (! c.passTables)
            EXPECT_EQ (p.getPresetTable().getRight(), c.width - 12) << "browse tables take the whole width at " << c.width;
    }
}

TEST_F (PresetPanelLayout, SubcategoryTableCollapsesWithOneRowOrNone)
{
    auto& p = make();
    for (const auto& [category, expectedRows] : { std::pair { "COLOR", 1 }, std::pair { "GRAPHS", 2 } })
    {
        // Must stay a reference: clickRow() finds the table by the address of the row vector, and
        // a copy would match none and end up at the pass 2 table.
        const auto& rows = p.getCategoryRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == category)
                clickRow (rows, (int) i);
        settle();
        ASSERT_EQ ((int) p.getSubcategoryRows().size(), expectedRows) << category;
        if (expectedRows <= 1)
        {
            EXPECT_TRUE (p.getSubcategoryTable().getBounds().isEmpty()) << category;
            // The collapsed table gives up its gap too, so the preset table starts one 5 px gap
            // after the categories.
            EXPECT_EQ (p.getPresetTable().getX(), p.getCategoryTable().getRight() + 5) << category;
        }
        else
        {
            EXPECT_FALSE (p.getSubcategoryTable().getBounds().isEmpty()) << category;
        }
        EXPECT_TRUE (p.getPass1Table().getBounds().isEmpty()) << "pass tables belong to LIMITER only";
    }
}

TEST_F (PresetPanelLayout, ClearButtonFollowsTheSearchText)
{
    auto& p = make();
    EXPECT_FALSE (p.getClearSearchButton().isVisible());
    // Passing true makes the editor report the change to its listeners; a silent setText() would
    // not.
    p.getSearchBox().setText ("w", true);
    settle();
    EXPECT_TRUE (p.getClearSearchButton().isVisible());
    // The 22 px button lies inside the 30 px high box, 4 px from its top, bottom and right edge:
    // 276 + 22 = 298 against 302.
    EXPECT_EQ (p.getClearSearchButton().getBounds(), juce::Rectangle<int> (82 + 220 - 26, 12, 22, 22));

    p.getClearSearchButton().triggerClick();
    settle();
    EXPECT_TRUE (p.getSearchBox().getText().isEmpty());
    EXPECT_TRUE (p.getSearchText().isEmpty());
    EXPECT_FALSE (p.getClearSearchButton().isVisible());
}

TEST_F (PresetPanelLayout, GivesNoNegativeSizeWhenTiny)
{
    auto& p = make();
    // Fixed margins exceed these sizes. The tables area is the height less 106 (600 gives 494), so
    // a height of 90 would give -16 without a floor at zero.
    for (auto [w, h] : { std::pair { 0, 0 }, std::pair { 40, 30 }, std::pair { 300, 90 } })
    {
        p.setSize (w, h);
        for (auto* child : p.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << child->getName() << " at " << w << "x" << h;
            EXPECT_GE (child->getHeight(), 0) << child->getName() << " at " << w << "x" << h;
        }
    }
}

TEST_F (PresetPanelLayout, ShowingTwiceRefreshesOnceAndHidingUnshownDoesNothing)
{
    auto& p = make();
    // Taken after make(), whose own first refresh must not count.
    const auto before = p.getRefreshCount();
    p.hideAnimated();
    EXPECT_FALSE (p.isShown());
    p.showAnimated();
    p.showAnimated();
    settle();
    EXPECT_TRUE (p.isShown());
    EXPECT_EQ (p.getRefreshCount(), before + 1);
}
