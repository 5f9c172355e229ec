/*
 * Drives the waveform's transport toolbar and its peak table directly, without an editor or an
 * audio run. The toolbar tests press buttons by setting their state, advance time by calling
 * tick() by hand at 16 ms a tick, and read the counters that the fixture's callbacks raise. The
 * peak table tests push column levels in dB, set the view those columns are seen through, and
 * compare the three highest values of the short and the long window as numbers or as displayed
 * text. Time in the table is a count of columns, so the column rate must be set before a window
 * means anything.
 */
#include "support/BareProcessor.h"
#include "support/MessagePump.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/waveform/WaveformPeakTableComponent.h"
#include "ui/waveform/WaveformTransportToolbar.h"

#include "../widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A toolbar with counting callbacks, sized as its owners place it. */
struct ToolbarFixture : ::testing::Test
{
    WaveformTransportToolbar bar;
    // One counter per callback, so a test can tell a single act from a repeated one and can see
    // that a neighbouring button stayed silent.
    int back = 0, forward = 0, zoomIn = 0, zoomOut = 0, resets = 0;
    // Keeps each reported pause state in order, since a count alone could not show that the second
    // click reports false.
    std::vector<bool> pauses;

    ToolbarFixture()
    {
        bar.setBounds (0, 0, WaveformTransportToolbar::preferredWidth, WaveformTransportToolbar::preferredHeight);
        bar.onStepBack = [this] { ++back; };
        bar.onStepForward = [this] { ++forward; };
        bar.onZoomIn = [this] { ++zoomIn; };
        bar.onZoomOut = [this] { ++zoomOut; };
        bar.onReset = [this] { ++resets; };
        bar.onPauseToggled = [this] (bool p) { pauses.push_back (p); };
    }

    // Stands in for the timer: no real time passes, so hold and fade lengths are exact numbers of
    // ticks.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            bar.tick();
    }
};
} // namespace

// A hold acts at once on the press, again after 18 ticks (18 x 16 = 288 ms), then every 3 ticks
// (48 ms). The checks at 17 ticks and at 2 ticks into the repeat pin both limits from below, so an
// act that comes one tick early fails as well as one that comes late.
TEST_F (ToolbarFixture, AHeldStepActsOnPressAfter288MsAndEvery48MsThen)
{
    auto& b = bar.getStepBackButton();
    b.setState (juce::Button::buttonDown);
    EXPECT_EQ (back, 1); // 0 ms
    ticks (17);
    EXPECT_EQ (back, 1);
    ticks (1); // 18 ticks of 16 ms: 288 ms
    EXPECT_EQ (back, 2);
    ticks (2);
    EXPECT_EQ (back, 2);
    ticks (1); // 336 ms
    EXPECT_EQ (back, 3);
    // Release must end the repeat: 30 more ticks are 480 ms, long enough for several further steps
    // if the hold were still running.
    b.setState (juce::Button::buttonNormal);
    ticks (30);
    EXPECT_EQ (back, 3);
    EXPECT_FALSE (bar.isHolding());

    // A short click acts once.
    b.setState (juce::Button::buttonDown);
    // 5 ticks are 80 ms, well short of the 288 ms delay, so the press itself is the one act
    // counted here and the total goes from 3 to 4.
    ticks (5);
    // Button-over is the state after a release with the pointer still on the button, and it has to
    // end the hold just as the normal state does.
    b.setState (juce::Button::buttonOver);
    ticks (30);
    EXPECT_EQ (back, 4);
    EXPECT_EQ (forward, 0);
}

TEST_F (ToolbarFixture, DisablingStepForwardEndsItsHoldAtOnce)
{
    auto& f = bar.getStepForwardButton();
    f.setState (juce::Button::buttonDown);
    EXPECT_EQ (forward, 0) << "disabled at first: a press does nothing";
    f.setState (juce::Button::buttonNormal);

    bar.setForwardEnabled (true);
    EXPECT_FLOAT_EQ (f.getAlpha(), 1.0f);
    f.setState (juce::Button::buttonDown);
    // One act on the press and one at 288 ms make the 2 expected below.
    ticks (18);
    EXPECT_EQ (forward, 2);
    // The button is still held down here. Disabling has to cancel the hold itself, or the 40 ticks
    // that follow (640 ms) would go on stepping a view that has nowhere to go.
    bar.setForwardEnabled (false);
    EXPECT_FALSE (bar.isHolding());
    EXPECT_FLOAT_EQ (f.getAlpha(), 0.4f);
    ticks (40);
    EXPECT_EQ (forward, 2);
}

