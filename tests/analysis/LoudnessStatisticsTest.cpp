/*
 * Drives LoudnessStatistics with samples of known energy that count as already weighted, so its
 * windows, gates and range are checked without a filter. Samples collect into 100 ms blocks, which
 * feed the momentary value over 400 ms, the short-term value over 3 s, and the gated integrated
 * loudness and range. A reset empties the windows but keeps the gated history, so freshAt calls
 * clearLongTerm as well. Two tests compare routes to one result: different batch sizes, and a
 * running range against one computed from the whole list.
 */
#include "analysis/LoudnessStatistics.h"
#include "analysis/LoudnessTestSignals.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Weighted samples of constant magnitude whose block loudness is exactly `lufs` on both channels.
double levelFor (double lufs)
{
    // Inverts -0.691 + 10 log10(2 * v * v): for -20 LUFS the two channels together need an energy
    // of 0.01173, half of it each, so v is about 0.0766.
    return std::sqrt (std::pow (10.0, (lufs + 0.691) / 10.0) / 2.0);
}

void feedConstant (LoudnessStatistics& s, double lufs, int frames, int batch = 4800)
{
    const double v = levelFor (lufs);
    std::vector<double> block ((size_t) batch, v);
    for (int done = 0; done < frames; done += batch)
    {
        const int m = std::min (batch, frames - done);
        s.update (block.data(), block.data(), m, 1.0, 1.0);
    }
}

LoudnessStatistics freshAt (double fs)
{
    LoudnessStatistics s;
    s.clearLongTerm();
    s.reset (fs);
    return s;
}
} // namespace

