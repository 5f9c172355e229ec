/*
 * Exercises a wide pill that holds several press targets: a leading button, up and down arrows, a
 * text area and a row of slots. PresetBar turns them all on and logs their callbacks as strings,
 * so a test can click a point and compare the log with the separate count of clicks on the pill.
 * Painting lays out the zones, so a snapshot has to come before bounds are read or a zone is
 * clicked. Further tests cover deletion of the bar from its own callback, quiet setters, slot
 * letters, opacity, the scrolling of long names and, with pointer input, hover and tooltips.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/HorizontalButtonWDualToggle.h"

#include <vector>

using namespace WidgetTest;

namespace
{
using Bar = HorizontalButtonWDualToggle;

/** The preset bar as the top bar sets it up: every zone and the slot row on a 300 px bar. */
struct PresetBar
{
    Bar bar { "Mastering Bus" };
    // Callbacks in the order they arrive, as a source and a number: "up 1" is the up arrow
    // switched on, "slot 3" the slot with enum value 3.
    std::vector<juce::String> calls;
    // Clicks on the pill itself, kept out of the log so that a zone press leaking through to the
    // pill shows up here.
    int clicks = 0;

    // The callbacks capture this, so the struct must stay at the address where it was built.
    explicit PresetBar (int width = 300)
    {
        bar.setSize (width, 34);
        bar.setLeadingToggleEnabled (true);
        bar.setUpToggleEnabled (true);
        bar.setDownToggleEnabled (true);
        bar.setSlotRowEnabled (true);
        bar.onLeadingToggle = [this] (bool on)
        { calls.push_back ("leading " + juce::String ((int) on)); };
        bar.onUpToggle = [this] (bool on)
        { calls.push_back ("up " + juce::String ((int) on)); };
        bar.onDownToggle = [this] (bool on)
        { calls.push_back ("down " + juce::String ((int) on)); };
        bar.onSlotAction = [this] (Bar::ProductStateActionButton slot)
        { calls.push_back ("slot " + juce::String ((int) slot)); };
        bar.onClick = [this]
        { ++clicks; };
        snapshot (bar); // zones and slots are laid out by every paint
    }
};
} // namespace

class HorizontalButtonWDualToggleTest : public WidgetFixture
{
};

TEST_F (HorizontalButtonWDualToggleTest, LayoutOfZonesSlotsAndTextArea)
{
    PresetBar p;
    // Heights are centred on the 34 px bar: (34 - 20) / 2 = 7 and (34 - 24) / 2 = 5. The zones
    // touch, 4 + 20 = 24 and 24 + 16 = 40, and end at 56; the text starts 5 px later at 61.
    EXPECT_EQ (p.bar.getZoneBounds (Bar::leadingZone), juce::Rectangle<float> (4.0f, 7.0f, 20.0f, 20.0f));
    EXPECT_EQ (p.bar.getZoneBounds (Bar::upZone), juce::Rectangle<float> (24.0f, 5.0f, 16.0f, 24.0f));
    EXPECT_EQ (p.bar.getZoneBounds (Bar::downZone), juce::Rectangle<float> (40.0f, 5.0f, 16.0f, 24.0f));

    // The text runs from x 61 to the left edge of slot A, 126 px from the right edge.
    EXPECT_EQ (p.bar.getTextArea(), juce::Rectangle<int> (61, 0, 300 - 126 - 61, 34));
    EXPECT_EQ (p.bar.getSlotBounds (Bar::SlotA).getX(), 300.0f - 126.0f);

    // A to D touch; copy, undo and redo stand 3 px apart and copy 3 px from D.
    EXPECT_EQ (p.bar.getSlotBounds (Bar::SlotB).getX(), p.bar.getSlotBounds (Bar::SlotA).getRight());
    EXPECT_EQ (p.bar.getSlotBounds (Bar::Copy).getX(), p.bar.getSlotBounds (Bar::SlotD).getRight() + 3.0f);
    // Redo ends 5 px from the right edge. With slot A starting at 174 the row spans 121 px, gaps
    // included.
    EXPECT_EQ (p.bar.getSlotBounds (Bar::Redo).getRight(), 295.0f);

    // Only one arrow: it moves the text area 21 px.
    Bar single ("X");
    single.setSize (300, 34);
    single.setDownToggleEnabled (true);
    snapshot (single);
    // With no leading button or up arrow the down arrow moves up to x 4. It ends at 20, so the
    // text starts at 25, and without a slot row the text runs on to 295.
    EXPECT_EQ (single.getZoneBounds (Bar::downZone), juce::Rectangle<float> (4.0f, 5.0f, 16.0f, 24.0f));
    EXPECT_EQ (single.getTextArea().getX(), 25);
    EXPECT_EQ (single.getTextArea().getRight(), 295);
}

