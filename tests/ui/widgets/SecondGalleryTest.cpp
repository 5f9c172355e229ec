/*
 * Builds the whole gallery page and checks it through snapshots, widget geometry and colour
 * lookups. One test builds a fresh gallery under each of two themes, which covers colours read
 * during construction. The other keeps a single gallery alive across a theme change and compares
 * it before and after, which covers recolouring. Both reach the widgets through the gallery's
 * public pointers, filled by its constructor.
 */
#include "SecondWidgetGallery.h"
#include "WidgetTestSupport.h"

#include "ui/foundation/EasingAndContrast.h"
#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeColours.h"

using namespace WidgetTest;

class SecondWidgetGalleryTest : public WidgetFixture
{
};

TEST_F (SecondWidgetGalleryTest, RendersEveryWidgetInTheDefaultAndABrightTheme)
{
    for (const auto bright : { false, true })
    {
        SCOPED_TRACE (bright ? "bright theme" : "default theme");

        if (bright)
            useBrightTheme();

        // Built after the theme switch, because the constructor copies some theme colours into its
        // labels.
        SecondWidgetGallery gallery;
        ASSERT_NE (gallery.scrollingName, nullptr) << "one name is too long for its cell";
        const auto image = snapshot (gallery);
        savePng (image, bright ? "gallery2-bright" : "gallery2-default");
        ASSERT_TRUE (image.isValid());

        // The column's card and rows sit inside the page, its rows inside the card.
        const auto card = gallery.column->getBounds();
        // Row bounds are relative to the column, so the card is moved to the origin first: (10,
        // 150, 240, 460) becomes (0, 0, 240, 460).
        for (auto* row : gallery.column->getChildren())
            EXPECT_TRUE (card.withZeroOrigin().contains (row->getBounds())) << row->getName();
    }
}

TEST_F (SecondWidgetGalleryTest, AThemeChangeRecoloursEveryWidgetWithoutReopening)
{
    CustomErrorDialog::getSharedPillLook().applyThemeColours();
    SecondWidgetGallery gallery;
    auto& manager = Theme::ThemeManager::getInstance();
    manager.registerComponent (&gallery);

    const auto before = snapshot (gallery);
    Theme::applyThemeSeeds ({}, Theme::makeFactoryThemeSeeds (brightFactoryTheme), nullptr);
    const auto after = snapshot (gallery);
    // Must come before the first ASSERT: a failed one returns from the test, and the manager would
    // keep a pointer to a destroyed gallery.
    manager.unregisterComponent (&gallery);
    savePng (after, "gallery2-after-theme-change");

    const juce::Colour text = Theme::Colours::textPrimary;
    // With a pure white text colour, the checks below could also pass for widgets that had simply
    // stayed white.
    ASSERT_NE (text.getARGB(), 0xFFFFFFFFu);

    EXPECT_EQ (gallery.thresholdKnob->getCaptionLabel().findColour (juce::Label::textColourId), text);
    EXPECT_EQ (gallery.thresholdKnob->getValueLabel().findColour (juce::Label::textColourId), text);
    EXPECT_EQ (gallery.greyLabel->getLabel().findColour (juce::Label::textColourId), Theme::Colours::textSecondary.get());
    EXPECT_EQ (gallery.scrollingName->getTextColour(), text);
    EXPECT_EQ (gallery.table->getTableLookAndFeel().findColour (juce::ListBox::textColourId), text);
    EXPECT_EQ (gallery.table->getTableLookAndFeel().getBorderStart(), Theme::Colours::accentSecondary.get());
    // Guards against the walk swapping the near-black picked for a bright pill's text for the new
    // value of whichever theme colour used to be near-black.
    EXPECT_EQ (gallery.dialog->getOkButton().findColour (juce::TextButton::textColourOffId),
        contrastingTextColour (Theme::Colours::backgroundDeepV2, 1.0f));

    // The column's card and the knob's value arc are painted in the new colours.
    const auto knob = gallery.thresholdKnob->getBounds();
    EXPECT_NE (pixel (before, knob.getX() + 8, knob.getY() + 45), pixel (after, knob.getX() + 8, knob.getY() + 45)) << "value arc";
    const auto card = gallery.column->getBounds();
    EXPECT_NE (pixel (before, card.getRight() - 20, card.getY() + 20), pixel (after, card.getRight() - 20, card.getY() + 20)) << "card";
}
