/*
 * Checks an icon toggle button mainly by its pixels. render() builds a fresh 30 x 30 button for
 * one mode, state, padding and icon, and the tests compare single pixels of the result with
 * blended colours, or two whole pictures with each other. The animation is driven by calling
 * timerCallback() directly, so a number of ticks gives a known phase without waiting. Repaints are
 * counted through a subclass that still draws as usual.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/foundation/widgets/WidgetIcons.h"

using namespace WidgetTest;

namespace
{
// The opaque background of the standard mode while off. Translucent fills are blended over it to
// get the expected colours.
const juce::Colour base (0xFF0C0213);

// Counts the calls of paintButton() and then passes them on, so the button draws as it would
// without the counter.
class CountingToggle : public ToggleIconButtonComponent
{
public:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        ++paints;
        ToggleIconButtonComponent::paintButton (g, highlighted, down);
    }

    int paints = 0;
};

// Each call makes a new button, so no state leaks from one picture to the next. An empty svg means
// that setIconSvg() is not called and the built-in icon stays. Hover and press are forced through
// setState(), with no mouse involved.
juce::Image render (int mode, bool on, juce::Button::ButtonState state = juce::Button::buttonNormal, float padding = 5.0f,
    const juce::String& svg = {})
{
    ToggleIconButtonComponent t;
    t.setSize (30, 30);
    t.setIconMode (mode);
    t.setIconPadding (padding);
    if (svg.isNotEmpty())
        t.setIconSvg (svg);
    t.setToggleState (on, juce::dontSendNotification);
    t.setState (state);
    return snapshot (t);
}
} // namespace

class ToggleIconButtonTest : public WidgetFixture
{
};

TEST_F (ToggleIconButtonTest, DefaultsAndClicks)
{
    ToggleIconButtonComponent toggle;
    toggle.setSize (30, 30);
    EXPECT_EQ (toggle.getName(), "PowerToggle");
    EXPECT_EQ (toggle.getIconMode(), ToggleIconButtonComponent::standard);
    EXPECT_FLOAT_EQ (toggle.getIconPadding(), 5.0f);
    EXPECT_TRUE (toggle.hasIcon()) << "the power icon";
    EXPECT_FALSE (toggle.isTimerRunning());

    Window window (toggle);
    // The middle of the 30 x 30 button. The click alone must flip the state, since the test sets
    // nothing up for it.
    window.click ({ 15.0f, 15.0f });
    EXPECT_TRUE (toggle.getToggleState());
}

TEST_F (ToggleIconButtonTest, StandardModeFillsByState)
{
    // (15, 3) lies inside the ring and outside the icon area.
    EXPECT_TRUE (colourNear (pixel (render (0, false), 15, 3), base, 1));

    const auto on = pixel (render (0, true), 15, 3);
    // Halfway between the two stops the alpha is about 0xCC, from 0xD9 and 0xBF, so some of the
    // base still shows through.
    const auto onExpected = paintedOver (base, gradientMix (juce::Colour (0xD9C315FF), juce::Colour (0xBFE519FF), 0.5f));
    EXPECT_TRUE (colourNear (on, onExpected, 12)) << "on gradient (near its middle on the centre line)";

    const auto hover = pixel (render (0, false, juce::Button::buttonOver), 15, 3);
    const auto hoverFill = paintedOver (base, gradientMix (juce::Colour (0x80C315FF), juce::Colour (0x66E519FF), 0.5f));
    // Blending order matters: first the hover fill over the base, then white at alpha 0x1A (about
    // 10 %) over that.
    EXPECT_TRUE (colourNear (hover, paintedOver (hoverFill, juce::Colour (0x1AFFFFFF)), 12)) << "hover fill and overlay";

    const auto pressed = pixel (render (0, false, juce::Button::buttonDown), 15, 3);
    // Pressed shares the hover fill and differs only in its overlay, black at alpha 0x33 (20 %).
    EXPECT_TRUE (colourNear (pressed, paintedOver (hoverFill, juce::Colour (0x33000000)), 12));
}

TEST_F (ToggleIconButtonTest, UnknownModesDrawAsStandardAndSomeModesIgnoreTheState)
{
    // 7 and -1 lie just outside the modes 0 to 6, one on each side. The second check is made while
    // on, so the fallback must follow the toggle state too.
    EXPECT_TRUE (sameImage (render (7, false), render (0, false)));
    EXPECT_TRUE (sameImage (render (-1, true), render (0, true)));

    for (const auto mode : { 2, 3, 5, 6 })
    {
        EXPECT_TRUE (sameImage (render (mode, true), render (mode, false))) << "mode " << mode;
        // The hover check shows that the button does react to something, so the equal pictures
        // above are not just two blank ones.
        EXPECT_FALSE (sameImage (render (mode, false, juce::Button::buttonOver), render (mode, false))) << "hover shows, mode " << mode;
    }

    for (const auto mode : { 0, 1, 4 })
        EXPECT_FALSE (sameImage (render (mode, true), render (mode, false))) << "mode " << mode;
}

TEST_F (ToggleIconButtonTest, ModeLooks)
{
    // Rounded square: the glass fill reaches the corners' inner area; outline: no fill inside.
    EXPECT_GT (pixel (render (2, false), 4, 15).getAlpha(), 0x40);
    EXPECT_EQ (pixel (render (3, false), 4, 15).getAlpha(), 0) << "outline mode has no fill";
    EXPECT_TRUE (colourNear (pixel (render (3, false), 0, 15), juce::Colour (0x59FFFFFF), 6)) << "the thin ring";

    // Filled: always the accent; on adds a thick white ring.
    EXPECT_FALSE (near (pixel (render (4, false), 15, 3), base, 20));
    EXPECT_TRUE (colourNear (pixel (render (4, true), 15, 1), juce::Colours::white, 40));

    // Bare: nothing but the icon, and a faint plate while pressed.
    EXPECT_EQ (pixel (render (6, false), 2, 2).getAlpha(), 0);
    EXPECT_TRUE (colourNear (pixel (render (6, false, juce::Button::buttonDown), 2, 15), juce::Colour (0x1F000000), 2));
    // Hovering gives a plate as well, a white one at alpha 0x0C against black at 0x1F while
    // pressed.
    EXPECT_TRUE (colourNear (pixel (render (6, false, juce::Button::buttonOver), 2, 15), juce::Colour (0x0CFFFFFF), 2));
}

TEST_F (ToggleIconButtonTest, GlossyIconDimsWhileOff)
{
    // The power bar at the centre top of the icon area: brighter when hovered, full when on.
    auto bar = [] (bool on, juce::Button::ButtonState state)
    {
        // Padding 3 leaves an icon area of 30 - 2 * 3 = 24 pixels, from 3 to 27.
        const auto image = render (1, on, state, 3.0f);
        return pixel (image, 15, 8);
    };

    const auto off = bar (false, juce::Button::buttonNormal);
    const auto hover = bar (false, juce::Button::buttonOver);
    EXPECT_LT (off.getBrightness(), hover.getBrightness());
    EXPECT_GT (bar (true, juce::Button::buttonNormal).getBrightness(), 0.95f);
}

TEST_F (ToggleIconButtonTest, PaddingOfHalfTheSideLeavesNoIcon)
{
    // 15 on both sides uses up all 30 pixels. The padding of 20 further down would give 30 - 40 =
    // -10, which must act like an empty area.
    const auto noIcon = render (0, false, juce::Button::buttonNormal, 15.0f);
    const auto failed = render (0, false, juce::Button::buttonNormal, 5.0f, "<svg broken");
    EXPECT_TRUE (colourNear (pixel (noIcon, 15, 15), base, 1)) << "the background still shows";
    EXPECT_FALSE (near (pixel (render (0, false), 15, 8), base, 20)) << "with padding 5 the icon shows";
    EXPECT_TRUE (sameImage (noIcon, render (0, false, juce::Button::buttonNormal, 20.0f)));
    EXPECT_TRUE (sameImage (noIcon, failed)) << "unreadable SVG: the background without an icon";
}

TEST_F (ToggleIconButtonTest, ExpandingDiscRunsInTheFirstTwoModesWhileOff)
{
    ToggleIconButtonComponent toggle;
    toggle.setSize (30, 30);
    toggle.setAnimating (true);
    EXPECT_TRUE (toggle.isTimerRunning());

    for (int i = 0; i < 30; ++i)
        toggle.timerCallback();
    // 30 * 0.0167 = 0.501, about half of the growth.
    EXPECT_NEAR (toggle.getAnimationProgress(), 30 * 0.0167f, 1.0e-4f);

    // Radius (15 - 1.4) * 0.5 around the centre: (15, 10) is inside, (15, 3) outside.
    const auto withDisc = snapshot (toggle);
    toggle.setAnimating (false);
    const auto plain = snapshot (toggle);
    // The disc's radius is 13.6 * 0.5 = 6.8 here, and x = 9 is 6 pixels left of the centre, so
    // just inside it.
    EXPECT_FALSE (near (pixel (withDisc, 9, 15), pixel (plain, 9, 15), 10));
    EXPECT_EQ (pixel (withDisc, 15, 3), pixel (plain, 15, 3));

    // A cycle is 60 ticks of growth and 30 of pause.
    toggle.setAnimating (true);
    for (int i = 0; i < 60; ++i)
        toggle.timerCallback();
    // The 60th tick takes the progress to 1.002, past the end, so it falls back to 0 and the pause
    // begins. This holds only if switching the animation off and on restarts the cycle instead of
    // going on from 0.501.
    EXPECT_FLOAT_EQ (toggle.getAnimationProgress(), 0.0f);
    EXPECT_EQ (toggle.getPauseTicks(), 30);

    // Not while on, and never in the other modes.
    for (int i = 0; i < 60; ++i)
        toggle.timerCallback();
    // The 60 ticks before this use up the pause of 30 and grow the disc for another 30. It would
    // therefore be plainly visible if the on state did not suppress it.
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto onAnimating = snapshot (toggle);
    toggle.setAnimating (false);
    EXPECT_TRUE (sameImage (onAnimating, snapshot (toggle)));

    toggle.setToggleState (false, juce::dontSendNotification);
    toggle.setIconMode (2);
    const auto squarePlain = snapshot (toggle);
    toggle.setAnimating (true);
    for (int i = 0; i < 30; ++i)
        toggle.timerCallback();
    EXPECT_TRUE (sameImage (squarePlain, snapshot (toggle)));
}

TEST_F (ToggleIconButtonTest, SameSvgDoesNotRebuildOrRepaint)
{
    juce::Component parent;
    parent.setSize (30, 30);
    CountingToggle toggle;
    parent.addAndMakeVisible (toggle);
    toggle.setSize (30, 30);
    snapshot (parent);
    // Taken after the first snapshot, which has to paint the button in any case. From here on the
    // count rises only when the button has asked for a repaint.
    const auto paints = toggle.paints;

    toggle.setIconSvg (toggle.getIconSvg());
    snapshot (parent);
    EXPECT_EQ (toggle.paints, paints);

    toggle.setIconSvg (WidgetIcons::copy());
    snapshot (parent);
    EXPECT_EQ (toggle.paints, paints + 1);

    // An empty text keeps the icon it has.
    toggle.setIconSvg ({});
    // A forced rebuild with the empty text must not drop the icon either.
    toggle.rebuildIconDrawable();
    EXPECT_TRUE (toggle.hasIcon());
}
