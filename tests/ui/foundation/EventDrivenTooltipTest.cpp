/*
 * Tests the tooltip window in two layers. The static functions for size, placement, colour and
 * text lookup are checked with plain numbers, without showing anything. The behaviour tests feed
 * hand-made mouse events to the tooltip's listener and run the message loop so that its show delay
 * can elapse. TooltipFixture holds the components those tests share and attaches the tooltip to
 * their window. The last test uses a real desktop peer instead, because it checks which component
 * the listener is registered on.
 */
#include "support/TestPaths.h"
#include "ui/foundation/EventDrivenTooltip.h"

#include <gtest/gtest.h>

namespace
{
void pumpMessages (int ms)
{
    // The show delay only elapses while the dispatch loop runs, so a test that does not call this
    // sees the state right after the event.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Builds an event at the centre of the component, which is both the event component and the
// originator. Passing it straight to the listener means the window needs no desktop peer.
juce::MouseEvent eventOn (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), c.getLocalBounds().getCentre().toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
        &c, &c, now, {}, now, 1, false };
}

struct TipComponent : juce::Component, juce::SettableTooltipClient
{
};

/** An editor-like window: a parent with a tooltip, a child with its own and a child without. */
struct TooltipFixture : ::testing::Test
{
    juce::Component window;
    TipComponent withTip, inheritsTip;
    juce::Component plain; // no tooltip anywhere up its chain
    // Declared after the components, so it is destroyed before the window it is attached to.
    std::unique_ptr<EventDrivenTooltip> tooltip = makeEventDrivenTooltip();

    TooltipFixture()
    {
        window.setBounds (100, 100, 600, 400);
        window.addAndMakeVisible (withTip);
        // The target's centre is 300 px into the 600 px window, so even the widest tip of 400 px
        // fits beside it and is centred without clamping.
        withTip.setBounds (250, 20, 100, 30);
        withTip.setTooltip ("Open this graph as a standalone window");
        // This child has no text set, so a lookup on it has to climb to withTip.
        withTip.addAndMakeVisible (inheritsTip);
        inheritsTip.setBounds (5, 5, 20, 20);
        window.addAndMakeVisible (plain);
        plain.setBounds (10, 200, 50, 50);
        // Short enough to keep the tests quick; the waits of 150 and 200 ms below run well past
        // it.
        tooltip->showDelayMs = 60;
        tooltip->attachTo (&window);
    }

    juce::MouseListener& listener() { return tooltip->getMouseListener(); }
};
} // namespace

TEST (EventDrivenTooltipSizing, OneWordGetsTheMinimumWidthLongTextWraps)
{
    // One short word falls back to the minimum width of 100, and its height lies between 30 and
    // 43.
    const auto word = EventDrivenTooltip::measureTooltipSize ("Mute");
    EXPECT_EQ (word.x, 100);
    EXPECT_GE (word.y, 30);
    EXPECT_LT (word.y, 30 + 14);

    // Wrapped at 376: no line is wider, so the window stays within 376 + 24.
    const auto longText = juce::String::repeatedString ("Change metering panel between row and column layout. ", 4);
    const auto wrapped = EventDrivenTooltip::measureTooltipSize (longText);
    EXPECT_GT (wrapped.x, 300);
    EXPECT_LE (wrapped.x, 400);
    // The bound is 66, above the 43 that one line may reach, so the text must really have wrapped.
    EXPECT_GT (wrapped.y, 24 + 3 * 14) << "several lines";

    // A run that cannot wrap is clamped to the widest window.
    EXPECT_EQ (EventDrivenTooltip::measureTooltipSize (juce::String::repeatedString ("W", 80)).x, 400);

    // Between the two limits the width follows the text, and the height equals that of the single
    // word.
    const auto mid = EventDrivenTooltip::measureTooltipSize ("Spectrogram settings and more");
    EXPECT_GT (mid.x, 100);
    EXPECT_LT (mid.x, 400);
    EXPECT_EQ (mid.y, word.y) << "one line";
}

