/*
 * Plays 997 Hz sines, silence and spoilt samples through LoudnessMeter and checks the loudness it
 * reports, where -100 is the floor shown for silence or an unfilled window. Signals are made as
 * doubles, narrowed to float and fed in blocks, so a reading rests on filter and window state
 * carried from call to call. A meter is first prepared with a sample rate and then needs 400 ms of
 * signal. Later tests compare routes bit for bit: floats against doubles, and meters run in pairs
 * or fours against meters run alone.
 */
#include "analysis/LoudnessMeter.h"
#include "analysis/LoudnessReadings.h"
#include "analysis/LoudnessTestSignals.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
// A 997 Hz sine with its peak at a given level on both channels reads that same number: each
// channel has half the squared peak as its mean square, the two add up to the whole, and the
// K-weighting gain at this frequency cancels the -0.691 offset.
std::vector<float> sine997 (double peakDbfs, double seconds, double fs)
{
    const auto d = loudness_test::sineSegments ({ { peakDbfs, seconds } }, fs, 997.0);
    return { d.begin(), d.end() };
}

float feedInBlocks (LoudnessMeter& meter, const float* left, const float* right, int frames, int block)
{
    float reading = meter.getReading();
    // The last block is cut to what is left: 48000 frames in blocks of 512 end with one of 384. A
    // null right side stays null, since adding an offset to it would be undefined.
    for (int done = 0; done < frames; done += block)
        reading = meter.process (left + done, right != nullptr ? right + done : nullptr, std::min (block, frames - done));
    return reading;
}
} // namespace

TEST (LoudnessMeter, SineAtMinus18ReadsMinus18)
{
    const double fs = 48000.0;
    const auto sine = sine997 (-18.0, 1.0, fs);
    const std::vector<float> silence (sine.size(), 0.0f);
    const int n = (int) sine.size();

    LoudnessMeter both;
    both.prepare (fs);
    EXPECT_NEAR (feedInBlocks (both, sine.data(), sine.data(), n, 480), -18.0, 0.1);

    LoudnessMeter leftOnly;
    leftOnly.prepare (fs);
    // Silence on one side halves the summed energy, and 10 log10(0.5) is -3.01 dB, so -18 becomes
    // -21.
    EXPECT_NEAR (feedInBlocks (leftOnly, sine.data(), silence.data(), n, 480), -21.0, 0.1);

    LoudnessMeter noRight;
    noRight.prepare (fs);
    // A null right side is not silence: the left counts for both, which gives -18 rather than -21.
    EXPECT_NEAR (feedInBlocks (noRight, sine.data(), nullptr, n, 480), -18.0, 0.1);

    juce::AudioBuffer<float> mono (1, n);
    mono.copyFrom (0, 0, sine.data(), n);
    LoudnessMeter buffered;
    buffered.prepare (fs);
    EXPECT_NEAR (buffered.processBuffer (mono), -18.0, 0.1);

    // An empty buffer has neither channels nor frames and must leave the earlier reading standing.
    juce::AudioBuffer<float> none;
    EXPECT_NEAR (buffered.processBuffer (none), -18.0, 0.1);
}

// Guards against rates off the usual table being measured with a filter designed for another rate.
TEST (LoudnessMeter, ReadsCorrectlyAtAnyRate)
{
    for (const double fs : { 22050.0, 32000.0, 44100.0, 64000.0, 96000.0, 192000.0, 384000.0 })
    {
        // 0.6 s outlasts the 400 ms window at each rate: at 22050 Hz it is 13230 frames against
        // the 8820 needed.
        const auto sine = sine997 (-18.0, 0.6, fs);
        LoudnessMeter meter;
        meter.prepare (fs);
        EXPECT_NEAR (feedInBlocks (meter, sine.data(), sine.data(), (int) sine.size(), 1024), -18.0, 0.1) << fs;
    }
}

