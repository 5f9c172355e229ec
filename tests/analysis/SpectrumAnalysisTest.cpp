/*
 * Feeds computed sine pairs into SpectrumAnalysis one sample at a time and checks the level and
 * frequency of the loudest point. A typical case sets size, rate and times first, then feeds a
 * whole number of hops and reads the levels afterwards. Other cases cover bad input, the fall to
 * the floor, size changes and the smoothing coefficient, and the last compares RealFft with a
 * directly summed transform.
 */
#include "analysis/SpectrumAnalysis.h"
#include "analysis/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Short times let the levels settle within the few dozen frames a test feeds, so the peak reads
// the tone and not the smoothing.
void useFastTimes (SpectrumAnalysis& a)
{
    a.setAveragingTime (0.02f);
    a.setAttackTime (0.001f);
    a.setReleaseTime (0.01f);
}

/** Feeds a sine pair (right = rightGain x left) for the given number of frames. */
void feedSine (SpectrumAnalysis& a, double frequency, double rate, float amplitude, int frames, float rightGain = 1.0f)
{
    // A frame here is one hop, so the size must be set before this is called: 40 frames at order
    // 14 are 98320 samples. The index restarts at 0, and with it the phase, on each call.
    const auto n = (long long) a.getHopSize() * frames;
    for (long long i = 0; i < n; ++i)
    {
        const auto s = (float) (amplitude * std::sin (twoPi * frequency * (double) i / rate));
        a.pushSample (s, s * rightGain);
    }
}

struct Peak
{
    // Lies below the -100 dB floor, so the first finite level replaces it, even in silence.
    float db = -1000.0f;
    float frequency = 0.0f;
};

Peak peakOf (const SpectrumAnalysis& a, int channel)
{
    Peak p;
    const auto* l = a.getLevels (channel);
    for (int k = 0; k < a.getPointCount(); ++k)
        if (l[k] > p.db)
            p = { l[k], a.getPointFrequency (k) };
    return p;
}
} // namespace

TEST (SpectrumAnalysis, HopsFollowTheOverlapOfEachSize)
{
    struct Case
    {
        int order, hop;
    };
    // The hops are 75, 75, 40, 35 and 15 per cent of the size, rounded to the nearest sample: 0.15
    // x 16384 = 2457.6 gives 2458.
    for (const auto c : { Case { 10, 768 }, Case { 11, 1536 }, Case { 12, 1638 }, Case { 13, 2867 }, Case { 14, 2458 } })
    {
        SpectrumAnalysis a;
        a.setFftOrder (c.order, 2);
        EXPECT_EQ (a.getFftSize(), 1 << c.order);
        EXPECT_EQ (a.getHopSize(), c.hop) << c.order;
        EXPECT_EQ (a.getPointCount(), (1 << c.order) / 2);
    }
}

TEST (SpectrumAnalysis, PointsRunLogarithmicallyFrom20HzToJustBelow20kHz)
{
    SpectrumAnalysis a; // N 2048, P 1024
    EXPECT_FLOAT_EQ (a.getPointFrequency (0), 20.0f);
    // Point k of P lies at 20 x 1000^(k / P) Hz. The last, k = 1023, falls one step short of 20
    // kHz at about 19866 Hz, and k = 512 is the geometric middle, about 632 Hz.
    EXPECT_NEAR (a.getPointFrequency (1023), 19866.0f, 1.0f);
    EXPECT_NEAR (a.getPointFrequency (512), 20.0f * std::sqrt (1000.0f), 0.01f);
}

TEST (SpectrumAnalysis, AFullScaleSineAtABinCentreReadsTheStatedLevelAtEverySize)
{
    struct Case
    {
        int order;
        float low, high;
    };
    const Case cases[] = { { 10, -9.0f, -7.0f }, { 11, -4.0f, -1.0f }, { 12, -4.0f, -1.0f }, { 13, -4.0f, -1.0f }, { 14, -4.0f, -1.0f } };

    for (const auto& c : cases)
    {
        SpectrumAnalysis a;
        a.setFftOrder (c.order, 2);
        a.setSampleRate (44100.0);
        useFastTimes (a);
        const auto binWidth = 44100.0 / a.getFftSize();
        // Moves 1 kHz to the nearest bin centre, so no level is lost between bins: at N 1024 a bin
        // is 43.07 Hz wide, 1000 / 43.07 rounds to 23, and the tone is 990.5 Hz.
        const auto f = std::round (1000.0 / binWidth) * binWidth;
        feedSine (a, f, 44100.0, 1.0f, 40);

        for (const auto channel : { SpectrumAnalysis::stereo, SpectrumAnalysis::left, SpectrumAnalysis::right, SpectrumAnalysis::mid })
        {
            const auto peak = peakOf (a, channel);
            EXPECT_GE (peak.db, c.low) << "N " << a.getFftSize() << " channel " << channel;
            EXPECT_LE (peak.db, c.high) << "N " << a.getFftSize() << " channel " << channel;
            EXPECT_NEAR (peak.frequency, f, binWidth) << "N " << a.getFftSize();
        }
        EXPECT_LT (peakOf (a, SpectrumAnalysis::sides).db, -90.0f) << "L = R leaves no sides";
    }
}