TEST_F (HorizontalButtonWDualToggleTest, ZonePressesReportAndNeverPressThePill)
{
    PresetBar p;
    Window window (p.bar);

    // x 32 is the middle of the up zone, which spans 24 to 40.
    window.click ({ 32.0f, 17.0f });
    // Comparing the whole log, not just its last entry, shows that one press made exactly one
    // call.
    EXPECT_EQ (p.calls, std::vector<juce::String> { "up 1" });
    EXPECT_EQ (p.clicks, 0);
    EXPECT_FALSE (p.bar.getToggleState());

    window.click ({ 32.0f, 17.0f });
    EXPECT_EQ (p.calls.back(), "up 0") << "flips back unless the owner resets it";

    window.click ({ 12.0f, 17.0f });
    EXPECT_EQ (p.calls.back(), "leading 1");
    window.click ({ 48.0f, 17.0f });
    EXPECT_EQ (p.calls.back(), "down 1");

    // Slot D: the action, no state change.
    p.calls.clear();
    // The log holds enum values: slot D is 3 and Redo is 6.
    const auto d = p.bar.getSlotBounds (Bar::SlotD).getCentre();
    window.click (d);
    EXPECT_EQ (p.calls, std::vector<juce::String> { "slot 3" });
    window.click (p.bar.getSlotBounds (Bar::Redo).getCentre());
    EXPECT_EQ (p.calls.back(), "slot 6");
    // -1 stands for no selection: a press on a slot reports the action and leaves the selection
    // alone until setSelectedSlot is called.
    EXPECT_EQ (p.bar.getSelectedSlot(), -1) << "the owner selects";
    EXPECT_EQ (p.clicks, 0);

    // Left of the menu button and on the text: the pill.
    window.click ({ 2.0f, 17.0f });
    EXPECT_EQ (p.clicks, 1);
    window.click ({ 100.0f, 17.0f });
    EXPECT_EQ (p.clicks, 2);
    // The two slot entries logged since the clear are still the whole log; the clicks on the pill
    // added none.
    EXPECT_EQ (p.calls.size(), 2u);
}

TEST_F (HorizontalButtonWDualToggleTest, AnOwnerMayDeleteTheBarFromAZoneCallback)
{
    // Guards against the bar repainting itself after a zone's callback: an owner that took the
    // bar away there left it touching freed memory.
    auto* bar = new HorizontalButtonWDualToggle ("PRESET");
    bar->setSize (300, 34);
    bar->setUpToggleEnabled (true);
    snapshot (*bar);
    // std::exchange sets the outer pointer to null before the delete runs, so the null check after
    // the click proves that the callback ran and the bar is gone.
    bar->onUpToggle = [&bar] (bool)
    { delete std::exchange (bar, nullptr); };

    // The window outlives the bar here, so it is also torn down after its content has been
    // deleted.
    Window window (*bar);
    // With the up arrow as the sole zone it sits at the left end of the bar, so x 10 hits it.
    window.click ({ 10.0f, 17.0f });
    EXPECT_EQ (bar, nullptr);

    auto* quiet = new HorizontalButtonWDualToggle ("PRESET");
    quiet->onDownToggle = [&quiet] (bool)
    { delete std::exchange (quiet, nullptr); };
    // The same deletion through the setter, with no mouse or window involved. The notification is
    // synchronous, so the bar disappears inside the call.
    quiet->setDownToggleOn (true, juce::sendNotificationSync);
    EXPECT_EQ (quiet, nullptr);
}

