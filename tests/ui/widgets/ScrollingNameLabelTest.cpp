/*
 * Checks a label that stands still when its text fits and scrolls it when it does not. Text, font,
 * insets and bounds decide whether the marquee is active; an active marquee runs its timer only
 * while the label is showing. Motion is tested by calling the timer callback by hand inside a
 * window, which makes each tick exact. The other cases cover reuse as a list cell, mouse clicks,
 * the sources of the text colour and a bound value.
 */
#include "WidgetTestSupport.h"

#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeColours.h"

#include "ui/foundation/widgets/ScrollingNameLabel.h"

#include <cmath>

using namespace WidgetTest;

namespace
{
class ScrollingNameLabelTest : public WidgetFixture
{
};

// Shared by the labels and by the measuring function, so a width worked out here is the width the
// label sees.
const juce::Font cellFont (14.0f);

// Rounds up to whole pixels, as the label's own text width does; otherwise the exact-fit cases
// would be off by one.
int widthOf (const juce::String& text)
{
    return (int) std::ceil (cellFont.getStringWidthFloat (text));
}

/** A label sized so that a text of textWidth px fits exactly, or misses by extra px. */
struct ShownLabel
{
    explicit ShownLabel (const juce::String& text, int areaWidth)
    {
        host.setSize (400, 40);
        host.addAndMakeVisible (label);
        label.setFont (cellFont);
        label.setText (text);
        label.setBounds (0, 0, areaWidth, 20);
    }

    // The label is declared after its host and so is destroyed first, while the parent still
    // exists.
    juce::Component host;
    ScrollingNameLabel label;
};
} // namespace

TEST_F (ScrollingNameLabelTest, ScrollsOnlyWhenWiderThanItsTextArea)
{
    const juce::String name ("Vocal Bus Glue");
    const auto w = widthOf (name);

    ShownLabel exact (name, w);
    EXPECT_EQ (exact.label.getMarquee().textWidth, w);
    EXPECT_FALSE (exact.label.getMarquee().active) << "as wide as the area: still";

    ShownLabel wider (name, w - 1);
    EXPECT_TRUE (wider.label.getMarquee().active) << "one pixel wider: scrolls";

    // Cell insets of 10 and 10: a 100 px cell scrolls names wider than 80 px.
    juce::Component cell;
    // With no existing component a new label is made, and the caller owns it.
    auto* fits = ScrollingNameLabel::getOrCreateForCell (nullptr, "Short", cellFont, {}, juce::Justification::centredLeft);
    std::unique_ptr<juce::Component> owner (fits);
    fits->setBounds (0, 0, 100, 20);
    EXPECT_EQ (fits->getTextArea(), juce::Rectangle<int> (10, 0, 80, 20));

    juce::String longName ("M");
    // Grows the name until it first exceeds 80 px. One letter fewer is then the longest version
    // that fits, so both sides of the limit are tested whatever the font's real widths are.
    while (widthOf (longName) <= 80)
        longName << "m";
    fits->setText (longName.dropLastCharacters (1));
    EXPECT_FALSE (fits->getMarquee().active) << widthOf (longName.dropLastCharacters (1));
    fits->setText (longName);
    EXPECT_TRUE (fits->getMarquee().active) << widthOf (longName);

    // Insets wider than the label leave no area and nothing scrolls.
    fits->setTextInsets (60, 60);
    EXPECT_EQ (fits->getTextArea().getWidth(), 0);
    EXPECT_FALSE (fits->getMarquee().active);
}

