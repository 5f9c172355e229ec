/*
 * Drives an OptimizationPanel against a real processor and checks the texts, colours and bounds of
 * its labels. Figures reach the panel in two ways: the tests play audio through the processor, or
 * store numbers straight into its load, block and health figures. Either way updateMetrics() then
 * copies them into the labels, which the tests read back. The panel's clock is replaced where the
 * time since the last block matters, so stall boundaries are tested without waiting. Button clicks
 * and host latency changes arrive through the message loop, so those tests pump it before they
 * look.
 */
#include "ui/foundation/LanguageSelection.h"
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/meters/MeterRowWithSliders.h"
#include "ui/meters/OptimizationPanel.h"
#include "ui/meters/MeterTestSupport.h"
#include "ui/theme/ThemeColours.h"

using namespace MeterTest;

namespace
{
using Panel = OptimizationPanel;

// Holds one panel on the fixture's processor, with measuring switched on. Tests that need a
// processor which has never been prepared or played build their own instead.
class OptimizationPanelTest : public MeterFixture
{
protected:
    void SetUp() override
    {
        MeterFixture::SetUp();
        // Load is measured only while this parameter is on; at 0 the load figures keep their last
        // values.
        setParameter ("nav4_button", 1.0f);
        panel = std::make_unique<Panel> (parameters(), *processor);
        panel->setSize (420, 520);
    }

    void TearDown() override
    {
        // The panel was built on the fixture's processor and parameters, so it goes before the
        // base class tears down.
        panel.reset();
        MeterFixture::TearDown();
    }

    juce::String value (Panel::Row row) { return panel->getValueLabel (row).getText(); }
    juce::Colour valueColour (Panel::Row row) { return panel->getValueLabel (row).findColour (juce::Label::textColourId); }
    juce::String statusText() { return panel->getStatusLabel().getText(); }

    // The getters hand the figures out as const. The casts here and in blocks() let a test store
    // exact values, which last only until a processed block writes the same figure again.
    auto& load() { return const_cast<YSRALimiterAudioProcessor::DspLoadFigures&> (processor->getDspLoadFigures()); }
    auto& blocks() { return const_cast<YSRALimiterAudioProcessor::BlockFigures&> (processor->getBlockFigures()); }

    /** The status line as if `msSinceLastBlock` had passed since the last processed block. */
    juce::String statusAfter (int msSinceLastBlock)
    {
        // Read afresh on each call, so the offset counts from the latest block even if a test
        // played more audio since the previous call.
        const auto last = (juce::uint32) blocks().lastBlockTimeMs.load();
        // The lambda captures by value and stays installed after the call, so later updates see
        // this same fixed time until the next statusAfter(). The unsigned sum may wrap with the
        // millisecond counter without harm.
        panel->clock = [last, msSinceLastBlock]
        { return last + (juce::uint32) msSinceLastBlock; };
        panel->updateMetrics();
        return statusText();
    }

    /** Clears the figures measured from real processing time: under load a slow block counts as
        an overrun and the status would name it, whatever the test drove. */
    void forgetMeasuredTiming()
    {
        auto& health = processor->getAudioHealth();
        health.overrunCount.store (0);
        health.overrun.store (false);
        load().overloaded.store (false);
    }

    std::unique_ptr<Panel> panel;
};
} // namespace

TEST_F (OptimizationPanelTest, StartsWithItsInitialTexts)
{
    // A processor of its own, because the fixture's may already have a sample rate and the dash
    // for the latency needs one without.
    auto fresh = std::make_unique<YSRALimiterAudioProcessor>();
    Panel unprepared (fresh->getParameters(), *fresh);
    EXPECT_EQ (unprepared.getValueLabel (Panel::cpuLoad).getText(), "0.0%");
    EXPECT_EQ (unprepared.getValueLabel (Panel::blockTime).getText(), "0.00ms");
    EXPECT_EQ (unprepared.getValueLabel (Panel::latency).getText(), "-");
    EXPECT_EQ (unprepared.getMetricsUpdateCount(), 0) << "the figures are read when the panel is shown";
    unprepared.updateMetrics();
    EXPECT_EQ (unprepared.getValueLabel (Panel::latency).getText(), "-") << "no sample rate yet";
    EXPECT_EQ (unprepared.getValueLabel (Panel::latency).findColour (juce::Label::textColourId), Theme::Colours::textPrimary.get());
    EXPECT_EQ (unprepared.getValueLabel (Panel::overruns).getText(), "0");
    EXPECT_EQ (unprepared.getNameLabel (Panel::latency).getText(), "LATENCY");
    EXPECT_EQ (unprepared.getNameLabel (Panel::avgCpu).getText(), "Avg CPU");
    EXPECT_EQ (unprepared.getHealthResetButton().getButtonText(), "Reset");
}

