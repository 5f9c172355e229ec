/*
 * Checks the widgets of the sign-in dialog one at a time, with no account server or session. What
 * a widget reports is compared directly; what it paints is rendered to an image in which pixels
 * within a colour range are counted, so the checks do not hang on exact glyph shapes. Test colours
 * are picked so that text, placeholder and fill can be told apart, and mouse input runs through a
 * test window.
 */
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/LabelComponent.h"
#include "ui/signin/AuthModeTabStrip.h"
#include "ui/signin/SignInColours.h"
#include "ui/signin/SignupActionButtonLookAndFeel.h"
#include "ui/signin/StyledText.h"
#include "ui/signin/TransparentTextEditor.h"
#include "ui/signin/UnderlinedTextLinkLookAndFeel.h"
#include "ui/widgets/WidgetTestSupport.h"

using namespace WidgetTest;

namespace
{
using SignInWidgets = WidgetFixture;

// Brightness is the largest of the three channels, so a strong pure colour counts as well as
// white: full red passes here but fails isWhite.
bool isBright (juce::Colour c)
{
    return c.getBrightness() > 0.6f && c.getAlpha() > 100;
}

// Each channel must be high, which shuts out coloured text. The alpha limit of 150 still lets
// through the placeholder colour used below, whose alpha is 0xcc (204).
bool isWhite (juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200 && c.getAlpha() > 150;
}

/** Inside the pill's outline: where text and placeholder are drawn. */
const juce::Rectangle<int> textRow { 10, 8, 220, 18 };
} // namespace

TEST_F (SignInWidgets, PasswordFieldMasksEveryCharacterNotEveryByte)
{
    TransparentTextEditor field ("passwordField", '*');
    field.setSize (240, 34);
    field.setText (juce::CharPointer_UTF8 ("\xc3\xbc\xc3\xb1\xe6\x97\xa5x"), false); // "üñ日x": 4 characters, 8 bytes
    EXPECT_EQ (field.getDisplayedText(), "****");

    TransparentTextEditor plain ("email", 0);
    plain.setText ("ada@example.com", false);
    EXPECT_EQ (plain.getDisplayedText(), "ada@example.com");

    // The base editor draws no text of its own: only the field's own drawing shows.
    EXPECT_EQ (field.findColour (juce::TextEditor::textColourId).getAlpha(), 0);
}

TEST_F (SignInWidgets, FieldShowsPlaceholderOnlyWhenEmptyAndDrawsItsText)
{
    TransparentTextEditor field ("email", 0);
    field.setSize (240, 34);
    field.setPlaceholder ("EMAIL ADDRESS", juce::Colour (0xccffffff));
    // Pure green passes the text check (green over 150, red under 100) and fails isWhite, so text
    // and placeholder can be counted apart.
    field.textColour = juce::Colour (0xff00ff00);

    const auto empty = snapshot (field);
    EXPECT_GT (countPixels (empty, isWhite, textRow), 20) << "the placeholder is drawn";
    savePng (empty, "signin-field-placeholder", "signin");

    field.setText ("WWW", false);
    const auto filled = snapshot (field);
    EXPECT_GT (countPixels (filled, [] (juce::Colour c)
                   { return c.getGreen() > 150 && c.getRed() < 100; },
                   textRow),
        10)
        << "the text is drawn in the field's own colour";
    EXPECT_EQ (countPixels (filled, isWhite, textRow), 0)
        << "no placeholder beside text";
}

TEST_F (SignInWidgets, StyledTextHeightFollowsTheLineHeight)
{
    StyledText text;
    text.setFont (juce::Font (20.0f));
    EXPECT_EQ (text.getHeightForWidth (200), 0) << "empty text needs no height";

    text.setText ("one\ntwo\nthree");
    text.setLineHeight (1.0f);
    const auto tight = text.getHeightForWidth (400);
    // A 20 px line now advances 29 px instead of 20. Just the two gaps grow, by 9 px each, which
    // makes 18; growth on all three lines would make 27 and miss the tolerance of 2.
    text.setLineHeight (1.45f);
    const auto spaced = text.getHeightForWidth (400);
    // Two gaps between three lines, each 0.45 x 20 px wider.
    EXPECT_NEAR (spaced - tight, 2 * 0.45 * 20.0, 2.0);

    text.setRuns ({ { "run", juce::Font (12.0f), juce::Colours::red } });
    EXPECT_EQ (text.getRuns().size(), 1u);
    text.setText ("plain");
    EXPECT_TRUE (text.getRuns().empty()) << "a new text drops the runs";
}

