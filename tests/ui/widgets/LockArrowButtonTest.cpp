/*
 * Checks two icon buttons that each wrap an inner toggle button, through that toggle's state, the
 * tooltips and the pixels drawn. The lock tests move from layout and colour to parameter
 * attachment, where automation from the host and clicks in a window must keep the toggle and the
 * parameter equal. The arrow tests render fresh components and compare the images, since the
 * direction can come from the toggle or from a stored value. A component gets its size before it
 * is drawn or clicked.
 */
#include "ParameterHost.h"
#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/ArrowButtonComponent.h"
#include "ui/foundation/widgets/LockButtonComponent.h"

using namespace WidgetTest;

class LockButtonTest : public WidgetFixture
{
};

TEST_F (LockButtonTest, ToggleFillsTheComponentAndCarriesTheTooltip)
{
    LockButtonComponent lock;
    lock.setBounds (0, 0, 30, 30);
    EXPECT_EQ (lock.getToggleButton().getName(), "LockToggleButton");
    EXPECT_EQ (lock.getToggleButton().getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    EXPECT_EQ (lock.getTooltip(), "Lock parameter during preset loading");
    EXPECT_FALSE (lock.getToggleButton().getToggleState());

    // One call has to reach both the inner toggle's tooltip and its title, the name JUCE gives to
    // screen readers.
    lock.setTooltip ("Lock Input Gain during preset loading");
    EXPECT_EQ (lock.getToggleButton().getTooltip(), "Lock Input Gain during preset loading");
    EXPECT_EQ (lock.getToggleButton().getTitle(), "Lock Input Gain during preset loading");

    Window window (lock);
    window.click ({ 15.0f, 15.0f });
    EXPECT_TRUE (lock.getToggleButton().getToggleState());
}

TEST_F (LockButtonTest, ColoursByStateAndHover)
{
    using L = LockButtonComponent::LockButtonLookAndFeel;
    // The first argument is the lock state and picks the hue; the second is hover and raises only
    // the alpha, from 0xB2 to 0xF2 when locked and from 0x66 to 0xCC when unlocked.
    EXPECT_EQ (L::colourFor (true, false).getARGB(), 0xB2C315FFu);
    EXPECT_EQ (L::colourFor (true, true).getARGB(), 0xF2C315FFu);
    EXPECT_EQ (L::colourFor (false, false).getARGB(), 0x66FFFFFFu);
    EXPECT_EQ (L::colourFor (false, true).getARGB(), 0xCCFFFFFFu);

    LockButtonComponent lock;
    lock.setSize (48, 48);
    // JUCE keeps ARGB pixels premultiplied, so a translucent colour read back can be slightly off;
    // hence a near match and not equality.
    EXPECT_TRUE (colourNear (topPixel (snapshot (lock), opacity), juce::Colour (0x66FFFFFF), 3)) << "unlocked";

    lock.getToggleButton().setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (colourNear (topPixel (snapshot (lock), opacity), juce::Colour (0xB2C315FF), 3)) << "locked";

    // setState gives the hover look without a pointer or a window, and leaves the toggle state
    // locked.
    lock.getToggleButton().setState (juce::Button::buttonOver);
    EXPECT_TRUE (colourNear (topPixel (snapshot (lock), opacity), juce::Colour (0xF2C315FF), 3)) << "locked and hovered";

    lock.getToggleButton().setState (juce::Button::buttonDown);
    EXPECT_TRUE (colourNear (topPixel (snapshot (lock), opacity), juce::Colour (0xF2C315FF), 3)) << "pressing changes nothing more";
}

TEST_F (LockButtonTest, WideLowLockDrawsASquareOfTheHeightCentred)
{
    LockButtonComponent lock;
    lock.setSize (120, 30);
    // The unlocked padlock has alpha 0x66, so the 0x20 limit keeps its body and drops only the
    // faintest edge pixels. The allowed box, 46 to 74 by 1 to 29, is the 27 px square rounded
    // outwards.
    const auto box = boundsOf (snapshot (lock), [] (juce::Colour c)
        { return c.getAlpha() > 0x20; });

    // Square (45, 0, 30, 30) less 5 %: (46.5, 1.5, 27, 27); the padlock sits inside it.
    EXPECT_TRUE (juce::Rectangle<int> (46, 1, 28, 28).contains (box)) << box.toString();
    // A tiny speck would also pass the containment check, so the height needs a lower bound.
    EXPECT_GT (box.getHeight(), 20);
}

TEST_F (LockButtonTest, AttachmentFollowsTheParameterBothWays)
{
    ParameterHost host;
    LockButtonComponent lock;
    lock.setSize (30, 30);
    lock.attachToParameter (host.state, "input_lock");
    ASSERT_TRUE (lock.isAttached());

    host.automate ("input_lock", 1.0f);
    EXPECT_TRUE (lock.getToggleButton().getToggleState());

    Window window (lock);
    // The toggle is on here, so the click turns it off and the attachment has to write 0 back to
    // the parameter.
    window.click ({ 15.0f, 15.0f });
    EXPECT_FALSE (lock.getToggleButton().getToggleState());
    EXPECT_EQ (host.value ("input_lock"), 0.0f);

    // A second attachment replaces the first: the toggle follows the new parameter only.
    lock.attachToParameter (host.state, "multiband");
    // The click left input_lock at 0, so this is a real change, which a surviving first attachment
    // would show on the toggle.
    host.automate ("input_lock", 1.0f);
    EXPECT_FALSE (lock.getToggleButton().getToggleState());
    host.automate ("multiband", 1.0f);
    EXPECT_TRUE (lock.getToggleButton().getToggleState());
}

// Guards against a null parameter reaching the framework attachment for an unknown id.
TEST_F (LockButtonTest, UnknownParameterIdAttachesNothing)
{
    ParameterHost host;
    LockButtonComponent lock;
    lock.attachToParameter (host.state, "input_lock");
    // The valid binding comes first so that a failed attach can be told apart from one that keeps
    // the earlier parameter.
    lock.attachToParameter (host.state, "no_such_parameter");
    EXPECT_FALSE (lock.isAttached());

    host.automate ("input_lock", 1.0f);
    EXPECT_FALSE (lock.getToggleButton().getToggleState()) << "the earlier binding is gone too";
}

class ArrowButtonTest : public WidgetFixture
{
};

TEST_F (ArrowButtonTest, DirectionFollowsTheToggleUntilSetAndThenOnlyTheStoredDirection)
{
    // Each call builds a new arrow, because std::nullopt must mean that setArrowDirection was
    // never called on it. A direction of 0 is up and 1 is down.
    auto render = [] (bool toggled, std::optional<int> direction)
    {
        ArrowButtonComponent arrow;
        arrow.setSize (30, 30);
        arrow.getToggleButton().setToggleState (toggled, juce::dontSendNotification);
        if (direction)
            arrow.setArrowDirection (*direction);
        return std::pair<bool, juce::Image> (arrow.isPointingUp(), snapshot (arrow));
    };

    const auto [upByToggle, upImage] = render (true, std::nullopt);
    const auto [downByToggle, downImage] = render (false, std::nullopt);
    EXPECT_TRUE (upByToggle);
    EXPECT_FALSE (downByToggle);
    EXPECT_FALSE (sameImage (upImage, downImage));

    // The toggle alone would point up here. Matching the earlier down image shows that the
    // drawing, too, ignores the toggle once a direction is stored.
    const auto [downWhileOn, downWhileOnImage] = render (true, 1);
    EXPECT_FALSE (downWhileOn);
    EXPECT_TRUE (sameImage (downWhileOnImage, downImage));

    const auto [upWhileOff, upWhileOffImage] = render (false, 0);
    EXPECT_TRUE (upWhileOff);
    EXPECT_TRUE (sameImage (upWhileOffImage, upImage));

    // The up arrow's head is in the upper half, the down arrow's in the lower half.
    auto inkIn = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Counts pixels above a quarter of full alpha. The resting arrow has alpha 0x80, so edge
        // pixels that are less than about half covered drop out.
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0x40)
                    ++n;
        return n;
    };
    // Compares the top 12 rows with the bottom 12; the 6 rows between them are left out.
    EXPECT_GT (inkIn (upImage, { 0, 0, 30, 12 }), inkIn (upImage, { 0, 18, 30, 12 }));
    EXPECT_GT (inkIn (downImage, { 0, 18, 30, 12 }), inkIn (downImage, { 0, 0, 30, 12 }));
}

TEST_F (ArrowButtonTest, AlphaRisesOnHover)
{
    EXPECT_EQ (ArrowButtonComponent::ArrowButtonLookAndFeel::colourFor (false).getARGB(), 0x80FFFFFFu);
    EXPECT_EQ (ArrowButtonComponent::ArrowButtonLookAndFeel::colourFor (true).getARGB(), 0xE6FFFFFFu);

    ArrowButtonComponent arrow;
    arrow.setSize (48, 48);
    arrow.setArrowDirection (0);
    EXPECT_TRUE (colourNear (topPixel (snapshot (arrow), opacity), juce::Colour (0x80FFFFFF), 3));
    arrow.getToggleButton().setState (juce::Button::buttonOver);
    EXPECT_TRUE (colourNear (topPixel (snapshot (arrow), opacity), juce::Colour (0xE6FFFFFF), 3));
    EXPECT_EQ (arrow.getToggleButton().getName(), "ArrowToggleButton");
    EXPECT_TRUE (arrow.getTooltip().isEmpty());
}
