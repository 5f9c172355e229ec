/*
 * Tests the loudness panel against a working processor: a sine is played, two analysis workers
 * measure it, the processor copies their figures into its readings, and the panel eases those
 * readings into displayed values that its cards print. The tests that measure a sine enable
 * metering first, then wake the workers, play and settle, because the figures arrive late and from
 * another thread. After that the display is advanced by hand, or in the window test by the panel's
 * own timer. Tests of smoothing and fallbacks store into the atomic readings directly and play
 * nothing, so no measurement can disturb the numbers.
 */
#include "ui/meters/LoudnessMeterContainer.h"
#include "ui/meters/MeterTestSupport.h"
#include "ui/graphs/HostedGraph.h"
#include "ui/theme/ThemeColours.h"
#include "ui/windows/GraphWindows.h"

using namespace MeterTest;

namespace
{
using Panel = LoudnessMeterContainer;

// The panel sits in a parent that is off screen unless a test opens a window around it. Its
// refresh timer then stays idle, so the test alone decides how many smoothing steps have passed.
class LoudnessPanel : public MeterFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as the panel is built on the processor and its
        // parameters.
        MeterFixture::SetUp();
        panel = std::make_unique<Panel> ("Loudness", *processor, parameters(), nullptr, Panel::Source::window, false);
        panel->setSize (600, 200);
        parent.setSize (600, 200);
        parent.addAndMakeVisible (*panel);
    }

    void TearDown() override
    {
        // The panel holds on to the processor it was given, so it goes before the base class tears
        // that down.
        panel.reset();
        MeterFixture::TearDown();
    }

    void tick (int times)
    {
        // Each direct call is one smoothing step, whatever the clock says. The cards are
        // different: their throttle runs on real time, which is why refreshCards() has to sleep.
        for (int i = 0; i < times; ++i)
            panel->timerCallback();
    }

    /** Lets the value cards' 100 ms throttle pass, then refreshes them. */
    void refreshCards()
    {
        juce::Thread::sleep (Panel::refreshIntervalMs + LoudnessQuadValueSection::refreshThrottleMs);
        tick (1);
    }

    /** The tests play far faster than real time. An idle worker first looks up to 250 ms after
        audio starts, by which time such a burst would have overrun its ring and the dropped
        blocks would break the sine: one block first, until both workers are awake. */
    void wakeWorkers (double hz, float peakDb)
    {
        playOneBlock (hz, peakDb);
        pumpUntil ([&]
            { return processor->getAnalysisWorker (0).getQueuedFloats() == 0 && processor->getAnalysisWorker (1).getQueuedFloats() == 0; });
    }

    /** Goes on playing the sine as a host would, a block every few milliseconds, until both
        analysis workers have caught up and the processor has copied their figures: the audio
        thread copies them, and an idle worker first looks up to 250 ms after audio starts. */
    void settleWorkers (double hz, float peakDb)
    {
        if (plainValue ("loudnessMeterEnabled") < 0.5f)
            return; // nothing is fed or copied
        // Sound keeps playing while waiting because the copy is made on the audio thread: with no
        // more blocks, the workers' last figures would never reach the readings.
        pumpUntil ([&]
            {
                playOneBlock (hz, peakDb);
                juce::Thread::sleep (5);
                // Each pass has just queued another block, so a backlog below two slices counts as
                // caught up; asking for an empty queue could fail on every pass.
                const auto drained = processor->getAnalysisWorker (0).getQueuedFloats() < 2 * AnalysisWorker::sliceFrames
                                     && processor->getAnalysisWorker (1).getQueuedFloats() < 2 * AnalysisWorker::sliceFrames;
                // Two silent figures would agree as well, so the copied value must also have risen
                // above -59 before a match within 0.1 ends the wait.
                const auto copied = processor->getLoudnessReadings().input.momentary.load();
                const auto worker = processor->getAnalysisWorker (0).getFigures().momentaryLufs;
                return drained && copied > -59.0f && std::abs (copied - worker) < 0.1f; });
    }

    juce::Component parent;
    std::unique_ptr<Panel> panel;
};
} // namespace

TEST_F (LoudnessPanel, ColumnsTogglesAndResetButtonSitWhereExpected)
{
    juce::Component* columns[] = { &panel->getInputValues(), &panel->getInputTruePeak(), &panel->getOutputValues(),
        &panel->getOutputTruePeak(), &panel->getDeltaValues() };
    // Columns are 101 wide with a gap of 6, so they start at 0, 107, 214, 321 and 428, and the
    // last one ends at 529, left of the buttons at 534.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (columns[i]->getBounds(), juce::Rectangle<int> (107 * i, 0, 101, 200)) << i;
    EXPECT_EQ (panel->getEnableToggle().getBounds(), juce::Rectangle<int> (534, 0, 30, 40));
    EXPECT_EQ (panel->getResetButton().getBounds(), juce::Rectangle<int> (534, 40, 30, 40));

    EXPECT_EQ (panel->getEnableToggle().getTooltip(), "Enable/disable loudness metering");
    EXPECT_EQ (panel->getResetButton().getTooltip(), "Reset all loudness measurements");
    EXPECT_EQ (panel->getInputTruePeak().getCaptionLabel().getText(), "True Peak");
    EXPECT_EQ (panel->getDeltaValues().getTitleLabel().getText(), "DELTA");
    EXPECT_EQ (panel->getInputValues().getNameLabel (0).getText(), LocaleManager::getInstance().getText ("loudnessmeter_momentary"));
    EXPECT_EQ (panel->getInputValues().getRowTooltipArea (2).getLabel().getTooltip(), "Integrated loudness (gated) since last reset");
}

