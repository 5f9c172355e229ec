#include "WidgetTestSupport.h"

#include "ui/theme/ThemeColours.h"

#include "ui/foundation/widgets/YsraPopupMenuLookAndFeel.h"

using namespace WidgetTest;

namespace
{
class YsraPopupMenuLookAndFeelTest : public WidgetFixture
{
protected:
    void TearDown() override
    {
        YsraPopupMenuLookAndFeel::getInstance().applyThemeColours();
        WidgetFixture::TearDown();
    }
};

// An open menu closes when the program loses the display's keyboard focus, so menu tests run on
// a display of their own (suites ending in "Focus").
using YsraPopupMenuFocus = YsraPopupMenuLookAndFeelTest;

juce::Image drawItem (int width, int height, bool separator, bool active, bool highlighted, bool ticked, bool subMenu,
    const juce::String& text, const juce::String& shortcut = {})
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    YsraPopupMenuLookAndFeel::getInstance().drawPopupMenuItem (g, { 0, 0, width, height }, separator, active, highlighted, ticked, subMenu,
        text, shortcut, nullptr, nullptr);
    return image;
}

bool isInk (juce::Colour c)
{
    return c.getBrightness() > 0.6f && c.getAlpha() > 100;
}

/** The first and last columns holding text ink in a band of rows. */
juce::Range<int> inkColumns (const juce::Image& image, int top, int bottom)
{
    const auto box = boundsOf (image.getClippedImage ({ 0, top, image.getWidth(), bottom - top }), isInk);
    return { box.getX(), box.getRight() };
}
} // namespace

TEST_F (YsraPopupMenuLookAndFeelTest, OneSharedInstanceWithTheThemeColours)
{
    auto& look = YsraPopupMenuLookAndFeel::getInstance();
    EXPECT_EQ (&look, &YsraPopupMenuLookAndFeel::getInstance());
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0x80060010u);
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xFFC315FFu);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId).getARGB(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_TRUE (look.getPopupMenuFont().isBold());

    // Owners call applyThemeColours before each show; until then the ids keep the old theme.
    useBrightTheme();
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId).getARGB(), 0xFFFFFFFFu);
    look.applyThemeColours();
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId), Theme::Colours::textPrimary.get());
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), Theme::Colours::accentPrimary.get());
}

TEST_F (YsraPopupMenuLookAndFeelTest, BackgroundIsADarkRoundedCardWithAnAccentOutline)
{
    juce::Image image (juce::Image::ARGB, 200, 120, true);
    {
        juce::Graphics g (image);
        YsraPopupMenuLookAndFeel::getInstance().drawPopupMenuBackground (g, 200, 120);
    }

    EXPECT_TRUE (colourNear (pixel (image, 100, 60), juce::Colour (0xF20C0213), 1)) << "dark base at 0xF2";
    EXPECT_EQ (pixel (image, 0, 0).getAlpha(), 0) << "rounded corner";
    // The outline runs from the secondary accent at the top-left to the primary at the bottom-right.
    const auto topLeft = topPixel (image, opacity, { 0, 20, 2, 10 });
    const auto bottomRight = topPixel (image, opacity, { 198, 90, 2, 10 });
    EXPECT_GT (topLeft.getBlue(), topLeft.getRed()) << topLeft.toDisplayString (true);
    EXPECT_GT (bottomRight.getRed(), bottomRight.getGreen() + 100) << bottomRight.toDisplayString (true);
}

TEST_F (YsraPopupMenuLookAndFeelTest, ItemsInEveryState)
{
    // Plain and highlighted fills, and an inactive highlighted item with neither fill nor outline.
    EXPECT_TRUE (colourNear (pixel (drawItem (200, 24, false, true, false, false, false, "Item"), 150, 12), juce::Colour (0x8C060010), 2));
    const auto highlighted = drawItem (200, 24, false, true, true, false, false, "Item");
    EXPECT_TRUE (colourNear (pixel (highlighted, 150, 12), juce::Colour (0xFFC315FF), 2));
    const auto inactive = drawItem (200, 24, false, false, true, false, false, "Item");
    EXPECT_TRUE (colourNear (pixel (inactive, 150, 12), juce::Colour (0x8C060010), 2));
    EXPECT_TRUE (colourNear (pixel (inactive, 150, 0), juce::Colour (0x8C060010), 2)) << "no gradient outline on its edge";
    EXPECT_FALSE (colourNear (pixel (highlighted, 150, 0), juce::Colour (0xFFC315FF), 8)) << "the highlighted one has it";

    // Inactive text is dimmed (entry 144 at half alpha over the dark fill).
    const auto activeInk = topPixel (drawItem (200, 24, false, true, false, false, false, "Item"), brightness, { 10, 4, 40, 16 });
    const auto inactiveInk = topPixel (drawItem (200, 24, false, false, false, false, false, "Item"), brightness, { 10, 4, 40, 16 });
    EXPECT_GT (activeInk.getBrightness(), 0.9f);
    EXPECT_LT (inactiveInk.getBrightness(), 0.75f);

    // Text is drawn in upper case: "graphs" and "GRAPHS" give the same pixels.
    EXPECT_TRUE (sameImage (drawItem (200, 24, false, true, false, false, false, "graphs"),
        drawItem (200, 24, false, true, false, false, false, "GRAPHS")));

    // A tick moves the text right by the item height plus 5 and keeps the right margin.
    const auto plainInk = inkColumns (drawItem (200, 24, false, true, false, false, false, "Split view"), 0, 24);
    const auto tickedImage = drawItem (200, 24, false, true, false, true, false, "Split view");
    const auto tickedInk = inkColumns (tickedImage.getClippedImage ({ 20, 0, 180, 24 }), 0, 24) + 20; // right of the tick
    EXPECT_NEAR (plainInk.getStart(), 10, 2);
    EXPECT_NEAR (tickedInk.getStart() - plainInk.getStart(), 24 - 5, 2) << "from x + 10 to x + 5 + h, after the tick at x + 4";
    EXPECT_GT (topPixel (tickedImage, brightness, { 6, 6, 12, 12 }).getBrightness(), 0.8f) << "the tick";

    // A long text beside a sub-menu arrow leaves the arrow's room free (a + 5 = 13 px at 14 px).
    const auto sub = drawItem (200, 24, false, true, false, false, true, "A very long entry that cannot fit into this menu item");
    const auto arrowRight = 200 - 10 - 3;
    const auto textRight = arrowRight + 3 - 13;
    EXPECT_GT (topPixel (sub, brightness, { arrowRight - 4, 10, 4, 4 }).getBrightness(), 0.8f) << "the arrow";
    EXPECT_EQ (countPixels (sub, isInk, { textRight, 0, 4, 24 }), 0) << "no text in the arrow's room";

    // A shortcut is drawn right-aligned in the item's right half.
    const auto shortcut = inkColumns (drawItem (200, 24, false, true, false, false, false, "Copy", "ctrl+c"), 0, 24);
    EXPECT_GT (shortcut.getEnd(), 190);
}

