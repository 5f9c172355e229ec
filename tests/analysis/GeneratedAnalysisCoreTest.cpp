/*
 * Exercises a stereo loudness meter, plus its true-peak readings, mostly by feeding it synthesised
 * sines and comparing the results with known levels. A core is set up and given its sample rate
 * before the first batch; samples then go in through processBlockB, and the readings are taken
 * from the getters. Momentary and short-term loudness are collected after each batch, integrated
 * loudness and range once at the end. With 4800-sample batches at 48 kHz, entry i of a run is the
 * reading at (i + 1) · 100 ms. A core keeps measuring across calls, so a clean start needs a new
 * core or a release.
 */
#include "analysis/GeneratedAnalysisCore.h"
#include "analysis/LoudnessTestSignals.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using loudness_test::Segment;

// The vectors have one entry per processBlockB call, so an index stands for a time only together
// with the batch length.
struct Run
{
    std::vector<double> momentary, shortTerm; // after each batch
    double integrated = 0.0, range = 0.0;
};

GeneratedAnalysisCore coreAt (double fs)
{
    GeneratedAnalysisCore core;
    core.setUp();
    core.setSampleRate (fs);
    return core;
}

Run feed (GeneratedAnalysisCore& core, const std::vector<double>& left, const std::vector<double>& right, int batch)
{
    // The core is not reset here, so feeding the same one again continues its measurement. Right
    // must be at least as long as left, which sets the length.
    Run run;
    for (size_t done = 0; done < left.size(); done += (size_t) batch)
    {
        // The last batch is shorter when the length does not divide evenly: 1000 samples in
        // batches of 512 go in as 512 and 488.
        const int m = (int) std::min ((size_t) batch, left.size() - done);
        core.processBlockB (m, left.data() + done, m, right.data() + done, m, nullptr, nullptr, nullptr, nullptr);
        run.momentary.push_back (core.getMomentaryLufs());
        run.shortTerm.push_back (core.getShortTermLufs());
    }
    run.integrated = core.getIntegratedLufs();
    run.range = core.getLoudnessRangeLu();
    return run;
}

Run feedStereo (double fs, const std::vector<double>& signal, int batch = 512)
{
    auto core = coreAt (fs);
    return feed (core, signal, signal, batch);
}

double maximumOf (const std::vector<double>& v)
{
    // Starting from minus infinity means that the empty readings before a window has filled can
    // never win.
    double m = -std::numeric_limits<double>::infinity();
    for (const double x : v)
        m = std::max (m, x);
    return m;
}
} // namespace

TEST (GeneratedAnalysisCore, ValuesAppearWhenTheirWindowsAreFull)
{
    auto core = coreAt (48000.0);
    const auto signal = loudness_test::sineSegments ({ { -20.0, 3.0 } }, 48000.0);
    const auto run = feed (core, signal, signal, 4800); // one 100 ms block per call

    // A 400 ms window needs four 100 ms blocks, so entries 0 to 2 are empty and entry 3 is the
    // first reading. In the same way the 3 s window needs 30 blocks and first reads at entry 29.
    for (size_t block = 0; block < 3; ++block)
        EXPECT_TRUE (std::isinf (run.momentary[block]) && run.momentary[block] < 0.0) << block;
    EXPECT_TRUE (std::isfinite (run.momentary[3]));
    EXPECT_TRUE (std::isinf (run.shortTerm[28]));
    EXPECT_TRUE (std::isfinite (run.shortTerm[29]));
}

TEST (GeneratedAnalysisCore, FullScaleSineReadsZeroOnBothChannelsAndMinusThreeOnOne)
{
    const auto sine = loudness_test::sineSegments ({ { 0.0, 1.0 } }, 48000.0, 997.0);
    const std::vector<double> silence (sine.size(), 0.0);

    auto both = coreAt (48000.0);
    feed (both, sine, sine, 512);
    // Each full-scale sine has a mean square of 0.5 and the channels are summed, giving 1.0 or 0
    // dB; near 1 kHz the weighting's gain cancels the -0.691 offset. One channel alone halves the
    // power, and 10 · log10(0.5) = -3.01.
    EXPECT_NEAR (both.getMomentaryLufs(), 0.0, 0.02);

    auto one = coreAt (48000.0);
    feed (one, sine, silence, 512);
    EXPECT_NEAR (one.getMomentaryLufs(), -3.0, 0.02);
}