TEST_F (OptimizationPanelTest, LatencyLineShowsItsPartsAndThePendingValue)
{
    playSine (1000.0, -6.0f, 50);
    // The host takes a latency on the message thread, so the reported value is read only after
    // pumping.
    pump (20);
    panel->updateMetrics();
    const auto reported = processor->getReportedLatencySamples();
    // With zero samples the limiter's part would look the same as the other parts, and the line
    // would prove little.
    ASSERT_GT (reported, 0);
    // Multiplying by 1000.0 keeps the division in floating point. For example, 240 samples at
    // 48000 Hz give "5.00ms  240 smp  (conv 0 + lim 240 + peq 0 + cf 0)".
    const auto expected = juce::String (reported * 1000.0 / sampleRate, 2) + "ms  " + juce::String (reported) + " smp  (conv 0 + lim "
                          + juce::String (reported) + " + peq 0 + cf 0)";
    EXPECT_EQ (value (Panel::latency), expected);
    EXPECT_EQ (valueColour (Panel::latency), Theme::Colours::textPrimary.get());

    // A lookahead change the host has not taken yet.
    setParameter ("lookaheadLimiter1Slot1", 1.0f);
    // No pump after this one: the processor has a new target while the host may still hold the old
    // value, and that gap is what the arrow shows.
    playSine (1000.0, -6.0f, 20);
    // Without a gap there is no pending value to check, so the other branch fails the test instead
    // of letting it pass unchecked.
    if (processor->getTargetLatencySamples() != processor->getReportedLatencySamples())
    {
        panel->updateMetrics();
        EXPECT_TRUE (value (Panel::latency).endsWith (" -> " + juce::String (processor->getTargetLatencySamples())));
        EXPECT_EQ (valueColour (Panel::latency), Theme::Colours::fixedOrangeV3.get());
        // The host takes it on the message thread, later than a fixed wait on a loaded machine.
        EXPECT_TRUE (pumpUntil ([&]
            {
                // The condition refreshes the label itself before reading it, so the wait does not
                // depend on when the panel next updates.
                panel->updateMetrics();
                return ! value (Panel::latency).contains ("->"); }))
            << "gone once the host took it";
    }
    else
        ADD_FAILURE() << "the lookahead change did not move the latency";
}

TEST_F (OptimizationPanelTest, LoadColoursChangeAtTheirThresholds)
{
    const juce::Colour text = Theme::Colours::textPrimary, success = Theme::Colours::statusGreen,
                       warning = Theme::Colours::fixedOrangeV3, error = Theme::Colours::fixedRed;
    struct Case
    {
        double current, peak, mean;
        juce::Colour currentColour, peakColour, meanColour;
    };
    // The current load changes colour on reaching a limit: 49.9 is green, 50.0 orange, 79.9 still
    // orange, 80.0 red. Peak and mean change only above theirs: a peak of 80.0 stays plain and
    // 80.1 is red, a mean of 70.0 stays plain and 70.1 is orange.
    for (const auto& c : { Case { 49.9, 80.0, 70.0, success, text, text }, Case { 50.0, 80.1, 70.1, warning, error, warning },
             Case { 79.9, 10.0, 10.0, warning, text, text }, Case { 80.0, 10.0, 10.0, error, text, text } })
    {
        // No audio is played in this loop, so nothing measured replaces the stored figures before
        // the panel reads them.
        load().loadPercent.store (c.current);
        load().maxLoadPercent.store (c.peak);
        load().meanLoadPercent.store (c.mean);
        panel->updateMetrics();
        EXPECT_EQ (valueColour (Panel::cpuLoad), c.currentColour) << c.current;
        EXPECT_EQ (valueColour (Panel::peakCpu), c.peakColour) << c.peak;
        EXPECT_EQ (valueColour (Panel::avgCpu), c.meanColour) << c.mean;
        EXPECT_EQ (value (Panel::cpuLoad), juce::String (c.current, 1) + "%");
    }
}

