/*
 * Drives a settings card through its layout, its expand and collapse clicks and the measuring of
 * its description. The fixture owns one card and one combo box, and a test hands the box over with
 * setControl() when it needs a control. Clicks go straight to mouseDown() with a built event, so
 * JUCE's own hit-testing takes no part. Expected bounds are exact pixels, so a changed margin in
 * the card fails here.
 */
#include "ui/settings/SettingCard.h"

#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace WidgetTest;

namespace
{
struct SettingCards : WidgetFixture
{
    SettingCard card;
    juce::ComboBox control;

    // Reaches the card even when the point lies over the control, which lets a test check that the
    // card itself ignores such points.
    void clickAt (juce::Point<float> p)
    {
        card.mouseDown (mouseEventAt (card, p, p));
    }
};
} // namespace

TEST_F (SettingCards, ControlAndTitleShareTheRowOnEitherSide)
{
    struct Case
    {
        int width;
        bool onLeft;
        juce::Rectangle<int> control, title;
    };
    // At width 300 the control is 150 wide and ends 10 px before the edge: 300 - 10 - 150 = 140.
    // The title runs from 30 to 140 - 8 = 132, so it is 102 wide. At width 180, 180 - 10 - 30 =
    // 140 px are left for the control.
    const Case cases[] = {
        { 300, false, { 140, 5, 150, 30 }, { 30, 0, 102, 40 } }, // control at the right end, 8 px clear of the title
        { 300, true, { 30, 5, 150, 30 }, { 188, 0, 102, 40 } }, // title starts 8 px right of the control
        { 180, false, { 30, 5, 140, 30 }, { 30, 0, 0, 40 } }, // the control takes what is left
        { 15, false, { 10, 5, 0, 30 }, { 10, 0, 0, 40 } }, // narrower than 20: both get zero width
    };
    card.setControl (&control);
    for (const auto& c : cases)
    {
        card.controlOnLeft = c.onLeft;
        card.setSize (c.width, 40);
        // The first two cases share a size, and JUCE's setSize() skips resized() when nothing
        // changed, so the new side needs this explicit call.
        card.resized();
        EXPECT_EQ (control.getBounds(), c.control) << c.width << " " << c.onLeft;
        EXPECT_EQ (card.titleLabel.getBounds(), c.title) << c.width << " " << c.onLeft;
    }

    card.setControl (nullptr);
    EXPECT_EQ (control.getParentComponent(), nullptr);
    card.setSize (300, 40);
    EXPECT_EQ (card.titleLabel.getBounds(), juce::Rectangle<int> (30, 0, 260, 40));
}

TEST_F (SettingCards, AClickOutsideTheControlTogglesTheDescriptionAndTheChevron)
{
    card.setControl (&control);
    card.descriptionLabel.setText ("A description.", juce::dontSendNotification);
    card.setSize (300, 80);
    int changes = 0;
    card.onExpandedChanged = [&]
    { ++changes; };

    const auto collapsed = snapshot (card);
    clickAt (control.getBounds().getCentre().toFloat());
    EXPECT_FALSE (card.isExpanded()) << "the control handles its own clicks";
    EXPECT_EQ (changes, 0);

    clickAt ({ 60.0f, 20.0f });
    EXPECT_TRUE (card.isExpanded());
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (card.descriptionLabel.isVisible());
    // 300 less 10 px on both sides is 280; below the 40 px row, 80 - 40 - 10 leaves 30.
    EXPECT_EQ (card.descriptionLabel.getBounds(), juce::Rectangle<int> (10, 40, 280, 30));
    const auto expanded = snapshot (card);
    EXPECT_FALSE (sameImage (collapsed, expanded)) << "the chevron turns and the border brightens";
    savePng (expanded, "setting-card-expanded", "settings");

    clickAt ({ 60.0f, 20.0f });
    EXPECT_FALSE (card.isExpanded());
    EXPECT_FALSE (card.descriptionLabel.isVisible());
    EXPECT_TRUE (card.descriptionLabel.getBounds().isEmpty());
    EXPECT_TRUE (sameImage (collapsed, snapshot (card)));
}

TEST_F (SettingCards, AnEmptyDescriptionIsNeverShown)
{
    card.setSize (300, 40);
    clickAt ({ 60.0f, 20.0f });
    EXPECT_TRUE (card.isExpanded());
    EXPECT_FALSE (card.descriptionLabel.isVisible());
    EXPECT_EQ (card.descriptionLabel.getHeightForWidth (280), 0);
}

TEST_F (SettingCards, DescriptionsAreMeasuredAtOneToThreeLines)
{
    auto& label = card.descriptionLabel;
    const auto border = label.getBorderSize().getTopAndBottom();
    const auto lineHeight = juce::roundToInt (label.getFont().getHeight());
    // The 12 and 36 expected below are one and three lines of this height.
    ASSERT_EQ (lineHeight, 12);

    label.setText ("Short.", juce::dontSendNotification);
    EXPECT_EQ (label.getHeightForWidth (280), border + 12 + 1);

    label.setText ("one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
                   "seventeen eighteen nineteen twenty twenty-one twenty-two twenty-three twenty-four twenty-five",
        juce::dontSendNotification);
    EXPECT_EQ (label.getHeightForWidth (120), border + 36 + 1) << "five lines and more are measured as three";
    EXPECT_EQ (label.getHeightForWidth (label.getBorderSize().getLeftAndRight()), 0) << "no room";
    EXPECT_EQ (label.getHeightForWidth (-5), 0);
}