TEST (SpectrumAnalysis, A997HzSineAtMinus6dBFSReadsAlikeAt44100And192000)
{
    // Off every bin centre, at the slowest and fastest rates: the reading is the bin-centre
    // full-scale reading less 6 dB, and where the tone is.
    for (const auto order : { 10, 11, 12, 13, 14 })
    {
        // Measured at the same size rather than written as a constant, so the checks below test
        // the 6 dB step whatever level full scale reads at that size.
        SpectrumAnalysis reference;
        reference.setFftOrder (order, 2);
        reference.setSampleRate (44100.0);
        useFastTimes (reference);
        const auto binWidth = 44100.0 / reference.getFftSize();
        feedSine (reference, std::round (1000.0 / binWidth) * binWidth, 44100.0, 1.0f, 40);
        const auto fullScale = peakOf (reference, SpectrumAnalysis::left).db;

        for (const auto rate : { 44100.0, 192000.0 })
        {
            SpectrumAnalysis a;
            a.setFftOrder (order, 2);
            a.setSampleRate (rate);
            useFastTimes (a);
            feedSine (a, 997.0, rate, std::pow (10.0f, -6.0f / 20.0f), 60);
            const auto peak = peakOf (a, SpectrumAnalysis::left);
            SCOPED_TRACE ("N " + std::to_string (a.getFftSize()) + " at " + std::to_string ((int) rate));
            EXPECT_NEAR (peak.db, fullScale - 6.0f, 1.0f);
            // The tolerance is one bin, which grows with the rate: at N 1024 it is 43 Hz at 44100
            // and 187.5 Hz at 192000.
            EXPECT_NEAR (peak.frequency, 997.0f, rate / a.getFftSize());
        }
    }
}

TEST (SpectrumAnalysis, HalfTheAmplitudeReadsSixDecibelsLower)
{
    for (const auto order : { 10, 12, 14 })
    {
        SpectrumAnalysis full, half;
        for (auto* a : { &full, &half })
        {
            a->setFftOrder (order, 2);
            a->setSampleRate (48000.0);
            useFastTimes (*a);
        }
        feedSine (full, 1000.0, 48000.0, 1.0f, 40);
        feedSine (half, 1000.0, 48000.0, 0.5f, 40);
        EXPECT_NEAR (peakOf (full, SpectrumAnalysis::mid).db - peakOf (half, SpectrumAnalysis::mid).db, 6.02f, 0.1f) << order;
    }
}

TEST (SpectrumAnalysis, SidesAndMidAreHalfTheDifferenceAndHalfTheSum)
{
    SpectrumAnalysis a;
    a.setSampleRate (48000.0);
    useFastTimes (a);
    feedSine (a, 1000.0, 48000.0, 0.5f, 40, -1.0f); // R = -L: all sides, no mid

    EXPECT_LT (peakOf (a, SpectrumAnalysis::mid).db, -90.0f);
    EXPECT_LT (peakOf (a, SpectrumAnalysis::stereo).db, -90.0f);
    // With R = -L, half the difference is (L + L) / 2 = L, so sides reads as left does.
    EXPECT_NEAR (peakOf (a, SpectrumAnalysis::sides).db, peakOf (a, SpectrumAnalysis::left).db, 0.01f);
    EXPECT_NEAR (peakOf (a, SpectrumAnalysis::right).db, peakOf (a, SpectrumAnalysis::left).db, 0.01f);

    SpectrumAnalysis oneSided;
    oneSided.setSampleRate (48000.0);
    useFastTimes (oneSided);
    feedSine (oneSided, 1000.0, 48000.0, 0.5f, 40, 0.0f); // R silent: mid and sides both half of L
    const auto leftDb = peakOf (oneSided, SpectrumAnalysis::left).db;
    EXPECT_NEAR (peakOf (oneSided, SpectrumAnalysis::mid).db, leftDb - 6.02f, 0.1f);
    EXPECT_NEAR (peakOf (oneSided, SpectrumAnalysis::sides).db, leftDb - 6.02f, 0.1f);
    EXPECT_LT (peakOf (oneSided, SpectrumAnalysis::right).db, -90.0f);
}