TEST_F (SignInWidgets, TabIndexFollowsIntegerArithmetic)
{
    AuthModeTabStrip strip;
    strip.setSize (300, 40);
    // With no labels there is no tab width to divide by, so -1 stands for no tab.
    EXPECT_EQ (strip.tabIndexAt (150), -1) << "no labels, no tab";

    strip.labels = { "A", "B", "C" };
    struct Case
    {
        int x, tab;
    };
    // Each of the three tabs is 300 / 3 = 100 px wide: 99 / 100 gives tab 0 and 100 / 100 gives
    // tab 1. Positions outside are held to the ends, so 500, which would come out as 5, gives the
    // last tab, 2.
    for (const auto& c : { Case { 0, 0 }, Case { 99, 0 }, Case { 100, 1 }, Case { 199, 1 }, Case { 200, 2 }, Case { 299, 2 },
             Case { -20, 0 }, Case { 500, 2 } })
        EXPECT_EQ (strip.tabIndexAt (c.x), c.tab) << "x = " << c.x;
}

TEST_F (SignInWidgets, TabIsPickedOnReleaseInsideOnlyAndNotAgain)
{
    AuthModeTabStrip strip;
    strip.setSize (300, 40);
    strip.labels = { "CREATE ACCOUNT", "SOCIAL", "LOG IN" };
    std::vector<int> picked;
    strip.onTabSelected = [&picked] (int i)
    { picked.push_back (i); };

    Window window (strip);
    // x = 250 lies in the third tab (250 / 100 = 2). The strip ends at y = 40, so the release at y
    // = 80 must cancel the pick.
    window.press ({ 250.0f, 20.0f });
    window.release ({ 250.0f, 80.0f }); // released below the strip
    pump();
    EXPECT_TRUE (picked.empty());
    EXPECT_EQ (strip.selectedIndex, 0);

    window.click ({ 250.0f, 20.0f });
    window.click ({ 260.0f, 20.0f }); // the selected tab again
    // One entry for two clicks: 260 lies in the same tab as 250, which is already selected by
    // then.
    ASSERT_EQ (picked.size(), 1u);
    EXPECT_EQ (picked[0], 2);
    EXPECT_EQ (strip.selectedIndex, 2);

    strip.selectedIndex = 1; // set by the owner: no callback
    EXPECT_EQ (picked.size(), 1u);
}

TEST_F (SignInWidgets, TabStripPaintsSelectedPillAndIcon)
{
    AuthModeTabStrip strip;
    strip.setSize (380, 40);
    strip.labels = { "CREATE ACCOUNT", "APPLE", "LOG IN" };
    strip.selectedIndex = 0;
    const auto withoutIcon = snapshot (strip);

    strip.loadIcons();
    ASSERT_GE (strip.icons.size(), 2);
    EXPECT_EQ (strip.icons[0], nullptr) << "an empty slot draws like a tab without icon";
    EXPECT_NE (strip.icons[1], nullptr);
    const auto withIcon = snapshot (strip);
    savePng (withIcon, "signin-tab-strip", "signin");

    // 380 / 3 is 126 in whole pixels, so tab 0 covers the columns 0 to 125. The box for tab 1
    // below begins at 127 and leaves out that tab's first column.
    const auto tab0 = juce::Rectangle<int> (0, 0, 126, 40);
    // The icon belongs to tab 1, so tab 0 must keep its count exactly. For tab 1 any difference
    // will do, more bright pixels or fewer.
    EXPECT_EQ (countPixels (withoutIcon, isBright, tab0), countPixels (withIcon, isBright, tab0));
    const auto tab1 = juce::Rectangle<int> (127, 0, 126, 40);
    EXPECT_NE (countPixels (withoutIcon, isBright, tab1), countPixels (withIcon, isBright, tab1));
}

