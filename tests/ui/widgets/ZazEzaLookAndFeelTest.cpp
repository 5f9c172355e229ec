/*
 * Checks how two look-and-feel classes paint sliders, knobs, scroll bars and toggle buttons, and
 * which colours they hand out, by drawing into off-screen images and reading single pixels back.
 * Slider, knob and scroll bar tests call the look's draw methods directly with hand-picked
 * geometry, while the toggle test takes a snapshot of a real button with the look installed.
 * Expected colours are mostly literals of the default theme, which the base fixture sets before
 * each test and restores afterwards. Probe coordinates follow from the sizes and positions passed
 * in, so a change to either means working the probes out again.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/HorizontalLineSliderLookAndFeel.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
#include "ui/theme/ThemeColours.h"

using namespace WidgetTest;

namespace
{
const juce::Colour accent (0xFFC315FF);
const juce::Colour midGrey (0xFF999999);
const juce::Colour transparent (0x00000000);

/** A slider drawn straight through a look into an image of its own size. */
juce::Image drawLinear (juce::LookAndFeel_V4& look, juce::Slider& slider, juce::Rectangle<int> area, float sliderPos)
{
    // The image starts fully transparent, so an alpha of 0 in a later probe means that nothing was
    // painted there.
    juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
    juce::Graphics g (image);
    // The minimum and maximum thumb positions are passed as 0 whatever the style, so only
    // sliderPos carries a value. The two-value test relies on this.
    look.drawLinearSlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), sliderPos, 0.0f, 0.0f,
        slider.getSliderStyle(), slider);
    return image;
}

bool isAccent (juce::Colour c)
{
    // The tolerance covers alpha as well, so a half-transparent accent does not match.
    return near (c, accent, 6);
}

/** Accent, possibly blended with white or partly covered (small dots, edges). */
bool isAccentish (juce::Colour c)
{
    // The accent itself (195, 21, 255) passes, and so does an even mix with white (225, 138, 255).
    // White and the light thumb fill fail on green, which has to stay below 150.
    return c.getAlpha() > 0x40 && c.getRed() > 150 && c.getGreen() < 150 && c.getBlue() > 200;
}
} // namespace

class ZazEzaLookAndFeelTest : public WidgetFixture
{
};

TEST_F (ZazEzaLookAndFeelTest, ColourIdsComeFromTheTheme)
{
    ZazEzaLookAndFeel look;

    struct Case
    {
        int id;
        juce::uint32 argb;
    };

    // The literals hold for the default theme only. They are written out instead of read from the
    // theme, so a changed theme default shows up here too.
    const Case cases[] = {
        { juce::PopupMenu::backgroundColourId, 0x4C000000 },
        { juce::PopupMenu::textColourId, 0xFFFFFFFF },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xFFA6DBFF },
        { juce::PopupMenu::highlightedTextColourId, 0xFFFFFFFF },
        { juce::PopupMenu::headerTextColourId, 0xFFC315FF },
        { juce::ComboBox::backgroundColourId, 0x4C000000 },
        { juce::ComboBox::textColourId, 0xFFFFFFFF },
        { juce::ComboBox::outlineColourId, 0xFF999999 },
        { juce::ComboBox::buttonColourId, 0xFFC315FF },
        { juce::ComboBox::arrowColourId, 0xFFFFFFFF },
        { juce::ComboBox::focusedOutlineColourId, 0xFFC315FF },
        { juce::ScrollBar::thumbColourId, 0x4CFFFFFF },
        { juce::ScrollBar::trackColourId, 0x00000000 },
        { juce::TooltipWindow::textColourId, 0xFFFFFFFF },
        { juce::TooltipWindow::backgroundColourId, 0xCF000000 },
        { juce::TooltipWindow::outlineColourId, 0xFFC315FF },
    };

    for (const auto& c : cases)
        EXPECT_EQ (look.findColour (c.id).getARGB(), c.argb) << std::hex << "colour id 0x" << c.id;
}

// Guards against popups, combo boxes and tooltips keeping the old theme after a theme change.
TEST_F (ZazEzaLookAndFeelTest, ColourIdsFollowATheme)
{
    // The look has to exist before the theme changes; built afterwards, it could pass by picking
    // up the new colours in its constructor.
    ZazEzaLookAndFeel look;
    useBrightTheme();

    // The change message reaches the look by itself; owners also call applyThemeColours.
    pump (20);
    // Expected values are read from the theme after the switch, so these checks do not depend on
    // the bright theme's actual colours.
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId), Theme::Colours::textPrimary.get());
    EXPECT_EQ (look.findColour (juce::ComboBox::buttonColourId), Theme::Colours::accentPrimary.get());
    EXPECT_EQ (look.findColour (juce::TooltipWindow::backgroundColourId), Theme::Colours::surfaceBlack.withAlpha ((juce::uint8) 0xCF));
    EXPECT_EQ (look.findColour (juce::ComboBox::outlineColourId), Theme::Colours::fixedGrey60.get());
    EXPECT_NE (look.findColour (juce::PopupMenu::textColourId).getARGB(), 0xFFFFFFFFu) << "the bright theme's text is dark";

    useDefaultTheme();
    // No message loop runs between the switch back and the check, so this direct call has to
    // update the ids by itself.
    look.applyThemeColours();
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId).getARGB(), 0xFFFFFFFFu);
}

