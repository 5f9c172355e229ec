/*
 * Checks how the navigation column shares its height between the rail and a footer, and how it
 * treats the window buttons it is handed. Content and footer are set first, then each size change
 * lays them out again. The column borrows its components: they are members of the fixture and stay
 * owned by it.
 */
#include "ui/navigation/NavigationMasterPanel.h"
#include "ui/graphs/WindowButtonPanel.h"
#include "ui/navigation/NavigationPanel.h"
#include "ui/navigation/NavigationTestSupport.h"

using namespace NavigationTest;

namespace
{
class NavigationMasterPanelFixture : public ProcessorFixture
{
protected:
    NavigationMasterPanel column;
    NavigationPanel navigation { parameters(), *processor };
    WindowButtonPanel windowButtons { parameters(), *processor };
    juce::Component footer;
};
} // namespace

TEST_F (NavigationMasterPanelFixture, StacksTheListAboveItsFooter)
{
    EXPECT_EQ (column.getPreferredWidth(), 0) << "no navigation panel yet";

    // Made visible first, so that the check below proves the column hides them.
    windowButtons.setVisible (true);
    column.setContent (&navigation, &windowButtons);
    column.setFooterComponent (&footer);
    EXPECT_EQ (column.getPreferredWidth(), 180);
    EXPECT_EQ (navigation.getParentComponent(), &column);
    EXPECT_EQ (footer.getParentComponent(), &column);
    EXPECT_EQ (windowButtons.getParentComponent(), nullptr) << "held, never shown";
    EXPECT_FALSE (windowButtons.isVisible());

    struct Case
    {
        int height;
        juce::Rectangle<int> footer, navigation;
        bool footerVisible;
    };
    // The footer gets up to 46 px at the bottom and the rail what remains above a 4 px gap: 600 -
    // 46 - 4 = 550. At 48 px the rail is left with 0, at 40 the footer shrinks to the column, and
    // at 0 the footer is hidden.
    for (const auto& c : { Case { 600, { 0, 554, 180, 46 }, { 0, 0, 180, 550 }, true }, Case { 40, { 0, 0, 180, 40 }, { 0, 0, 180, 0 }, true },
             Case { 48, { 0, 2, 180, 46 }, { 0, 0, 180, 0 }, true }, Case { 0, { 0, 0, 180, 0 }, { 0, 0, 180, 0 }, false } })
    {
        SCOPED_TRACE (c.height);
        column.setSize (180, c.height);
        EXPECT_EQ (footer.getBounds(), c.footer);
        EXPECT_EQ (footer.isVisible(), c.footerVisible);
        EXPECT_EQ (navigation.getBounds(), c.navigation);
        EXPECT_FALSE (windowButtons.isVisible());
    }

    windowButtons.setVisible (true);
    column.hideWindowButtons();
    EXPECT_FALSE (windowButtons.isVisible());
}

TEST_F (NavigationMasterPanelFixture, WithoutAFooterTheListTakesTheWholeColumn)
{
    column.setContent (&navigation, nullptr);
    column.setSize (180, 300);
    // With no footer the 4 px gap goes as well.
    EXPECT_EQ (navigation.getBounds(), juce::Rectangle<int> (0, 0, 180, 300));
    EXPECT_TRUE (navigation.isVisible());
}
