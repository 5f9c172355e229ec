#include "ParameterHost.h"
#include "WidgetTestSupport.h"

#include "ui/theme/ThemeColours.h"

#include "ui/foundation/widgets/CaptionLines.h"
#include "ui/foundation/widgets/ToggleButtonContainer.h"

using namespace WidgetTest;

class ToggleButtonContainerTest : public WidgetFixture
{
};

TEST_F (ToggleButtonContainerTest, LayoutByPlacement)
{
    ToggleButtonContainer row ("multi");
    row.setSize (160, 40);

    EXPECT_EQ (row.getLabel().getName(), "ButtonLabel");
    EXPECT_EQ (row.getLabel().getText(), "MULTI") << "upper case";
    EXPECT_EQ (row.getToggle().getBounds(), juce::Rectangle<int> (2, 7, 25, 25));
    EXPECT_EQ (row.getLabel().getBounds(), juce::Rectangle<int> (30, 0, 130, 40));
    EXPECT_EQ (row.getLabel().getJustificationType(), juce::Justification::centred);
    EXPECT_FALSE (row.getLabel().isEditableOnSingleClick());
    EXPECT_FALSE (row.getLabel().isEditableOnDoubleClick());

    row.setPlacement (3);
    EXPECT_EQ (row.getToggle().getBounds(), juce::Rectangle<int> (132, 7, 25, 25)) << "28 px in from the right";
    EXPECT_EQ (row.getLabel().getBounds().getX(), 0);

    row.setPlacement (4);
    EXPECT_EQ (row.getLabel().getJustificationType(), juce::Justification::centredLeft);
    row.setPlacement (8);
    EXPECT_EQ (row.getLabel().getJustificationType(), juce::Justification::centredRight);
    EXPECT_EQ (row.getToggle().getX(), 2) << "8 keeps the toggle on the left";

    // An odd height truncates the toggle's offset.
    row.setSize (160, 30);
    EXPECT_EQ (row.getToggle().getY(), 2);
}

TEST_F (ToggleButtonContainerTest, LineSplitting)
{
    struct Case
    {
        const char* text;
        const char* first;
        const char* second;
    };

    // Guards against breaks inside words ("SICHERHEI/T", "SEGU/RANÇA") and dropped words: the
    // break falls between words where the longer line is shortest; one word stays whole.
    const Case cases[] = {
        { "ADAPTIVE DRIVE FOLLOW", "ADAPTIVE", "DRIVE FOLLOW" },
        { "AUTO GAIN ON", "AUTO", "GAIN ON" },
        { "AUTO VIEW", "AUTO", "VIEW" },
        { "A BC DEFGHIJKLM", "A BC", "DEFGHIJKLM" },
        { "LOOKAHEADS", "LOOKAHEADS", "" },
        { "SICHERHEIT", "SICHERHEIT", "" },
        { "  TWO   WORDS ", "TWO", "WORDS" }, // runs of spaces are no words
        { "", "", "" },
    };

    for (const auto& c : cases)
    {
        const auto [first, second] = ToggleButtonContainer::splitIntoTwoLines (c.text);
        EXPECT_EQ (first, c.first) << c.text;
        EXPECT_EQ (second, c.second) << c.text;
    }
}

TEST_F (ToggleButtonContainerTest, TextFitsOnOneLineOrTwo)
{
    // A short text at bold 16 on one line, the label keeping the full row height.
    ToggleButtonContainer shortRow ("Multi");
    shortRow.setSize (160, 40);
    EXPECT_FLOAT_EQ (shortRow.getLabel().getFont().getHeight(), 16.0f);
    EXPECT_TRUE (shortRow.getLabel().getFont().isBold());
    EXPECT_EQ (shortRow.getLabel().getText(), "MULTI");
    EXPECT_EQ (shortRow.getLabel().getBounds(), juce::Rectangle<int> (30, 0, 130, 40));

    // A long label in a narrow row: two lines broken between words, size snapped down until
    // both lines fit the 80 px label.
    ToggleButtonContainer longRow ("Adaptive drive follow");
    longRow.setSize (110, 40);
    EXPECT_EQ (longRow.getLabel().getText(), "ADAPTIVE\nDRIVE FOLLOW");
    const auto size = longRow.getLabel().getFont().getHeight();
    EXPECT_TRUE (size == 12.0f || size == 10.0f || size == 8.0f) << size;
    for (const auto* line : { "ADAPTIVE", "DRIVE FOLLOW" })
        EXPECT_LE (boldCaptionWidth (line, size), 80.0f) << line;
    EXPECT_GT (boldCaptionWidth ("DRIVE FOLLOW", size + 2.0f), 80.0f) << "the largest snapped size that fits";

    // The two lines stand centred on the row: int (fh * 2.2) high.
    const auto blockHeight = (int) (size * 2.2f);
    EXPECT_EQ (longRow.getLabel().getHeight(), blockHeight);
    EXPECT_EQ (longRow.getLabel().getY(), 20 - blockHeight / 2);
    EXPECT_GE (longRow.getLabel().getY(), 0) << "not cut off above the row";

    // One word that does not fit at the largest size shrinks whole on its line.
    ToggleButtonContainer word ("Oversampled");
    word.setSize (90, 30);
    EXPECT_EQ (word.getLabel().getText(), "OVERSAMPLED");
    EXPECT_LE (boldCaptionWidth ("OVERSAMPLED", word.getLabel().getFont().getHeight()), 60.0f);

    // One word too long even at the floor keeps to one line (its label one line high), so the
    // label ends it in "…" instead of wrapping it.
    ToggleButtonContainer tooLong (juce::String::fromUTF8 ("Kanalkopplungsverzögerung"));
    tooLong.setSize (70, 40);
    EXPECT_EQ (tooLong.getLabel().getText(), juce::String::fromUTF8 ("KANALKOPPLUNGSVERZÖGERUNG"));
    EXPECT_FLOAT_EQ (tooLong.getLabel().getFont().getHeight(), 8.0f);
    EXPECT_LT (tooLong.getLabel().getHeight(), 16) << "room for one line only";

    // Compact: every fitted size is below 8.
    ToggleButtonContainer compact ("Compact row");
    compact.setSize (100, 30);
    compact.setCompact();
    EXPECT_FLOAT_EQ (compact.getFontScale(), 0.3f);
    EXPECT_FLOAT_EQ (compact.getLabel().getFont().getHeight(), 8.0f);
}