TEST_F (ZazEzaLookAndFeelTest, TextButtonFontIsAlways18)
{
    ZazEzaLookAndFeel look;
    juce::TextButton button ("b");

    for (const auto height : { 10, 24, 80 })
    {
        const auto font = look.getTextButtonFont (button, height);
        EXPECT_FLOAT_EQ (font.getHeight(), 18.0f);
        EXPECT_FALSE (font.isBold());
    }
}

TEST_F (ZazEzaLookAndFeelTest, SliderStylesAndEmphasis)
{
    using S = juce::Slider;
    for (const auto style : { S::LinearHorizontal, S::LinearBar, S::TwoValueHorizontal, S::ThreeValueHorizontal })
        EXPECT_TRUE (ZazEzaLookAndFeel::isHorizontalStyle (style)) << style;

    for (const auto style : { S::LinearVertical, S::LinearBarVertical, S::TwoValueVertical, S::Rotary })
        EXPECT_FALSE (ZazEzaLookAndFeel::isHorizontalStyle (style)) << style;

    // The parents are declared before the slider, so the slider is destroyed first and leaves its
    // parent while that still exists. Adding a child does not transfer ownership.
    juce::Component outer, inner;
    juce::Slider slider;
    outer.addChildComponent (inner);
    inner.addChildComponent (slider);

    struct Case
    {
        const char* outerName;
        const char* innerName;
        bool emphasised;
    };

    // The last two rows share the inner name, so the outer name alone decides them: ControlPanel
    // gives emphasis, ControlPass does not.
    const Case cases[] = {
        { "", "", false },
        { "", "ControlPanel", true },
        { "", "PassControl", false },
        { "ControlPanel", "PassControl", true }, // the walk passes over both words and finds Control above
        { "ControlPass", "PassControl", false },
    };

    for (const auto& c : cases)
    {
        // Both names are set in every round because the components are reused; a name left from
        // the row before would change the result.
        outer.setName (c.outerName);
        inner.setName (c.innerName);
        EXPECT_EQ (ZazEzaLookAndFeel::isEmphasised (slider), c.emphasised) << c.outerName << " / " << c.innerName;
    }
}

TEST_F (ZazEzaLookAndFeelTest, LinearSliderShowsItsValueTrackOnlyWhileEnabled)
{
    ZazEzaLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize (200, 40);

    // Track from x 0 to 200 on y 20; value at x 100; thumb 10 px below the value.
    const auto enabled = drawLinear (look, slider, { 0, 0, 200, 40 }, 100.0f);
    // Half the height of 40 puts the track on y 20, and x 50 lies before the value at 100, where
    // the value track covers the background track.
    EXPECT_TRUE (isAccent (pixel (enabled, 50, 20))) << pixel (enabled, 50, 20).toDisplayString (true);
    EXPECT_TRUE (colourNear (pixel (enabled, 150, 20), juce::Colour (0x66666666), 4)) << "background track after the value";
    EXPECT_TRUE (isAccentish (pixel (enabled, 100, 30))) << "thumb dot";
    // Two pixels beside the thumb's centre the probe is clear of the accent dot but still on the
    // light fill around it.
    EXPECT_TRUE (colourNear (pixel (enabled, 102, 30), juce::Colour (0xFFF5F5F5), 10)) << "thumb fill";
    EXPECT_TRUE (colourNear (pixel (enabled, 50, 31), midGrey.withAlpha ((juce::uint8) 0x99), 12)) << "tick at a quarter";

    slider.setEnabled (false);
    // Geometry and position are unchanged, so enablement is the only difference: the pixel at (50,
    // 20) goes from accent to the background track's colour.
    const auto disabled = drawLinear (look, slider, { 0, 0, 200, 40 }, 100.0f);
    EXPECT_TRUE (colourNear (pixel (disabled, 50, 20), juce::Colour (0x66666666), 4)) << "no value track";
    EXPECT_TRUE (isAccentish (pixel (disabled, 100, 30))) << "the thumb stays";

    // A vertical slider runs from the bottom up; its thumb sits 10 px to the right.
    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    vertical.setSize (40, 200);
    // With the value at y 120, the probe at y 170 lies on the filled part and y 60 beyond it. The
    // thumb's x is the centre 20 plus 10.
    const auto v = drawLinear (look, vertical, { 0, 0, 40, 200 }, 120.0f);
    EXPECT_TRUE (isAccent (pixel (v, 20, 170))) << "value track below the value";
    EXPECT_FALSE (isAccent (pixel (v, 20, 60))) << "none above it";
    EXPECT_TRUE (isAccentish (pixel (v, 30, 120))) << "thumb dot";
}