// Alpha falls by 0.12 a tick: 1 - 5 x 0.12 = 0.40 still takes clicks, 1 - 6 x 0.12 = 0.28 no
// longer does. The ninth step would reach -0.08 and is held at exactly 0, which also ends the
// fade.
TEST_F (ToolbarFixture, FadesOutInNineTicksAndRefusesClicksAtOrBelow035)
{
    bar.setHovered (false);
    EXPECT_TRUE (bar.isFading());
    std::vector<float> alphas;
    std::vector<bool> clickable;
    for (int i = 0; i < 9; ++i)
    {
        bar.tick();
        alphas.push_back (bar.getCurrentAlpha());
        bool self = false, children = false;
        bar.getInterceptsMouseClicks (self, children);
        // Both flags are needed: the toolbar's own area and its child buttons have to stop taking
        // clicks together.
        clickable.push_back (self && children);
    }
    EXPECT_NEAR (alphas[4], 0.40f, 1.0e-5f);
    EXPECT_TRUE (clickable[4]);
    EXPECT_NEAR (alphas[5], 0.28f, 1.0e-5f);
    EXPECT_FALSE (clickable[5]);
    EXPECT_NEAR (alphas[7], 0.04f, 1.0e-5f);
    EXPECT_EQ (alphas[8], 0.0f);
    EXPECT_FLOAT_EQ (bar.getAlpha(), 0.0f);
    EXPECT_FALSE (bar.isFading());

    // Fading in takes the same nine ticks and ends at exactly 1, with clicks accepted again.
    bar.setHovered (true);
    ticks (9);
    EXPECT_EQ (bar.getCurrentAlpha(), 1.0f);
    bool self = false, children = false;
    bar.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self && children);
}

TEST_F (ToolbarFixture, PauseFlipsItsIconAndTellsTheOwnerAndTheOtherButtonsCallTheirs)
{
    const auto pauseIcon = bar.getPauseButton().getIconSvg();
    // Pause is clicked twice, so its icon must be back where it started. Reset comes last because
    // its callback is the one waited for.
    for (auto* b : { &bar.getPauseButton(), &bar.getPauseButton(), &bar.getZoomInButton(), &bar.getZoomOutButton(), &bar.getResetButton() })
        b->triggerClick();
    // triggerClick() only posts a message, so nothing has happened until the message loop runs;
    // once the last click has arrived, the earlier ones have too.
    ASSERT_TRUE (TestHelpers::pumpMessagesUntil ([&] { return resets == 1; }));
    EXPECT_EQ (pauses, (std::vector<bool> { true, false }));
    EXPECT_EQ (bar.getPauseButton().getIconSvg(), pauseIcon);
    EXPECT_EQ (zoomIn, 1);
    EXPECT_EQ (zoomOut, 1);

    bar.setPaused (true);
    EXPECT_NE (bar.getPauseButton().getIconSvg(), pauseIcon);
    EXPECT_FALSE (bar.getPauseButton().getToggleState()) << "the buttons never toggle";

    // Buttons are 26 px wide with 3 px between them (7 + 26 + 3 = 36) and 10 px between the two
    // groups of three (65 + 26 + 10 = 101). Zoom out stands left of zoom in.
    const int xs[] = { 7, 36, 65, 101, 130, 159 };
    ToggleIconButtonComponent* buttons[] = { &bar.getStepBackButton(), &bar.getPauseButton(), &bar.getStepForwardButton(), &bar.getZoomOutButton(), &bar.getZoomInButton(), &bar.getResetButton() };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (buttons[i]->getBounds(), juce::Rectangle<int> (xs[i], 6, 26, 26));
}