// Guards against each fit starting from the previous fit's shifted label, which moved it
// further up with every text change.
TEST_F (ToggleButtonContainerTest, RepeatedTextChangesDoNotMoveTheLabel)
{
    ToggleButtonContainer row ("Adaptive drive follow");
    row.setSize (110, 40);
    const auto first = row.getLabel().getBounds();

    for (int i = 0; i < 3; ++i)
        row.setLabelText ("adaptive drive follow");

    EXPECT_EQ (row.getLabel().getBounds(), first);
    EXPECT_EQ (row.getLabel().getText(), "ADAPTIVE\nDRIVE FOLLOW");

    row.setLabelText ("On");
    EXPECT_EQ (row.getLabel().getBounds(), juce::Rectangle<int> (30, 0, 80, 40)) << "one line again: the full row";
    EXPECT_EQ (row.getLabel().getText(), "ON");
}

TEST_F (ToggleButtonContainerTest, TooltipAndColours)
{
    ToggleButtonContainer row ("Auto view");
    row.setTooltip ("Follow the limiter view automatically");
    EXPECT_EQ (row.getToggle().getTooltip(), "Follow the limiter view automatically");
    EXPECT_EQ (row.getLabel().getTooltip(), "Follow the limiter view automatically");
    EXPECT_EQ (row.getTooltip(), "Follow the limiter view automatically");

    EXPECT_EQ (row.getLabel().findColour (juce::Label::textColourId).getARGB(), 0xFFD3D3D3u);
    EXPECT_EQ (row.getLabel().findColour (juce::Label::backgroundColourId).getARGB(), 0u);

    useBrightTheme();
    row.refreshTheme();
    EXPECT_EQ (row.getLabel().findColour (juce::Label::textColourId), Theme::Colours::textSecondary.get());
    EXPECT_NE (row.getLabel().findColour (juce::Label::textColourId).getARGB(), 0xFFD3D3D3u);
}

TEST_F (ToggleButtonContainerTest, ToggleAttachesToAParameter)
{
    ParameterHost host;
    ToggleButtonContainer row ("Multi");
    row.setSize (160, 40);
    row.attachToParameter (host.state, "multiband");

    host.automate ("multiband", 1.0f);
    EXPECT_TRUE (row.getToggle().getToggleState());

    Window window (row);
    window.click ({ 14.0f, 20.0f });
    EXPECT_FALSE (row.getToggle().getToggleState());
    EXPECT_EQ (host.value ("multiband"), 0.0f);

    // An unknown id binds nothing.
    row.attachToParameter (host.state, "missing");
    host.automate ("multiband", 1.0f);
    EXPECT_FALSE (row.getToggle().getToggleState());
}

// Guards against captions broken onto a third line or squeezed: the fit measured the row's
// full width while the label draws inside its side borders, and the shown size rounds up from
// the fitted one ("SICHERHEIT" showed as "SICHER / HEI / T").
TEST_F (ToggleButtonContainerTest, EveryLineFitsWhereTheLabelDrawsIt)
{
    struct Case
    {
        const char* text;
        int width, height;
    };
    const Case cases[] = {
        { "Sicherheit", 90, 30 },
        { "Weicher Ausg.", 90, 30 },
        { "\xd0\x9c\xd1\x8f\xd0\xb3\xd0\xba\xd0\xb8\xd0\xb9 \xd0\xb2\xd1\x8b\xd1\x85\xd0\xbe\xd0\xb4", 90, 30 },
        { "\xd0\x9f\xd1\x80\xd0\xbe\xd1\x85\xd0\xbe\xd0\xb4 2", 90, 30 },
        { "Multibanda", 90, 30 },
        { "Multibande", 95, 30 },
        { "Soft out", 90, 30 },
        { "Pass 2", 110, 40 },
        { "Oversampled", 90, 30 },
        { "Adaptive drive follow", 110, 40 },
    };
    for (const auto& c : cases)
    {
        const auto text = juce::String (juce::CharPointer_UTF8 (c.text));
        SCOPED_TRACE (text);
        ToggleButtonContainer row (text);
        row.setSize (c.width, c.height);
        const auto& label = row.getLabel();
        const auto font = label.getFont();
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        const auto lines = juce::StringArray::fromLines (label.getText());
        EXPECT_LE (lines.size(), 2);
        for (const auto& line : lines)
            EXPECT_LE (font.getStringWidthFloat (line), (float) area.getWidth()) << line;
        EXPECT_LE ((float) lines.size() * font.getHeight(), (float) area.getHeight() + 0.5f * font.getHeight());
    }
}
