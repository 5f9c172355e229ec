/*
 * Drives the waveform panel over a whole processor and checks what it stores, shows and paints.
 * Where a test needs audio, play() writes paired sample and state records into the processor's
 * display rings and drain() ticks the panel until its reader has caught up. Results are then read
 * from the column history, the peak table, the painter or the pixels of a snapshot. A panel has to
 * be opened at its sample rate before anything is played, and one running sample index is shared
 * by all the writes of a test.
 */
#include "support/MessagePump.h"
#include "support/ProcessorTestHelpers.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/waveform/WaveformContainer.h"
#include "ui/waveform/WaveformColours.h"
#include "ui/waveform/WaveformScale.h"

#include "../widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TestHelpers;

namespace
{
/** The editor's panel over a processor whose rings the test writes as the audio thread does. */
struct PanelFixture : ::testing::Test
{
    std::unique_ptr<YSRALimiterAudioProcessor> p = makeProcessor();
    juce::Component parent;
    // Declared after the processor and the parent, so it is destroyed before both: it is built on
    // references to the first and is a child of the second.
    std::unique_ptr<WaveformContainer> panel;
    // Index of the next sample to write. It runs on across play() calls and reopened panels, so a
    // signal that needs its own start must count from the value found here.
    uint64_t nextIndex = 1;

    PanelFixture()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        p->getDisplayRings().allocate();
    }

    void open (double rate)
    {
        // The rate is in place before the panel is constructed, so the panel starts out with it.
        p->setRateAndBufferSizeDetails (rate, 512);
        panel = std::make_unique<WaveformContainer> (p->getParameters(), *p);
        parent.setBounds (0, 0, 1000, 320);
        parent.addAndMakeVisible (*panel);
        panel->setBounds (parent.getLocalBounds());
    }

    /** Writes samples whose input is f(sample) and output half of it, draining as a live
        panel would so the ring is never lapped. */
    template <typename Signal>
    void play (int count, Signal&& f)
    {
        auto& rings = p->getDisplayRings();
        for (int i = 0; i < count; ++i)
        {
            const auto x = f (nextIndex);
            // The input pair is x and the output pair half of it, about 6.02 dB lower. Both rings
            // get the same index for a sample, which is what ties a state record to its audio.
            rings.waveformFifo.push (WaveformRecord { x, x, x * 0.5f, x * 0.5f, 1.0f, 1.0f, nextIndex });
            rings.dspStateFifo.push (DspStateRecord {}, 3.0f, nextIndex);
            ++nextIndex;
            // Tested on the running index, not on i, so no more than 8192 samples pile up between
            // drains even over several calls. The drain after the loop takes the remainder.
            if (nextIndex % 8192 == 0)
                drain();
        }
        drain();
    }

    void drain()
    {
        // The limit of 100 ticks ends the loop if the panel stops reading; the checks then fail
        // instead of the test hanging.
        for (int i = 0; i < 100 && p->getDisplayRings().waveformFifo.getNumReady (WaveformContainer::waveformReader) > 0; ++i)
            panel->tick();
    }
};
} // namespace

TEST_F (PanelFixture, FourPointNineEightSecondsSpanTheColumnsOfEachRate)
{
    struct Case
    {
        double rate;
        int columns, points;
    };
    // Columns are 4.98 s of samples over 1024, rounded: 48000 * 4.98 / 1024 = 233.4 gives 233, and
    // 96000 gives 466.9, so 467. At 192 kHz the 934 columns exceed the plot's 925 pixels, so the
    // points stop at 925.
    for (const auto& c : { Case { 44100.0, 214, 214 }, Case { 48000.0, 233, 233 }, Case { 96000.0, 467, 467 }, Case { 192000.0, 934, 925 } })
    {
        open (c.rate);
        // Three columns more than the window holds, so the window and not a short history decides
        // the counts.
        play ((c.columns + 3) * 1024, [] (uint64_t) { return 0.3f; });
        WidgetTest::snapshot (*panel);
        EXPECT_EQ (panel->getPainter().getVisibleColumns(), c.columns) << c.rate;
        EXPECT_EQ ((int) panel->getPainter().getPoints (0).size(), c.points) << c.rate;
        // Destroys the old panel before open() changes the rate. Otherwise it would still be alive
        // while its successor is constructed, as make_unique runs before the assignment lets go of
        // the old one.
        panel.reset();
    }
}