namespace
{
struct PeakTableFixture : ::testing::Test
{
    // The order of these members matters: the tree refers to the processor, and the table may
    // refer to the tree, so each is destroyed before what it depends on.
    BareProcessor owner;
    juce::AudioProcessorValueTreeState tree { owner, nullptr, "Parameters", makeLayout() };
    WaveformPeakTableComponent table;

    PeakTableFixture()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        table.setBounds (0, 0, 1000, 320);
        table.setTransportView (1.0, false, 0.0, 10.0); // 10 columns a second, 1 s window
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "current_language", 1 }, "language", 0, 6, 0));
        return layout;
    }

    // Turns the three places into the strings shown, so an empty place can be compared as "-".
    std::vector<juce::String> texts (const std::array<float, 3>& places)
    {
        return { WaveformPeakTableComponent::placeText (places[0]), WaveformPeakTableComponent::placeText (places[1]), WaveformPeakTableComponent::placeText (places[2]) };
    }

    void push (std::initializer_list<float> values)
    {
        for (auto v : values)
            table.pushColumn (v);
    }
};

using Texts = std::vector<juce::String>;
} // namespace

// Places show linear gain: 0 dB is 1.000, -6 dB is 0.501, -20 dB is 0.100. Equal columns are not
// merged, so two at -6 dB take two places, and a third pushes -20 dB out.
TEST_F (PeakTableFixture, EmptyThenOneColumnThenEqualValuesFillThePlacesInTurn)
{
    EXPECT_EQ (texts (table.selectPeaks().shortTerm), (Texts { "-", "-", "-" }));
    EXPECT_EQ (texts (table.selectPeaks().longTerm), (Texts { "-", "-", "-" }));

    push ({ 0.0f });
    EXPECT_EQ (texts (table.selectPeaks().shortTerm), (Texts { "1.000", "-", "-" }));
    EXPECT_EQ (texts (table.selectPeaks().longTerm), (Texts { "1.000", "-", "-" }));

    table.resetPeaks();
    push ({ -6.0f, -20.0f, -6.0f });
    EXPECT_EQ (texts (table.selectPeaks().shortTerm), (Texts { "0.501", "0.501", "0.100" }));
    push ({ -6.0f });
    EXPECT_EQ (texts (table.selectPeaks().shortTerm), (Texts { "0.501", "0.501", "0.501" }));
    push ({ -120.0f });
    EXPECT_EQ (WaveformPeakTableComponent::placeText (-120.0f), "0.000");
}

TEST_F (PeakTableFixture, ShortLongAndScrolledWindowsAgainstBruteForce)
{
    // 10 columns a second; the long window is 3 s (30 columns), the short one 1 s (10).
    table.setTransportView (3.0, false, 0.0, 10.0);
    std::vector<float> all;
    juce::Random random (99);
    // Across the ring's wrap, with a count beyond 32 bits' worth of nothing in particular.
    for (int i = 0; i < WaveformPeakTableComponent::capacity + 500; ++i)
    {
        all.push_back (-40.0f + 40.0f * random.nextFloat());
        table.pushColumn (all.back());
    }

    // The expected answer the slow way: copy the window that ends endOffset columns before the
    // newest, sort it from high to low and take the first three. The length must be at least 3.
    auto brute = [&] (size_t length, size_t endOffset)
    {
        std::vector<float> window (all.end() - (long) (endOffset + length), all.end() - (long) endOffset);
        std::sort (window.begin(), window.end(), std::greater<float>());
        return std::array<float, 3> { window[0], window[1], window[2] };
    };

    EXPECT_EQ (table.selectPeaks().shortTerm, brute (10, 0));
    EXPECT_EQ (table.selectPeaks().longTerm, brute (30, 0));

    // Paused 2.3 s back: the long row follows the view, the short row stays at the newest second.
    table.setTransportView (3.0, true, 2.3, 10.0);
    // 2.3 s at 10 columns a second is 23 columns, so the long window covers the 30 columns that
    // end 23 before the newest.
    EXPECT_EQ (table.selectPeaks().longTerm, brute (30, 23));
    EXPECT_EQ (table.selectPeaks().shortTerm, brute (10, 0));
    // Live again: the offset no longer counts.
    table.setTransportView (3.0, false, 2.3, 10.0);
    EXPECT_EQ (table.selectPeaks().longTerm, brute (30, 0));
}