TEST (GeneratedAnalysisCore, MatchesAPlainMeasurementFromTheDefinitions)
{
    // Reference: K-weighting with the 48 kHz coefficients, mean squares over 400 ms windows
    // every 100 ms, then the absolute and relative gates over those windows.
    const double fs = 48000.0;
    loudness_test::Noise noise;
    std::vector<double> left (48000 * 12), right (left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        // The level drops by 12 dB every 57000 samples, from 0 to -48 dB, and then starts over.
        // This gives the gates quiet windows to reject, and since 57000 is not a multiple of 4800
        // the steps fall inside blocks.
        const double gain = std::pow (10.0, -((double) ((i / 57000) % 5) * 12.0) / 20.0);
        left[i] = 0.3 * gain * noise.next();
        right[i] = 0.2 * gain * noise.next();
    }

    auto core = coreAt (fs);
    const auto run = feed (core, left, right, 4800);

    auto weighted = [] (const std::vector<double>& x)
    {
        // Shelf first, then high-pass. The coefficients are the filter's own constants, so the
        // comparison tests the measurement built on them and not the constants themselves.
        return loudness_test::referenceBiquad (
            loudness_test::referenceBiquad (x, KWeightingFilter::shelfAt48k.data()), KWeightingFilter::highPassAt48k.data());
    };
    const auto yl = weighted (left), yr = weighted (right);

    std::vector<double> powers, loudness;
    for (size_t end = 19200; end <= yl.size(); end += 4800)
    {
        double sum = 0.0;
        for (size_t i = end - 19200; i < end; ++i)
            sum += yl[i] * yl[i] + yr[i] * yr[i];
        powers.push_back (sum / 19200.0);
        loudness.push_back (-0.691 + 10.0 * std::log10 (powers.back()));
        // The window ending at sample 19200 is complete after the fourth batch, which is entry
        // 19200 / 4800 - 1 = 3.
        ASSERT_NEAR (run.momentary[end / 4800 - 1], loudness.back(), 1.0e-9) << "window ending at " << end;
    }

    double gatedSum = 0.0;
    int gatedCount = 0;
    for (size_t i = 0; i < powers.size(); ++i)
        if (loudness[i] > -70.0)
        {
            gatedSum += powers[i];
            ++gatedCount;
        }
    // The relative gate lies 10 below the loudness of the averaged powers, not below an average of
    // decibel values. It depends on the windows that passed the absolute gate, so a second pass
    // over the windows is needed.
    const double relativeGate = -0.691 + 10.0 * std::log10 (gatedSum / gatedCount) - 10.0;
    double selectedSum = 0.0;
    int selectedCount = 0;
    for (size_t i = 0; i < powers.size(); ++i)
        if (loudness[i] > -70.0 && loudness[i] > relativeGate)
        {
            selectedSum += powers[i];
            ++selectedCount;
        }
    EXPECT_NEAR (run.integrated, -0.691 + 10.0 * std::log10 (selectedSum / selectedCount), 1.0e-9);

    // 144000 samples are 3 s. The signal is a whole number of 4800-sample batches long, so the
    // last reading covers exactly these samples.
    double lastShortTerm = 0.0;
    for (size_t i = yl.size() - 144000; i < yl.size(); ++i)
        lastShortTerm += yl[i] * yl[i] + yr[i] * yr[i];
    EXPECT_NEAR (run.shortTerm.back(), -0.691 + 10.0 * std::log10 (lastShortTerm / 144000.0), 1.0e-9);
}