TEST_F (HorizontalButtonWDualToggleTest, QuietSettersAndIgnoredIndexes)
{
    PresetBar p;
    // Turned on quietly, so the notifying call that follows sets a value the zone already has and
    // must report nothing.
    p.bar.setUpToggleOn (true, juce::dontSendNotification);
    EXPECT_TRUE (p.bar.isZoneOn (Bar::upZone));
    EXPECT_TRUE (p.calls.empty());
    p.bar.setUpToggleOn (true, juce::sendNotification);
    EXPECT_TRUE (p.calls.empty()) << "unchanged";
    p.bar.setLeadingToggleOn (true, juce::sendNotification);
    EXPECT_EQ (p.calls, std::vector<juce::String> { "leading 1" });

    // Index 4 lies past the lettered slots A to D (0 to 3), so the request is ignored.
    p.bar.setSlotFilled (4, true);
    EXPECT_FALSE (p.bar.isSlotFilled (4));
    p.bar.setSlotFilled (2, true);
    EXPECT_TRUE (p.bar.isSlotFilled (2));

    // Redo, at 6, is the last slot, so 7 and -1 lie just beyond either end. Both are dropped, and
    // the bar's own tooltip still works afterwards.
    p.bar.setSlotTooltip (7, "out of range");
    p.bar.setSlotTooltip (-1, "out of range");
    p.bar.setTooltip ("Preset");
    EXPECT_EQ (p.bar.getTooltip(), "Preset");
}

TEST_F (HorizontalButtonWDualToggleTest, TextColourDimmingAndSlotLetters)
{
    PresetBar p;
    p.bar.setButtonText ("IIIIIIIIIII");
    p.bar.setFontHeight (24.0f);

    // Walks row 17, the middle of the bar, and keeps the brightest pixel, so the exact place of
    // the letters does not matter. A default Colour is transparent black with brightness 0, so any
    // lit pixel replaces it.
    auto strongestInText = [&]
    {
        const auto image = snapshot (p.bar);
        const auto area = p.bar.getTextArea();
        juce::Colour best;
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, 17); c.getBrightness() > best.getBrightness())
                best = c;
        return best;
    };

    EXPECT_TRUE (colourNear (strongestInText(), juce::Colours::white, 8));
    p.bar.setTextDimmed (true);
    const auto dimmed = strongestInText();
    EXPECT_LT (dimmed.getBrightness(), 0.7f) << dimmed.toDisplayString (true);

    // The selected slot's letter is accent; an empty slot's letter is fainter than a filled one.
    p.bar.setTextDimmed (false);
    // Sets up three kinds of slot to compare: B (index 1) selected, C filled, D left empty.
    p.bar.setSelectedSlot (1);
    p.bar.setSlotFilled (2, true);
    const auto image = snapshot (p.bar);
    auto brightestIn = [&] (juce::Rectangle<float> r)
    { return topPixel (image, brightness, r.toNearestInt()); };

    // The accent is high in blue and low in green. A white letter would pass the blue check and
    // fail the green one.
    const auto selected = brightestIn (p.bar.getSlotBounds (Bar::SlotB));
    EXPECT_GT (selected.getBlue(), 0xE0);
    EXPECT_LT (selected.getGreen(), 0x80) << "accent";
    EXPECT_GT (brightestIn (p.bar.getSlotBounds (Bar::SlotC)).getBrightness(), brightestIn (p.bar.getSlotBounds (Bar::SlotD)).getBrightness());
}