TEST_F (PanelFixture, SilenceIsMinus100DbAndReadsZeroInTheTable)
{
    open (48000.0);
    // Three times 1024 samples complete exactly the three columns copied below. The table's text
    // is linear gain: -100 dB is 0.00001, which three decimals show as 0.000.
    play (3 * 1024, [] (uint64_t) { return 0.0f; });
    std::vector<float> in, out, gr;
    panel->getCore().getHistory().copyLastAll (3, 0, in, out, gr);
    EXPECT_EQ (in, (std::vector<float> { -100.0f, -100.0f, -100.0f }));
    EXPECT_EQ (out, (std::vector<float> { -100.0f, -100.0f, -100.0f }));
    const auto places = panel->getPeakTable().selectPeaks();
    EXPECT_EQ (WaveformPeakTableComponent::placeText (places.shortTerm[0]), "0.000");
}

TEST_F (PanelFixture, OverloadedAndInfiniteSamplesReadAsTheTablesTop)
{
    // The panel's history keeps levels unclamped; the table shows what a meter pinned at +2 dB would.
    open (48000.0);
    play (2 * 1024, [] (uint64_t) { return 0.25f; });
    // The table is compared with the output, half of the 0.25 input: 0.125 is -18.06 dB, and its
    // text turns that back into 0.125.
    const auto quiet = WaveformPeakTableComponent::placeText (20.0f * std::log10 (0.125f));
    EXPECT_EQ (quiet, "0.125");
    // Halved, even the smallest of these leaves an output of 2.0, or +6.02 dB, above the +2 dB
    // top. That top reads 10^(2/20) = 1.259.
    for (const auto sample : { std::numeric_limits<float>::infinity(), 1.0e30f, 4.0f })
    {
        // Without this the loud column of the previous pass would still rank, and the quiet level
        // could not come second. Playing in multiples of 1024 keeps loud and quiet samples in
        // separate columns for the same reason.
        panel->getPeakTable().resetPeaks();
        play (1024, [&] (uint64_t) { return sample; });
        play (1024, [] (uint64_t) { return 0.25f; });
        const auto texts = panel->getPeakTable().valueTexts();
        EXPECT_EQ (texts[0], "1.259") << sample;
        EXPECT_EQ (texts[1], quiet) << sample;
        EXPECT_EQ (texts[3], "1.259") << sample;
    }
    // Below the top nothing moves; a level that was never a number reads as unset.
    EXPECT_EQ (WaveformPeakTableComponent::placeText (1.9f), juce::String (std::pow (10.0, 1.9 / 20.0), 3));
    EXPECT_EQ (WaveformPeakTableComponent::placeText (std::numeric_limits<float>::quiet_NaN()), "-");
}

TEST_F (PanelFixture, AKnownSignalLiesWhereItsLevelAndAgeSay)
{
    // 3 s of silence, 1 s of 997 Hz at -6 dBFS, 2 s of silence: at 1000 x 320 with the floor at
    // -16 dB the input lies at y = 40 + 250 * 8 / 18 from the ages 3 s to 2 s.
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        open (rate);
        setPlain (*p, "waveformInputRaw", 1.0f);
        const auto amplitude = std::pow (10.0f, -6.0f / 20.0f);
        // Measured from nextIndex because earlier rates in this loop have already moved it on.
        const auto toneStart = nextIndex + (uint64_t) (3.0 * rate), toneEnd = toneStart + (uint64_t) rate;
        play ((int) (6.0 * rate), [&] (uint64_t i)
            {
                if (i < toneStart || i >= toneEnd)
                    return 0.0f;
                return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * (double) (i - toneStart) / rate);
            });

        const auto image = WidgetTest::snapshot (*panel);
        if (rate == 48000.0)
            WidgetTest::savePng (image, "panel-known-signal", "waveform");
        const auto& points = panel->getPainter().getPoints (0);
        const auto k = (int) points.size();
        const auto expectedY = 40.0f + 250.0f * 8.0f / 18.0f;
        int inside = 0;
        for (int j = 0; j < k; ++j)
        {
            // Left edge of point j in a plot from x = 65 to 990. An age of 3 s lies at 990 - 3 /
            // 4.98 * 925 = 433 and 2 s at 619. The limits below leave a gap around both, since a
            // column there may hold tone and silence.
            const auto x = 65.0f + (float) j * 925.0f / (float) k;
            const auto y = WaveformScale::yForDb (points[(size_t) j], -16.0f, 250.0f);
            if (x > 440.0f && x < 607.0f)
            {
                ++inside;
                EXPECT_NEAR (points[(size_t) j], -6.0f, 0.1f) << rate << " x " << x;
                EXPECT_NEAR (y, expectedY, 1.5f);
            }
            else if (x < 420.0f || x > 628.0f)
                EXPECT_EQ (points[(size_t) j], -100.0f) << rate << " x " << x << ": silence, below the plot";
        }
        // Guards against the loop passing with hardly a point in the span: at 44.1 kHz points are
        // 925 / 214 = 4.3 pixels apart, so about 38 fall inside.
        EXPECT_GT (inside, 30) << rate;

        // From the pixels: the input's area starts at that row inside the tone's span only.
        auto distance = [] (juce::Colour a, juce::Colour b) { return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()); };
        // Compares the rows four below and four above the expected one, 155 and 147. Column 520 is
        // about 2.5 s old, inside the tone; column 300 is about 3.7 s old, in the silence before
        // it.
        auto edgeAt = [&] (int x) { return distance (image.getPixelAt (x, (int) expectedY + 4), image.getPixelAt (x, (int) expectedY - 4)); };
        EXPECT_GT (edgeAt (520), 40) << rate;
        EXPECT_LT (edgeAt (300), 15) << rate;
        // The backdrop alone (glow, emblem) differs by up to about 20 between these columns; the
        // input's area would differ by far more than the 40 of its edge.
        EXPECT_LT (distance (image.getPixelAt (520, (int) expectedY - 4), image.getPixelAt (300, (int) expectedY - 4)), 25) << rate << ": nothing above the level";
        panel.reset();
    }
}

