/*
 * Checks the control that stacks a button above its caption, through its getters and through
 * rendered pixels. The container is sized before bounds or fonts are read, because the layout and
 * the caption's font follow from that size. The font cases pin one order: shrink on one line to a
 * floor of 8, then break between words, and only then accept a cut. The last two tests add theme
 * colours, a click in a window and a count of drawn pixels.
 */
#include "WidgetTestSupport.h"

#include "ui/theme/ThemeColours.h"

#include "ui/foundation/widgets/ButtonLabelContainer.h"

using namespace WidgetTest;

class ButtonLabelContainerTest : public WidgetFixture
{
};

// Button, gap and caption form a block of 30 + 6 + 10 = 46 px, centred in the height. In 60 it
// starts at (60 - 46) / 2 = 7 and the caption follows 36 px later at 43; in 100 the two are at 27
// and 63.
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

    // Centring would give (30 - 46) / 2 = -8, so the top is held at 0. The button keeps its 80 px
    // and reaches past the 60 px row.
    c.setSize (60, 30);
    EXPECT_EQ (c.getButton().getBounds(), juce::Rectangle<int> (0, 0, 80, 30)) << "at least 80 wide, top 0";
}

TEST_F (ButtonLabelContainerTest, CaptionFontShrinksToFitAndStopsAtTheFloor)
{
    ButtonLabelContainer c ("PEAK DETECT");
    c.setSize (80, 60);
    const auto height = c.getCaption().getFont().getHeight();
    EXPECT_TRUE (c.getCaption().getFont().isBold());
    EXPECT_LE (juce::Font (height, juce::Font::bold).getStringWidthFloat ("PEAK DETECT"), 0.95f * 80.0f);
    // The height must also be the largest that fits: it is at the cap of 14, or half a unit more
    // would pass 76 px, which is 0.95 of the row.
    EXPECT_TRUE (height >= 14.0f || juce::Font (height + 0.5f, juce::Font::bold).getStringWidthFloat ("PEAK DETECT") > 76.0f);
    EXPECT_EQ (c.getCaption().getText(), "PEAK DETECT");

    EXPECT_FLOAT_EQ (ButtonLabelContainer::fittedCaptionHeight ("ON", 80), 14.0f);
    EXPECT_FLOAT_EQ (ButtonLabelContainer::fittedCaptionHeight ("A CAPTION THAT IS FAR TOO LONG FOR ITS ROW", 80), 8.0f);
}

// Guards against captions cut with "…" or broken inside a word where a smaller size or a break
// between words would show them whole ("SPITZENERKEN…" in the control panel).
TEST_F (ButtonLabelContainerTest, LongCaptionsBreakBetweenWordsBeforeTheyAreCut)
{
    const auto limit = 0.95f * 80.0f;
    const auto widthAt = [] (const juce::String& text, float height)
    { return juce::Font (height, juce::Font::bold).getStringWidthFloat (text); };

    struct Case
    {
        const char* caption;
        bool twoLines;
    };
    const Case cases[] = {
        { "LIMITER PEAK DETECTION", true }, // too wide for one line, each half fits
        { "SPITZENERKENNUNGSFENSTERBREITE", false }, // one word: never broken, cut at the floor
        { "A CAPTION THAT IS FAR TOO LONG FOR ITS ROW", false }, // even its halves are too wide
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.caption);
        ButtonLabelContainer c ("X");
        c.setSize (80, 60);
        // The text arrives after the size is set, so setting it has to fit the caption again.
        c.setLabelText (test.caption);
        EXPECT_EQ (c.getLabelText(), test.caption);

        const auto shown = c.getCaption().getText();
        const auto lines = juce::StringArray::fromLines (shown);
        const auto font = c.getCaption().getFont().getHeight();
        // A break is stored as a newline in the label's text, so the line count can be read from
        // it. A caption that is cut keeps its full text here.
        ASSERT_EQ (lines.size(), test.twoLines ? 2 : 1) << shown;
        EXPECT_EQ (lines.joinIntoString (" "), juce::String (test.caption)) << "whole words, in order";
        // Still wider than 76 px at the floor of 8, so shrinking alone cannot settle any of these
        // cases.
        EXPECT_GT (widthAt (test.caption, 8.0f), limit) << "not a case for one line";

        if (test.twoLines)
        {
            for (const auto& line : lines)
                EXPECT_LE (widthAt (line, font), limit) << line;
            EXPECT_GE (font, 8.0f);
            // Both lines stand inside the row, below the button.
            EXPECT_GE (c.getCaption().getY(), c.getButton().getBottom());
            EXPECT_LE (c.getCaption().getBottom(), c.getHeight());
            EXPECT_GE ((float) c.getCaption().getHeight(), 2.0f * font);
        }
        else
        {
            EXPECT_FLOAT_EQ (font, 8.0f);
        }
    }

    // A caption that fits again goes back to one line.
    ButtonLabelContainer c ("LIMITER PEAK DETECTION");
    c.setSize (80, 60);
    c.setLabelText ("PEAK");
    EXPECT_EQ (c.getCaption().getText(), "PEAK");
    EXPECT_EQ (c.getCaption().getHeight(), 10);
}

TEST_F (ButtonLabelContainerTest, ButtonSettingsTooltipAndColours)
{
    ButtonLabelContainer c ("MODE");
    c.setSize (80, 60);
    // Two texts make the button a toggle; it starts switched off and shows the first.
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

    // The button spans y 7 to 37 in a row 60 high, so (40, 22) is its centre.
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
            // The literals hold bytes beyond ASCII, which have to be decoded as UTF-8.
            ButtonLabelContainer row (juce::String::fromUTF8 (text));
            row.setBounds (0, 0, 100, 60);
            const auto image = snapshot (row);
            const auto box = row.getCaption().getBounds();
            // Caption-coloured pixels just above and just below the caption's box.
            auto lit = [] (juce::Colour colour)
            { return colour.getAlpha() > 100 && colour.getBrightness() > 0.5f; };
            // With the box at y 43 to 53 the strips cover 39 to 43 and 53 to 57. The button ends
            // at 37, so none of its pixels are counted.
            return std::make_pair (countPixels (image, lit, { 0, box.getY() - 4, 100, 4 }),
                countPixels (image, lit, { 0, box.getBottom(), 100, 4 }));
        };

        const auto marked = ink (c.marked), plain = ink (c.plain);
        // The unaccented spelling is the baseline for stray pixels. Both strips are summed because
        // the marks differ in place: the cedilla hangs below, the others stand above.
        EXPECT_GT (marked.first + marked.second, plain.first + plain.second);
    }
}