// Synthesised from the public loudness-meter test descriptions: 1 kHz stereo sines at the
// stated peak levels and durations; momentary, short-term and integrated loudness within ±0.1.
TEST (GeneratedAnalysisCore, MeetsTheLoudnessMeterConformanceCases)
{
    struct Case
    {
        const char* name;
        std::vector<Segment> segments;
        double integrated;
        // Set only for constant levels, where every full window has the same correct reading.
        bool steadyMomentaryAndShortTerm;
    };
    // Case 3 depends on the relative gate. The 20 s at -36 pull the first average down only to
    // about -24.2, which puts the gate near -34.2; the -36 parts then drop out and -23 remains. In
    // case 5 nothing is dropped, and the power average of the three parts is itself -23.
    const Case cases[] {
        { "1: -23 dBFS, 20 s", { { -23.0, 20.0 } }, -23.0, true },
        { "2: -33 dBFS, 20 s", { { -33.0, 20.0 } }, -33.0, true },
        { "3: -36 / -23 / -36", { { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 } }, -23.0, false },
        { "4: -72 / -36 / -23 / -36 / -72", { { -72.0, 10.0 }, { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 }, { -72.0, 10.0 } }, -23.0, false },
        { "5: -26 / -20 / -26", { { -26.0, 20.0 }, { -20.0, 20.1 }, { -26.0, 20.0 } }, -23.0, false },
    };

    for (const auto& c : cases)
    {
        const auto run = feedStereo (48000.0, loudness_test::sineSegments (c.segments, 48000.0), 4800);
        EXPECT_NEAR (run.integrated, c.integrated, 0.1) << c.name;
        if (c.steadyMomentaryAndShortTerm)
        {
            for (size_t block = 3; block < run.momentary.size(); ++block)
                ASSERT_NEAR (run.momentary[block], c.integrated, 0.1) << c.name << " block " << block;
            for (size_t block = 29; block < run.shortTerm.size(); ++block)
                ASSERT_NEAR (run.shortTerm[block], c.integrated, 0.1) << c.name << " block " << block;
        }
    }

    // Short-term: 1.34 s at -20 and 1.66 s at -30 dBFS, five times. Every 3 s window holds one
    // period, so the short-term loudness reads -23 throughout once the window is full.
    std::vector<Segment> bursts;
    for (int i = 0; i < 5; ++i)
    {
        // Average power over one period is (1.34 · 0.01 + 1.66 · 0.001) / 3 = 0.00502, or about
        // -23 dB, wherever in the period the window starts.
        bursts.push_back ({ -20.0, 1.34 });
        bursts.push_back ({ -30.0, 1.66 });
    }
    const auto shortTermRun = feedStereo (48000.0, loudness_test::sineSegments (bursts, 48000.0), 4800);
    for (size_t block = 29; block < shortTermRun.shortTerm.size(); ++block)
        ASSERT_NEAR (shortTermRun.shortTerm[block], -23.0, 0.1) << "block " << block;

    // Momentary: 0.18 s bursts at -20 dBFS between 2.2 s at -30; the loudest 400 ms window holds
    // one whole burst and reads -23.
    std::vector<Segment> shortBursts { { -30.0, 2.2 } };
    for (int i = 0; i < 10; ++i)
    {
        shortBursts.push_back ({ -20.0, 0.18 });
        shortBursts.push_back ({ -30.0, 2.2 });
    }
    const auto momentaryRun = feedStereo (48000.0, loudness_test::sineSegments (shortBursts, 48000.0), 4800);
    // The best window holds 0.18 s at -20 and 0.22 s at -30, an average power of 0.00505 or about
    // -23 dB. Windows that catch only part of a burst read lower, hence the maximum.
    EXPECT_NEAR (maximumOf (momentaryRun.momentary), -23.0, 0.1);
}

// Synthesised from the public loudness-range test descriptions: 1 kHz stereo sines, ±1 LU.
TEST (GeneratedAnalysisCore, MeetsTheLoudnessRangeConformanceCases)
{
    struct Case
    {
        std::vector<Segment> segments;
        double range;
    };
    // The last case spans 30 dB but reads 15, the distance from -35 to -20, so the -50 parts must
    // not count. In the third case -40 does count, because the programme around it is only 20 dB
    // louder.
    const Case cases[] {
        { { { -20.0, 20.0 }, { -30.0, 20.0 } }, 10.0 },
        { { { -20.0, 20.0 }, { -15.0, 20.0 } }, 5.0 },
        { { { -40.0, 20.0 }, { -20.0, 20.0 } }, 20.0 },
        { { { -50.0, 20.0 }, { -35.0, 20.0 }, { -20.0, 20.0 }, { -35.0, 20.0 }, { -50.0, 20.0 } }, 15.0 },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto run = feedStereo (48000.0, loudness_test::sineSegments (cases[i].segments, 48000.0), 4800);
        EXPECT_NEAR (run.range, cases[i].range, 1.0) << "case " << i + 1;
    }
}