TEST_F (YsraPopupMenuLookAndFeelTest, SeparatorLinesInsetFiveFromEachSide)
{
    const auto separator = drawItem (120, 8, true, true, false, false, false, {});
    EXPECT_TRUE (colourNear (pixel (separator, 60, 3), juce::Colour (0x33000000), 1)) << "dark line at y + 3";
    EXPECT_TRUE (colourNear (pixel (separator, 60, 4), juce::Colour (0x66FFFFFF), 1)) << "light line at y + 4";
    EXPECT_EQ (pixel (separator, 4, 3).getAlpha(), 0);
    EXPECT_GT (pixel (separator, 5, 3).getAlpha(), 0);
    EXPECT_GT (pixel (separator, 114, 4).getAlpha(), 0);
    EXPECT_EQ (pixel (separator, 115, 4).getAlpha(), 0);
    EXPECT_EQ (countPixels (separator, [] (juce::Colour c)
                   { return c.getAlpha() > 0; }),
        2 * 110)
        << "nothing else";
}

TEST_F (YsraPopupMenuFocus, AMenuShownInsideTheEditor)
{
    struct Editor : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF2060A0)); }
    } editor;
    editor.setSize (420, 320);
    juce::TextButton overflow ("...");
    editor.addAndMakeVisible (overflow);
    overflow.setBounds (10, 10, 40, 24);
    Window window (editor);
    auto& topLevel = window.getHost();

    juce::PopupMenu more;
    more.addItem ("Spectrum", [] {});
    more.addItem ("Spectrogram", true, true, [] {});
    juce::PopupMenu::Item inactive ("Vectorscope");
    inactive.setEnabled (false);
    more.addItem (inactive);
    more.addSeparator();
    juce::PopupMenu layouts;
    layouts.addItem ("Two columns", [] {});
    layouts.addItem ("Three columns", [] {});
    more.addSubMenu ("Layout", layouts);

    auto& look = YsraPopupMenuLookAndFeel::getInstance();
    look.applyThemeColours();
    more.setLookAndFeel (&look);

    ASSERT_TRUE (window.giveFocusTo (overflow)); // a menu closes while no window of the program has the focus
    const auto before = topLevel.getNumChildComponents();
    more.showMenuAsync (juce::PopupMenu::Options().withParentComponent (&topLevel).withTargetComponent (&overflow));
    pump (60);

    ASSERT_EQ (topLevel.getNumChildComponents(), before + 1) << "the menu is a child of the editor's top level";
    auto* menu = topLevel.getChildComponent (before);
    EXPECT_FALSE (menu->isOnDesktop());
    EXPECT_FALSE (menu->isOpaque());
    EXPECT_EQ (&menu->getLookAndFeel(), &look);
    EXPECT_TRUE (topLevel.getLocalBounds().contains (menu->getBounds()));

    const auto image = topLevel.createComponentSnapshot (topLevel.getLocalBounds());
    savePng (image, "popup-menu");
    // Every text fits at full width beside its tick or arrow: the menu is wide enough for them.
    int width = 0, height = 0;
    look.getIdealPopupMenuItemSize ("Spectrogram", false, -1, width, height);
    EXPECT_GE (width - 2 * (height + 5) - 13, look.getPopupMenuFont().getStringWidth ("SPECTROGRAM"));

    const auto box = menu->getBounds();
    EXPECT_TRUE (colourNear (pixel (image, box.getX(), box.getY()), juce::Colour (0xFF2060A0), 2)) << "the editor shows at the corner";
    EXPECT_GT (countPixels (image, isInk, box), 100) << "item texts";

    juce::PopupMenu::dismissAllActiveMenus();
    pump (50);
}