TEST_F (ZazEzaLookAndFeelTest, TwoValueSliderDrawsOneThumbAtTheSliderPosition)
{
    ZazEzaLookAndFeel look;
    juce::Slider slider (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    slider.setSize (200, 40);
    const auto image = drawLinear (look, slider, { 0, 0, 200, 40 }, 60.0f);

    const auto thumbPixels = countPixels (image, [] (juce::Colour c)
        { return near (c, juce::Colour (0xFFF5F5F5), 8); });
    EXPECT_GT (thumbPixels, 4);
    EXPECT_TRUE (isAccentish (pixel (image, 60, 30)));
    // A thumb drawn for the minimum or maximum would sit at x 0, since drawLinear passes 0 for
    // both.
    EXPECT_FALSE (isAccent (pixel (image, 0, 30)));
}

TEST_F (ZazEzaLookAndFeelTest, RotarySliderArcs)
{
    ZazEzaLookAndFeel look;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setSize (120, 120);
    // Angles run clockwise from straight up, so the half-way value is at 1.25 pi + 0.5 * 1.5 pi =
    // 2 pi, the top of the circle.
    const auto start = juce::MathConstants<float>::pi * 1.25f, end = juce::MathConstants<float>::pi * 2.75f;

    // The slider is captured by reference, so each call draws it in its current enabled state.
    auto draw = [&]
    {
        juce::Image image (juce::Image::ARGB, 120, 120, true);
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 120, 120, 0.5f, start, end, slider);
        return image;
    };

    // Area 100 x 100 at (10, 10): radius 100 / 2.6 around (60, 60). Half way is straight up.
    const auto radius = 100.0f / 2.6f;
    // The radius is about 38.46, which puts the top of the arc at y 21.54, rounded to 22.
    const auto top = juce::Point<int> (60, juce::roundToInt (60.0f - radius));
    const auto enabled = draw();
    EXPECT_TRUE (colourNear (pixel (enabled, top.x, top.y), juce::Colour (0xFF060010), 30)) << "pointer dot on the value";
    // The factor 0.7071 is the cosine of 45 degrees: 38.46 * 0.7071 is about 27.2, giving the
    // pixel (33, 33). Its angle of 1.75 pi lies between the start and the value at 2 pi.
    EXPECT_TRUE (isAccent (pixel (enabled, juce::roundToInt (60.0f - radius * 0.7071f), juce::roundToInt (60.0f - radius * 0.7071f))))
        << "value arc before the value";
    // The mirrored pixel (87, 33) is at 2.25 pi, past the value but before the end at 2.75 pi.
    EXPECT_TRUE (colourNear (pixel (enabled, juce::roundToInt (60.0f + radius * 0.7071f), juce::roundToInt (60.0f - radius * 0.7071f)),
        midGrey.withAlpha ((juce::uint8) 0x4C), 6))
        << "background arc after it";

    slider.setEnabled (false);
    const auto disabled = draw();
    EXPECT_EQ (countPixels (disabled, isAccent), 0) << "a disabled knob shows its background arc only";
    // Without this count, a knob that painted nothing at all would also pass the check above.
    EXPECT_GT (countPixels (disabled, [] (juce::Colour c)
                   { return c.getAlpha() > 0; }),
        100);

    // Narrower than 20 px: radius 0, everything collapses onto the centre.
    juce::Image tiny (juce::Image::ARGB, 18, 18, true);
    {
        juce::Graphics g (tiny);
        // The slider was disabled above; enabling it again brings the value arc and pointer into
        // the small drawing as well.
        slider.setEnabled (true);
        look.drawRotarySlider (g, 0, 0, 18, 18, 0.5f, start, end, slider);
    }
    EXPECT_EQ (pixel (tiny, 0, 0).getAlpha(), 0);
    EXPECT_EQ (pixel (tiny, 17, 17).getAlpha(), 0);
}

TEST_F (ZazEzaLookAndFeelTest, ScrollBarThumbUpTo150PixelsIsAccentLongerIsInvisible)
{
    ZazEzaLookAndFeel look;
    juce::ScrollBar bar (true);

    for (const auto [thumb, visible] : { std::pair<int, bool> { 150, true }, std::pair<int, bool> { 151, false } })
    {
        juce::Image image (juce::Image::ARGB, 10, 200, true);
        juce::Graphics g (image);
        // The thumb starts at y 20, so at 150 or 151 px long it covers the probe at y 90. The
        // probe at y 10 lies before it, where only a track could show.
        look.drawScrollbar (g, bar, 0, 0, 10, 200, true, 20, thumb, true, true);
        EXPECT_EQ (isAccent (pixel (image, 5, 90)), visible) << thumb;
        EXPECT_EQ (pixel (image, 5, 10).getAlpha(), 0) << "no track";
    }
}