TEST_F (ScrollingNameLabelTest, MarqueeStepsOncePerTickWithItsPauseAndStopsWhenHidden)
{
    juce::Component host;
    host.setSize (200, 20);
    ScrollingNameLabel label;
    label.setFont (cellFont);
    label.setText ("A preset name far too long for its cell");
    label.setBounds (0, 0, 120, 20);
    host.addAndMakeVisible (label);
    // The timer needs a label that is really showing, so the host is put in a window before
    // anything is checked.
    Window window (host);

    ASSERT_TRUE (label.getMarquee().active);
    ASSERT_TRUE (label.isTimerRunning());
    // A tick every 33 ms makes the pause of 30 ticks last about one second.
    EXPECT_EQ (label.getTimerInterval(), 33);

    // A new pass from here on, its ticks driven by hand.
    label.setText ("Fits");
    label.setText ("A preset name far too long for its cell");
    // Real ticks would mix with the calls below and make the offsets unpredictable.
    label.stopTimer();
    ASSERT_EQ (label.getMarquee().pauseFrames, 30);

    const auto textWidth = label.getMarquee().textWidth;

    for (int i = 0; i < 30; ++i)
    {
        label.timerCallback();
        ASSERT_FLOAT_EQ (label.getMarquee().offset, 0.0f) << "pause tick " << i;
    }

    // One pixel per tick. For a text 200 px wide the offset runs from 1 to 259 here, and the next
    // tick, which would reach 260, sets it back to 0.
    for (int i = 1; i < textWidth + 60; ++i)
    {
        label.timerCallback();
        ASSERT_FLOAT_EQ (label.getMarquee().offset, (float) i);
    }

    label.timerCallback();
    EXPECT_FLOAT_EQ (label.getMarquee().offset, 0.0f) << "jumps back after the text and its 60 px gap";
    EXPECT_EQ (label.getMarquee().pauseFrames, 30) << "and stands for 30 ticks again";

    // Hidden, removed, or given a text that fits: the timer stops.
    label.setVisible (false);
    EXPECT_FALSE (label.isTimerRunning());
    // The text is still too long, so becoming visible is enough to start the timer again.
    label.setVisible (true);
    EXPECT_TRUE (label.isTimerRunning());
    // A label without a parent is not showing, even though its own visible flag is still set.
    host.removeChildComponent (&label);
    EXPECT_FALSE (label.isTimerRunning());
    host.addAndMakeVisible (label);
    EXPECT_TRUE (label.isTimerRunning());
    label.setText ("Fits");
    EXPECT_FALSE (label.isTimerRunning());
    EXPECT_FALSE (label.getMarquee().active);

    // An empty text draws nothing and never starts the timer.
    label.setText ({});
    EXPECT_FALSE (label.isTimerRunning());
    // Painting must not start the timer either, so it is checked again after the snapshot.
    const auto image = snapshot (label);
    EXPECT_EQ (countPixels (image, [] (juce::Colour c)
                   { return c.getAlpha() > 0; }),
        0);
    EXPECT_FALSE (label.isTimerRunning());
}

TEST_F (ScrollingNameLabelTest, DrawsStillTextByItsJustificationAndScrollingTextFromTheLeft)
{
    // The bounding box of clearly painted pixels. Alpha above 100 leaves out the faint smoothing
    // at the edges of letters.
    auto inkBounds = [] (ScrollingNameLabel& label)
    { return boundsOf (snapshot (label), [] (juce::Colour c)
          { return c.getAlpha() > 100; }); };

    ScrollingNameLabel label;
    label.setFont (cellFont);
    label.setText ("Name");
    label.setSize (200, 20);
    label.setJustification (juce::Justification::centredRight);
    const auto right = inkBounds (label);
    EXPECT_GT (right.getX(), 150);
    EXPECT_GE (right.getRight(), 196);

    // A scrolling text keeps the flags for later but is drawn from the area's left edge.
    label.setText ("A preset name far too long for a cell of this width, really");
    ASSERT_TRUE (label.getMarquee().active);
    // Set while scrolling, when it has no visible effect; the shorter text set afterwards shows
    // that it was kept.
    label.setJustification (juce::Justification::centred);
    EXPECT_EQ (label.getJustification(), juce::Justification::centred);
    EXPECT_LE (inkBounds (label).getX(), 2);
    label.setText ("Name");
    const auto centred = inkBounds (label);
    // The middle of a 200 px label is x 100; the 2 px allow for the side spacing of the letters.
    EXPECT_NEAR (centred.getCentreX(), 100, 2);
}