TEST_F (PanelFixture, TheBackdropIsRebuiltOnlyWhenWhatItShowsChanges)
{
    open (48000.0);
    auto* style = p->getParameters().getParameter ("backgroundStyle");
    // setValueNotifyingHost takes a normalised value, so the style index is converted to 0..1
    // first.
    auto setStyle = [&] (int index) { style->setValueNotifyingHost (style->convertTo0to1 ((float) index)); };

    WidgetTest::snapshot (*panel);
    // Later counts are relative to this one, so the builds needed for a first paint do not matter.
    const auto first = panel->getBackdropBuilds();
    WidgetTest::snapshot (*panel);
    EXPECT_EQ (panel->getBackdropBuilds(), first) << "an unchanged panel reuses its image";

    setStyle (9); // a circle again, still a new image
    WidgetTest::snapshot (*panel);
    EXPECT_EQ (panel->getBackdropBuilds(), first + 1);
    setStyle (0);
    WidgetTest::snapshot (*panel);
    EXPECT_EQ (panel->getBackdropBuilds(), first + 2);

    setStyle (6);
    const auto rings = WidgetTest::snapshot (*panel);
    WidgetTest::savePng (rings, "panel-rings-emblem", "waveform");
    EXPECT_EQ (panel->getBackdropBuilds(), first + 3);

    // The style stays at 6, so the one further build can only come from the range.
    panel->setYRange (9.0f);
    WidgetTest::snapshot (*panel);
    EXPECT_EQ (panel->getBackdropBuilds(), first + 4);
}

// Guards against kept pictures (backdrop with the card, peak table) showing stale values.
TEST_F (PanelFixture, KeptPicturesPaintWhatAFreshPaintPaints)
{
    open (48000.0);
    panel->switchWaveformOn();
    play (48000, [] (uint64_t i) { return 0.3f * std::sin ((float) i * 0.01f); });
    WidgetTest::snapshot (*panel); // fills the caches
    const auto builds = panel->getBackdropBuilds();

    play (48000, [] (uint64_t i) { return (i / 4000) % 3 == 0 ? 0.9f : 0.2f; }); // new peaks in the table
    const auto kept = WidgetTest::snapshot (*panel);
    EXPECT_EQ (panel->getBackdropBuilds(), builds) << "the backdrop stayed";

    // Nothing is played or ticked between the two snapshots, so both show the same data and a
    // differing pixel means a kept picture was out of date.
    panel->refreshTheme(); // drops every kept picture
    const auto fresh = WidgetTest::snapshot (*panel);
    EXPECT_EQ (panel->getBackdropBuilds(), builds + 1);
    WidgetTest::savePng (kept, "panel-kept-pictures", "waveform");

    ASSERT_EQ (kept.getBounds(), fresh.getBounds());
    // Counted rather than checked one by one, so a stale picture gives one failure and not one for
    // each pixel.
    int differing = 0;
    for (int y = 0; y < kept.getHeight(); ++y)
        for (int x = 0; x < kept.getWidth(); ++x)
            if (kept.getPixelAt (x, y) != fresh.getPixelAt (x, y))
                ++differing;
    EXPECT_EQ (differing, 0);

    // The card lies under the backdrop: its rounded corner stays see-through, its edge is drawn.
    EXPECT_EQ (fresh.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_GT (fresh.getPixelAt (500, 1).getAlpha(), 0);
}

TEST_F (PanelFixture, ResetReturnsTheWindowAndEmptiesEverything)
{
    open (48000.0);
    // 409600 samples are about 8.5 s, more than the 4.98 s window, so there is older audio to step
    // back to.
    play (400 * 1024, [] (uint64_t i) { return (i / 4096) % 9 == 0 ? 0.9f : 0.2f; });
    auto& bar = panel->getToolbar();
    // triggerClick() only posts a message, so the zoom shows after the pumping below. The step
    // button is driven by its pressed and released states instead.
    bar.getZoomOutButton().triggerClick();
    bar.getStepBackButton().setState (juce::Button::buttonDown);
    bar.getStepBackButton().setState (juce::Button::buttonNormal);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->getCore().getTransport().getWindowSeconds() > 5.0; }));
    ASSERT_TRUE (panel->getCore().getTransport().isPaused());
    for (int i = 0; i < 30; ++i)
        panel->tick();
    // Held by reference and read again after the reset; a copy would go on showing the active
    // markers.
    const auto& markers = panel->getCore().getMarkers().get();
    EXPECT_TRUE (std::any_of (markers.begin(), markers.end(), [] (auto& m) { return m.active; }));
    WidgetTest::savePng (WidgetTest::snapshot (*panel), "panel-paused-markers", "waveform");

    bar.getResetButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->getCore().getHistory().getCount() == 0; }));
    EXPECT_EQ (panel->getCore().getTransport().getWindowSeconds(), 4.98);
    EXPECT_FALSE (panel->getCore().getTransport().isPaused());
    EXPECT_FALSE (bar.isPaused());
    EXPECT_EQ (panel->getPeakTable().getHistoryCount(), 0);
    EXPECT_TRUE (std::none_of (markers.begin(), markers.end(), [] (auto& m) { return m.active; }));
}

