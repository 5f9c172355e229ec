#include "WidgetTestSupport.h"

#include "ui/theme/ThemeColours.h"

#include "ui/foundation/widgets/ButtonLabelContainer.h"

using namespace WidgetTest;

class ButtonLabelContainerTest : public WidgetFixture
{
};

TEST_F (ButtonLabelContainerTest, LayoutInTheControlPanelRowAndAtOddSizes)
{
    ButtonLabelContainer c ("PEAK DETECT");
    EXPECT_EQ (c.getButton().getName(), "HorizontalButton");
    EXPECT_EQ (c.getButton().getButtonText(), "BUTTON");
    EXPECT_EQ (c.getCaption().getName(), "ButtonLabel");
    EXPECT_EQ (c.getCaption().getText(), "PEAK DETECT");

    c.setBounds (0, 0, 80, 60);
    EXPECT_EQ (c.getButton().getBounds(), juce::Rectangle<int> (0, 7, 80, 30));
    EXPECT_EQ (c.getCaption().getBounds(), juce::Rectangle<int> (0, 43, 80, 10));

    c.setSize (100, 100);
    EXPECT_EQ (c.getButton().getY(), 27);
    EXPECT_EQ (c.getCaption().getY(), 63);

    c.setSize (60, 30);
    EXPECT_EQ (c.getButton().getBounds(), juce::Rectangle<int> (0, 0, 80, 30)) << "at least 80 wide, top 0";
}

TEST_F (ButtonLabelContainerTest, CaptionFontShrinksToFitAndStopsAt8Point5)
{
    ButtonLabelContainer c ("PEAK DETECT");
    c.setSize (80, 60);
    const auto height = c.getCaption().getFont().getHeight();
    EXPECT_TRUE (c.getCaption().getFont().isBold());
    EXPECT_LE (juce::Font (height, juce::Font::bold).getStringWidthFloat ("PEAK DETECT"), 0.95f * 80.0f);
    EXPECT_TRUE (height >= 14.0f || juce::Font (height + 0.5f, juce::Font::bold).getStringWidthFloat ("PEAK DETECT") > 76.0f);

    c.setLabelText ("A CAPTION THAT IS FAR TOO LONG FOR ITS ROW");
    c.setSize (80, 60);
    c.resized();
    EXPECT_FLOAT_EQ (c.getCaption().getFont().getHeight(), 8.5f);

    EXPECT_FLOAT_EQ (ButtonLabelContainer::fittedCaptionHeight ("ON", 80), 14.0f);
}

TEST_F (ButtonLabelContainerTest, ButtonSettingsTooltipAndColours)
{
    ButtonLabelContainer c ("MODE");
    c.setSize (80, 60);
    c.setButtonToggleTexts ("AUTO", "MANUAL");
    c.setButtonFontHeight (12.0f);
    EXPECT_EQ (c.getButton().getButtonText(), "AUTO");
    EXPECT_FLOAT_EQ (c.getButton().getFontHeight(), 12.0f);
    EXPECT_TRUE (c.getButton().isToggleable());

    c.setButtonText ("PLAIN");
    EXPECT_EQ (c.getButton().getButtonText(), "PLAIN");

    c.setTooltip ("Switch the mode");
    EXPECT_EQ (c.getButton().getTooltip(), "Switch the mode");
    EXPECT_EQ (c.getCaption().getTooltip(), "Switch the mode");
    EXPECT_EQ (c.getTooltip(), "Switch the mode");

    EXPECT_EQ (c.getCaption().findColour (juce::Label::textColourId).getARGB(), 0xFFD3D3D3u);
    useBrightTheme();
    c.refreshTheme();
    EXPECT_EQ (c.getCaption().findColour (juce::Label::textColourId), Theme::Colours::textSecondary.get());

    Window window (c);
    window.click ({ 40.0f, 22.0f });
    EXPECT_TRUE (c.getButton().getToggleState());
}

// Guards against the caption's 10-pixel box cutting off what a capital carries above or below
// it: "PRÜFUNG" read "PRUFUNG", "POUSSÉE" "POUSSEE" and "DETEÇÃO" lost its cedilla.
TEST_F (ButtonLabelContainerTest, AccentsAboveAndBelowCapitalsShow)
{
    struct Case
    {
        const char* marked;
        const char* plain;
    };

    for (const auto& c : { Case { "PRÜFUNG", "PRUFUNG" }, Case { "POUSSÉE", "POUSSEE" }, Case { "DETEÇÃO", "DETECAO" } })
    {
        SCOPED_TRACE (c.marked);
        auto ink = [] (const char* text)
        {
            ButtonLabelContainer row (juce::String::fromUTF8 (text));
            row.setBounds (0, 0, 100, 60);
            const auto image = snapshot (row);
            const auto box = row.getCaption().getBounds();
            // Caption-coloured pixels just above and just below the caption's box.
            auto lit = [] (juce::Colour colour)
            { return colour.getAlpha() > 100 && colour.getBrightness() > 0.5f; };
            return std::make_pair (countPixels (image, lit, { 0, box.getY() - 4, 100, 4 }),
                countPixels (image, lit, { 0, box.getBottom(), 100, 4 }));
        };

        const auto marked = ink (c.marked), plain = ink (c.plain);
        EXPECT_GT (marked.first + marked.second, plain.first + plain.second);
    }
}
