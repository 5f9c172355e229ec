/*
 * Exercises a pill button with a separate switch in its right end. SwitchedButton records the
 * switch's primary callback, its secondary callback and clicks on the pill apart from each other,
 * so a test can press a point and see which of them reacted. The first paint gives the switch its
 * bounds, so a snapshot comes before a press on it. Other tests cover setters with and without
 * notification, deletion of the button from its own callback, the font-fitting function, fills by
 * state and, with pointer input, hover.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/HorizontalButtonWToggle.h"
#include "ui/foundation/widgets/WidgetIcons.h"

#include <vector>

using namespace WidgetTest;

namespace
{
// The fill of the pill, and of the switch face, while off.
const juce::Colour base (0xFF0C0213);

// The callbacks capture this, so the struct must stay at the address where it was built.
struct SwitchedButton
{
    HorizontalButtonWToggle button { "LOUDNESS" };
    // One entry per call, holding the new state: first is fed by onToggleChanged, second by
    // onSecondaryToggleChanged.
    std::vector<bool> first, second;
    int clicks = 0;

    SwitchedButton()
    {
        button.setSize (220, 34);
        button.setToggleVisible (true);
        button.onToggleChanged = [this] (bool on)
        { first.push_back (on); };
        button.onSecondaryToggleChanged = [this] (bool on)
        { second.push_back (on); };
        button.onClick = [this]
        { ++clicks; };
        snapshot (button); // the switch is laid out by the first paint
    }
};
} // namespace

class HorizontalButtonWToggleTest : public WidgetFixture
{
};

TEST_F (HorizontalButtonWToggleTest, SwitchSitsInTheRightEnd)
{
    SwitchedButton s;
    // The 24 px switch is centred in the 34 px height, (34 - 24) / 2 = 5, and its right edge, 192
    // + 24 = 216, stays 4 px inside the pill.
    EXPECT_EQ (s.button.getToggleBounds(), juce::Rectangle<float> (192.0f, 5.0f, 24.0f, 24.0f));
    EXPECT_TRUE (s.button.hitTest (1, 1));
    // The last pixel inside the 220 x 34 button; x 220 is already one past it.
    EXPECT_TRUE (s.button.hitTest (219, 33));
    EXPECT_FALSE (s.button.hitTest (220, 10));

    // Before the first paint a press anywhere reaches the pill.
    HorizontalButtonWToggle fresh ("X");
    fresh.setToggleVisible (true);
    EXPECT_TRUE (fresh.getToggleBounds().isEmpty());
}

TEST_F (HorizontalButtonWToggleTest, PressOnTheSwitchNeverReachesThePill)
{
    SwitchedButton s;
    Window window (s.button);

    // The centre of the switch: 192 + 12 = 204 and 5 + 12 = 17.
    window.click ({ 204.0f, 17.0f });
    EXPECT_TRUE (s.button.isToggleOn());
    EXPECT_EQ (s.first, std::vector<bool> { true });
    EXPECT_TRUE (s.second.empty());
    EXPECT_EQ (s.clicks, 0);
    EXPECT_FALSE (s.button.getToggleState()) << "the pill neither pressed nor toggled";

    // Pressing and holding the switch leaves the pill undimmed; dragging from it too.
    window.press ({ 204.0f, 17.0f });
    EXPECT_FALSE (s.button.isDown());
    window.drag ({ 100.0f, 17.0f });
    EXPECT_FALSE (s.button.isDown());
    window.release ({ 100.0f, 17.0f });
    pump();
    // The release came over the pill, yet the switch flipped exactly once. The click count of 1
    // checked below shows that the pill took nothing from this drag.
    EXPECT_EQ (s.first, (std::vector<bool> { true, false }));

    // The rest of the pill is an ordinary toggling button.
    window.click ({ 60.0f, 17.0f });
    EXPECT_EQ (s.clicks, 1);
    EXPECT_TRUE (s.button.getToggleState());
    EXPECT_EQ (s.first.size(), 2u);

    window.press ({ 60.0f, 17.0f });
    EXPECT_TRUE (s.button.isDown()) << "held on the pill: pressed";
    window.release ({ 60.0f, 17.0f });
    pump();
}

TEST_F (HorizontalButtonWToggleTest, SecondaryPairShowsTheChevronAndReportsToItsOwnCallback)
{
    SwitchedButton s;
    // Taken before the icon pair changes, with the same size and state, so the comparison below
    // finds the icon change alone. The loops cover just the switch, x 192 to 215 and y 5 to 28.
    const auto power = snapshot (s.button);
    s.button.useSecondaryToggle();
    EXPECT_EQ (s.button.getToggleIconPair(), 1);
    const auto chevron = snapshot (s.button);
    int differing = 0;
    for (int y = 5; y < 29; ++y)
        for (int x = 192; x < 216; ++x)
            if (power.getPixelAt (x, y) != chevron.getPixelAt (x, y))
                ++differing;
    EXPECT_GT (differing, 10) << "another icon in the switch";

    Window window (s.button);
    window.click ({ 204.0f, 17.0f });
    EXPECT_EQ (s.second, std::vector<bool> { true });
    EXPECT_TRUE (s.first.empty());
}

TEST_F (HorizontalButtonWToggleTest, SettingTheSwitchQuietlyCallsNothing)
{
    SwitchedButton s;
    s.button.setToggleOn (true, juce::dontSendNotification);
    EXPECT_TRUE (s.button.isToggleOn());
    EXPECT_TRUE (s.first.empty());

    // The switch is already on from the quiet call, so even a notifying setter has nothing to
    // report.
    s.button.setToggleOn (true, juce::sendNotification);
    EXPECT_TRUE (s.first.empty()) << "unchanged: nothing";

    s.button.setToggleOn (false, juce::sendNotification);
    EXPECT_EQ (s.first, std::vector<bool> { false });

    // The secondary setter reports to its own callback although useSecondaryToggle was not called
    // here.
    s.button.setSecondaryToggleOn (true, juce::sendNotification);
    EXPECT_EQ (s.second, std::vector<bool> { true });

    // The switch face: off is the dark base, on the accent gradient.
    s.button.setToggleOn (false, juce::dontSendNotification);
    // Sampled 6 px in from the switch's top left corner, to read the face and not the icon in the
    // middle.
    EXPECT_TRUE (colourNear (pixel (snapshot (s.button), 198, 11), base, 2));
    s.button.setToggleOn (true, juce::dontSendNotification);
    EXPECT_FALSE (near (pixel (snapshot (s.button), 198, 11), base, 20));
}

TEST_F (HorizontalButtonWToggleTest, AnOwnerMayDeleteTheButtonFromTheSwitchCallback)
{
    // Guards against the button repainting itself after the callback: an owner that took the
    // row away on the switch (a drawer folding up) left it touching freed memory.
    auto* button = new HorizontalButtonWToggle ("SETTINGS");
    button->setSize (220, 34);
    // Enough by itself to give the button a switch: setToggleVisible is not called, and the click
    // below still lands on it.
    button->useSecondaryToggle();
    snapshot (*button);
    // std::exchange clears the outer pointer before the delete, which lets the test see that the
    // button is gone.
    button->onSecondaryToggleChanged = [&button] (bool)
    { delete std::exchange (button, nullptr); };

    Window window (*button);
    window.click ({ 204.0f, 17.0f });
    EXPECT_EQ (button, nullptr);

    auto* quiet = new HorizontalButtonWToggle ("LOUDNESS");
    quiet->onToggleChanged = [&quiet] (bool)
    { delete std::exchange (quiet, nullptr); };
    // The setter takes the same path without a mouse: the callback deletes the button while
    // setToggleOn is still running.
    quiet->setToggleOn (true, juce::sendNotificationSync);
    EXPECT_EQ (quiet, nullptr);
}

TEST_F (HorizontalButtonWToggleTest, FittedFontShrinksInHalfStepsDownToNine)
{
    const juce::String text ("LOUDNESS METER");
    // At 1000 px the text fits at once, so the starting height comes back unchanged.
    const auto wide = HorizontalButtonWToggle::fittedFontHeight (text, 1000.0f, 16.0f);
    EXPECT_FLOAT_EQ (wide, 16.0f);

    const auto narrow = HorizontalButtonWToggle::fittedFontHeight (text, 90.0f, 16.0f);
    EXPECT_LT (narrow, 16.0f);
    EXPECT_GT (narrow, 9.0f);
    // Doubling turns a half step into a whole number, as 12.5 becomes 25, so rounding must change
    // nothing.
    EXPECT_FLOAT_EQ (narrow * 2.0f, std::round (narrow * 2.0f)) << "half steps";
    EXPECT_LE (juce::Font (narrow, juce::Font::bold).getStringWidthFloat (text), 90.0f);
    // Together with the check above this pins the largest fitting step: the text fits at this
    // height and no longer fits half a point higher.
    EXPECT_GT (juce::Font (narrow + 0.5f, juce::Font::bold).getStringWidthFloat (text), 90.0f);

    // Nine is a floor in both directions: text that is still too wide at 9 gets 9 anyway, and a
    // starting height of 8 is raised to it.
    EXPECT_FLOAT_EQ (HorizontalButtonWToggle::fittedFontHeight (text, 5.0f, 16.0f), 9.0f);
    EXPECT_FLOAT_EQ (HorizontalButtonWToggle::fittedFontHeight (text, 1000.0f, 8.0f), 9.0f);
}

TEST_F (HorizontalButtonWToggleTest, PillFillsByStateAndIconGroupIsCentred)
{
    HorizontalButtonWToggle button ("");
    button.setSize (200, 34);
    EXPECT_TRUE (colourNear (pixel (snapshot (button), 100, 17), base, 1));

    button.setToggleState (true, juce::dontSendNotification);
    // Blended over transparent, so the expected colour stays translucent; an opaque base under the
    // gradient would change the result.
    const auto onMid = paintedOver (juce::Colour (0x00000000), gradientMix (juce::Colour (0xD9C315FF), juce::Colour (0xBFE519FF), 0.5f));
    EXPECT_TRUE (colourNear (pixel (snapshot (button), 100, 17), onMid, 3)) << "one fill, no base underneath";

    button.setToggleState (false, juce::dontSendNotification);
    button.setEnabled (false);
    EXPECT_NEAR (pixel (snapshot (button), 100, 17).getAlpha(), 128, 2);

    HorizontalButtonWToggle withIcon ("COPY");
    withIcon.setSize (200, 34);
    withIcon.setIconSvg (WidgetIcons::copy());
    const auto image = snapshot (withIcon);
    // The leftmost and rightmost bright columns bound the icon and text as one group, and their
    // midpoint should lie near x 100, the middle of the 200 px pill.
    int left = 200, right = 0;
    for (int x = 10; x < 190; ++x)
        for (int y = 5; y < 29; ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.8f)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }
    EXPECT_NEAR ((left + right) / 2, 100, 6) << "icon and text centred together";
}

class HorizontalButtonWTogglePointer : public WidgetFixture
{
};

TEST_F (HorizontalButtonWTogglePointer, HoverOverTheSwitchAndLeaving)
{
    SwitchedButton s;
    Window window (s.button, Window::Input::pointer);

    window.hover ({ 60.0f, 17.0f });
    EXPECT_FALSE (s.button.isMouseOverToggle());
    EXPECT_TRUE (s.button.isOver());

    // The pointer goes from the pill straight to the switch inside the same component, so the
    // switch hover has to follow mouse moves, not entry alone.
    window.hover ({ 204.0f, 17.0f });
    EXPECT_TRUE (s.button.isMouseOverToggle());

    // The switch shows its hover ring while the pointer is over it.
    const auto hovered = snapshot (s.button);
    window.hover ({ 60.0f, 17.0f });
    const auto away = snapshot (s.button);
    // The middle column of the switch, one pixel below its top edge at y 5, where the hover ring
    // passes.
    EXPECT_NE (hovered.getPixelAt (204, 6), away.getPixelAt (204, 6));

    // Back over the switch first, so that leaving has a hover to clear.
    window.hover ({ 204.0f, 17.0f });
    window.leave();
    EXPECT_FALSE (s.button.isMouseOverToggle()) << "leaving clears the switch hover";
}