TEST (EventDrivenTooltipPlacement, Rules)
{
    const juce::Rectangle<int> window (100, 100, 600, 400);
    const juce::Point<int> size (120, 40);

    struct Case
    {
        const char* name;
        juce::Rectangle<int> target;
        bool attached;
        juce::Point<int> expected;
    };

    // The first row traced: x is 300 + (100 - 120) / 2 = 290 and y is 150 + 30 + 5 = 185. With a
    // target 101 wide, -19 / 2 gives -9, hence 291; rounding down would give 290. In the third row
    // the place below would end at 470 + 20 + 5 + 40 = 535, past the window's bottom at 500, so
    // the tip goes above. In the sixth, above would start at 95 - 40 - 5 = 50, over the window's
    // top at 100, so neither side fits.
    const Case cases[] = {
        { "centred under the target", { 300, 150, 100, 30 }, true, { 290, 185 } },
        { "odd difference rounds toward zero", { 300, 150, 101, 30 }, true, { 291, 185 } },
        { "near the bottom goes above", { 300, 470, 100, 20 }, true, { 290, 470 - 40 - 5 } },
        { "near the left edge starts 5 px inside", { 100, 150, 20, 20 }, true, { 105, 175 } },
        { "near the right edge ends 5 px inside", { 680, 150, 20, 20 }, true, { 700 - 120 - 5, 175 } },
        { "too tall either way sits 5 px below the top", { 300, 95, 100, 400 }, true, { 290, 105 } },
        { "not attached: no clamping", { 100, 470, 20, 20 }, false, { 50, 495 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without a window there is nothing to keep the tip inside, so the last row keeps x = 100
        // + (20 - 120) / 2 = 50.
        const auto r = EventDrivenTooltip::placeTooltip (size, c.target, c.attached ? std::optional (window) : std::nullopt);
        EXPECT_EQ (r.getPosition(), c.expected);
        EXPECT_EQ (r.getWidth(), 120);
        EXPECT_EQ (r.getHeight(), 40);
    }

    // A top-level area without size clamps nothing.
    const auto r = EventDrivenTooltip::placeTooltip (size, { 100, 470, 20, 20 }, juce::Rectangle<int> (100, 100, 0, 400));
    // A width of 0 is enough to switch clamping off, although an area was passed: the position
    // equals that of the unattached row above.
    EXPECT_EQ (r.getPosition(), juce::Point<int> (50, 495));
}

TEST (EventDrivenTooltipColour, TextColourStandsOutAgainstTheBackground)
{
    // White and the accent pass through unchanged because they already have a component at 255.
    // The other two inputs have none and become white, and the third shows that the alpha of 0x80
    // is kept.
    EXPECT_EQ (EventDrivenTooltip::textColourFor (juce::Colour (0xffffffff)).getARGB(), 0xffffffffu);
    EXPECT_EQ (EventDrivenTooltip::textColourFor (juce::Colour (0xffc315ff)).getARGB(), 0xffc315ffu) << "one component at 255";
    EXPECT_EQ (EventDrivenTooltip::textColourFor (juce::Colour (0x80d3d3d3)).getARGB(), 0x80ffffffu) << "white with the theme alpha";
    EXPECT_EQ (EventDrivenTooltip::textColourFor (juce::Colour (0xff060010)).getARGB(), 0xffffffffu);
}

TEST_F (TooltipFixture, FindsTheNearestTooltip)
{
    // The search starts at the component itself and goes up through its parents. A blank text does
    // not stop it, and running out of parents or starting from null gives an empty string.
    EXPECT_EQ (EventDrivenTooltip::findTooltipFor (&inheritsTip), "Open this graph as a standalone window");
    EXPECT_EQ (EventDrivenTooltip::findTooltipFor (&plain), "");
    EXPECT_EQ (EventDrivenTooltip::findTooltipFor (nullptr), "");
}

TEST_F (TooltipFixture, ShortRestShowsNothing)
{
    listener().mouseEnter (eventOn (inheritsTip));
    // The text is taken over as soon as the mouse enters; only the window waits for the delay.
    EXPECT_EQ (tooltip->getTipText(), "Open this graph as a standalone window");
    listener().mouseExit (eventOn (inheritsTip));
    // Waits beyond the 60 ms delay, so a timer that the exit failed to stop would show the tip
    // here.
    pumpMessages (150);
    EXPECT_FALSE (tooltip->isShowing());
    EXPECT_TRUE (tooltip->getTipText().isEmpty());
}

TEST_F (TooltipFixture, RestingShowsUnderTheTargetAndAPressHides)
{
    listener().mouseMove (eventOn (withTip));
    EXPECT_FALSE (tooltip->isShowing());
    pumpMessages (200);
    ASSERT_TRUE (tooltip->isShowing());
    EXPECT_TRUE (tooltip->isOnDesktop());
    EXPECT_EQ (tooltip->getCurrentTarget(), &withTip);

    const auto target = withTip.getScreenBounds();
    const auto tip = tooltip->getScreenBounds();
    EXPECT_EQ (tip.getY(), target.getBottom() + 5);
    // The same integer division as in the placement rules, so an odd difference rounds toward zero
    // here too.
    EXPECT_EQ (tip.getX(), target.getX() + (target.getWidth() - tip.getWidth()) / 2);
    EXPECT_EQ (juce::Point<int> (tip.getWidth(), tip.getHeight()), EventDrivenTooltip::measureTooltipSize (withTip.getTooltip()));

    // Snapshot for a look at the drawing.
    auto image = tooltip->createComponentSnapshot (tooltip->getLocalBounds());
    // The folder has to exist before the stream opens, since the stream does not create it.
    juce::File (KORVANE_TEST_OUTPUT_DIR).createDirectory();
    juce::FileOutputStream out (juce::File (KORVANE_TEST_OUTPUT_DIR).getChildFile ("event_driven_tooltip.png"));
    // A JUCE file output stream starts at the end of an existing file, so a picture left by an
    // earlier run has to be cut away first.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
    // Border in the primary accent (0xFFC315FF) along the top edge, translucent black inside.
    const auto border = image.getPixelAt (image.getWidth() / 2, 0);
    // The checks compare ranges and not exact values, because the colours may be blended: the
    // accent has strong blue and more red than green, while the inside stays nearly black.
    EXPECT_GT (border.getBlue(), 0x80);
    EXPECT_GT (border.getRed(), border.getGreen());
    const auto inside = image.getPixelAt (4, image.getHeight() / 2);
    EXPECT_LT (inside.getRed(), 0x20);
    EXPECT_LT (inside.getBlue(), 0x20);

    // Moving onto a component without a text hides at once.
    listener().mouseMove (eventOn (plain));
    EXPECT_FALSE (tooltip->isShowing());
    EXPECT_FALSE (tooltip->isOnDesktop());

    // After hiding, the next move has to wait out the delay again before the tip returns.
    listener().mouseMove (eventOn (withTip));
    pumpMessages (200);
    ASSERT_TRUE (tooltip->isShowing());
    listener().mouseDown (eventOn (withTip));
    EXPECT_FALSE (tooltip->isShowing());
    EXPECT_EQ (tooltip->getCurrentTarget(), nullptr);
}

TEST_F (TooltipFixture, WhileShowingAMoveToAnotherTargetReplacesAtOnce)
{
    TipComponent other;
    window.addAndMakeVisible (other);
    // On screen this target spans x 120 to 180. A tip at least 100 wide would start at 100 or
    // further left when centred, so it has to be pushed to 105.
    other.setBounds (20, 300, 60, 20);
    other.setTooltip ("Remove this graph from the panel");

    listener().mouseMove (eventOn (withTip));
    pumpMessages (200);
    ASSERT_TRUE (tooltip->isShowing());

    listener().mouseMove (eventOn (other));
    // No messages are pumped after the move, so the new tip cannot have waited for a delay.
    EXPECT_TRUE (tooltip->isShowing());
    EXPECT_EQ (tooltip->getTipText(), "Remove this graph from the panel");
    // Near the left edge of the window: 5 px inside it.
    EXPECT_EQ (tooltip->getScreenBounds().getX(), window.getScreenX() + 5);

    // Detaching hides and stops listening.
    tooltip->detachFrom (&window);
    EXPECT_FALSE (tooltip->isShowing());
    window.removeChildComponent (&other);
}

TEST (EventDrivenTooltipColour, PaletteIsTheThemesDefaultColours)
{
    const auto palette = EventDrivenTooltip::getPalette();
    EXPECT_EQ (palette.text.getARGB(), 0xffffffffu);
    EXPECT_EQ (palette.primaryAccent.getARGB(), 0xffc315ffu);
    EXPECT_EQ (palette.blackBase.getARGB(), 0xff000000u);
}

// Guards against attaching to a second component leaving the listener on the first: its mouse
// events still drove the tooltip, and after the tooltip went they reached a dangling listener.
TEST (EventDrivenTooltipAttach, AttachingElsewhereStopsListeningToTheFirstComponent)
{
    struct Case
    {
        const char* name;
        bool attachElsewhereAfterwards;
        bool tipExpected;
    };
    // The first row is the control: it proves that the injected events reach an attached tooltip.
    // Without it, the empty text in the second row could simply mean that no event arrived.
    for (const auto& c : { Case { "attached", false, true }, Case { "attached elsewhere since", true, false } })
    {
        SCOPED_TRACE (c.name);
        TipComponent first, second;
        first.setTooltip ("first");
        second.setTooltip ("second");
        first.setBounds (40, 40, 200, 100);
        // On the desktop, so that a real mouse event reaches it through its peer and listeners.
        first.addToDesktop (0);
        first.setVisible (true);
        auto* peer = first.getPeer();
        ASSERT_NE (peer, nullptr);

        // Declared after both components, so the tooltip goes first at the end of each round.
        EventDrivenTooltip tooltip;
        tooltip.attachTo (&first);
        if (c.attachElsewhereAfterwards)
            tooltip.attachTo (&second);

        // Both points lie inside the 200 x 100 component, and they differ so that the second
        // counts as a movement.
        for (const auto position : { juce::Point<float> (10.0f, 10.0f), juce::Point<float> (60.0f, 50.0f) })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {}, juce::MouseInputSource::defaultPressure,
                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());

        // The text is set when the event arrives, so neither the delay nor the message loop
        // matters here.
        EXPECT_EQ (tooltip.getTipText(), c.tipExpected ? "first" : "");
        first.removeFromDesktop();
    }
}
