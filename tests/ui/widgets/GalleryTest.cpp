/*
 * Draws a gallery of widgets into an image and checks it in two ways: a child must leave something
 * other than page background inside its own bounds, and a theme change must recolour a gallery
 * that is already built. The first test makes a new gallery per theme. The second keeps one
 * gallery registered with the theme manager and compares images and colour ids from before and
 * after the change.
 */
#include "WidgetGallery.h"
#include "WidgetTestSupport.h"

#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeColours.h"

using namespace WidgetTest;

class WidgetGalleryTest : public WidgetFixture
{
};

TEST_F (WidgetGalleryTest, RendersEveryWidgetInTheDefaultAndABrightTheme)
{
    for (const auto bright : { false, true })
    {
        SCOPED_TRACE (bright ? "bright theme" : "default theme");

        if (bright)
            useBrightTheme();

        // Built after the theme is chosen, so each pass draws widgets constructed under the theme
        // being tested.
        WidgetGallery gallery;
        gallery.captureFrostedCard();
        const auto image = snapshot (gallery);
        savePng (image, bright ? "gallery-bright" : "gallery-default");
        ASSERT_TRUE (image.isValid());

        // No widget renders blank: each shows something other than the page behind it.
        const juce::Colour page = Theme::Colours::background;
        for (auto* widget : gallery.getChildren())
        {
            // The image covers the whole gallery, so the child's bounds in its parent pick out its
            // part. The tolerance of 6 keeps near-background pixels from counting as ink.
            const auto inked = countPixels (
                image, [&] (juce::Colour c)
                { return ! near (c, page, 6); },
                widget->getBoundsInParent());
            EXPECT_GT (inked, 0) << widget->getName() << " at " << widget->getBoundsInParent().toString();
        }
    }
}

TEST_F (WidgetGalleryTest, AThemeChangeRecoloursEveryWidgetWithoutReopening)
{
    WidgetGallery gallery;
    auto& manager = Theme::ThemeManager::getInstance();
    // Registered by address: it must happen before the theme is applied, and be undone before the
    // local gallery goes out of scope.
    manager.registerComponent (&gallery);

    const auto before = snapshot (gallery);
    Theme::applyThemeSeeds ({}, Theme::makeFactoryThemeSeeds (brightFactoryTheme), nullptr);
    const auto after = snapshot (gallery);
    manager.unregisterComponent (&gallery);

    const juce::Colour text = Theme::Colours::textPrimary;
    // With white text the checks below could pass on colours left over from the default theme.
    ASSERT_NE (text.getARGB(), 0xFFFFFFFFu);

    // Colour ids copied at construction were applied again.
    EXPECT_EQ (gallery.lookAndFeel.findColour (juce::PopupMenu::textColourId), text);
    EXPECT_EQ (gallery.lookAndFeel.findColour (juce::ToggleButton::textColourId), text);
    EXPECT_EQ (gallery.dropDown->getComboBox().findColour (juce::ComboBox::textColourId), text);
    EXPECT_EQ (gallery.toggleRow->getLabel().findColour (juce::Label::textColourId), Theme::Colours::textSecondary.get());

    // Painted colours follow: the page, the cards, the buttons and the icons.
    for (const auto& [name, point] : { std::pair<const char*, juce::Point<int>> { "page", { 1150, 20 } },
             std::pair<const char*, juce::Point<int>> { "card", { 30, 40 } },
             std::pair<const char*, juce::Point<int>> { "button", { 20, 135 } },
             std::pair<const char*, juce::Point<int>> { "preset bar", { 150, 473 } } })
        EXPECT_NE (pixel (before, point.x, point.y), pixel (after, point.x, point.y)) << name;

    // The power icon of the standard toggle is drawn in the new (dark) icon colour.
    const auto toggle = gallery.standardToggle->getBoundsInParent();
    // The 6 px trimmed from every side keep the count to the inside of the toggle, away from its
    // edge.
    int darkInk = 0;
    for (int y = toggle.getY() + 6; y < toggle.getBottom() - 6; ++y)
        for (int x = toggle.getX() + 6; x < toggle.getRight() - 6; ++x)
            if (near (pixel (after, x, y), text, 40))
                ++darkInk;
    EXPECT_GT (darkInk, 5);
}
