/*
 * Draws the control panel in its default and bright themes and checks the colours that reach the
 * screen. The first test walks through the four limiter types, saves a picture per type and theme,
 * and makes sure the shown column isn't blank. The second reads label colours and samples the
 * divider's gradient pixel by pixel. In both, the theme is switched first, then refreshTheme()
 * passes it to the panel, and settle() comes before the look.
 */
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/limiter/ControlPanelTestSupport.h"

using namespace ControlPanelTest;
using C = ControlPanel;

using ControlPanelLook = Fixture;

TEST_F (ControlPanelLook, EachLimiterTypeWithEverySectionInBothThemes)
{
    // The last id is the PASS 2 switch; with it off the limiter 2 rows would appear greyed in the
    // pictures.
    for (auto* id : { "globalNavButton", "pass2NavButton", "autoNavButton", "safetyNavButton", "enabledSimpleLimiter2Slot1" })
        set (id, 1.0f);

    const char* const names[] = { "ysra-pass1", "simple", "standard", "enhanced" };

    // One number serves as the stored parameter value, the index into names and the offset from
    // the first limiter column. This needs the four columns of each limiter to stay consecutive in
    // C::Column, in the order of names.
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (type);
        set ("typeLimiter1Slot1", (float) type);
        set ("typeLimiter2Slot1", (float) type);
        set ("softSafetyAlgorithm", type == 3 ? 1.0f : 0.0f); // the last picture shows MVP2
        auto& p = make (730, 1000);

        EXPECT_TRUE (p.getColumn ((C::Column) (C::limiter1Ysra + type)).isVisible());
        EXPECT_TRUE (p.getColumn ((C::Column) (C::limiter2Ysra + type)).isVisible());

        for (const bool bright : { false, true })
        {
            bright ? WidgetTest::useBrightTheme() : WidgetTest::useDefaultTheme();
            p.refreshTheme(); // as the theme switch does for the editor's tree
            settle();
            // The panel draws only its outline: the editor's background goes under it here.
            juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
            {
                // The inner block ends the Graphics before the image is read, so that its drawing
                // is finished by then.
                juce::Graphics g (image);
                g.fillAll (WidgetColours::darkBase);
                g.drawImageAt (WidgetTest::snapshot (p), 0, 0);
            }
            savePng (image, juce::String ("control-panel-") + names[type] + (bright ? "-bright" : "-default"));

            // The shown limiter-1 column draws its rows: its area is far from empty.
            const auto area = p.getColumn ((C::Column) (C::limiter1Ysra + type)).getBounds();
            // A pixel 20 px below the column stands for the bare background. More than a tenth of
            // the column's pixels must differ from it: over 6000 for an area of 100 by 600.
            const auto background = image.getPixelAt (area.getCentreX(), area.getBottom() + 20);
            EXPECT_GT (WidgetTest::countPixels (
                           image, [&] (juce::Colour c)
                           { return c != background; },
                           area),
                area.getWidth() * area.getHeight() / 10);
        }

        // The theme is shared state, so it goes back to the default before the next type's panel
        // is built.
        WidgetTest::useDefaultTheme();
        panel.reset();
        settle();
    }
}

TEST_F (ControlPanelLook, TitlesAndDividerTakeTheThemeAccents)
{
    auto& p = make();

    for (const bool bright : { false, true })
    {
        SCOPED_TRACE (bright);
        bright ? WidgetTest::useBrightTheme() : WidgetTest::useDefaultTheme();
        p.refreshTheme();
        settle();

        for (auto c : { C::globalColumn, C::limiter1Ysra, C::multibandColumn, C::legacyColumn, C::mvp2Column, C::hardSafetyColumn })
            EXPECT_EQ (p.getTitle (c).getTextColour(), juce::Colour (WidgetColours::primaryAccent)) << c;
        EXPECT_EQ (p.getTargetLabel().getTextColour(), juce::Colour (WidgetColours::text));
        EXPECT_EQ (p.getColumn (C::multibandColumn).findToggleRow ("tone")->getLabel().findColour (juce::Label::textColourId),
            juce::Colour (WidgetColours::lightGrey))
            << "the refresh reaches the rows inside the columns";

        // The divider's bar runs from the secondary accent on the left to the primary on the right.
        MultiColumnDividerComponent divider;
        divider.setSize (100, 8);
        const auto image = WidgetTest::snapshot (divider);
        // The bar leaves 12 px free at each end of the 100 px width, so 12 and 87 are its
        // outermost pixels, where the gradient is closest to its two end colours. Row 3 is the
        // upper of the two middle rows of 8.
        const auto left = image.getPixelAt (12, 3), right = image.getPixelAt (87, 3);
        const juce::Colour secondary = WidgetColours::secondaryAccent, primary = WidgetColours::primaryAccent;
        EXPECT_NEAR (left.getRed(), secondary.getRed(), 4);
        EXPECT_NEAR (left.getBlue(), secondary.getBlue(), 4);
        EXPECT_NEAR (right.getRed(), primary.getRed(), 6);
        EXPECT_NEAR (right.getBlue(), primary.getBlue(), 6);
        EXPECT_EQ (image.getPixelAt (5, 3).getAlpha(), 0) << "12 px free at each side";
        EXPECT_EQ (image.getPixelAt (50, 0).getAlpha(), 0) << "a 2 px bar in the middle";
    }
}