// Guards against a processor that never played reporting a stall as long as the machine's
// uptime (the time of its last block was read as the counter's zero).
TEST_F (OptimizationPanelTest, ANeverPlayedProcessorCountsItsStallFromWhenItWasMade)
{
    // Taken before the processor is made, so the span worked out below can't be shorter than the
    // true age.
    const auto before = juce::Time::getMillisecondCounter();
    auto fresh = std::make_unique<YSRALimiterAudioProcessor>();
    Panel neverPlayed (fresh->getParameters(), *fresh);
    constexpr juce::uint32 later = 600;
    // Runs 600 ms ahead of the real counter, which puts a processor made just now past the 500 ms
    // stall limit without sleeping.
    neverPlayed.clock = []
    { return juce::Time::getMillisecondCounter() + later; };
    neverPlayed.updateMetrics();
    // Read after the update, which makes it an upper bound for the stall shown. The subtraction is
    // done in 32 bits, so a counter wrap cancels out before the result is widened.
    const auto elapsed = (juce::int64) (juce::Time::getMillisecondCounter() + later - before);

    const auto status = neverPlayed.getStatusLabel().getText();
    ASSERT_TRUE (status.startsWith ("STALL! No audio for ")) << status;
    // Cuts out the digits between "for " and "ms": "STALL! No audio for 612ms" gives 612.
    const auto stalledFor = status.fromFirstOccurrenceOf ("for ", false, false).upToFirstOccurrenceOf ("ms", false, false).getLargeIntValue();
    EXPECT_GT (stalledFor, 500);
    EXPECT_LE (stalledFor, elapsed);
}

TEST_F (OptimizationPanelTest, StatusNamesStallsAndSilenceAtTheirBoundaries)
{
    playSine (1000.0, -6.0f, 100);
    // Has to follow the playing, since those blocks are the ones that may have been timed as
    // overruns.
    forgetMeasuredTiming();
    // The stall limit is exclusive: exactly 500 ms still reads OK and 501 ms is a stall.
    EXPECT_TRUE (statusAfter (500).startsWith ("OK | Blk:")) << statusText();
    EXPECT_EQ (statusAfter (501), "STALL! No audio for 501ms");
    EXPECT_EQ (panel->getStatusLabel().findColour (juce::Label::textColourId), Theme::Colours::fixedRed.get());

    // 100 silent blocks still read as ordinary audio; the 101st names the silence.
    const auto silentBlocks = [this] (int count)
    { play ([] (int)
          { return 0.0f; },
          (int) std::ceil (count * blockSize * 1000.0 / sampleRate), 16); };
    auto& f = blocks();
    silentBlocks (1);
    // Steps by the counter and not by the number of blocks sent, because sound still in flight can
    // leave after the input has gone silent. The assertion below catches a step that overshoots
    // 100.
    while (f.silentBlockRun.load() < 100)
        play ([] (int)
            { return 0.0f; },
            1, 16);
    ASSERT_EQ (f.silentBlockRun.load(), 100);
    // Zero elapsed time keeps the stall line out of the way, so only the silence can change the
    // status.
    EXPECT_FALSE (statusAfter (0).startsWith ("SILENT!"));
    play ([] (int)
        { return 0.0f; },
        1, 16);
    EXPECT_TRUE (statusAfter (0).startsWith ("SILENT! 101 blocks, In:0.0000 Out:0.0000")) << statusText();
}

