/*
 * Checks the panel that explains the controls: where its text area sits at ordinary and tiny
 * sizes, what it shows with and without a help text, and which theme colours it takes. The panel
 * is built on the fixture's parameters, so a language change reaches it through the language
 * parameter. Each test sizes the panel or switches its state, then reads the result back through
 * getters or a snapshot.
 */
#include "ui/navigation/HelpPanel.h"
#include "ui/navigation/NavigationTestSupport.h"
#include "ui/theme/ThemeColours.h"

using namespace NavigationTest;

namespace
{
class HelpPanelFixture : public ProcessorFixture
{
protected:
    HelpPanel panel { parameters() };
};
} // namespace

TEST_F (HelpPanelFixture, TextAreaBesideTheCaptionColumn)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> area;
    };
    // The text starts at x 95 with 10 px free on its right and 3 px above and below: 479 - 95 - 10
    // = 374 and 60 - 6 = 54. A panel narrower than 95 pulls x back to its own width, and sizes
    // stop at 0.
    for (const auto& c : { Case { 479, 60, { 95, 3, 374, 54 } }, Case { 60, 60, { 60, 3, 0, 54 } }, Case { 100, 4, { 95, 3, 0, 0 } },
             Case { 90, 40, { 90, 3, 0, 34 } } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        panel.setSize (c.width, c.height);
        EXPECT_EQ (panel.getTextArea().getBounds(), c.area);
    }
}

TEST_F (HelpPanelFixture, ShowsTheHintUntilGivenATextAndAgainAfterALanguageChange)
{
    panel.setSize (479, 60);
    EXPECT_EQ (panel.getShownText(), "Hover over any parameter to see detailed information.");
    EXPECT_EQ (panel.getCaption(), "HELP");

    panel.setHelpText ("Threshold: the level the limiter holds.");
    EXPECT_EQ (panel.getShownText(), "Threshold: the level the limiter holds.");
    EXPECT_EQ (panel.getHelpText(), "Threshold: the level the limiter holds.");

    // German: caption and hint change at once, even over a shown tooltip.
    setCurrentLanguageIndex (parameters(), 4);
    ASSERT_TRUE (pumpUntil ([&]
        { return panel.getShownText() != "Threshold: the level the limiter holds."; }));
    EXPECT_EQ (panel.getCaption(), "HILFE");
    EXPECT_EQ (panel.getShownText(), "Bewegen Sie die Maus über einen Parameter, um detaillierte Informationen zu sehen.");
    EXPECT_TRUE (panel.getHelpText().isEmpty());
}

TEST_F (HelpPanelFixture, CaptionIsPaintedInTheTextColour)
{
    panel.setSize (479, 60);
    for (const auto bright : { false, true })
    {
        SCOPED_TRACE (bright ? "bright" : "default");
        bright ? WidgetTest::useBrightTheme() : WidgetTest::useDefaultTheme();
        panel.refreshTheme();
        const auto image = WidgetTest::snapshot (panel);
        savePng (image, juce::String ("help-panel-") + (bright ? "bright" : "default"));

        // Read after the theme switch, so the expected colour belongs to the theme under test.
        const juce::Colour text = Theme::Colours::textPrimary;
        const auto captionPixels = WidgetTest::countPixels (image, [&] (juce::Colour c)
            { return WidgetTest::near (c, text, 40); },
            { 10, 15, 60, 30 });
        EXPECT_GT (captionPixels, 20);
        EXPECT_EQ (panel.getTextArea().findColour (juce::TextEditor::textColourId), text);
        EXPECT_EQ (panel.getTextArea().findColour (juce::TextEditor::highlightColourId), text.withAlpha ((juce::uint8) 0x2E));
    }
}