TEST (GeneratedAnalysisCore, ResultsDoNotDependOnBatchSizeOrSampleRate)
{
    const std::vector<Segment> programme { { -36.0, 4.0 }, { -23.0, 8.0 }, { -30.0, 4.0 } };

    const auto at48k = feedStereo (48000.0, loudness_test::sineSegments (programme, 48000.0), 512);
    // 100 samples divide a 4800-sample block evenly and 512 do not, so the two runs cut the blocks
    // at different places. Both feed the same 16 s, which makes their last readings comparable.
    const auto at48kSmall = feedStereo (48000.0, loudness_test::sineSegments (programme, 48000.0), 100);
    EXPECT_NEAR (at48kSmall.momentary.back(), at48k.momentary.back(), 1.0e-9);
    EXPECT_NEAR (at48kSmall.shortTerm.back(), at48k.shortTerm.back(), 1.0e-9);
    EXPECT_NEAR (at48kSmall.integrated, at48k.integrated, 1.0e-9);
    EXPECT_NEAR (at48kSmall.range, at48k.range, 1.0e-9);

    // Rates off the usual table too: the weighting is designed for whatever rate is measured.
    struct Rate
    {
        double fs, tolerance;
    };
    for (const auto r : { Rate { 44100.0, 0.02 }, Rate { 96000.0, 0.02 }, Rate { 192000.0, 0.02 },
             Rate { 22050.0, 0.05 }, Rate { 32000.0, 0.05 }, Rate { 64000.0, 0.05 } })
    {
        const auto other = feedStereo (r.fs, loudness_test::sineSegments (programme, r.fs), 512);
        EXPECT_NEAR (other.momentary.back(), at48k.momentary.back(), r.tolerance) << r.fs;
        EXPECT_NEAR (other.shortTerm.back(), at48k.shortTerm.back(), r.tolerance) << r.fs;
        EXPECT_NEAR (other.integrated, at48k.integrated, r.tolerance) << r.fs;
        EXPECT_NEAR (other.range, at48k.range, 0.1) << r.fs;
    }
}

// Guards against calls longer than the working arrays overrunning them.
TEST (GeneratedAnalysisCore, LongCallsEqualChunkedCalls)
{
    const auto signal = loudness_test::sineSegments ({ { -18.0, 2.0 }, { -28.0, 2.0 } }, 48000.0, 440.0);
    // Passes all 192000 samples in a single call, so each vector of this run has just one entry,
    // the reading at the end.
    const auto whole = feedStereo (48000.0, signal, (int) signal.size());
    const auto chunked = feedStereo (48000.0, signal, 4096);
    EXPECT_NEAR (whole.momentary.back(), chunked.momentary.back(), 1.0e-9);
    EXPECT_NEAR (whole.integrated, chunked.integrated, 1.0e-9);

    auto core = coreAt (48000.0);
    std::vector<double> outLeft (signal.size()), outRight (signal.size());
    // Preset to -1 so that the call has to write the counts itself.
    int countLeft = -1, countRight = -1;
    core.processBlockB ((double) signal.size(), signal.data(), (int) signal.size(), signal.data(), (int) signal.size(),
        outLeft.data(), &countLeft, outRight.data(), &countRight);
    EXPECT_EQ (countLeft, (int) signal.size());
    EXPECT_EQ (countRight, (int) signal.size());
    // The audio comes out exactly as it went in; the measurement's weighting must not reach the
    // output.
    EXPECT_EQ (outLeft, signal);

    // An empty call reports a count of zero and must leave the running measurement untouched.
    core.processBlockB (0.0, signal.data(), 0, signal.data(), 0, outLeft.data(), &countLeft, outRight.data(), &countRight);
    EXPECT_EQ (countLeft, 0);
    EXPECT_NEAR (core.getIntegratedLufs(), whole.integrated, 1.0e-9);
}

TEST (GeneratedAnalysisCore, RecomputingRestartsTheWindowsButNotTheLongTermFigures)
{
    auto core = coreAt (48000.0);
    const auto signal = loudness_test::sineSegments ({ { -20.0, 4.0 }, { -30.0, 4.0 } }, 48000.0);
    feed (core, signal, signal, 4800);
    const double integrated = core.getIntegratedLufs();
    const double range = core.getLoudnessRangeLu();
    ASSERT_TRUE (std::isfinite (integrated));
    ASSERT_GT (range, 1.0);

    core.recomputeStages();
    EXPECT_TRUE (std::isinf (core.getMomentaryLufs()));
    // 0.3 s is shorter than the 400 ms window. After the restart no window can fill, so momentary
    // stays at minus infinity and nothing new reaches the long-term figures, which is why they are
    // compared for exact equality.
    const auto more = loudness_test::sineSegments ({ { -30.0, 0.3 } }, 48000.0);
    const auto run = feed (core, more, more, 4800);
    for (const double m : run.momentary)
        EXPECT_TRUE (std::isinf (m));
    EXPECT_EQ (core.getIntegratedLufs(), integrated);
    EXPECT_EQ (core.getLoudnessRangeLu(), range);

    // A release clears everything: the next block starts a new measurement.
    core.release();
    // The same 0.3 s again completes no window, so any finite integrated value or non-zero range
    // would be left over from before the release.
    feed (core, more, more, 4800);
    EXPECT_TRUE (std::isinf (core.getIntegratedLufs()));
    EXPECT_EQ (core.getLoudnessRangeLu(), 0.0);
}

