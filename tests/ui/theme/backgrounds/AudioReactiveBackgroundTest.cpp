#include "ui/theme/backgrounds/BackgroundTestSupport.h"
#include "ui/theme/backgrounds/HexagonalGridBackgroundQuarn.h"
#include "ui/theme/backgrounds/NoiseGrainBackgroundQuarn.h"

#include <gtest/gtest.h>

using namespace BackgroundTest;

namespace
{
class AudioReactiveBackground : public WidgetTest::WidgetFixture
{
};

void publish (DisplayState& display, float inputDb, float reductionDb)
{
    auto levels = MeterBlock::initialLevels();
    levels[MeterBlock::rmsInputLeft] = levels[MeterBlock::rmsInputRight] = inputDb;
    levels[MeterBlock::gainReductionPeakLeft] = levels[MeterBlock::gainReductionPeakRight] = reductionDb;
    display.blocks[0].publish (levels, 1);
}

void pushSine (StereoPairFifo& ring, double frequency, double rate, int count, float amplitude = 0.5f)
{
    for (int n = 0; n < count; ++n)
    {
        const auto v = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * n / rate);
        ring.push (v, v);
    }
}

/** The band (of `bands` over 120 Hz .. 12 kHz) that holds a frequency. */
int bandOf (double frequency, int bands)
{
    return (int) std::floor (std::log (frequency / 120.0) / std::log (100.0) * bands);
}
} // namespace

// The hexagon twin's spark level follows the input between -20 and -6 dB and its glow the
// reduction; without a display state, or before the first publication, nothing sparks.
TEST_F (AudioReactiveBackground, HexagonLevelsFollowInputAndReduction)
{
    HexagonalGridBackgroundQuarn style (true);
    style.updateLevels();
    EXPECT_EQ (style.getSparkLevel(), 0.0f);

    DisplayState display;
    style.setDisplayState (&display);
    style.updateLevels();
    EXPECT_EQ (style.getSparkLevel(), 0.0f) << "no publication yet";

    struct Case
    {
        float inputDb, reductionDb;
        float spark, glow, size;
    };
    const Case cases[] = {
        { -40.0f, 0.0f, 0.1f, 0.0f, 0.0f },
        { -13.0f, 6.0f, 0.25f, 0.2f, 0.5f },
        { 0.0f, 20.0f, 0.4f, 0.3f, 1.0f },
        { -20.0f, 0.005f, 0.1f, 0.0f, 0.0f / 12.0f },
    };
    for (const auto& c : cases)
    {
        // The smoothing converges on a steady level.
        for (int i = 0; i < 400; ++i)
        {
            publish (display, c.inputDb, c.reductionDb);
            style.updateLevels();
        }
        SCOPED_TRACE (c.inputDb);
        EXPECT_NEAR (style.getSparkLevel(), c.spark, 0.002f);
        EXPECT_NEAR (style.getGlowLevel(), c.glow, 0.002f);
        if (c.glow > 0.0f)
            EXPECT_NEAR (style.getGlowSize(), c.size, 0.002f);
    }
}

// Loud input lights the honeycomb in the theme's violet (the slates never have more red than
// green); without data the twin stays grey.
TEST_F (AudioReactiveBackground, HexagonSparksShowInTheThemeViolet)
{
    const auto violetness = [] (const juce::Image& image)
    {
        return WidgetTest::countPixels (image, [] (juce::Colour c)
            { return c.getRed() > c.getGreen() + 3; });
    };

    HexagonalGridBackgroundQuarn quiet (true);
    const auto idle = frame (quiet, 480, 320, 0.1f);

    DisplayState display;
    HexagonalGridBackgroundQuarn loud (true);
    loud.setDisplayState (&display);
    for (int i = 0; i < 100; ++i)
    {
        publish (display, -3.0f, 9.0f);
        loud.updateLevels();
    }
    const auto lit = frame (loud, 480, 320, 0.1f);
    savePng (lit, "hexagons-b-sparking");

    EXPECT_EQ (violetness (idle), 0);
    EXPECT_GT (violetness (lit), 50);
}