TEST_F (OptimizationPanelTest, GlitchLatchStaysUntilTheDspResetWhichTheAudioThreadCarriesOut)
{
    playSine (1000.0, -6.0f, 50);
    // Loud input, silent output: a reset clears the audio in flight, so the short block after
    // it leaves silent while the sound it comes from was there.
    const auto latency = processor->getReportedLatencySamples();
    // The block below has 16 samples. With a longer latency, none of its own input can come out
    // within it, so its output is silent after the reset.
    ASSERT_GT (latency, 16);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 16);
    for (int i = 0; i < 16; ++i)
        block.setSample (0, i, 0.5f);
    block.copyFrom (1, 0, block, 0, 0, 16);
    // The capture is a latch, so it must be clear beforehand or the later check would prove
    // nothing.
    ASSERT_FALSE (blocks().silenceEventCaptured.load());
    // Raising only leaves a request; the reset is carried out inside the processBlock() call that
    // follows.
    processor->getResetRequest().raise (YSRALimiterAudioProcessor::Minimal);
    processor->processBlock (block, midi);
    ASSERT_TRUE (blocks().silenceEventCaptured.load());
    EXPECT_GT (blocks().silenceEventInputPeak.load(), 0.1f) << "the sine it comes from";
    // A peak of -6 dB is 10^(-6/20), about 0.501, so 0.51 leaves just enough room above it.
    EXPECT_LT (blocks().silenceEventInputPeak.load(), 0.51f);
    // 2000 ms is well past the stall limit, so this also fixes the order: a latched glitch is
    // named before a stall.
    EXPECT_TRUE (statusAfter (2000).startsWith ("GLITCH Blk")) << "shown even when audio has also stopped";
    EXPECT_EQ (panel->getStatusLabel().findColour (juce::Label::textColourId), juce::Colour (0xffff00ff));

    load().maxLoadPercent.store (95.0);
    panel->getDspResetButton().triggerClick();
    // triggerClick() only posts the click, so the button's handler runs while the loop is pumped.
    pump (5);
    // The click leaves a pending request and nothing more. The latch and the stored peak of 95
    // must survive until a block is processed.
    EXPECT_TRUE (processor->isDspStatisticsResetPending());
    EXPECT_TRUE (blocks().silenceEventCaptured.load()) << "the message thread writes nothing the audio thread writes";
    EXPECT_EQ (load().maxLoadPercent.load(), 95.0);

    // One block is enough: it carries out the reset and is then measured itself, so the checks
    // below see the figures after exactly one measurement.
    playOneBlock (1000.0, -6.0f);
    EXPECT_FALSE (processor->isDspStatisticsResetPending());
    EXPECT_FALSE (blocks().silenceEventCaptured.load());
    EXPECT_EQ (blocks().silentBlockTotal.load(), 0);
    EXPECT_LT (load().maxLoadPercent.load(), 95.0) << "the peak restarts at the next measured block's load";
    // A single measurement moves the cleared mean by a hundredth of the load: a block at 20% gives
    // a mean of 0.2.
    EXPECT_NEAR (load().meanLoadPercent.load(), load().loadPercent.load() / 100.0, 1.0e-9) << "the mean restarts from the cleared history";
    EXPECT_FALSE (statusAfter (0).startsWith ("GLITCH Blk"));
}

TEST_F (OptimizationPanelTest, HealthResetClearsTheCountersAndFlags)
{
    auto& health = processor->getAudioHealth();
    health.dropoutCount.store (2);
    health.spikeCount.store (1);
    health.overrunCount.store (3);
    health.spike.store (true);
    health.anyIssue.store (true);
    playSine (1000.0, -6.0f, 20);
    panel->updateMetrics();
    EXPECT_EQ (value (Panel::overruns), "3");
    EXPECT_EQ (valueColour (Panel::dropouts), Theme::Colours::fixedRed.get());
    EXPECT_TRUE (statusAfter (0).startsWith ("Audio Status: GLITCH DETECTED | Blk:")) << "an overrun outranks the dropouts";

    panel->getHealthResetButton().triggerClick();
    // Unlike the DSP reset, this one needs no audio block: the counters are already zero once the
    // click has been delivered.
    pump (5);
    EXPECT_EQ (health.dropoutCount.load() + health.spikeCount.load() + health.overrunCount.load(), 0);
    EXPECT_FALSE (health.spike.load() || health.anyIssue.load());
    // Read without another updateMetrics() from the test, so the panel has to refresh its own
    // labels after the reset.
    EXPECT_EQ (value (Panel::dropouts), "0");
    EXPECT_EQ (valueColour (Panel::dropouts), Theme::Colours::textPrimary.get());
}