// The window is held between 0.5 s and 60 s. A rate of 0 would leave seconds without a length in
// columns, so the 10 set by the fixture stays in force.
TEST_F (PeakTableFixture, ViewArgumentsAreKeptInRange)
{
    table.setTransportView (100.0, false, -3.0, 0.0);
    EXPECT_EQ (table.getWindowSeconds(), 60.0);
    EXPECT_EQ (table.getColumnsPerSecond(), 10.0) << "0 columns a second keeps the previous value";
    table.setTransportView (0.1, false, 0.0, 93.75);
    EXPECT_EQ (table.getWindowSeconds(), 0.5);
    EXPECT_EQ (table.getColumnsPerSecond(), 93.75);
}

TEST_F (PeakTableFixture, FoldsOnlyFromItsToggleAndFoldsByItselfWhenNarrow)
{
    push ({ -3.0f, -1.0f });
    table.setBounds (0, 0, 1000, 320);
    auto image = table.createComponentSnapshot (table.getLocalBounds());
    ASSERT_FALSE (table.showsTab());
    EXPECT_FALSE (table.usesCompactLayout());
    const auto toggle = table.getToggleArea();
    EXPECT_EQ (toggle.getY(), 44);
    EXPECT_EQ (toggle.getWidth(), 14);
    EXPECT_FALSE (table.hitTest (500, 200)) << "the plot behind takes clicks outside the toggle";
    // A rectangle's right edge lies one pixel outside it, so this is the first column of pixels
    // past the toggle.
    EXPECT_FALSE (table.hitTest (toggle.getRight(), toggle.getY()));
    EXPECT_TRUE (table.hitTest (toggle.getX(), toggle.getY()));
    WidgetTest::savePng (image, "peak-table-card", "waveform");

    // A real click on "<" folds it; the tab then folds back.
    table.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), toggle.getCentre().toFloat(), {}, 1.0f, 0, 0, 0, 0, &table, &table,
        juce::Time::getCurrentTime(), toggle.getCentre().toFloat(), juce::Time::getCurrentTime(), 1, false));
    image = table.createComponentSnapshot (table.getLocalBounds());
    EXPECT_TRUE (table.isCollapsed());
    EXPECT_EQ (table.getToggleArea(), juce::Rectangle<int> (65, 40, 22, 42));
    WidgetTest::savePng (image, "peak-table-tab", "waveform");

    // A reset unfolds the card and also drops its peaks, hence the new push.
    table.resetPeaks();
    EXPECT_FALSE (table.isCollapsed());
    push ({ -3.0f, -1.0f });

    // Narrow hosts: compact labels first, then the tab without the folded flag.
    table.setBounds (0, 0, 300, 320);
    EXPECT_TRUE (table.usesCompactLayout());
    EXPECT_EQ (table.getShortLabel(), "Short");
    table.setBounds (0, 0, 186, 320);
    // At this width the tab comes from the lack of room alone; the folded flag stays false, so it
    // keeps recording the user's choice.
    EXPECT_TRUE (table.showsTab());
    EXPECT_FALSE (table.isCollapsed());
}

TEST_F (PeakTableFixture, TextsFollowTheLanguageParameter)
{
    table.setParameterTree (&tree);
    EXPECT_EQ (table.getTitleText(), "Peaks");
    auto* language = tree.getParameter ("current_language");
    // Parameters take normalised values: language 4 in the range 0 to 6 is sent as 4/6.
    language->setValueNotifyingHost (language->convertTo0to1 (4.0f));
    table.localeChanged();
    EXPECT_EQ (table.getTitleText(), "Spitzen");
    EXPECT_EQ (table.getLongLabel(), "Langzeit-Spitzen");
    table.setParameterTree (nullptr);
    EXPECT_EQ (table.getTitleText(), "Peaks");
}