TEST_F (LoudnessPanel, FrozenAtTheStartValuesWhileMeteringIsOff)
{
    // The whole test rests on metering being off by default; were it on, the sine would move the
    // values.
    ASSERT_FALSE (parameters().getRawParameterValue ("loudnessMeterEnabled")->load() > 0.5f);
    // On screen, as the cards' own timers run only while they show.
    WidgetTest::Window window (parent);
    playSine (997.0, -18.0f, 500);
    settleWorkers (997.0, -18.0f);
    tick (10);
    // The delta card starts on dashes and is filled by its first refresh. The result of the wait
    // is not checked here, as a card still on dashes fails the comparisons below.
    pumpUntil ([this]
        { return panel->getDeltaValues().getValueLabel (0).getText() != "---"; },
        500);

    for (auto* card : { &panel->getInputValues(), &panel->getOutputValues() })
    {
        EXPECT_EQ (card->getValueLabel (0).getText(), "-60.0");
        EXPECT_EQ (card->getValueLabel (1).getText(), "-60.0");
        EXPECT_EQ (card->getValueLabel (2).getText(), "-60.0");
        EXPECT_EQ (card->getValueLabel (3).getText(), "0.0");
    }
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ (panel->getDeltaValues().getValueLabel (row).getText(), "0.0") << row;
    EXPECT_EQ (panel->getDisplayedValue (0, Panel::truePeakLeft), -100.0f);
}

TEST_F (LoudnessPanel, ShowsTheReadingsOfAKnownSine)
{
    setParameter ("loudnessMeterEnabled", 1.0f);
    wakeWorkers (997.0, -18.0f);
    playSine (997.0, -18.0f, 1500);
    settleWorkers (997.0, -18.0f);

    // Two ticks more than the smoothing takes, so the display has arrived at the readings and is
    // not compared partway.
    tick (Panel::smoothingSteps + 2);
    const auto& readings = processor->getLoudnessReadings();
    EXPECT_NEAR (readings.input.momentary.load(), -18.0f, 0.3f) << "the measurement itself";
    EXPECT_NEAR (readings.input.truePeakLeft.load(), -18.0f, 0.3f);

    // The order must match Panel::Value, because the loop below casts its index to that enum.
    const float expected[] = { readings.input.momentary.load(), readings.input.shortTerm.load(), readings.input.integrated.load(),
        readings.input.loudnessRange.load(), readings.input.truePeakLeft.load(), readings.input.truePeakRight.load() };
    for (int v = 0; v < Panel::valuesPerSide; ++v)
        EXPECT_NEAR (panel->getDisplayedValue (0, (Panel::Value) v), expected[v], 0.1f) << v;
    EXPECT_NEAR (panel->getDisplayedValue (1, Panel::momentary), readings.output.momentary.load(), 0.1f);

    refreshCards();
    EXPECT_EQ (panel->getInputValues().getValueLabel (0).getText(), juce::String (panel->getDisplayedValue (0, Panel::momentary), 1));

    // Metering off: the panel keeps its values while the readings move on.
    setParameter ("loudnessMeterEnabled", 0.0f);
    const auto frozen = panel->getDisplayedValue (0, Panel::momentary);
    // The readings are handed out as const, so the test casts that away to store a new value. No
    // audio is played from here on, so nothing overwrites the -30.
    const_cast<LoudnessReadings&> (readings).input.momentary.store (-30.0f);
    tick (6);
    EXPECT_EQ (panel->getDisplayedValue (0, Panel::momentary), frozen);
}

TEST_F (LoudnessPanel, AJumpIsSmoothedOverSixTicks)
{
    setParameter ("loudnessMeterEnabled", 1.0f);
    auto& readings = const_cast<LoudnessReadings&> (processor->getLoudnessReadings());
    readings.input.momentary.store (-20.0f);
    for (int i = 1; i <= 6; ++i)
    {
        tick (1);
        // The way from -60 to -20 is split into equal steps of 40 / 6: tick 1 shows about -53.3,
        // tick 3 shows -40 and tick 6 lands on -20.
        EXPECT_NEAR (panel->getDisplayedValue (0, Panel::momentary), -60.0f + 40.0f * (float) i / 6.0f, 1.0e-3f) << "tick " << i;
    }
}

