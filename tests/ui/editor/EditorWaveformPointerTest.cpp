#include "ui/editor/EditorTestSupport.h"

#include "support/PacedAudio.h"
#include "ui/navigation/NavigationPanel.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace EditorTest;

namespace
{
/** A tone with bursts, so the waveform's traces and peaks move. */
std::pair<float, float> burstyTone (double t)
{
    const auto v = (float) ((std::fmod (t, 0.5) < 0.05 ? 0.9 : 0.2) * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t));
    return { v, v };
}

// Moves the display's real pointer: runs one at a time with the other "Pointer" suites.
class EditorWaveformPointer : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        processor->prepareToPlay (48000.0, 512);
        open();
        window = std::make_unique<WidgetTest::Window> (*editor, WidgetTest::Window::Input::pointer);
        // The editor is wider than the pointer tests' corner: at the left edge it stays on the
        // screen, clear of the pen windows.
        window->getHost().setTopLeftPosition (0, 0);
        pump (20);
        audio = std::make_unique<PacedAudio> (*processor, 48000.0, burstyTone, false);
    }

    void TearDown() override
    {
        audio.reset();
        window.reset();
        EditorFixture::TearDown();
    }

    juce::Point<float> centreOf (juce::Component& c) { return editor->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat(); }

    WaveformContainer& panel() { return *full().getWaveformContainer(); }
    int64_t columns() { return panel().getCore().getHistory().getCount(); }
    const WaveformTransport& transport() { return panel().getCore().getTransport(); }

    /** Clicks a control of the panel; the pointer comes back to rest on the panel's plot. */
    void clickOn (juce::Component& c)
    {
        window->click (centreOf (c));
        window->hover (restingPoint());
    }

    juce::Point<float> restingPoint()
    {
        auto& p = panel();
        return editor->getLocalPoint (&p, juce::Point<int> (p.getWidth() / 3, p.getHeight() - 60)).toFloat();
    }

    std::unique_ptr<WidgetTest::Window> window;
    std::unique_ptr<PacedAudio> audio;
};
} // namespace

TEST_F (EditorWaveformPointer, RealClicksOnTheToolbarAndSwitchesDoWhatTheySayWhileAudioRuns)
{
    window->click (centreOf (full().getNavigationPanel()->getCard (NavigationPanel::Card::adaptiveDrive)));
    ASSERT_TRUE (pumpUntil ([&]
        { return full().getWaveformContainer() != nullptr && panel().isShowing(); },
        5000));
    // More than a window of history (233 columns at 48 kHz), so a step back has somewhere to go.
    ASSERT_TRUE (pumpUntil ([&]
        { return columns() > 260; },
        15000))
        << "the panel takes the running audio";

    auto& toolbar = panel().getToolbar();
    window->hover (restingPoint());
    ASSERT_TRUE (pumpUntil ([&]
        { return toolbar.getCurrentAlpha() > 0.99f; },
        5000))
        << "the toolbar fades in under the pointer";

    // Pause: the history stops while the audio goes on.
    clickOn (toolbar.getPauseButton());
    ASSERT_TRUE (transport().isPaused());
    EXPECT_TRUE (toolbar.isPaused());
    const auto pausedAt = columns();
    pump (300);
    EXPECT_EQ (columns(), pausedAt);

    // Step back moves the view into the past; stepping forward to live stays paused.
    clickOn (toolbar.getStepBackButton());
    EXPECT_GT (transport().getEffectiveOffsetSeconds(), 0.0);
    EXPECT_TRUE (toolbar.isForwardEnabled());
    while (transport().getEffectiveOffsetSeconds() > 0.0 && toolbar.isForwardEnabled())
        clickOn (toolbar.getStepForwardButton());
    EXPECT_EQ (transport().getEffectiveOffsetSeconds(), 0.0);
    EXPECT_TRUE (transport().isPaused());

    // Pause again resumes live, and the backlog and the new audio arrive.
    clickOn (toolbar.getPauseButton());
    EXPECT_FALSE (transport().isPaused());
    EXPECT_TRUE (pumpUntil ([&]
        { return columns() > pausedAt + 10; },
        5000));

    clickOn (toolbar.getZoomOutButton());
    EXPECT_GT (transport().getWindowSeconds(), 4.98);
    clickOn (toolbar.getZoomInButton());
    clickOn (toolbar.getZoomInButton());
    EXPECT_LT (transport().getWindowSeconds(), 4.98);

    // Reset: the history empties, the window returns to 4.98 s, and new columns start again.
    const auto before = columns();
    clickOn (toolbar.getResetButton());
    ASSERT_TRUE (pumpUntil ([&]
        { return columns() < before; },
        5000));
    EXPECT_DOUBLE_EQ (transport().getWindowSeconds(), 4.98);
    EXPECT_FALSE (transport().isPaused());
    EXPECT_TRUE (pumpUntil ([&]
        { return columns() > 5; },
        5000));

    // The trace switches write their parameters.
    struct Switch
    {
        HorizontalButton& button;
        const char* id;
    };
    for (const auto& s : { Switch { panel().getInputButton(), "waveformInputRaw" }, Switch { panel().getOutputButton(), "waveformOutput" },
             Switch { panel().getGainReductionButton(), "waveformGainReduction" } })
    {
        const auto was = parameterOn (s.id);
        clickOn (s.button);
        EXPECT_TRUE (pumpUntil ([&]
            { return parameterOn (s.id) != was; }))
            << s.id;
        EXPECT_EQ (s.button.getToggleState(), ! was) << s.id;
    }

    // Power off: no more intake and the timeline hides; on again: columns arrive.
    ASSERT_TRUE (parameterOn ("waveformON"));
    clickOn (panel().getPowerToggle());
    ASSERT_TRUE (pumpUntil ([&]
        { return ! parameterOn ("waveformON"); }));
    pump (50);
    const auto offAt = columns();
    pump (300);
    EXPECT_EQ (columns(), offAt) << "off stops the intake";
    EXPECT_FALSE (panel().getOverlay().getModel().flags.overlayEnabled);
    savePng (WidgetTest::snapshot (*editor), "waveform-panel-powered-off");

    clickOn (panel().getPowerToggle());
    ASSERT_TRUE (pumpUntil ([&]
        { return parameterOn ("waveformON"); }));
    EXPECT_TRUE (pumpUntil ([&]
        { return columns() > offAt + 5; },
        5000));
    EXPECT_TRUE (panel().getOverlay().getModel().flags.overlayEnabled);
}