TEST_F (ZazEzaLookAndFeelTest, ToggleButtonTickBoxAndText)
{
    ZazEzaLookAndFeel look;
    juce::ToggleButton button ("Option");
    button.setLookAndFeel (&look);
    button.setSize (160, 24);

    // Tick size min (0.75 * 24, 15) = 15 at (4, 4.5).
    button.setToggleState (true, juce::dontSendNotification);
    const auto ticked = snapshot (button);
    EXPECT_TRUE (isAccentish (pixel (ticked, 4, 12))) << "outline";
    // The area spans x 6 to 16 and y 7 to 15, inside the box that starts at (4, 4.5), so the
    // accent outline is not counted as part of the tick.
    EXPECT_GT (countPixels (ticked, isAccent, { 6, 7, 11, 9 }), 8) << "tick shape";
    savePng (ticked, "toggle-ticked");

    button.setToggleState (false, juce::dontSendNotification);
    const auto unticked = snapshot (button);
    // Alpha is forced to opaque so that only the colour is compared; an outline edge may cover
    // this pixel just partly.
    EXPECT_TRUE (colourNear (pixel (unticked, 4, 12).withAlpha ((juce::uint8) 0xFF), juce::Colour (0xFF666666), 4)) << "grey outline";
    EXPECT_EQ (countPixels (unticked, isAccent, { 6, 7, 11, 9 }), 0);

    // Text from x = 15 + 10 on, in the text colour.
    const auto white = [] (juce::Colour c)
    { return near (c, juce::Colours::white, 30); };
    EXPECT_EQ (countPixels (unticked, white, { 0, 0, 24, 24 }), 0);
    // The area runs from x 25 to the button's right edge at 160, while the count before it covers
    // the tick box side.
    EXPECT_GT (countPixels (unticked, white, { 25, 0, 135, 24 }), 10);

    // The button does not own the look, so it lets go of it before both leave scope.
    button.setLookAndFeel (nullptr);
}

TEST_F (ZazEzaLookAndFeelTest, LineSliderTicksTrackAndThumb)
{
    HorizontalLineSliderLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize (200, 40);

    // Centre line y 20: ticks 1 px wide at x = 0, 20, ... 200, 7 below (27..33) and 13 above (7..13).
    const auto image = drawLinear (look, slider, { 0, 0, 200, 40 }, 100.0f);
    const auto markColour = juce::Colour (0x99FFFFFF);
    EXPECT_TRUE (colourNear (pixel (image, 20, 30), markColour, 4));
    EXPECT_TRUE (colourNear (pixel (image, 20, 10), markColour, 4));
    EXPECT_EQ (pixel (image, 30, 30).getAlpha(), 0) << "between ticks";
    // x 50 falls between the ticks at 40 and 60, so only the track can colour this pixel.
    EXPECT_TRUE (colourNear (pixel (image, 50, 20), juce::Colour (0x38FFFFFF), 6)) << "track";
    // x 100 is also a tick column, but the upper tick ends at y 13 and the track is at y 20, which
    // leaves y 16 to the thumb bar alone.
    EXPECT_TRUE (colourNear (pixel (image, 100, 16), markColour, 6)) << "thumb bar";

    // The flag is a property of the slider and stays set, so the disabled drawing further down has
    // no thumb either.
    slider.getProperties().set (HorizontalLineSliderLookAndFeel::hideThumbProperty, true);
    const auto noThumb = drawLinear (look, slider, { 0, 0, 200, 40 }, 100.0f);
    EXPECT_EQ (pixel (noThumb, 100, 16).getAlpha(), 0);

    // Eleven ticks above and eleven below: 22 marks of 6 px, no thumb.
    int markColumns = 0;
    // Row 10 crosses only the upper ticks. The threshold 0x40 lies below their alpha of 0x99, and
    // each tick is one pixel wide, so columns count ticks.
    for (int x = 0; x < 200; ++x)
        if (pixel (noThumb, x, 10).getAlpha() > 0x40)
            ++markColumns;
    EXPECT_EQ (markColumns, 10) << "x = 0 .. 180; the mark at 200 lies outside the image";

    // Enablement changes nothing.
    slider.setEnabled (false);
    const auto disabled = drawLinear (look, slider, { 0, 0, 200, 40 }, 100.0f);
    // The comparison is with the enabled drawing that also hides its thumb, so enablement is the
    // only difference between the two.
    EXPECT_EQ (pixel (disabled, 50, 20), pixel (noThumb, 50, 20));
}