TEST (LoudnessMeter, FirstThreeBlocksAndSilenceReadTheFloor)
{
    const double fs = 48000.0;
    const auto sine = sine997 (-18.0, 0.5, fs);
    LoudnessMeter meter;
    meter.prepare (fs);
    // At 48 kHz 4800 frames are 100 ms, so three blocks hold 300 ms of the 400 ms window and the
    // fourth completes it.
    for (int block = 0; block < 3; ++block)
        EXPECT_EQ (meter.process (sine.data() + block * 4800, sine.data() + block * 4800, 4800), -100.0f) << block;
    EXPECT_NEAR (meter.process (sine.data() + 3 * 4800, sine.data() + 3 * 4800, 4800), -18.0, 0.1);

    LoudnessMeter quiet;
    quiet.prepare (fs);
    const std::vector<float> silence (48000, 0.0f);
    // Full windows of silence have no finite loudness, so the reading is held at the floor instead
    // of going to minus infinity.
    EXPECT_EQ (feedInBlocks (quiet, silence.data(), silence.data(), 48000, 512), -100.0f);
}

TEST (LoudnessMeter, ChangingTheRateOrRestartingStartsANewWindow)
{
    const auto sine = sine997 (-18.0, 0.5, 48000.0);
    std::vector<double> planar (2 * 4800);
    for (int i = 0; i < 4800; ++i)
        planar[(size_t) i] = planar[(size_t) (4800 + i)] = sine[(size_t) i];

    LoudnessMeter meter;
    meter.prepare (48000.0);
    for (int block = 0; block < 4; ++block)
        meter.measure (planar.data(), 4800, 48000.0, false);
    // The same 100 ms is repeated, and 997 Hz makes 99.7 cycles in it, so the phase jumps at each
    // seam. The check therefore asks only that the window has filled, not for an exact level.
    EXPECT_NE (meter.measure (planar.data(), 4800, 48000.0, false), -100.0);

    // A new rate drops the filled window. At 44100 Hz 4800 frames are about 109 ms, too short to
    // fill another, so the reading falls to the floor.
    EXPECT_EQ (meter.measure (planar.data(), 4800, 44100.0, false), -100.0);
    EXPECT_EQ (meter.measure (planar.data(), 4800, 44100.0, true), -100.0);

    // A chunk longer than the working area is measured whole.
    std::vector<double> longPlanar (2 * 24000);
    const auto longSine = sine997 (-18.0, 0.5, 48000.0);
    for (int i = 0; i < 24000; ++i)
        longPlanar[(size_t) i] = longPlanar[(size_t) (24000 + i)] = longSine[(size_t) i];
    EXPECT_NEAR (meter.measure (longPlanar.data(), 24000, 48000.0, true), -18.0, 0.1);
}