TEST_F (HorizontalButtonWDualToggleTest, OpacityWhenDisabledOrPressed)
{
    PresetBar p;
    p.bar.setEnabled (false);
    EXPECT_NEAR (pixel (snapshot (p.bar), 150, 17).getAlpha(), 128, 3);

    // Pressed (which the framework also draws as hovered): 0.8 of the hovered body.
    p.bar.setEnabled (true);
    p.bar.setState (juce::Button::buttonOver);
    // Measured instead of assumed, because a pressed bar is drawn as hovered too: the expected
    // alpha is 0.8 of whatever the hovered body has.
    const auto hovered = pixel (snapshot (p.bar), 150, 17).getAlpha();
    p.bar.setState (juce::Button::buttonDown);
    EXPECT_NEAR (pixel (snapshot (p.bar), 150, 17).getAlpha(), hovered * 0.8f, 3.0f);
}

TEST_F (HorizontalButtonWDualToggleTest, LongNameScrollsOnlyWhileShowing)
{
    Bar bar ("A Preset Name Far Too Long For The Text Area Of This Bar");
    bar.setSize (300, 34);
    bar.setSlotRowEnabled (true);
    snapshot (bar);
    // A name too wide for the text area makes the marquee active by itself; its timer also needs
    // the bar to be showing.
    EXPECT_TRUE (bar.getMarquee().active);
    EXPECT_FALSE (bar.isTimerRunning()) << "not showing";

    {
        Window window (bar);
        snapshot (bar);
        EXPECT_TRUE (bar.isTimerRunning());
        // 33 ms is about 30 ticks a second, so the 30-tick pause lasts about one second.
        EXPECT_EQ (bar.getTimerInterval(), 33);

        // 30 ticks of pause, then 1 px per tick.
        for (int i = 0; i < 30; ++i)
            bar.timerCallback();
        EXPECT_FLOAT_EQ (bar.getMarquee().offset, 0.0f);
        // Tick 31 is the first after the pause and moves the text by 1 px.
        bar.timerCallback();
        EXPECT_FLOAT_EQ (bar.getMarquee().offset, 1.0f);

        bar.setVisible (false);
        EXPECT_FALSE (bar.isTimerRunning()) << "hidden: stopped";
        bar.setVisible (true);
        EXPECT_TRUE (bar.isTimerRunning());
    }

    // Closing the scope destroyed the window, and the bar left outside it must not keep its timer
    // running.
    EXPECT_FALSE (bar.isTimerRunning()) << "removed from the window";

    Bar shortName ("Short");
    shortName.setSize (300, 34);
    snapshot (shortName);
    EXPECT_FALSE (shortName.getMarquee().active);
}

class HorizontalButtonWDualTogglePointer : public WidgetFixture
{
};

TEST_F (HorizontalButtonWDualTogglePointer, HoverAndTooltipsByZone)
{
    PresetBar p;
    p.bar.setTooltip ("Preset");
    p.bar.setZoneTooltip (Bar::upZone, "Previous preset");
    p.bar.setSlotTooltip (Bar::Copy, "Copy the state");
    Window window (p.bar, Window::Input::pointer);

    window.hover ({ 32.0f, 17.0f });
    EXPECT_EQ (p.bar.getHoveredZone(), (int) Bar::upZone);
    EXPECT_EQ (p.bar.getTooltip(), "Previous preset");

    window.hover (p.bar.getSlotBounds (Bar::Copy).getCentre());
    // Slots share one number range with the zones: a slot's hover id is slotZoneBase plus its enum
    // value.
    EXPECT_EQ (p.bar.getHoveredZone(), Bar::slotZoneBase + Bar::Copy);
    EXPECT_EQ (p.bar.getTooltip(), "Copy the state");

    window.hover ({ 48.0f, 17.0f });
    EXPECT_EQ (p.bar.getHoveredZone(), (int) Bar::downZone);
    EXPECT_EQ (p.bar.getTooltip(), "Preset") << "a zone without a tooltip gives the bar's own";

    // Over a zone the body shows no hover; over the text it does.
    const auto overZone = snapshot (p.bar);
    window.hover ({ 100.0f, 17.0f });
    EXPECT_EQ (p.bar.getHoveredZone(), Bar::noZone);
    const auto overText = snapshot (p.bar);
    EXPECT_NE (overZone.getPixelAt (150, 3), overText.getPixelAt (150, 3));

    window.leave();
    EXPECT_EQ (p.bar.getHoveredZone(), Bar::noZone);
}