TEST (GeneratedAnalysisCore, ChannelWeightsTakeEffectOnRecompute)
{
    const auto sine = loudness_test::sineSegments ({ { -20.0, 1.0 } }, 48000.0);
    const std::vector<double> silence (sine.size(), 0.0);

    auto core = coreAt (48000.0);
    core.channelWeights[0] = 2.0;
    feed (core, sine, silence, 512);
    const double unweighted = core.getMomentaryLufs(); // properties reach the stages only on recompute

    core.recomputeStages();
    feed (core, sine, silence, 512);
    // The weight multiplies power: doubling it adds 10 · log10(2) = 3.01 dB, where doubling an
    // amplitude would add 6.02. The right channel is silent, so only the left weight matters.
    EXPECT_NEAR (core.getMomentaryLufs() - unweighted, 10.0 * std::log10 (2.0), 1.0e-6);
}

TEST (GeneratedAnalysisCore, TruePeakOfABlock)
{
    auto core = coreAt (48000.0);
    DoubleArray block, result;

    block.setSize (64, 2);
    // No values have been written to the block yet; it counts as silence, and its peak is minus
    // infinity rather than an error.
    core.processBlockA (block, result);
    ASSERT_EQ (result.getSize (0), 1);
    EXPECT_TRUE (std::isinf (result[0]) && result[0] < 0.0);

    // A sine at a quarter of the rate sampled 45° off its peaks: the true peak is above the
    // sample peak of -3.01 dB.
    for (int i = 0; i < 64; ++i)
    {
        block[i] = 0.5 * std::sin (loudness_test::pi / 4.0 + loudness_test::pi / 2.0 * i);
        block[64 + i] = std::numeric_limits<double>::quiet_NaN();
    }
    // 64 samples are 16 whole periods, so repeating the block continues the sine without a jump.
    // The later passes are clear of the start-up after silence, and the not-a-number column must
    // not hide the sine's peak.
    for (int pass = 0; pass < 3; ++pass)
        core.processBlockA (block, result);
    EXPECT_NEAR (result[0], 20.0 * std::log10 (0.5), 0.02);
    // The samples peak at 0.5 · 0.7071 = 0.354, or -9.03 dB, and the sine itself at -6.02 dB.
    // Requiring 2.9 dB more than the sample peak rules out a plain sample reading.
    EXPECT_GT (result[0], 20.0 * std::log10 (0.5 * std::sqrt (0.5)) + 2.9);

    // A column of nothing but not-a-number gives way to the other column.
    auto other = coreAt (192000.0);
    for (int i = 0; i < 64; ++i)
    {
        block[i] = std::numeric_limits<double>::quiet_NaN();
        block[64 + i] = i == 10 ? -0.25 : 0.0;
    }
    // The only non-zero sample is negative, so the peak has to use magnitudes: 0.25 is -12.04 dB.
    // This rate is not oversampled, which allows the tight tolerance.
    other.processBlockA (block, result);
    EXPECT_NEAR (result[0], 20.0 * std::log10 (0.25), 1.0e-12);

    DoubleArray empty;
    empty.setSize (0, 2);
    core.processBlockA (empty, result);
    // An empty block gives a result without rows, so a caller must check the size before reading
    // the first element.
    EXPECT_EQ (result.getSize (0), 0);
    EXPECT_EQ (result.getSize (1), 2);
}

TEST (GeneratedAnalysisCore, InterSamplePeaksReadAboveTheSamplePeakAtEveryOversampledRate)
{
    // A sine at a quarter of the rate with a 45° offset: every sample is 3.01 dB below the peak.
    for (const double fs : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0 })
    {
        auto core = coreAt (fs);
        std::vector<double> x (512);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = std::sin (loudness_test::pi / 4.0 + loudness_test::pi / 2.0 * (double) i);

        double peakDb = 0.0;
        // Each call overwrites the reading, so only the third batch counts. 512 samples hold whole
        // periods of 4, and the batches join without a phase jump that could disturb the peak.
        for (int batch = 0; batch < 3; ++batch) // past the filter's start-up
            peakDb = core.truePeakDb (x.data(), x.data(), (int) x.size());
        EXPECT_NEAR (peakDb, 0.0, 0.02) << fs;
    }

    // Without oversampling the reading is the sample peak.
    auto core = coreAt (192000.0);
    const std::vector<double> x { 0.5, -0.7071, 0.25 };
    // The largest magnitude belongs to the negative sample, so the expected reading is about -3.01
    // dB.
    EXPECT_NEAR (core.truePeakDb (x.data(), x.data(), 3), 20.0 * std::log10 (0.7071), 1.0e-12);
}