TEST_F (SignInWidgets, ActionButtonKeepsItsFillWhenDisabled)
{
    SignupActionButtonLookAndFeel look;
    juce::TextButton button ("SIGN UP");
    button.setLookAndFeel (&look);
    button.setSize (200, 38);
    const auto enabled = snapshot (button);
    button.setEnabled (false);
    const auto disabled = snapshot (button);
    // Detached while the look is still alive: a component refers to its look-and-feel but does not
    // own it.
    button.setLookAndFeel (nullptr);

    // The point is half way down the 38 px button and 30 px in from the left. Both states are
    // compared with the same colour, so a dimmed fill on the disabled button would fail.
    EXPECT_TRUE (colourNear (pixel (enabled, 30, 19), SignInColours::dialogBackground.get(), 4));
    EXPECT_TRUE (colourNear (pixel (disabled, 30, 19), SignInColours::dialogBackground.get(), 4));
    // The outline carries the accent at the top left.
    EXPECT_GT (countPixels (enabled, [] (juce::Colour c)
                   { return c.getRed() > 120 && c.getBlue() > 150 && c.getGreen() < 80; }),
        50);
}

TEST_F (SignInWidgets, LinkLookIsUnderlinedPlainFourteen)
{
    UnderlinedTextLinkLookAndFeel look;
    juce::TextButton button ("LINK");
    const auto font = look.getTextButtonFont (button, 22);
    EXPECT_TRUE (font.isUnderlined());
    EXPECT_FALSE (font.isBold());
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
}

// Guards against link buttons drawing the framework's button fill and thin outline.
TEST_F (SignInWidgets, LinkLookDrawsOnlyItsText)
{
    UnderlinedTextLinkLookAndFeel look;
    juce::TextButton button ("LINK");
    button.setLookAndFeel (&look);
    // Fill and outline are red and the text is white, so anything the framework draws of its own
    // shows up as red pixels.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::red);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setSize (120, 22);
    const auto image = snapshot (button);
    button.setLookAndFeel (nullptr);

    EXPECT_EQ (countPixels (image, [] (juce::Colour c)
                  { return c.getAlpha() > 0 && c.getRed() > 100 && c.getGreen() < 60; }),
        0);
    // Without this check, a look that draws nothing at all would pass.
    EXPECT_GT (countPixels (image, [] (juce::Colour c)
                  { return c.getAlpha() > 100 && c.getGreen() > 150; }),
        20)
        << "the text itself is drawn";
}

TEST_F (SignInWidgets, ButtonWithIconShowsTextOnlyWhenAskedTo)
{
    // The square fills its view box, so the icon shows up as a solid white block whose bounds can
    // be measured.
    const juce::String square = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect width="24" height="24" fill="#ffffff"/></svg>)";
    HorizontalButton button ("CONTINUE WITH GOOGLE");
    button.setSize (320, 40);
    button.setIconSvg (square);
    const auto iconOnly = boundsOf (snapshot (button), isWhite);

    button.showTextBesideIcon();
    EXPECT_TRUE (button.isTextBesideIcon());
    const auto withText = boundsOf (snapshot (button), isWhite);
    savePng (snapshot (button), "signin-button-text-beside-icon", "signin");

    EXPECT_LT (iconOnly.getWidth(), 30) << "only the icon";
    EXPECT_GT (withText.getWidth(), 120) << "icon and text";
    // Centred as one group.
    EXPECT_NEAR (withText.getCentreX(), 160, 8);
}

TEST_F (SignInWidgets, LabelCustomFontCanBeCleared)
{
    LabelComponent label ("TITLE");
    label.setFont (juce::Font (20.0f, juce::Font::bold));
    // setFont underlines the label although the font passed in is plain bold; clearCustomFont must
    // undo this on the component and on its inner label.
    EXPECT_TRUE (label.getFont().isUnderlined());
    label.clearCustomFont();
    EXPECT_FALSE (label.getFont().isUnderlined());
    EXPECT_FALSE (label.getLabel().getFont().isUnderlined());
    label.setFont (juce::Font (30.0f));
    EXPECT_FALSE (label.getFont().isUnderlined()) << "stays off for later fonts";
}