TEST (LoudnessMeter, ResetsAndNonFiniteInput)
{
    const double fs = 48000.0;
    const auto sine = sine997 (-18.0, 0.5, fs);
    const int n = (int) sine.size();

    LoudnessMeter meter;
    meter.prepare (fs);
    feedInBlocks (meter, sine.data(), sine.data(), n, 512);
    ASSERT_TRUE (meter.isInitialised());

    meter.resetReading();
    EXPECT_EQ (meter.getReading(), -100.0f);
    EXPECT_FALSE (meter.isInitialised());
    EXPECT_EQ (meter.process (sine.data(), sine.data(), 512), -100.0f); // a new 400 ms window
    EXPECT_TRUE (meter.isInitialised());
    EXPECT_NEAR (feedInBlocks (meter, sine.data(), sine.data(), n, 512), -18.0, 0.1);

    // A reset asked for from another thread is carried out by the next block.
    meter.requestReset();
    // 512 frames cannot fill a window, so the floor here shows that the reset was carried out
    // inside this call; otherwise the reading would have stayed near -18.
    EXPECT_EQ (meter.process (sine.data(), sine.data(), 512), -100.0f);

    // Guards against a non-finite sample poisoning the filter for good.
    std::vector<float> spoilt (sine);
    spoilt[100] = std::numeric_limits<float>::quiet_NaN();
    spoilt[200] = std::numeric_limits<float>::infinity();
    LoudnessMeter robust;
    robust.prepare (fs);
    feedInBlocks (robust, spoilt.data(), spoilt.data(), n, 512);
    // The clean pass lasts 500 ms and pushes the spoilt samples out of the 400 ms window, so only
    // damage left in the filter state could still shift the reading.
    EXPECT_NEAR (feedInBlocks (robust, sine.data(), sine.data(), n, 512), -18.0, 0.1);

    LoudnessMeter badRate;
    badRate.prepare (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (badRate.getSampleRate(), 48000.0);
    badRate.prepare (-1.0);
    EXPECT_EQ (badRate.getSampleRate(), 48000.0);
}

// Guards the float path against drifting from measuring the same samples as doubles: blocks
// of every shape, longer ones than the working area included, must read the same to the bit.
TEST (LoudnessMeter, BlocksOfFloatsReadAsTheSameSamplesMeasuredAsDoubles)
{
    const double fs = 44100.0;
    const auto sine = sine997 (-18.0, 1.0, fs);
    const int n = (int) sine.size();
    std::vector<float> right (sine.size());
    // Taking each seventh sample turns the tone into one of 6979 Hz at half the level, so the
    // sides differ and a mix-up of channels would show.
    for (int i = 0; i < n; ++i)
        right[(size_t) i] = 0.5f * sine[(size_t) ((i * 7) % n)];
    right[1000] = std::numeric_limits<float>::quiet_NaN();

    for (const int block : { 1, 97, 512, 1500 })
    {
        LoudnessMeter floats, doubles;
        floats.prepare (fs);
        doubles.prepare (fs);
        std::vector<double> planar;
        for (int done = 0; done < n; done += block)
        {
            const auto m = std::min (block, n - done);
            // The right half starts at m, not at block, so the layout follows the shortened last
            // call: with blocks of 97 the final 62 frames put the right side at index 62.
            planar.assign (2 * (size_t) m, 0.0);
            for (int i = 0; i < m; ++i)
            {
                planar[(size_t) i] = sine[(size_t) (done + i)];
                const auto r = right[(size_t) (done + i)];
                planar[(size_t) (m + i)] = std::isfinite (r) ? r : 0.0;
            }
            const auto expected = (float) doubles.measure (planar.data(), m, fs, false);
            ASSERT_EQ (floats.process (sine.data() + done, right.data() + done, m), expected) << block << " frames at " << done;
        }
        EXPECT_GT (floats.getReading(), -30.0f) << "a real reading, not the floor";
    }
}

// Guards the paired pass (and the pass of two pairs) against reading anything but what the meters read one after the
// other: blocks of every shape, a mono side, a meter restarted or reset on its own (so the two
// stand at different points of their blocks for a while), and a rate change.
TEST (LoudnessMeter, APairOfMetersReadsAsEachMeterAlone)
{
    const double fs = 44100.0;
    const auto sine = sine997 (-18.0, 2.0, fs);
    const int n = (int) sine.size();
    std::vector<float> other (sine.size());
    for (int i = 0; i < n; ++i)
        other[(size_t) i] = 0.5f * sine[(size_t) ((i * 7) % n)];
    other[1000] = std::numeric_limits<float>::quiet_NaN();

    // Each alone meter gets the same signals and events as its partner in a pair, so it serves as
    // the reference after each call.
    LoudnessMeter pairA, pairB, aloneA, aloneB;
    for (auto* m : { &pairA, &pairB, &aloneA, &aloneB })
        m->prepare (fs);
    // Two pairs in one pass: the first as the pair above, the second over the same signals with
    // its own restart and rate, so the four stand at different points of their blocks.
    LoudnessMeter quad[4], aloneC, aloneD;
    for (auto* m : { &quad[0], &quad[1], &quad[2], &quad[3], &aloneC, &aloneD })
        m->prepare (fs);

    // One round of these sizes is 6273 frames, so 88200 frames take 101 calls, and the events
    // below, the last at step 40, all happen with signal left to follow.
    const int blocks[] = { 1, 97, 512, 1500, 4096, 3, 64 };
    int step = 0;
    for (int done = 0; done < n; ++step)
    {
        const auto m = std::min (blocks[step % 7], n - done);
        // Clearing only the second meter leaves the two with different frame counts in their
        // current blocks, so a shared pass cannot assume that they finish a block together.
        if (step == 20)
        {
            pairB.clear();
            aloneB.clear();
            quad[1].clear();
        }
        if (step == 31)
        {
            pairA.requestReset();
            aloneA.requestReset();
            quad[0].requestReset();
        }
        if (step == 40)
        {
            pairA.prepare (48000.0);
            aloneA.prepare (48000.0);
            quad[0].prepare (48000.0);
        }
        if (step == 12)
        {
            quad[3].prepare (48000.0);
            aloneD.prepare (48000.0);
        }
        if (step == 25)
        {
            quad[2].clear();
            aloneC.clear();
        }
        const auto* monoRight = step % 5 == 0 ? nullptr : other.data() + done;
        LoudnessMeter::processPair (pairA, sine.data() + done, monoRight, pairB, other.data() + done, sine.data() + done, m);
        aloneA.process (sine.data() + done, monoRight, m);
        aloneB.process (other.data() + done, sine.data() + done, m);
        ASSERT_EQ (pairA.getReading(), aloneA.getReading()) << "block " << step << " at " << done;
        ASSERT_EQ (pairB.getReading(), aloneB.getReading()) << "block " << step << " at " << done;

        // The two four-meter routes alternate on the same meters, so the state one leaves behind
        // must suit the other.
        const auto fourPass = step % 2 == 0 ? LoudnessMeter::processTwoPairsInOnePass : LoudnessMeter::processTwoPairs;
        fourPass (quad[0], sine.data() + done, monoRight, quad[1], other.data() + done, sine.data() + done, quad[2],
            other.data() + done, sine.data() + done, quad[3], sine.data() + done, monoRight, m);
        aloneC.process (other.data() + done, sine.data() + done, m);
        aloneD.process (sine.data() + done, monoRight, m);
        ASSERT_EQ (quad[0].getReading(), aloneA.getReading()) << "four, block " << step << " at " << done;
        ASSERT_EQ (quad[1].getReading(), aloneB.getReading()) << "four, block " << step << " at " << done;
        ASSERT_EQ (quad[2].getReading(), aloneC.getReading()) << "four, block " << step << " at " << done;
        ASSERT_EQ (quad[3].getReading(), aloneD.getReading()) << "four, block " << step << " at " << done;
        done += m;
    }
    EXPECT_GT (pairA.getReading(), -30.0f) << "a real reading, not the floor";
    EXPECT_GT (pairB.getReading(), -40.0f);
    EXPECT_GT (quad[3].getReading(), -30.0f);

    // Zero frames and a missing side change nothing but what a single call would.
    LoudnessMeter::processPair (pairA, nullptr, nullptr, pairB, other.data(), nullptr, 0);
    EXPECT_EQ (pairA.getReading(), aloneA.getReading());
}

TEST (LoudnessReadings, ResetValuesAndSides)
{
    LoudnessReadings readings;
    LoudnessFigures f { -12.0f, -13.0f, -14.0f, 6.0f, -1.0f, -2.0f };
    readings.input.store (f);
    readings.output.store ({ -20.0f, -21.0f, -22.0f, 3.0f, -4.0f, -5.0f });
    // The third value stored is the integrated loudness and the sixth the right true peak; reading
    // one from each side shows that the sides are kept apart.
    EXPECT_EQ (readings.input.load().integratedLufs, -14.0f);
    EXPECT_EQ (readings.output.load().truePeakRightDb, -5.0f);

    readings.reset();
    for (const auto* side : { &readings.input, &readings.output })
    {
        const auto r = side->load();
        EXPECT_EQ (r.momentaryLufs, -100.0f);
        EXPECT_EQ (r.shortTermLufs, -100.0f);
        EXPECT_EQ (r.integratedLufs, -100.0f);
        EXPECT_EQ (r.loudnessRangeLu, 0.0f);
        EXPECT_EQ (r.truePeakLeftDb, -100.0f);
        EXPECT_EQ (r.truePeakRightDb, -100.0f);
    }
}