TEST_F (OptimizationPanelTest, NarrowAndWideLayouts)
{
    // 699 is the last narrow width; 700 switches to the wide layout.
    panel->setSize (699, 200);
    EXPECT_FALSE (panel->isWideLayout());
    // 671 is the width less a 14 pixel margin on both sides. The value column takes 118 at the
    // right and the name gets the remaining 553.
    EXPECT_EQ (panel->getNameLabel (Panel::cpuLoad).getBounds(), juce::Rectangle<int> (14, 12, 671 - 118, 22));
    EXPECT_EQ (panel->getValueLabel (Panel::cpuLoad).getBounds(), juce::Rectangle<int> (14 + 671 - 118, 12, 118, 22));
    // Rows are 26 apart, 22 of label and 4 of gap, so the second one starts at 12 + 26 = 38.
    EXPECT_EQ (panel->getValueLabel (Panel::peakCpu).getY(), 38);

    panel->setSize (420, 520);
    EXPECT_EQ (panel->getValueLabel (Panel::cpuLoad).getWidth(), 118);
    // Latency is the sixth row, at y 142. Its name is held to 70 pixels, which leaves its much
    // longer value more room than the 118 of the other rows.
    EXPECT_EQ (panel->getNameLabel (Panel::latency).getBounds(), juce::Rectangle<int> (14, 12 + 5 * 26, 70, 22));
    EXPECT_EQ (panel->getDspResetButton().getBounds(), juce::Rectangle<int> (420 - 14 - 96, 12 + 5 * 26 + 26, 96, 32));
    EXPECT_EQ (panel->getValueLabel (Panel::dropouts).getY(), 12 + 5 * 26 + 26 + 32 + 12);
    // Adds up what lies above: the button at 168 is 32 high, a gap of 12 puts the health rows at
    // 212, and three rows of 26 end at 290. The status box then starts at 334.
    const auto healthY = 12 + 5 * 26 + 26 + 32 + 12 + 3 * 26;
    EXPECT_EQ (panel->getHealthResetButton().getY(), healthY);
    EXPECT_EQ (panel->getStatusLabel().getBounds(), juce::Rectangle<int> (14, healthY + 32 + 12, 392, 72));

    panel->setSize (700, 60);
    EXPECT_TRUE (panel->isWideLayout());
    // The block of rows is 46 high and centred: name at 0, value at 16, latency at 32, each 14
    // high. In a height of 60 it starts at y 7.
    const auto top = (60 - 46) / 2;
    EXPECT_EQ (panel->getNameLabel (Panel::cpuLoad).getBounds(), juce::Rectangle<int> (130, top, 70, 14));
    EXPECT_EQ (panel->getValueLabel (Panel::cpuLoad).getBounds(), juce::Rectangle<int> (130, top + 16, 70, 14));
    EXPECT_EQ (panel->getNameLabel (Panel::latency).getBounds(), juce::Rectangle<int> (130, top + 32, 70, 14));
    EXPECT_EQ (panel->getNameLabel (Panel::dropouts).getX(), 130 + 275 + 10) << "the right part after the left half and a gap";

    // The caption shows only in the wide layout.
    const auto captionPixels = [this]
    {
        const auto image = WidgetTest::snapshot (*panel);
        // Counts nearly white, nearly opaque pixels from x 20 to 100, left of the first cell at
        // 130. In the narrow layout the row names cover the same strip, so a count of zero also
        // needs them to be drawn less bright than this.
        return WidgetTest::countPixels (image, [] (juce::Colour c)
            { return c.getBrightness() > 0.9f && c.getAlpha() > 200; },
            { 20, 0, 80, panel->getHeight() });
    };
    EXPECT_GT (captionPixels(), 20);
    panel->setSize (699, 60);
    EXPECT_EQ (captionPixels(), 0);
}

TEST_F (OptimizationPanelTest, StatusColoursAreDarkenedOnALightTheme)
{
    const juce::Colour darkText (0xff111827), lightText (0xffffffff);
    // Light text means a dark background, where the status colour comes back unchanged.
    EXPECT_EQ (Panel::readableStatusColour (juce::Colour (0xff008000), lightText), juce::Colour (0xff008000));

    for (const auto colour : { juce::Colour (0xff008000), juce::Colour (0xffffa500), juce::Colour (0xffff0000), juce::Colour (0xffff00ff) })
    {
        const auto readable = Panel::readableStatusColour (colour, darkText);
        EXPECT_TRUE (readable.isOpaque());
        EXPECT_LT (readable.getBrightness(), 0.42f) << colour.toDisplayString (true);
        // Keeps the hue, sets the brightness to 0.38 and mixes in 18% of the text colour. Pure red
        // becomes about (97, 0, 0) and then about (83, 4, 7), a brightness near 0.32 and so under
        // the 0.42 limit. These four colours are fully saturated, so the 0.45 floor doesn't alter
        // them.
        const auto darkened = juce::Colour::fromHSV (colour.getHue(), juce::jmax (colour.getSaturation(), 0.45f), 0.38f, 1.0f);
        EXPECT_EQ (readable, darkened.interpolatedWith (darkText, 0.18f)) << colour.toDisplayString (true);
    }
    // Its brightness is 64/255, about 0.25, so setting it to 0.38 would make it lighter instead of
    // darker.
    const juce::Colour dim (0xff203040);
    EXPECT_EQ (Panel::readableStatusColour (dim, darkText), dim.interpolatedWith (darkText, 0.18f)) << "a dark colour is only mixed";
}