TEST_F (ScrollingNameLabelTest, CellReuseKeepsTheObjectAndItsPass)
{
    // A SafePointer turns null when its component is deleted, so the deletion can be checked
    // without touching freed memory.
    juce::Component::SafePointer<juce::Component> other (new juce::Label());
    auto* label = ScrollingNameLabel::getOrCreateForCell (other.getComponent(), "Bass Master", cellFont, {}, juce::Justification::centredLeft);
    std::unique_ptr<juce::Component> owner (label);
    EXPECT_EQ (other.getComponent(), nullptr) << "a component of another class is deleted";
    EXPECT_EQ (label->getText(), "Bass Master");
    EXPECT_EQ (label->getFont(), cellFont);
    EXPECT_EQ (label->getTextArea().getX(), 10);

    // With insets of 10 on each side, 60 px leave a text area of 40, too narrow for the name.
    label->setSize (60, 20);
    ASSERT_TRUE (label->getMarquee().active);
    // Forty calls are ten more than the pause, so a pass that counted them would have moved by
    // now.
    for (int i = 0; i < 40; ++i)
        label->timerCallback(); // not showing: the callback stops instead of moving
    EXPECT_FLOAT_EQ (label->getMarquee().offset, 0.0f);

    // Drive it as shown, then refresh the cell with the same contents.
    juce::Component host;
    host.setSize (60, 20);
    host.addAndMakeVisible (*label);
    Window window (host);
    // Thirty-five calls outlast the pause of 30 ticks, so the text is part of the way through when
    // the cell is refreshed.
    for (int i = 0; i < 35; ++i)
        label->timerCallback();
    const auto offset = label->getMarquee().offset;
    ASSERT_GT (offset, 0.0f);

    // A list may refresh its cells often. Starting the pass anew each time would keep a long name
    // standing in its pause.
    auto* again = ScrollingNameLabel::getOrCreateForCell (label, "Bass Master", cellFont, {}, juce::Justification::centredLeft);
    EXPECT_EQ (again, label);
    EXPECT_FLOAT_EQ (label->getMarquee().offset, offset) << "nothing changed, so the pass goes on";
    // The host only displays the label; the unique_ptr above owns it.
    host.removeChildComponent (label);
}

TEST_F (ScrollingNameLabelTest, ClicksReachTheRowUnderneath)
{
    juce::Component row;
    row.setSize (200, 24);
    row.setVisible (true);
    ScrollingNameLabel label;
    label.setText ("Preset");
    label.setBounds (row.getLocalBounds());
    row.addAndMakeVisible (label);

    // The label covers the whole row, yet the hit test returns the row, so selecting and
    // double-clicking keep working in a list.
    EXPECT_EQ (row.getComponentAt (50, 12), &row);
    EXPECT_FALSE (label.getWantsKeyboardFocus());
}

TEST_F (ScrollingNameLabelTest, ColourFromProviderFixedColourOrTheThemeWalk)
{
    juce::Component root;
    ScrollingNameLabel provided, fixed, remapped;
    for (auto* l : { &provided, &fixed, &remapped })
        root.addAndMakeVisible (*l);

    auto asked = 0;
    provided.setTextColourProvider ([&]
        { ++asked; return Theme::Colours::accentPrimary.get(); });
    // The provider is called as soon as it is set, so the colour is right before any theme change.
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (provided.getTextColour(), Theme::Colours::accentPrimary.get());

    fixed.setTextColourProvider ([]
        { return juce::Colours::red; });
    // The later call wins: the fixed colour replaces the provider set just above.
    fixed.setTextColour (juce::Colour (0xFF123456));

    auto& manager = Theme::ThemeManager::getInstance();
    // Registration lets the theme change reach this tree. The manager outlives the local root, so
    // it is unregistered again straight after.
    manager.registerComponent (&root);
    Theme::applyThemeSeeds ({}, Theme::makeFactoryThemeSeeds (brightFactoryTheme), nullptr);
    manager.unregisterComponent (&root);

    EXPECT_EQ (asked, 2) << "asked again by the theme refresh";
    EXPECT_EQ (provided.getTextColour(), Theme::Colours::accentPrimary.get());
    EXPECT_EQ (fixed.getTextColour(), juce::Colour (0xFF123456)) << "a fixed colour drops the provider";
    // If the new text colour were still white, the next check would pass without any swap having
    // taken place.
    ASSERT_NE (Theme::Colours::textPrimary.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (remapped.getTextColour(), Theme::Colours::textPrimary.get()) << "the walk swaps the old text colour for the new";
}

TEST_F (ScrollingNameLabelTest, FollowsABoundValueThroughItsFormatter)
{
    juce::Value name ("first");
    {
        ScrollingNameLabel label;
        // The formatter runs at once on the current value and again on later changes; the value
        // itself keeps its original case.
        label.bindToValue (name, [] (const juce::String& s)
            { return s.toUpperCase(); });
        EXPECT_EQ (label.getText(), "FIRST");

        name = "second";
        // juce::Value tells its listeners through a posted message, so the text follows only after
        // messages have run.
        pump (20);
        EXPECT_EQ (label.getText(), "SECOND");
    }

    // Changing the value after the label is gone would call into a destroyed object if the label
    // had stayed registered; running the messages brings that out.
    name = "after the label"; // its listener went with it
    pump (20);
}
