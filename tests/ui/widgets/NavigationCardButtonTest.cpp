/*
 * Tests a navigation card that combines a selection, a separate side toggle and an expanded state
 * which hovering opens after a delay. The first group sets modes, texts and icons directly and
 * checks bounds, tooltips, callbacks and pixels. The pointer group puts the card in a window,
 * moves the pointer and pumps the message loop until the card's timer has acted. Those waits have
 * a time limit, so a card that never reacts fails a check and does not hang the run.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/NavigationCardButton.h"

#include <vector>

using namespace WidgetTest;

namespace
{
using Card = NavigationCardButton;
// Bare path data, not an SVG document; the icon test looks for it inside the icon's SVG text.
const juce::String gridPath ("M3 13h8V3H3v10zm0 8h8v-6H3v6zm10 0h8V11h-8v10zm0-18v6h8V3h-8z");

// A card with texts and heights set, plus a record of what it reports. Both vectors keep the
// callback arguments in call order, so a test can check how often, in which order and with what
// value the card called. The callbacks capture this, so a Column has to stay where it was built.
struct Column
{
    Card card { "graphs" };
    std::vector<bool> toggles, expansions;

    Column (int width = 220, int height = 54)
    {
        card.setSize (width, height);
        card.collapsedHeight = 54;
        card.expandedHeight = 84;
        card.setTexts ("Graphs", "Waveform, spectrum and loudness views", "", "");
        card.onToggleChanged = [this] (bool on)
        { toggles.push_back (on); };
        card.onExpandedChanged = [this] (bool e)
        { expansions.push_back (e); };
    }
};
} // namespace

class NavigationCardButtonTest : public WidgetFixture
{
};

TEST_F (NavigationCardButtonTest, ClickFlipsTheSelectionAndTheSurfaceShowsIt)
{
    Column c;
    EXPECT_EQ (c.card.getButtonText(), "Graphs");
    EXPECT_EQ (c.card.getTooltip(), "Waveform, spectrum and loudness views");
    EXPECT_EQ (c.card.getSurface().getUpperTitle(), "GRAPHS");
    EXPECT_EQ (c.card.getSurface().getBounds(), c.card.getLocalBounds());
    EXPECT_TRUE (c.card.getWantsKeyboardFocus());

    const auto before = snapshot (c.card);
    // Ends up true only if onClick runs after the toggle state has flipped.
    bool seen = false;
    c.card.onClick = [&]
    { seen = c.card.getToggleState(); };

    Window window (c.card);
    // The point (60, 40) is clear of the side toggle, which covers x 188 to 213 and y 5 to 30 at
    // this size.
    window.click ({ 60.0f, 40.0f });
    EXPECT_TRUE (c.card.getToggleState());
    EXPECT_TRUE (seen) << "the owner's listener sees the new state";

    // Selected: the accent bar along the bottom of the surface.
    const auto after = snapshot (c.card);
    // Samples the middle of the width, three rows up from the bottom of the 54 px card.
    EXPECT_NE (before.getPixelAt (110, 51), after.getPixelAt (110, 51));

    window.click ({ 60.0f, 40.0f });
    EXPECT_FALSE (c.card.getToggleState());
}

TEST_F (NavigationCardButtonTest, GeometryOfTheForms)
{
    Column c;
    // With w = 220 the centre is x = 200. Taking half of 25 as 12 gives 200 - 12 = 188 and 17 - 12
    // = 5.
    EXPECT_EQ (c.card.getToggleBounds(), juce::Rectangle<int> (188, 5, 25, 25)) << "25 square centred on (w - 20, 17)";
    EXPECT_EQ (c.card.getSideToggle().getBounds(), c.card.getToggleBounds());
    EXPECT_EQ (c.card.getSideToggle().getIconMode(), ToggleIconButtonComponent::glossy);
    EXPECT_FLOAT_EQ (c.card.getSideToggle().getIconPadding(), 6.0f);
    EXPECT_TRUE (c.card.getSideToggle().isVisible());

    c.card.setMode (Card::compactTile);
    // The compact form centres the toggle across the width: 110 - 12 = 98.
    EXPECT_EQ (c.card.getToggleBounds(), juce::Rectangle<int> (98, 7, 25, 25));

    c.card.setSize (40, 36);
    c.card.setMode (Card::railIcon);
    // The surface gives up 3 px at the top and at the right, while the toggle reaches the
    // component's own corner (22 + 18 = 40) and so overhangs the surface.
    EXPECT_EQ (c.card.getSurface().getBounds(), juce::Rectangle<int> (0, 3, 37, 33));
    EXPECT_EQ (c.card.getToggleBounds(), juce::Rectangle<int> (22, 0, 18, 18)) << "18 square centred on (31, 9)";
    EXPECT_FALSE (c.card.getSideToggle().isVisible()) << "the rail shows its toggle only while hovered";
    EXPECT_FLOAT_EQ (c.card.getSideToggle().getIconPadding(), 4.0f);
    EXPECT_EQ (c.card.getSurface().getContent().railDot, juce::Rectangle<int> (27, 5, 5, 5));

    c.card.setIconSvg (gridPath);
    ASSERT_NE (c.card.getIcon(), nullptr);
    // Centred on the surface and not on the component: half of 37 is 18, less 16 gives x = 2; the
    // y starts from the surface's top at 3.
    EXPECT_EQ (c.card.getIcon()->getBounds(), juce::Rectangle<int> (2, 3 + 16 - 16, 32, 32));
    EXPECT_EQ (c.card.getIcon()->getIconMode(), ToggleIconButtonComponent::bare);
    // Both flags start true, so only the call can make them false. The icon has to let clicks
    // through to the card beneath it.
    bool iconTakesClicks = true, childrenTakeClicks = true;
    c.card.getIcon()->getInterceptsMouseClicks (iconTakesClicks, childrenTakeClicks);
    EXPECT_FALSE (iconTakesClicks || childrenTakeClicks);
    EXPECT_NEAR (c.card.getIcon()->getAlpha(), 0.55f, 0.005f) << "the rail icon dims while its toggle is off";

    // The rail ignores clicks outside its inset content area and the visible toggle.
    EXPECT_FALSE (c.card.hitTest (38, 20));
    // The surface starts at y = 3 and ends at x = 37, so (5, 1) lies above it and (38, 20) beside
    // it, while (5, 20) is inside.
    EXPECT_FALSE (c.card.hitTest (5, 1));
    EXPECT_TRUE (c.card.hitTest (5, 20));
}

TEST_F (NavigationCardButtonTest, SideToggleStateAndNotification)
{
    Column c;
    c.card.setSideToggleState (false, juce::sendNotification);
    EXPECT_TRUE (c.toggles.empty()) << "already off: nothing";

    c.card.setSideToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (c.card.getSideToggle().getToggleState());
    EXPECT_TRUE (c.toggles.empty());

    // The silent switch to on left no entry, so this change back to off is the first one recorded.
    c.card.setSideToggleState (false, juce::sendNotification);
    EXPECT_EQ (c.toggles, std::vector<bool> { false });

    // A click on the side toggle reports to the owner and leaves the selection alone.
    Window window (c.card);
    window.click (c.card.getToggleBounds().getCentre().toFloat());
    EXPECT_EQ (c.toggles, (std::vector<bool> { false, true }));
    EXPECT_FALSE (c.card.getToggleState());
}

TEST_F (NavigationCardButtonTest, ModeChangesAndRailTooltip)
{
    Column c;
    // A new card is already in full mode.
    c.card.setMode (Card::full);
    EXPECT_TRUE (c.expansions.empty()) << "the same mode does nothing";
    EXPECT_TRUE (c.card.isAutoExpand());

    c.card.setMode (Card::condensed);
    EXPECT_FALSE (c.card.isAutoExpand());
    EXPECT_TRUE (c.expansions.empty()) << "not expanded: nothing to report";

    // Rail tooltips: title, toggle word and status.
    Card rail ("split");
    rail.setSize (40, 36);
    rail.setMode (Card::railIcon);
    rail.setTexts ("", "", "", "");
    EXPECT_EQ (rail.getTooltip(), juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 Off"))) << "no title: the text starts with the separator";

    rail.toggleOnText = "An";
    rail.setTexts ("Meters", "", "", "");
    rail.setSideToggleState (true, juce::dontSendNotification);
    // updateSubtitle() follows the assignment so that the tooltip is rebuilt with the new status.
    rail.railStatusText = "Peak -1.2";
    rail.updateSubtitle();
    EXPECT_EQ (rail.getTooltip(), juce::String (juce::CharPointer_UTF8 ("METERS \xc2\xb7 An \xc2\xb7 Peak -1.2")));

    // An inactive card loses only the toggle word, although its side toggle is still on; title and
    // status stay.
    rail.setActive (false);
    EXPECT_EQ (rail.getTooltip(), juce::String (juce::CharPointer_UTF8 ("METERS \xc2\xb7 Peak -1.2")));
}

TEST_F (NavigationCardButtonTest, IconPathsAndTheCompactTitle)
{
    Column c;
    c.card.setMode (Card::compactTile);
    c.card.setActive (false);
    EXPECT_FALSE (c.card.hasIcon());

    c.card.setCardIconSvg (gridPath);
    EXPECT_TRUE (c.card.hasIcon());
    // The same rectangle that the side toggle has in the compact form.
    EXPECT_EQ (c.card.getIcon()->getBounds(), juce::Rectangle<int> (98, 7, 25, 25));
    EXPECT_TRUE (c.card.getIcon()->isVisible());
    EXPECT_TRUE (c.card.getIcon()->getIconSvg().contains (gridPath));

    // An empty path hides the icon but must not delete it, as getIcon() is still dereferenced
    // below.
    c.card.setCardIconSvg ({});
    EXPECT_FALSE (c.card.hasIcon());
    EXPECT_FALSE (c.card.getIcon()->isVisible());
    EXPECT_FALSE (c.card.getSurface().getContent().iconPresent) << "the title takes the full height";
}

TEST_F (NavigationCardButtonTest, DescriptionLinesFollowTheExpandedDisplay)
{
    // The card has its expanded height from the start, yet nothing has expanded it: height alone
    // must not switch the display.
    Column c (220, 84);
    EXPECT_FALSE (c.card.getSurface().getContent().expandedDisplay) << "not expanded";

    // Empty description: only the title is drawn (nothing in the description row).
    Card bare ("x");
    bare.setSize (220, 54);
    bare.setTexts ("Limiter", "", "", "");
    const auto image = snapshot (bare);
    int ink = 0;
    // Scans only the description row, so the bright pixels of the title are not counted.
    for (int y = 32; y < 46; ++y)
        for (int x = 14; x < 200; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                ++ink;
    EXPECT_EQ (ink, 0);

    const auto withText = snapshot (c.card);
    int described = 0;
    for (int y = 32; y < 46; ++y)
        for (int x = 14; x < 200; ++x)
            if (withText.getPixelAt (x, y).getBrightness() > 0.4f)
                ++described;
    EXPECT_GT (described, 20);
}

// Fixture for the tests that move the pointer and depend on real time passing.
class NavigationCardButtonPointer : public WidgetFixture
{
};

TEST_F (NavigationCardButtonPointer, RestingExpandsAfter560AndLeavingCollapsesAfter150)
{
    Column c;
    Window window (c.card, Window::Input::pointer);

    // Times are taken before the pointer moves: hover() and leave() pump the message loop, which
    // on a busy machine overruns and would make the delays look short.
    const auto entered = juce::Time::getMillisecondCounter();
    window.hover ({ 60.0f, 40.0f });
    EXPECT_TRUE (c.card.isHovered());
    EXPECT_FALSE (c.card.isExpanded());

    while (! c.card.isExpanded() && juce::Time::getMillisecondCounter() - entered < 3000)
        pump (10);

    ASSERT_TRUE (c.card.isExpanded());
    // Only the lower bound is strict, because a busy machine may run the timer late. The unsigned
    // subtraction stays right even if the millisecond counter wraps.
    EXPECT_GE (juce::Time::getMillisecondCounter() - entered, 560u) << "not before the delay";
    EXPECT_EQ (c.expansions, std::vector<bool> { true });
    EXPECT_EQ (c.card.getPreferredHeight(), 84);

    // Onto the side toggle: neither a collapse nor a leave.
    window.hover (c.card.getToggleBounds().getCentre().toFloat());
    // Twice the 150 ms collapse delay, so a collapse started by crossing onto the toggle would
    // have happened by now.
    pump (300);
    EXPECT_TRUE (c.card.isExpanded());
    EXPECT_TRUE (c.card.isHovered());

    window.hover ({ 60.0f, 40.0f });
    const auto left = juce::Time::getMillisecondCounter();
    window.leave();
    EXPECT_FALSE (c.card.isHovered());

    while (c.card.isExpanded() && juce::Time::getMillisecondCounter() - left < 3000)
        pump (5);

    EXPECT_FALSE (c.card.isExpanded());
    EXPECT_GE (juce::Time::getMillisecondCounter() - left, 150u);
    EXPECT_EQ (c.expansions, (std::vector<bool> { true, false }));
    // After the collapse nothing is pending, so the timer must not go on running.
    EXPECT_FALSE (c.card.isTimerRunning());
}

TEST_F (NavigationCardButtonPointer, AnOwnerMayDeleteTheCardWhenItCollapses)
{
    // Guards against the card stopping its timer after reporting the collapse: an owner that
    // took the card away in its callback left the timer callback touching freed memory.
    auto* card = new Card ("graphs");
    card->setSize (220, 54);
    card->collapsedHeight = 54;
    card->expandedHeight = 84;
    card->setTexts ("Graphs", "Views", "", "");
    bool idleWhenTold = false;
    card->onExpandedChanged = [&] (bool expanded)
    {
        // The expansion is reported through the same callback and must leave the card alive.
        if (expanded)
            return;

        // Has to be read before the delete, while the card still exists.
        idleWhenTold = ! card->isTimerRunning();
        // The exchange clears the variable before the delete runs, so the wait loop below sees the
        // card gone. It must stay the last statement: deleting the card also destroys the callback
        // that is running.
        delete std::exchange (card, nullptr);
    };

    Window window (*card, Window::Input::pointer);
    const auto entered = juce::Time::getMillisecondCounter();
    window.hover ({ 60.0f, 30.0f });
    while (! card->isExpanded() && juce::Time::getMillisecondCounter() - entered < 3000)
        pump (10);
    ASSERT_TRUE (card->isExpanded());

    const auto left = juce::Time::getMillisecondCounter();
    window.leave();
    while (card != nullptr && juce::Time::getMillisecondCounter() - left < 3000)
        pump (10);

    EXPECT_EQ (card, nullptr);
    EXPECT_TRUE (idleWhenTold);
    // Lets the message loop deliver whatever was still queued when the card went away.
    pump (50);
}

TEST_F (NavigationCardButtonPointer, SwitchingAnExpandedCardToCompactCollapsesIt)
{
    Column c;
    Window window (c.card, Window::Input::pointer);
    window.hover ({ 60.0f, 40.0f });

    // Only limits the wait here, so it may be taken after hover(), unlike in the test that
    // measures the delay.
    const auto entered = juce::Time::getMillisecondCounter();
    while (! c.card.isExpanded() && juce::Time::getMillisecondCounter() - entered < 3000)
        pump (10);
    ASSERT_TRUE (c.card.isExpanded());

    c.card.setMode (Card::compactTile);
    // The mode change collapses at once, without the 150 ms delay, and still reports it to the
    // owner.
    EXPECT_FALSE (c.card.isExpanded());
    EXPECT_EQ (c.expansions, (std::vector<bool> { true, false }));
    window.leave();
}

TEST_F (NavigationCardButtonPointer, RailDotHidesWhileHovered)
{
    Card rail ("meters");
    rail.setSize (40, 36);
    rail.setMode (Card::railIcon);
    rail.setIconSvg (gridPath);
    rail.setTexts ("Meters", "", "", "");
    Window window (rail, Window::Input::pointer);

    EXPECT_FALSE (rail.getSurface().getContent().hovered);
    // Inside the surface but left of the toggle, which begins at x = 22, so it is the card itself
    // that is hovered.
    window.hover ({ 18.0f, 20.0f });
    EXPECT_TRUE (rail.getSurface().getContent().hovered);
    EXPECT_TRUE (rail.getSideToggle().isVisible());
    window.leave();
    // Leaves the card some time to notice the leave before its toggle is checked.
    pump (60);
    EXPECT_FALSE (rail.getSideToggle().isVisible());
}

TEST_F (NavigationCardButtonPointer, HoverCountsAtADesktopScaleOtherThanOne)
{
    // Guards against dividing the pointer position by the desktop scale a second time: with the
    // editor zoomed, the pointer never counted as over a card, which never expanded.
    struct ScaleGuard
    {
        // The scale belongs to the whole desktop, so later tests would inherit it. The guard is
        // declared first and therefore restores it last, after the host and the card are gone.
        ScaleGuard() { juce::Desktop::getInstance().setGlobalScaleFactor (2.0f); }
        ~ScaleGuard() { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }
    } scale;

    Column c;
    juce::Component host;
    host.setOpaque (true);
    host.setBounds (750, 60, 220, 54); // the pointer tests' own part of the screen at scale 2
    host.addAndMakeVisible (c.card);
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);
    pump (30);

    const juce::Point<float> inside (60.0f, 30.0f);
    juce::Desktop::setMousePosition ((inside + host.getScreenPosition().toFloat()).roundToInt());
    // The peer takes unscaled window coordinates, so (60, 30) has to be sent as (120, 60) at scale
    // 2, while setMousePosition above takes the scaled desktop position.
    host.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inside * 2.0f, {}, 1.0f, 0.0f,
        juce::Time::currentTimeMillis());
    pump (30);

    const auto entered = juce::Time::getMillisecondCounter();
    while (! c.card.isExpanded() && juce::Time::getMillisecondCounter() - entered < 2000)
        pump (10);

    EXPECT_TRUE (c.card.isHovered());
    EXPECT_TRUE (c.card.isExpanded());
    EXPECT_EQ (c.expansions, std::vector<bool> { true });

    // Moves the pointer off the card's place before the window goes, so that it does not rest
    // there for the next test.
    juce::Desktop::setMousePosition ({ 0, 0 });
    host.removeFromDesktop();
}