TEST_F (EditorWaveformPointer, ScreenshotsLivePausedWithMarkersAndWithTheTimelineExpanded)
{
    window->click (centreOf (full().getNavigationPanel()->getCard (NavigationPanel::Card::adaptiveDrive)));
    ASSERT_TRUE (pumpUntil ([&]
        { return full().getWaveformContainer() != nullptr && panel().isShowing(); },
        5000));
    ASSERT_TRUE (pumpUntil ([&]
        { return columns() > 250; },
        15000));
    window->hover (restingPoint());
    ASSERT_TRUE (pumpUntil ([&]
        { return panel().getToolbar().getCurrentAlpha() > 0.99f; },
        5000));
    EXPECT_FALSE (panel().getOverlay().getModel().flags.collapsed) << "the route opened the timeline";
    savePng (WidgetTest::snapshot (panel()), "waveform-panel-live-timeline-expanded");

    clickOn (panel().getToolbar().getPauseButton());
    ASSERT_TRUE (transport().isPaused());
    pump (200);
    int active = 0;
    for (const auto& m : panel().getCore().getMarkers().get())
        active += m.active ? 1 : 0;
    EXPECT_GT (active, 0) << "the bursts are marked";
    savePng (WidgetTest::snapshot (panel()), "waveform-panel-paused-markers");
    savePng (WidgetTest::snapshot (*editor), "waveform-editor-paused");

    // The bright theme: the backdrop and frame are cached, so they must be drawn anew.
    const auto dark = WidgetTest::snapshot (panel());
    WidgetTest::useBrightTheme();
    pump (100);
    const auto bright = WidgetTest::snapshot (panel());
    EXPECT_FALSE (WidgetTest::sameImage (dark, bright));
    savePng (bright, "waveform-panel-paused-bright");
}

namespace
{
/** The editor opened on the input route while a device plays; no pointer is moved. */
class EditorWaveformAudio : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        processor->setRateAndBufferSizeDetails (192000.0, 512);
        processor->prepareToPlay (192000.0, 512);
        state().setProperty ("ui_editor_last_main_route", "input", nullptr);
    }
};
} // namespace

// Guards against a window opened and closed while audio plays leaving a timer, a posted repaint
// or a ring reader behind: each new panel starts from now and takes what plays.
TEST_F (EditorWaveformAudio, OpenedAndClosedAgainAndAgainWhileAudioPlaysAt192k)
{
    PacedAudio audio (*processor, 192000.0, burstyTone, false);
    for (int opening = 0; opening < 6; ++opening)
    {
        SCOPED_TRACE (opening);
        open();
        WidgetTest::Window window (*editor);
        ASSERT_EQ (full().getActiveRoute(), Route::input);
        auto& panel = *full().getWaveformContainer();
        EXPECT_TRUE (pumpUntil ([&]
            { return panel.getCore().getHistory().getCount() > 20; },
            5000))
            << "the new panel takes the audio";
        EXPECT_EQ (panel.getCore().getIntake()->getLapCount(), 0) << "a new panel skips what played before it";
        window.getHost().removeChildComponent (editor.get());
        editor.reset();
        pump (30);
    }
}
