/*
 * Tests the preset browser's category filter menu through its entries, its behaviour and its
 * pixels. Built menus are flattened into plain records so ids, titles and ticks can be compared.
 * Chosen ids are then fed back to the panel and the menu is built again, since ticks follow the
 * filter the panel holds. Another test opens the real popup and destroys the panel beneath it, and
 * the last one paints through the shared look and reads single pixels.
 */
#include "presets/PresetCategories.h"
#include "presets/PresetGroups.h"
#include "ui/presets/FilterMenuLookAndFeel.h"
#include "ui/presets/PresetPanelTestSupport.h"

using namespace PresetPanelTest;

namespace
{
// Menus need the display's focus and pointer: these run one at a time.
using PresetFilterMenuFocus = PanelFixture;

// Copies of the menu fields under test, so they outlive the temporary menu they were read from.
struct Item
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

// Separators are given the id -1, which keeps their place in the order and sets them apart from
// every selectable entry.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.isSeparator ? -1 : item.itemID, item.text, item.isEnabled, item.isTicked });
    }
    return items;
}

std::vector<int> idsOf (const std::vector<Item>& items)
{
    std::vector<int> ids;
    for (const auto& i : items)
        ids.push_back (i.id);
    return ids;
}
} // namespace

TEST_F (PresetFilterMenuFocus, MenuListsCommandsSectionsAndTickedCategories)
{
    auto& p = make();
    auto items = itemsOf (p.buildCategoryFilterMenu());
    std::vector<int> expected { 10000, 10001, -1, 99999 };
    for (int i = 1; i <= 17; ++i)
        expected.push_back (i);
    for (int id : { -1, 99995, 18, 19, 99994, 20 })
        expected.push_back (id);
    EXPECT_EQ (idsOf (items), expected);
    for (const auto& i : items)
    {
        EXPECT_FALSE (i.ticked) << i.id;
        // Ids above 99990 are section titles and must be disabled; separators, at -1, count as
        // enabled.
        EXPECT_EQ (i.enabled, i.id < 99990) << i.id;
        if (i.id != -1)
            EXPECT_FALSE (i.text.isEmpty() || i.text.startsWith ("[")) << i.id;
    }
    EXPECT_EQ (items[0].text, "Select All");
    // Four leading entries, ids 1 to 17, a separator and a title come first: 4 + 17 + 2 = 23, so
    // this is id 18.
    EXPECT_EQ (items[23].text, juce::String::fromUTF8 ("Graphs \xc2\xb7 Full Panel"));

    const auto codes = PresetPanel::filterMenuCategories();
    p.applyFilterChoice (PresetPanel::selectAllId, codes);
    int ticked = 0;
    for (const auto& i : itemsOf (p.buildCategoryFilterMenu()))
        ticked += i.ticked ? 1 : 0;
    EXPECT_EQ (ticked, 20);

    p.applyFilterChoice (PresetPanel::clearAllId, codes);
    EXPECT_TRUE (p.getFilterCategories().isEmpty());

    // Category ids are list positions counted from 1, which leaves 0 for a dismissed menu. In the
    // first section id n sits at index n + 3, so id 4 is at index 7.
    const auto simple = PresetGroups::listPresetGroupIds().indexOf ("SIMPLE_L1") + 1;
    p.applyFilterChoice (simple, codes);
    EXPECT_EQ (p.getFilterCategories(), juce::StringArray ({ "SIMPLE_L1" }));
    EXPECT_TRUE (itemsOf (p.buildCategoryFilterMenu())[(size_t) simple + 3].ticked);
    // Choosing the same id again takes the category back out.
    p.applyFilterChoice (simple, codes);
    EXPECT_TRUE (p.getFilterCategories().isEmpty());

    p.applyFilterChoice (0, codes);
    p.applyFilterChoice (99999, codes);
    EXPECT_TRUE (p.getFilterCategories().isEmpty()) << "dismissal and titles change nothing";
}

TEST_F (PresetFilterMenuFocus, GermanEntriesFollowTheLanguageIndex)
{
    setCurrentLanguageIndex (parameters, 4);
    auto& p = make();
    const auto items = itemsOf (p.buildCategoryFilterMenu());
    EXPECT_EQ (items[4].text, juce::String (juce::CharPointer_UTF8 ("Vollst\xc3\xa4ndiger Zustand")));
    EXPECT_EQ (items[7].text, "Einfach Stufe 1");
}

TEST_F (PresetFilterMenuFocus, FilterButtonOpensTheMenuAndAChoiceAfterDestructionDoesNothing)
{
    auto& p = make();
    WidgetTest::Window window (parent);
    p.getFilterButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([]
        { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    auto* menuWindow = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menuWindow, nullptr);
    EXPECT_EQ (&menuWindow->getLookAndFeel(), &FilterMenuLookAndFeel::getShared());
    savePng (WidgetTest::snapshot (*menuWindow), "filter-menu");

    // The panel goes first, so the menu's result arrives when its owner no longer exists; pumping
    // then gives that callback time to run.
    panel.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    pump (50);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (PresetFilterMenuFocus, ItemGeometryOfTheLook)
{
    // Ticked items leave room for the tick; unticked ones a 10 px inset.
    EXPECT_EQ (FilterMenuLookAndFeel::textAreaFor ({ 0, 0, 200, 24 }, true), juce::Rectangle<int> (29, 0, 142, 24));
    EXPECT_EQ (FilterMenuLookAndFeel::textAreaFor ({ 0, 0, 200, 24 }, false), juce::Rectangle<int> (10, 0, 180, 24));

    auto& look = FilterMenuLookAndFeel::getShared();
    juce::Image image (juce::Image::ARGB, 100, 10, true);
    {
        juce::Graphics g (image);
        // The first flag asks for a separator: in a 10 px high item it covers rows 4 and 5 and
        // leaves row 3 clear.
        look.drawPopupMenuItem (g, { 0, 0, 100, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    EXPECT_EQ (image.getPixelAt (50, 4).getAlpha(), 0x33);
    EXPECT_TRUE (WidgetTest::colourNear (image.getPixelAt (50, 5), juce::Colour (0x66ffffff), 3));
    EXPECT_EQ (image.getPixelAt (50, 3).getAlpha(), 0);

    // Fills stay after a theme change.
    WidgetTest::useBrightTheme();
    juce::Image background (juce::Image::ARGB, 60, 60, true);
    {
        juce::Graphics g (background);
        look.drawPopupMenuBackground (g, 60, 60);
    }
    EXPECT_TRUE (WidgetTest::colourNear (background.getPixelAt (30, 30), juce::Colour (0xf20c0213), 3));
}