TEST_F (LoudnessPanel, NonFiniteReadingsFallBackAndLowValuesShowDashes)
{
    setParameter ("loudnessMeterEnabled", 1.0f);
    auto& readings = const_cast<LoudnessReadings&> (processor->getLoudnessReadings());
    // Three kinds of bad number go to three values with different floors: momentary falls back to
    // -60, range to 0 and true peak to -100. The short-term -120 is finite, so it passes through
    // and only its text turns into dashes.
    readings.input.momentary.store (NAN);
    readings.input.loudnessRange.store (INFINITY);
    readings.input.truePeakLeft.store (-INFINITY);
    readings.input.shortTerm.store (-120.0f);
    tick (8);
    EXPECT_EQ (panel->getDisplayedValue (0, Panel::momentary), -60.0f);
    EXPECT_EQ (panel->getDisplayedValue (0, Panel::range), 0.0f);
    EXPECT_EQ (panel->getDisplayedValue (0, Panel::truePeakLeft), -100.0f);
    refreshCards();
    EXPECT_EQ (panel->getInputValues().getValueLabel (1).getText(), "---");

    // The limit itself still gives dashes: -99.0 does, while -98.9 is printed. 0.04 rounds to one
    // decimal as 0.0.
    for (const auto& [value, text] : { std::pair { -99.0f, "---" }, std::pair { -98.9f, "-98.9" }, std::pair { NAN, "---" },
             std::pair { INFINITY, "---" }, std::pair { 0.04f, "0.0" } })
        EXPECT_EQ (LoudnessQuadValueSection::formatValue (value), juce::String (text)) << value;
}

TEST_F (LoudnessPanel, ResetReturnsTheDisplayToItsStartValues)
{
    setParameter ("loudnessMeterEnabled", 1.0f);
    wakeWorkers (997.0, -18.0f);
    playSine (997.0, -18.0f, 800);
    settleWorkers (997.0, -18.0f);
    tick (8);
    refreshCards();
    ASSERT_NE (panel->getInputValues().getValueLabel (0).getText(), "-60.0");

    // refreshCards() has just used up the throttle, so without this pause the refresh caused by
    // the click could be held back and the cards would keep the sine's figures.
    juce::Thread::sleep (LoudnessQuadValueSection::refreshThrottleMs + 5);
    // No refresh timer runs off screen: what the display shows below is the click's own doing.
    ASSERT_FALSE (panel->isTimerRunning());
    // triggerClick() only posts a message, so the message loop must be pumped before anything can
    // be checked.
    panel->getResetButton().getToggle().triggerClick();
    ASSERT_TRUE (pumpUntil ([this]
        { return processor->getLoudnessReadings().output.momentary.load() == -100.0f; }, 10000))
        << "the click was never handled";
    // Readings reset to -100, yet the loudness rows return to the panel's own start value of -60;
    // only the true peaks show -100.
    EXPECT_EQ (panel->getInputValues().getValueLabel (0).getText(), "-60.0");
    EXPECT_EQ (panel->getInputValues().getValueLabel (3).getText(), "0.0");
    EXPECT_EQ (panel->getDisplayedValue (0, Panel::truePeakLeft), -100.0f);
    EXPECT_EQ (panel->getDisplayedValue (1, Panel::integrated), -60.0f);
    EXPECT_FALSE (panel->getResetButton().getToggle().getToggleState()) << "the reset button is off again";
    EXPECT_EQ (processor->getLoudnessReadings().input.momentary.load(), -100.0f) << "the processor's readings were reset";
}

TEST_F (LoudnessPanel, TheLoudnessWindowShowsThePanel)
{
    auto* window = processor->openLoudnessMeterWindow();
    ASSERT_NE (window, nullptr);
    // The panel stands in the window's host, dressed like a tile.
    ASSERT_NE (window->getGraph(), nullptr);
    auto* content = dynamic_cast<Panel*> (window->getGraph()->getContainer());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getName(), "Loudness");
    pump (20);
    EXPECT_TRUE (content->isTimerRunning());

    setParameter ("loudnessMeterEnabled", 1.0f);
    wakeWorkers (997.0, -12.0f);
    for (int i = 0; i < 4; ++i)
    {
        // Playing and pumping alternate so that the panel's timer gets to run between bursts, as
        // it does in use.
        playSine (997.0, -12.0f, 300);
        pump (40);
    }
    settleWorkers (997.0, -12.0f);
    pump (200);
    const auto image = window->createComponentSnapshot (window->getLocalBounds());
    savePng (image, "loudness-window-playing-default");
    WidgetTest::useBrightTheme();
    pump (LoudnessQuadValueSection::refreshThrottleMs + 50); // the cards read their colours at their next refresh
    window->repaint();
    savePng (window->createComponentSnapshot (window->getLocalBounds()), "loudness-window-playing-bright");
    EXPECT_EQ (content->getInputTruePeak().getTitleLabel().findColour (juce::Label::textColourId), Theme::Colours::textPrimary.get())
        << "the true-peak columns follow a theme change in a detached window";
    EXPECT_EQ (content->getInputValues().getValueLabel (0).findColour (juce::Label::textColourId), Theme::Colours::textPrimary.get());
    // The theme is shared by all tests in the process, so it is put back before the window closes.
    WidgetTest::useDefaultTheme();
    EXPECT_NE (content->getInputValues().getValueLabel (0).getText(), "-60.0") << "the panel follows the playing signal";

    processor->closeLoudnessMeterWindow();
}