TEST (LoudnessStatistics, BlockConstantsAt48k)
{
    const auto s = freshAt (48000.0);
    EXPECT_EQ (s.getMomentaryBlockLength(), 4800.0);
    EXPECT_EQ (s.getShortTermBlockLength(), 4800.0);
    // The divisor stands for 400 ms, 19200 samples, but is one floating-point step below that; the
    // exact comparison pins the rounding, so reordering the arithmetic can fail here.
    EXPECT_EQ (s.getMomentaryDivisor(), 19199.999999999996);
    EXPECT_EQ (s.getShortTermDivisor(), 144000.0);

    // At 5 Hz 100 ms is half a sample; the length is held at one sample, and also for a rate that
    // is not a number.
    const auto tiny = freshAt (5.0);
    EXPECT_EQ (tiny.getMomentaryBlockLength(), 1.0);
    const auto notANumber = freshAt (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (notANumber.getShortTermBlockLength(), 1.0);
}

TEST (LoudnessStatistics, FirstValuesArriveWithTheLastSampleOfTheirWindow)
{
    auto s = freshAt (48000.0);
    const double v = levelFor (-20.0);
    std::vector<double> one (1, v);

    for (int i = 1; i <= 144000; ++i)
    {
        s.update (one.data(), one.data(), 1, 1.0, 1.0);
        // 19200 samples are 400 ms: one short of that the value is still infinite, and the next
        // sample makes it exact.
        if (i == 19199)
            EXPECT_TRUE (std::isinf (s.getMomentaryLufs()));
        if (i == 19200)
            EXPECT_NEAR (s.getMomentaryLufs(), -20.0, 1.0e-9);
        if (i == 143999)
            EXPECT_TRUE (std::isinf (s.getShortTermLufs()));
    }
    EXPECT_NEAR (s.getShortTermLufs(), -20.0, 1.0e-9);
}

TEST (LoudnessStatistics, HowTheSamplesAreCutDoesNotMatter)
{
    loudness_test::Noise noise;
    std::vector<double> l (200000), r (200000);
    for (size_t i = 0; i < l.size(); ++i)
    {
        // The gain switches every 30000 samples, which is no multiple of 4800, so the level also
        // changes inside blocks. The 23.5 dB step gives the gates and the range something to work
        // on.
        const double gain = (i / 30000) % 2 == 0 ? 0.3 : 0.02;
        l[i] = gain * noise.next();
        r[i] = gain * noise.next();
    }

    auto whole = freshAt (48000.0);
    whole.update (l.data(), r.data(), (int) l.size(), 1.0, 1.0);

    for (const int batch : { 19200, 512, 100, 37 })
    {
        auto cut = freshAt (48000.0);
        for (size_t done = 0; done < l.size(); done += (size_t) batch)
            cut.update (l.data() + done, r.data() + done, (int) std::min ((size_t) batch, l.size() - done), 1.0, 1.0);

        EXPECT_NEAR (cut.getMomentaryLufs(), whole.getMomentaryLufs(), 1.0e-9) << batch;
        EXPECT_NEAR (cut.getShortTermLufs(), whole.getShortTermLufs(), 1.0e-9) << batch;
        EXPECT_NEAR (cut.getIntegratedLufs(), whole.getIntegratedLufs(), 1.0e-9) << batch;
        EXPECT_NEAR (cut.getLoudnessRangeLu(), whole.getLoudnessRangeLu(), 1.0e-9) << batch;
    }
}

TEST (LoudnessStatistics, SteadySignalGivesItsLevelAndNoRange)
{
    auto s = freshAt (48000.0);
    feedConstant (s, -23.0, 48000 * 5);
    EXPECT_NEAR (s.getMomentaryLufs(), -23.0, 1.0e-9);
    EXPECT_NEAR (s.getShortTermLufs(), -23.0, 1.0e-9);
    EXPECT_NEAR (s.getIntegratedLufs(), -23.0, 1.0e-9);
    EXPECT_NEAR (s.getLoudnessRangeLu(), 0.0, 1.0e-9);
}

TEST (LoudnessStatistics, RelativeAndAbsoluteGates)
{
    // Blocks at -65 LUFS put the relative gate at -75; blocks at -72 (a fresh window, so no
    // block mixes the two levels) still fail the absolute gate and change nothing.
    auto s = freshAt (48000.0);
    feedConstant (s, -65.0, 48000 * 2);
    EXPECT_NEAR (s.getRelativeThresholdLufs(), -75.0, 1.0e-9);
    // Only the windows are emptied here; the blocks at -65 stay in the gate, which is why the
    // threshold below is still -75.
    s.reset (48000.0);
    feedConstant (s, -72.0, 48000 * 2);
    EXPECT_NEAR (s.getMomentaryLufs(), -72.0, 1.0e-9);
    EXPECT_NEAR (s.getRelativeThresholdLufs(), -75.0, 1.0e-9);
    EXPECT_NEAR (s.getIntegratedLufs(), -65.0, 1.0e-9);

    // Nothing above -70: integrated stays minus infinity and the range 0.
    auto quiet = freshAt (48000.0);
    feedConstant (quiet, -75.0, 48000 * 4);
    EXPECT_TRUE (std::isinf (quiet.getIntegratedLufs()) && quiet.getIntegratedLufs() < 0.0);
    EXPECT_EQ (quiet.getLoudnessRangeLu(), 0.0);

    // Once the windows hold only silence, integrated loudness and range stay where they were.
    auto s2 = freshAt (48000.0);
    feedConstant (s2, -20.0, 48000 * 4);
    std::vector<double> zeros (48000 * 4, 0.0);
    // The first stretch of silence flushes the 3 s window. Blocks mixing tone and silence can
    // still move the figures, so they are noted only afterwards.
    s2.update (zeros.data(), zeros.data(), (int) zeros.size(), 1.0, 1.0);
    const double integrated = s2.getIntegratedLufs();
    const double range = s2.getLoudnessRangeLu();
    s2.update (zeros.data(), zeros.data(), (int) zeros.size(), 1.0, 1.0);
    EXPECT_TRUE (std::isinf (s2.getMomentaryLufs()));
    EXPECT_EQ (s2.getIntegratedLufs(), integrated);
    EXPECT_EQ (s2.getLoudnessRangeLu(), range);
}

// Guards against a window restart counting the last block before it into the gate again.
TEST (LoudnessStatistics, RestartingTheWindowsDoesNotCountOldBlocksTwice)
{
    auto s = freshAt (48000.0);
    feedConstant (s, -20.0, 48000);
    // Ending on -40 makes a repeat visible: counting one more quiet block would pull down the mean
    // and with it the threshold.
    feedConstant (s, -40.0, 48000);
    const double threshold = s.getRelativeThresholdLufs();
    const double integrated = s.getIntegratedLufs();

    s.reset (48000.0);
    feedConstant (s, -40.0, 4800 * 3); // three blocks: the window is not full yet
    EXPECT_EQ (s.getRelativeThresholdLufs(), threshold);
    EXPECT_EQ (s.getIntegratedLufs(), integrated);
    EXPECT_TRUE (std::isinf (s.getMomentaryLufs()));
}

TEST (LoudnessStatistics, LoudnessRangeOfGivenLists)
{
    struct Case
    {
        const char* what;
        std::vector<double> values;
        double current, expected;
    };
    // Of eleven sorted values the 10th percentile is at index 1, -19, and the 95th at 9.5, which
    // rounds up to 10, -10, so the range is 9. In the last row the mean energy is about -21.8, so
    // the relative gate at -41.8 drops the two values at -45.
    const Case cases[] {
        { "eleven values 0..10 dB below -10", { -10, -11, -12, -13, -14, -15, -16, -17, -18, -19, -20 }, 3.0, 9.0 },
        { "the same, unsorted", { -15, -20, -10, -13, -11, -19, -12, -16, -14, -18, -17 }, 0.0, 9.0 },
        { "a single value", { -23.0 }, 5.0, 0.0 },
        { "empty keeps the current range", {}, 4.5, 4.5 },
        { "all below the absolute gate", { -71.0, -80.0, -std::numeric_limits<double>::infinity() }, 4.5, 0.0 },
        { "quiet values fall to the relative gate", { -20, -20, -20, -20, -45, -45 }, 0.0, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (LoudnessStatistics::computeLoudnessRange (c.values, c.current), c.expected, 1.0e-12) << c.what;
}

TEST (LoudnessStatistics, RunningRangeEqualsTheRangeOfTheWholeHistory)
{
    // The measurement keeps its gated values sorted as they arrive; after every block its range
    // must be exactly what the plain computation gives for the whole list.
    loudness_test::Noise noise;
    auto s = freshAt (4800.0); // 480-sample blocks keep the history long for little work
    std::vector<double> l (480), r (480);
    double gain = 0.1;
    for (int block = 0; block < 400; ++block)
    {
        if (block % 7 == 0)
            gain = std::pow (10.0, -4.0 * std::abs (noise.next())); // 0 to -80 dB
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = gain * noise.next();
            r[i] = gain * noise.next();
        }
        // An empty list keeps the current range, so the plain computation needs the value from
        // before the update until the first short-term value arrives.
        const double before = s.getLoudnessRangeLu();
        s.update (l.data(), r.data(), (int) l.size(), 1.0, 1.0);
        ASSERT_EQ (s.getLoudnessRangeLu(), LoudnessStatistics::computeLoudnessRange (s.getShortTermHistory(), before))
            << "block " << block;
    }
    // The 3 s window is 30 blocks long, so 371 of the 400 blocks can add a value to the history.
    EXPECT_GT (s.getShortTermHistory().size(), 300u);
    EXPECT_GT (s.getLoudnessRangeLu(), 1.0);
}
