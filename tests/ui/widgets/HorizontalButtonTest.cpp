/*
 * Drives a pill button and reads back its text, counters and pixels: clicks and the Return key,
 * text by state, fills, opacity, the tab underline, icon sizing, repaints, the timed loading sweep
 * and a theme change. The drawing tests set size and state first, take a snapshot, then compare
 * chosen pixels with expected colours. Translucent accent fills are worked out by blending them
 * over the dark base, and the fill tests leave the text empty so that no glyph covers the sampled
 * pixel. The last test calls the SVG icon helpers without a button.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/IconHelpers.h"
#include "ui/foundation/widgets/WidgetIcons.h"
#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeColours.h"

using namespace WidgetTest;

namespace
{
// The opaque fill of an idle pill in the default theme; translucent fills are expected to be
// blended over it.
const juce::Colour base (0xFF0C0213);

// Counts the calls to paintButton, so a test can tell a real repaint from a cached image drawn
// again. The drawing itself is passed on unchanged.
class CountingButton : public HorizontalButton
{
public:
    using HorizontalButton::HorizontalButton;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        ++paints;
        HorizontalButton::paintButton (g, highlighted, down);
    }

    int paints = 0;
};

} // namespace

class HorizontalButtonTest : public WidgetFixture
{
};

TEST_F (HorizontalButtonTest, NewButtonShowsItsNameAndTogglesOnTheFirstClick)
{
    // Nothing is configured after construction except the size, so the toggling and keyboard focus
    // checked here are the constructor's defaults.
    HorizontalButton button ("LOAD");
    button.setSize (120, 32);
    EXPECT_EQ (button.getButtonText(), "LOAD");
    EXPECT_TRUE (button.getClickingTogglesState());
    EXPECT_TRUE (button.getWantsKeyboardFocus());

    Window window (button);
    window.click ({ 60.0f, 16.0f });
    EXPECT_TRUE (button.getToggleState());
    window.click ({ 60.0f, 16.0f });
    EXPECT_FALSE (button.getToggleState());

    // Return clicks it as a mouse would.
    static_cast<juce::Component&> (button).keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // JUCE answers Return with triggerClick, which posts the click as a message; the state changes
    // once the message loop has run.
    pump (20);
    EXPECT_TRUE (button.getToggleState());
}

TEST_F (HorizontalButtonTest, TextFollowsTheStateOnlyThroughRefreshTextOrSetSelected)
{
    HorizontalButton button ("MODE");
    button.setSize (120, 32);
    // The off text comes first, the on text second. The button is off, so MANUAL shows at once
    // without a refreshText call.
    button.setToggleTexts ("MANUAL", "AUTO");
    EXPECT_EQ (button.getButtonText(), "MANUAL");

    Window window (button);
    window.click ({ 60.0f, 16.0f });
    ASSERT_TRUE (button.getToggleState());
    EXPECT_EQ (button.getButtonText(), "MANUAL") << "a click alone keeps the text";

    button.refreshText();
    EXPECT_EQ (button.getButtonText(), "AUTO");

    int clicks = 0;
    button.onClick = [&]
    { ++clicks; };
    button.setSelected (false);
    EXPECT_EQ (button.getButtonText(), "MANUAL");
    EXPECT_EQ (clicks, 0) << "quiet by default";
    // A synchronous notification runs onClick before the call returns, so the count can be read
    // without pumping messages.
    button.setSelected (true, juce::sendNotificationSync);
    EXPECT_EQ (clicks, 1);
}

TEST_F (HorizontalButtonTest, FillsAndOpacityByState)
{
    HorizontalButton button ("");
    button.setSize (120, 32);
    const juce::Point<int> centre (60, 16);

    EXPECT_TRUE (colourNear (pixel (snapshot (button), centre.x, centre.y), base, 1)) << "off: the dark base";

    // On: the accent gradient over the base; at the centre half way from entry 97 to 98.
    button.setSelected (true);
    // The alphas 0xD9 (217) and 0xBF (191) average 204, or 0.8, so about a fifth of the dark base
    // shows through at the centre.
    const auto onMid = paintedOver (base, gradientMix (juce::Colour (0xD9C315FF), juce::Colour (0xBFE519FF), 0.5f));
    EXPECT_TRUE (colourNear (pixel (snapshot (button), centre.x, centre.y), onMid, 3));

    button.setSelected (false);
    button.setState (juce::Button::buttonOver);
    // Hover uses the same hues as the on state with lower alphas: 0xBF (191) and 0xA6 (166)
    // average about 0.7, letting more of the base through.
    const auto hoverMid = paintedOver (base, gradientMix (juce::Colour (0xBFC315FF), juce::Colour (0xA6E519FF), 0.5f));
    EXPECT_TRUE (colourNear (pixel (snapshot (button), centre.x, centre.y), hoverMid, 3));

    button.setState (juce::Button::buttonDown);
    const auto pressed = pixel (snapshot (button), centre.x, centre.y);
    // The idle body is opaque, so the alpha in the snapshot is the opacity itself: 0.8 * 255 =
    // 204.
    EXPECT_NEAR (pressed.getAlpha(), 204, 2) << "0.8 while pressed";

    button.setState (juce::Button::buttonNormal);
    button.setEnabled (false);
    const auto disabled = pixel (snapshot (button), centre.x, centre.y);
    EXPECT_NEAR (disabled.getAlpha(), 128, 2) << "half while disabled";
    // Alpha is set back to full to compare the hue alone. The tolerance is 2 because colour read
    // from a half-transparent pixel carries rounding.
    EXPECT_TRUE (colourNear (disabled.withAlpha ((juce::uint8) 0xFF), base, 2));

    // Flat style: the base in every state, hover included.
    HorizontalButton flat ("");
    flat.setSize (120, 32);
    flat.setFlatStyle();
    flat.setSelected (true);
    EXPECT_TRUE (colourNear (pixel (snapshot (flat), centre.x, centre.y), base, 1));
    flat.setState (juce::Button::buttonOver);
    EXPECT_TRUE (colourNear (pixel (snapshot (flat), centre.x, centre.y), base, 1));

    // Text highlight: no accent fill when on.
    HorizontalButton textOnly ("");
    textOnly.setSize (120, 32);
    textOnly.setToggleHighlightAsText();
    textOnly.setSelected (true);
    EXPECT_TRUE (colourNear (pixel (snapshot (textOnly), centre.x, centre.y), base, 1));
}

TEST_F (HorizontalButtonTest, TextColourByStyle)
{
    struct Case
    {
        const char* name;
        bool flat, highlightAsText, on;
        juce::uint32 expected;
    };

    // The two styles run opposite ways: flat text is accent while off and white while on,
    // highlighted text is accent while on and white while off.
    const Case cases[] = {
        { "plain off", false, false, false, 0xFFFFFFFF },
        { "flat off", true, false, false, 0xFFC315FF },
        { "flat on", true, false, true, 0xFFFFFFFF },
        { "text highlight on", false, true, true, 0xFFC315FF },
        { "text highlight off", false, true, false, 0xFFFFFFFF },
    };

    for (const auto& c : cases)
    {
        // A new button for each row, so a style set for one case cannot carry over to the next.
        HorizontalButton button ("IIIIIIII");
        button.setSize (200, 40);
        button.setFontHeight (30.0f);
        if (c.flat)
            button.setFlatStyle();
        if (c.highlightAsText)
            button.setToggleHighlightAsText();
        button.setSelected (c.on);

        // The centre of the bold capitals lies on a stem at this size.
        const auto image = snapshot (button);
        // Row 20 is the middle of the 40 px height. Searching the 60 columns around x 100 avoids
        // depending on exact glyph positions; one stem pixel free of edge blending is enough.
        bool found = false;
        for (int x = 70; x < 130 && ! found; ++x)
            found = near (pixel (image, x, 20), juce::Colour (c.expected), 6);
        EXPECT_TRUE (found) << c.name;
    }
}

TEST_F (HorizontalButtonTest, TabStyleUnderlineOnlyWhileOn)
{
    HorizontalButton tab ("");
    tab.setSize (100, 30);
    tab.setUnderlineStyle();

    // Row 29 is the last one of the 30 px tab, below the 24 px body, so what it shows is the
    // underline alone.
    auto underline = [&]
    { return pixel (snapshot (tab), 50, 29); };
    EXPECT_EQ (underline().getAlpha(), 0) << "off: the body is 24 high";

    tab.setSelected (true);
    EXPECT_EQ (underline().getARGB(), 0xFFC315FFu);
    // 15 % of 100 px puts the left end at x 15. Columns 14 and 16 are read on either side of it,
    // which leaves the edge column itself out.
    EXPECT_EQ (pixel (snapshot (tab), 14, 29).getAlpha(), 0) << "inset 15 % of the width";
    EXPECT_EQ (pixel (snapshot (tab), 16, 29).getARGB(), 0xFFC315FFu);

    tab.setEnabled (false);
    EXPECT_EQ (underline().getARGB(), 0xFFC315FFu) << "the underline keeps full opacity";
    // Row 12 lies in the body, which does dim to half (128 of 255) while the underline does not.
    EXPECT_NEAR (pixel (snapshot (tab), 50, 12).getAlpha(), 128, 2);

    // Low tabs keep their full height: 7 px would leave a body of 1.
    HorizontalButton low ("");
    low.setSize (100, 7);
    low.setUnderlineStyle();
    EXPECT_GT (pixel (snapshot (low), 50, 6).getAlpha(), 0) << "body reaches the bottom";
}

TEST_F (HorizontalButtonTest, IconAloneIsCentredAndSizedFromFontAndHeight)
{
    HorizontalButton button ("");
    button.setSize (100, 40);
    button.setIconSvg (WidgetIcons::power());
    ASSERT_TRUE (button.hasIcon());

    // Side min (0.64 * 40, 14 + 2) = 16, centred: (42, 12, 16, 16).
    const auto box = boundsOf (snapshot (button), [] (juce::Colour c)
        { return c.getAlpha() > 0x80 && c.getRed() > 0xC0 && c.getGreen() > 0xC0; });
    // One pixel more on every side than the expected (42, 12, 16, 16), to allow for blended edges.
    EXPECT_TRUE (juce::Rectangle<int> (41, 11, 18, 18).contains (box)) << box.toString();
    // Containment alone would also accept an icon drawn far too small.
    EXPECT_GE (box.getWidth(), 12);

    button.setIconSvg ("<svg this is not");
    // A valid icon was set before this, so unreadable text removes the old icon instead of leaving
    // it in place.
    EXPECT_FALSE (button.hasIcon()) << "unreadable text: no icon";
    button.setIconSvg ({});
    EXPECT_FALSE (button.hasIcon());
}

TEST_F (HorizontalButtonTest, SetFontHeightWithTheSameValueDoesNotRepaint)
{
    // Painted by a parent, as on screen: the buffered button draws from its image unless asked.
    juce::Component parent;
    parent.setSize (100, 30);
    CountingButton button ("X");
    parent.addAndMakeVisible (button);
    button.setSize (100, 30);
    snapshot (parent);
    // Taken after the first snapshot, so the initial paint is not counted and the checks below
    // compare differences.
    const auto paints = button.paints;
    snapshot (parent);
    // A precondition: if an untouched button painted again here, an equal count after
    // setFontHeight could not be expected.
    ASSERT_EQ (button.paints, paints) << "the image is reused";

    // 14 is the height the button already has, so the cached image must survive; the change to 15
    // below must cost exactly one paint.
    button.setFontHeight (14.0f);
    snapshot (parent);
    EXPECT_EQ (button.paints, paints);

    button.setFontHeight (15.0f);
    snapshot (parent);
    EXPECT_EQ (button.paints, paints + 1);
}

TEST_F (HorizontalButtonTest, LoadingSweepCyclesAndPauses)
{
    HorizontalButton button ("");
    button.setSize (200, 30);
    button.setAnimating (true);
    EXPECT_TRUE (button.isTimerRunning());

    // The ticks are made by calling the callback directly, so no real time passes. Ten of the
    // sweep's 50 steps give 10 / 50 = 0.2.
    for (int i = 0; i < 10; ++i)
        button.timerCallback();
    EXPECT_NEAR (button.getAnimationProgress(), 0.2f, 1.0e-4f);

    button.setAnimating (true);
    EXPECT_NEAR (button.getAnimationProgress(), 0.2f, 1.0e-4f) << "a second start does not restart";

    // Half way the sweep covers the centre.
    for (int i = 0; i < 15; ++i)
        button.timerCallback();
    // 10 + 15 = 25 steps is progress 0.5, which places the sweep over x 100 of the 200 px button
    // while x 10 still shows the base.
    const auto sweeping = pixel (snapshot (button), 100, 15);
    EXPECT_FALSE (near (sweeping, base, 8)) << sweeping.toDisplayString (true);
    EXPECT_TRUE (colourNear (pixel (snapshot (button), 10, 15), base, 1)) << "outside the sweep";

    // 50 steps in all, then 120 ticks of rest with nothing drawn.
    for (int i = 0; i < 25; ++i)
        button.timerCallback();
    // The 50th step wraps progress to 0 and loads the rest counter with 120. The next tick takes
    // one off the counter and leaves progress alone.
    EXPECT_FLOAT_EQ (button.getAnimationProgress(), 0.0f);
    EXPECT_EQ (button.getPauseTicks(), 120);
    button.timerCallback();
    EXPECT_EQ (button.getPauseTicks(), 119);
    EXPECT_FLOAT_EQ (button.getAnimationProgress(), 0.0f);

    // While on, no sweep is drawn even though the timer runs.
    for (int i = 0; i < 119 + 25; ++i)
        button.timerCallback();
    // The 119 remaining rest ticks and 25 more steps bring the sweep back to the centre. An idle
    // button would show it there, so finding the plain accent fill proves that the on state hides
    // it.
    button.setSelected (true);
    const auto onMid = paintedOver (base, gradientMix (juce::Colour (0xD9C315FF), juce::Colour (0xBFE519FF), 0.5f));
    EXPECT_TRUE (colourNear (pixel (snapshot (button), 100, 15), onMid, 3));
    EXPECT_TRUE (button.isTimerRunning());

    // Switching off stops the timer and also clears the progress, which was half way at this
    // point.
    button.setAnimating (false);
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_FLOAT_EQ (button.getAnimationProgress(), 0.0f);
}

TEST_F (HorizontalButtonTest, IconFollowsTheThemeText)
{
    HorizontalButton button ("");
    button.setSize (100, 40);
    button.setIconSvg (WidgetIcons::power());

    useBrightTheme();
    // The button has no parent and is not registered with the theme manager in this test, so the
    // refresh is run on it directly to recolour its icon.
    Theme::refreshComponentTree (&button, {});
    const auto dark = Theme::Colours::textPrimary.get();
    ASSERT_LT (dark.getBrightness(), 0.3f);

    // The base is light in this theme: the icon's pixels are the dark ones.
    const auto image = snapshot (button);
    // The loops cover the 16 px icon box at (42, 12) that a 100 x 40 button gives. The base is
    // sampled further down at x 20, outside that box.
    int darkInk = 0;
    for (int y = 12; y < 28; ++y)
        for (int x = 42; x < 58; ++x)
            if (pixel (image, x, y).getBrightness() < 0.4f)
                ++darkInk;
    EXPECT_GT (darkInk, 20) << "the icon is drawn in the bright theme's dark text colour";
    EXPECT_GT (pixel (image, 20, 20).getBrightness(), 0.6f) << "the base";
}

TEST (IconHelpers, RecolourReplacesBlackWhiteTextAndIconColours)
{
    auto drawable = createIconFromSvg (WidgetIcons::power(), juce::Colour (0xFF00FF00));
    ASSERT_NE (drawable, nullptr);

    juce::Image image (juce::Image::ARGB, 24, 24, true);
    {
        // The Graphics object has a scope of its own, so it is destroyed before the pixels are
        // read.
        juce::Graphics g (image);
        drawable->drawWithin (g, { 0.0f, 0.0f, 24.0f, 24.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    EXPECT_TRUE (near (image.getPixelAt (12, 6), juce::Colour (0xFF00FF00), 4)) << "the power bar";

    // The source has already been recoloured once, and copying it again must still work. A null
    // source gives a null copy.
    auto copy = copyRecolouredIcon (drawable.get(), juce::Colour (0xFFFF0000));
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copyRecolouredIcon (nullptr, juce::Colours::red), nullptr);

    // A black icon (no fill attribute) takes the colour too.
    auto black = createIconFromSvg (WidgetIcons::padlock(), juce::Colour (0xFF0000FF));
    ASSERT_NE (black, nullptr);
    juce::Image lockImage (juce::Image::ARGB, 24, 24, true);
    {
        juce::Graphics g (lockImage);
        black->drawWithin (g, { 0.0f, 0.0f, 24.0f, 24.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    EXPECT_TRUE (near (lockImage.getPixelAt (5, 15), juce::Colour (0xFF0000FF), 4)) << "padlock body's left side";

    // Empty text and text that is not XML give null, so a caller has to test the result before
    // drawing.
    EXPECT_EQ (createIconFromSvg ({}, juce::Colours::red), nullptr);
    EXPECT_EQ (createIconFromSvg ("not xml at all", juce::Colours::red), nullptr);
}