// Without a ring every bar shows the idle value; a tone lights the band of its frequency,
// mapped with the ring's actual sample rate.
TEST_F (AudioReactiveBackground, SpectrumLightsTheBandOfAToneAtTheActualRate)
{
    NoiseGrainBackgroundQuarn idle (true);
    float values[NoiseGrainBackgroundQuarn::maxBands];
    idle.captureAudio (1000.0);
    idle.computeBandValues (30, values);
    for (int k = 0; k < 30; ++k)
        EXPECT_EQ (values[k], 0.01f);

    // At 192 kHz a bin is 187.5 Hz wide: a tone there needs a band of several bins.
    const std::pair<double, double> cases[] = { { 44100.0, 955.0 }, { 96000.0, 955.0 }, { 192000.0, 5000.0 } };
    for (const auto& c : cases)
    {
        const auto rate = c.first, tone = c.second;
        StereoPairFifo ring (5);
        NoiseGrainBackgroundQuarn style (true);
        style.setRing (&ring);
        style.setSampleRateSource ([rate]
            { return rate; });

        double now = 1000.0;
        for (int tick = 0; tick < 12; ++tick)
        {
            pushSine (ring, tone, rate, (int) (rate / 10.0));
            style.captureAudio (now);
            now += 100.0;
        }

        ASSERT_TRUE (style.isSpectrumReady());
        const int bands = 30;
        style.computeBandValues (bands, values);
        const auto loudest = (int) (std::max_element (values, values + bands) - values);
        EXPECT_EQ (loudest, bandOf (tone, bands)) << rate;
        EXPECT_NEAR (values[loudest], 0.8f, 0.001f);
    }
}

// A reader away long enough for the ring to lap it reads the newest audio, not wrapped data.
// Guards against the spectrum reading at most 512 pairs a tick from a faster ring and wrapping.
TEST_F (AudioReactiveBackground, ALappedReaderResumesFromTheNewestAudio)
{
    const auto rate = 48000.0;
    StereoPairFifo ring (5);
    NoiseGrainBackgroundQuarn style (true);
    style.setRing (&ring);
    style.setSampleRateSource ([rate]
        { return rate; });

    pushSine (ring, 300.0, rate, 2000);
    style.captureAudio (1000.0);

    // 600 ms later: 28800 pairs went by, more than three laps of the ring, ending in a tone.
    pushSine (ring, 300.0, rate, 28800 - 1024);
    pushSine (ring, 700.0, rate, 1024);
    for (int i = 0; i < 10; ++i)
    {
        style.captureAudio (1600.0 + i);
        pushSine (ring, 700.0, rate, 1024);
    }

    float values[30];
    style.computeBandValues (30, values);
    const auto loudest = (int) (std::max_element (values, values + 30) - values);
    EXPECT_EQ (loudest, bandOf (700.0, 30));
}