TEST_F (OptimizationPanelTest, FiguresFreezeWhileMeasuringIsOff)
{
    playSine (1000.0, -6.0f, 100);
    setParameter ("nav4_button", 0.0f);
    // Stored after switching off and before playing, so a block that was still measured would
    // overwrite it.
    load().loadPercent.store (42.0);
    const auto before = blocks().processedBlockCount.load();
    playSine (1000.0, -6.0f, 100);
    EXPECT_EQ (load().loadPercent.load(), 42.0) << "not measured while off";
    EXPECT_GT (blocks().processedBlockCount.load(), before) << "the block count keeps rising";
    panel->updateMetrics();
    EXPECT_EQ (value (Panel::cpuLoad), "42.0%");
}

// Guards against English left in translated DATA drawers: the LATENCY caption, the stall line
// and the meter bars' "Click to type" tooltip each read the current language.
TEST_F (OptimizationPanelTest, LatencyStallAndTheBarTooltipAreTranslatedInEveryLanguage)
{
    // The texts are UTF-8 bytes and go through String::fromUTF8() when compared, because
    // juce::String takes a plain char pointer as ASCII.
    struct Case
    {
        const char* code;
        const char* latency;
        const char* stall;
        const char* tooltip;
    };
    // The order matters: a case's position is also the language index stored in the parameters, so
    // its code must belong to that index.
    const Case cases[] = {
        { "en", "LATENCY", "STALL! No audio for 501ms", "Click to type a value in dB" },
        { "ru", "ЗАДЕРЖКА", "ОСТАНОВКА! Нет аудио 501 мс", "Щёлкните, чтобы ввести значение в дБ" },
        { "jp", "レイテンシー", "停止！501ms 音声なし", "クリックしてdB値を入力" },
        { "pt", "LATÊNCIA", "TRAVAMENTO! Sem áudio há 501ms", "Clique para digitar um valor em dB" },
        { "de", "LATENZ", "STILLSTAND! Kein Audio seit 501ms", "Klicken, um einen Wert in dB einzugeben" },
        { "es", "LATENCIA", "¡BLOQUEO! Sin audio durante 501ms", "Haz clic para escribir un valor en dB" },
        { "fr", "LATENCE", "BLOCAGE ! Aucun audio depuis 501ms", "Cliquez pour saisir une valeur en dB" },
    };

    // Both are built once, before the first switch, so their tooltips must follow each language
    // change and not just the language they were made in.
    auto column = std::make_unique<MeterContainerWithSliders> ("", *processor, parameters(), nullptr, MeterPanelSource::editor);
    auto row = std::make_unique<MeterRowWithSliders> ("", *processor, parameters(), nullptr, MeterPanelSource::editor);
    playSine (1000.0, -6.0f, 100);

    for (int index = 0; index < 7; ++index)
    {
        const auto& c = cases[index];
        SCOPED_TRACE (c.code);
        // The index in the parameters and the loaded text table are separate, so both are set
        // before pumping lets the components catch up.
        setCurrentLanguageIndex (parameters(), index);
        LocaleManager::getInstance().loadEmbeddedLanguage (c.code);
        pump (5);

        // Checked before statusAfter() calls updateMetrics(), so the caption must have changed
        // with the language alone.
        EXPECT_EQ (panel->getNameLabel (Panel::latency).getText(), juce::String::fromUTF8 (c.latency));
        EXPECT_EQ (statusAfter (501), juce::String::fromUTF8 (c.stall));
        for (int s = 0; s < 3; ++s)
        {
            EXPECT_EQ (column->getSection (s).getValueLabel().getTooltip(), juce::String::fromUTF8 (c.tooltip)) << s;
            EXPECT_EQ (row->getSection (s).getValueLabel().getTooltip(), juce::String::fromUTF8 (c.tooltip)) << s;
        }
    }
    // The LocaleManager is shared by the whole process, so a language left behind would break
    // later tests that compare English texts.
    setCurrentLanguageIndex (parameters(), 0);
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
}