TEST (SpectrumAnalysis, TheAxisFollowsTheRateThePairsComeAt)
{
    // Guards against an axis fixed at 44100 Hz, which showed 1 kHz at 919 Hz for 48 kHz audio.
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SpectrumAnalysis a;
        a.setFftOrder (13, 2);
        a.setSampleRate (rate);
        useFastTimes (a);
        feedSine (a, 1000.0, rate, 1.0f, 30);
        // A bin is 5.9 Hz wide at 48000 and 23.4 Hz at 192000, so a tone shown at 919 Hz fails by
        // far.
        EXPECT_NEAR (peakOf (a, SpectrumAnalysis::mid).frequency, 1000.0f, rate / a.getFftSize()) << rate;
    }
}

TEST (SpectrumAnalysis, LevelsStayBetweenTheFloorAndZeroWhateverComesIn)
{
    SpectrumAnalysis a;
    useFastTimes (a);
    feedSine (a, 3000.0, 44100.0, 1000.0f, 10);
    // One hop of zeros with a NaN on the left and an infinity on the right, fed after whole
    // frames. If either stuck in the smoothed levels, the three clean frames that follow could not
    // bring them back.
    for (int i = 0; i < a.getHopSize(); ++i)
        a.pushSample (i == 7 ? std::numeric_limits<float>::quiet_NaN() : 0.0f, i == 9 ? std::numeric_limits<float>::infinity() : 0.0f);
    feedSine (a, 3000.0, 44100.0, 1.0f, 3);

    for (int c = 0; c < SpectrumAnalysis::numChannels; ++c)
        for (int k = 0; k < a.getPointCount(); ++k)
        {
            const auto v = a.getLevels (c)[k];
            ASSERT_TRUE (std::isfinite (v)) << c << " " << k;
            ASSERT_GE (v, -100.0f);
            ASSERT_LE (v, 0.0f);
        }
    EXPECT_GT (peakOf (a, SpectrumAnalysis::left).db, -20.0f) << "recovers after a non-finite frame";
}

TEST (SpectrumAnalysis, SilenceLetsEveryLevelFallToTheFloor)
{
    SpectrumAnalysis a;
    a.setAveragingTime (0.02f);
    a.setReleaseTime (0.01f);
    feedSine (a, 1000.0, 44100.0, 1.0f, 20);
    const auto loud = peakOf (a, SpectrumAnalysis::mid).db;
    // Copied, so that the levels from before the silent frame survive it for the comparison.
    std::vector<float> before (a.getLevels (SpectrumAnalysis::mid), a.getLevels (SpectrumAnalysis::mid) + a.getPointCount());
    feedSine (a, 1000.0, 44100.0, 0.0f, 1);
    EXPECT_LT (peakOf (a, SpectrumAnalysis::mid).db, loud) << "one silent frame lowers the peak";
    for (int k = 0; k < a.getPointCount(); ++k)
        ASSERT_LE (a.getLevels (SpectrumAnalysis::mid)[k], before[(size_t) k]);
    feedSine (a, 1000.0, 44100.0, 0.0f, 400);
    EXPECT_LE (peakOf (a, SpectrumAnalysis::mid).db, -99.0f);
}