// Guards against the bars staying lit for ever once the audio stops (a host that stops
// processing, a stand-alone program without a device), and against a reader at 96 kHz and
// above reading the last audio again on every tick: with nothing arriving the bars fall to
// silence, while the gaps between a host's large blocks hold them.
TEST_F (AudioReactiveBackground, BarsFallWhenTheAudioStops)
{
    for (const auto rate : { 44100.0, 96000.0, 192000.0 })
    {
        StereoPairFifo ring (5);
        NoiseGrainBackgroundQuarn style (true);
        style.setRing (&ring);
        style.setSampleRateSource ([rate]
            { return rate; });
        float values[30];
        const auto loudest = [&]
        {
            style.computeBandValues (30, values);
            return *std::max_element (values, values + 30);
        };

        // Host blocks of 8192 pairs, a whole ring: at 44.1 kHz every other tick finds none
        // and the writer stands where the reader left it.
        double now = 1000.0, written = 0.0;
        for (int tick = 0; tick < 16; ++tick)
        {
            for (; written + 8192.0 <= (tick + 1) * rate / 10.0; written += 8192.0)
                pushSine (ring, 1000.0, rate, 8192);
            style.captureAudio (now);
            now += 100.0;
            if (tick >= 4)
                EXPECT_NEAR (loudest(), 0.8f, 0.001f) << rate << " tick " << tick;
        }

        for (int tick = 0; tick < 20; ++tick)
        {
            style.captureAudio (now);
            now += 100.0;
        }
        EXPECT_EQ (loudest(), 0.0f) << rate;
        EXPECT_LT (*std::max_element (style.getSpectrum().begin(), style.getSpectrum().end()), -35.0f) << rate << ": quiet, so the ticks slow down";

        // Sound again: the bars come back.
        for (int tick = 0; tick < 6; ++tick)
        {
            pushSine (ring, 1000.0, rate, (int) (rate / 10.0));
            style.captureAudio (now);
            now += 100.0;
        }
        EXPECT_NEAR (loudest(), 0.8f, 0.001f) << rate;
    }
}

// The bars follow the spectrum on screen: lit cells appear for a tone, none while idle.
TEST_F (AudioReactiveBackground, BarsLightOnlyWithSound)
{
    const auto litCells = [] (const juce::Image& image)
    {
        return WidgetTest::countPixels (image, [] (juce::Colour c)
            { return c.getRed() > c.getGreen() + 3; });
    };

    NoiseGrainBackgroundQuarn idle (true);
    const auto quiet = frame (idle, 640, 360);

    StereoPairFifo ring (5);
    NoiseGrainBackgroundQuarn style (true);
    style.setRing (&ring);
    style.setLevel (0.38f);
    double now = 1000.0;
    for (int tick = 0; tick < 10; ++tick)
    {
        pushSine (ring, 800.0, 48000.0, 4800, 0.8f);
        style.captureAudio (now += 100.0);
    }
    // The shown values rise towards the bands over a few paints.
    juce::Image loud;
    for (int i = 0; i < 20; ++i)
        loud = frame (style, 640, 360);
    savePng (loud, "grain-b-tone");

    EXPECT_EQ (litCells (quiet), 0);
    EXPECT_GT (litCells (loud), 100);
}

// Guards against a pause and resume setting a quiet spectrum ticking at the lively pace again:
// it resumes at the pace it had, quiet or lively.
TEST_F (AudioReactiveBackground, ResumingKeepsTheSpectrumsPace)
{
    NoiseGrainBackgroundQuarn style (false);
    style.setSize (320, 200);
    WidgetTest::Window window (style);
    ASSERT_TRUE (style.isShowing());

    const auto pauseAndResume = [&]
    {
        style.pauseAnimation();
        EXPECT_FALSE (style.isTicking());
        style.resumeAnimation();
        EXPECT_TRUE (style.isTicking());
    };

    // Nothing to hear yet: quiet.
    style.timerCallback();
    ASSERT_EQ (style.getTickInterval(), NoiseGrainBackgroundQuarn::quietIntervalMs);
    pauseAndResume();
    EXPECT_EQ (style.getTickInterval(), NoiseGrainBackgroundQuarn::quietIntervalMs);
    style.timerCallback();
    EXPECT_EQ (style.getTickInterval(), NoiseGrainBackgroundQuarn::quietIntervalMs) << "and stays quiet";

    // A tone: lively, and lively again after a pause.
    StereoPairFifo ring (5);
    style.setRing (&ring);
    for (int tick = 0; tick < 4; ++tick)
    {
        pushSine (ring, 1000.0, 48000.0, 4800);
        style.timerCallback();
    }
    ASSERT_EQ (style.getTickInterval(), 100);
    pauseAndResume();
    EXPECT_EQ (style.getTickInterval(), 100);
}