TEST_F (PanelFixture, TimersRunOnlyWhileShowingAndAnAbsenceLongerThanTheRingHoldsNoWrappedAudio)
{
    open (48000.0);
    // The panel is visible in its parent, but the parent is not on the desktop yet, so nothing is
    // showing.
    EXPECT_FALSE (panel->areTimersRunning());
    parent.addToDesktop (0);
    parent.setVisible (true);
    EXPECT_TRUE (panel->areTimersRunning());
    parent.setVisible (false);
    EXPECT_FALSE (panel->areTimersRunning());

    play (2048, [] (uint64_t) { return 0.5f; });
    // Ten seconds away at 48 kHz: the writer laps the panel's reader.
    auto& rings = p->getDisplayRings();
    // Pushes directly because play() would drain on the way and the reader would never fall
    // behind.
    for (int i = 0; i < 480000; ++i, ++nextIndex)
    {
        rings.waveformFifo.push (WaveformRecord { 0.9f, 0.9f, 0.9f, 0.9f, 1.0f, 1.0f, nextIndex });
        rings.dspStateFifo.push (DspStateRecord {}, 3.0f, nextIndex);
    }
    const auto before = panel->getCore().getHistory().getCount();
    drain(); // finds the reader lapped and starts from now
    EXPECT_EQ (panel->getCore().getHistory().getCount(), before);
    play (2048, [] (uint64_t) { return 0.1f; });
    std::vector<float> in;
    panel->getCore().getHistory().copyLast (WaveformColumnHistory::Trace::input, 10, 0, in);
    // 2048 samples can complete two columns at best.
    EXPECT_LE (panel->getCore().getHistory().getCount() - before, 2);
    // The newest column must be the 0.1 signal at -20 dB. Audio from the overwritten slots, at
    // 0.9, would read about -0.9 dB.
    EXPECT_NEAR (in.back(), 20.0f * std::log10 (0.1f), 0.01f) << "no column of the lapped slots";
    parent.removeFromDesktop();
}

TEST_F (PanelFixture, ATinyPanelDrawsNoFrameAndNoMarkers)
{
    open (48000.0);
    // At 1000 x 320 the plot is 925 x 250, so its margins take 75 x 70. This size is the margins
    // alone and leaves the plot no area.
    panel->setBounds (0, 0, 75, 70);
    const auto image = WidgetTest::snapshot (*panel);
    EXPECT_EQ (panel->getPainter().getVisibleColumns(), 0);
    // No dB labels: the left strip holds no bright text pixels.
    int bright = 0;
    for (int y = 36; y < 70; ++y) // below the power toggle
        for (int x = 0; x < 60; ++x)
            bright += image.getPixelAt (x, y).getBrightness() > 0.9f && image.getPixelAt (x, y).getAlpha() > 200 ? 1 : 0;
    EXPECT_EQ (bright, 0);
}