TEST (SpectrumAnalysis, SizeChangesKeepLevelsAndTheSameOrderChangesNothing)
{
    SpectrumAnalysis a;
    useFastTimes (a);
    feedSine (a, 1000.0, 44100.0, 1.0f, 20);
    a.pushSample (0.1f, 0.1f);
    // The 20 frames end on a hop boundary, so the single extra pair leaves the position at 1 and
    // shows below whether a started frame was dropped.
    ASSERT_EQ (a.getWritePosition(), 1);

    EXPECT_FALSE (a.setFftOrder (11, 7)) << "the same order";
    EXPECT_EQ (a.getWindowType(), 2) << "not even the window changes";
    EXPECT_EQ (a.getWritePosition(), 1);
    EXPECT_FALSE (a.setFftOrder (15, 2)) << "beyond the sizes offered";
    EXPECT_FALSE (a.setFftOrder (9, 2));

    // Levels are carried over by index, not by frequency: point 100 lies near 39 Hz with 1024
    // points and near 22 Hz with the 8192 of order 14. Point 5000 exists only at the larger size.
    const auto level100 = a.getLevels (SpectrumAnalysis::mid)[100];
    EXPECT_TRUE (a.setFftOrder (14, 3));
    EXPECT_EQ (a.getHopSize(), 2458);
    EXPECT_EQ (a.getWindowType(), 3);
    EXPECT_EQ (a.getWritePosition(), 0);
    EXPECT_FLOAT_EQ (a.getLevels (SpectrumAnalysis::mid)[100], level100) << "point k keeps its level";
    EXPECT_FLOAT_EQ (a.getLevels (SpectrumAnalysis::mid)[5000], -100.0f) << "new points start at the floor";

    a.pushSample (0.1f, 0.1f);
    a.restartFrame();
    EXPECT_EQ (a.getWritePosition(), 0);
    EXPECT_FLOAT_EQ (a.getLevels (SpectrumAnalysis::mid)[100], level100) << "a restarted frame keeps the levels";
    a.clear();
    EXPECT_FLOAT_EQ (a.getLevels (SpectrumAnalysis::mid)[100], -100.0f);
}

// With beta 0 the Kaiser formula gives 1 for each sample, which is the rectangular window. Beta is
// not set here, so the test relies on its initial value.
TEST (SpectrumAnalysis, KaiserWithBetaZeroReadsLikeRectangular)
{
    SpectrumAnalysis kaiser, rectangular;
    kaiser.setWindowType (7);
    rectangular.setWindowType (0);
    for (auto* a : { &kaiser, &rectangular })
    {
        useFastTimes (*a);
        // 1234.5 Hz lies between bins (1234.5 / 21.53 = 57.3), so its leakage spreads over many
        // points, where a differing window shape would show.
        feedSine (*a, 1234.5, 44100.0, 0.7f, 12);
    }
    EXPECT_FLOAT_EQ (kaiser.getWindowGain(), rectangular.getWindowGain());
    for (int k = 0; k < kaiser.getPointCount(); k += 7)
        ASSERT_NEAR (kaiser.getLevels (1)[k], rectangular.getLevels (1)[k], 1.0e-3f) << k;
}

TEST (SpectrumAnalysis, CoefficientsFollowTheSixtyFramesRule)
{
    struct Case
    {
        float seconds, coefficient;
    };
    // The rule is 1 - exp (-1 / (60 x seconds)): 0.3 s gives 1 - exp (-1 / 18) = 0.0540.
    for (const auto c : { Case { 0.3f, 0.0540f }, Case { 0.001f, 0.99999994f }, Case { 1.0f, 0.0165f }, Case { 0.05f, 0.2835f } })
        EXPECT_NEAR (SpectrumAnalysis::coefficientFor (c.seconds), c.coefficient, 1.0e-4f) << c.seconds;
}

TEST (RealFft, MatchesAPlainTransform)
{
    // Order 4 has 16 samples and gets each bin checked; order 10 takes every 37th, as each
    // directly summed bin costs 1024 terms.
    for (const auto order : { 4, 10 })
    {
        RealFft fft (order);
        const auto n = fft.getSize();
        std::vector<float> input ((size_t) n);
        for (int i = 0; i < n; ++i)
            input[(size_t) i] = (float) (std::sin (0.37 * i) + 0.25 * std::cos (1.9 * i) + (i % 3 == 0 ? 0.1 : -0.05));
        std::vector<std::complex<float>> out ((size_t) n / 2 + 1);
        fft.forward (input.data(), out.data());

        for (int k = 0; k <= n / 2; k += (order == 4 ? 1 : 37))
        {
            std::complex<double> expected;
            for (int i = 0; i < n; ++i)
                expected += (double) input[(size_t) i] * std::polar (1.0, -twoPi * k * i / n);
            // The tolerance scales with n as the sums do: 0.016 for 16 samples, 1.024 for 1024.
            EXPECT_NEAR (out[(size_t) k].real(), expected.real(), 1.0e-3 * n) << k;
            EXPECT_NEAR (out[(size_t) k].imag(), expected.imag(), 1.0e-3 * n) << k;
        }
    }
}
