/*
 * Checks two pieces of level meter arithmetic: MeterWindowAnalyser turns per-sample records into
 * twelve figures in dB, and MeterSmoother turns successive targets into gradually moving values.
 * In the analyser, peaks cover one pass, from beginPass to getTargets, while RMS and mean gain
 * reduction run over a window that carries on across passes. In the smoother, a rising peak shows
 * at once and falls over three calls, and averages move over six calls in both directions. Figures
 * are addressed by MeterBlock indices, with -100 dB as the floor for levels.
 */
#include "analysis/MeterSmoother.h"
#include "analysis/MeterWindowAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <random>

namespace
{
constexpr float dbTolerance = 1.0e-3f;

// beginPass starts the peaks afresh but leaves the window alone, so repeated calls on one analyser
// add to the same RMS and mean windows.
MeterLevels feed (MeterWindowAnalyser& a, const MeterRecord& r, int count)
{
    a.beginPass();
    for (int i = 0; i < count; ++i)
        a.addRecord (r);
    return a.getTargets();
}

void expectLevels (const MeterLevels& got, const MeterLevels& want, float tolerance)
{
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR (got[i], want[i], tolerance) << "figure " << i;
}
} // namespace

TEST (MeterWindowAnalyser, WindowIsThreeHundredMillisecondsOfRecords)
{
    struct Case
    {
        double rate;
        int expected;
    };
    const Case cases[] = {
        { 48000.0, 14400 },
        { 44100.0, 13230 },
        { 96000.0, 28800 },
        { 192000.0, 57600 },
        { 5.0, 2 }, // round(1.5)
        { 3.0, 1 }, // 0.9 rounds to 1, below 2
        { 1.0, 1 },
        { 0.0, 1 },
        { -44100.0, 1 },
        { std::numeric_limits<double>::quiet_NaN(), 1 },
    };
    // The length is 0.3 times the rate, rounded, and at least one: 44100 gives 13230, while zero,
    // negative and NaN rates give 1.
    for (const auto& c : cases)
        EXPECT_EQ (MeterWindowAnalyser::windowLengthFor (c.rate), c.expected) << c.rate;
}

TEST (MeterWindowAnalyser, FiguresForSteadySignals)
{
    struct Case
    {
        const char* name;
        MeterRecord record;
        MeterLevels expected;
    };

    constexpr float f = -100.0f;
    const float halfDb = 20.0f * std::log10 (0.5f); // -6.0206
    // The figures are four for the input, four for the output and four for gain reduction, left
    // and right alternating. Gain reduction stays within 0 to 100 dB: a gain of 0 or below gives
    // 100, one above unity gives 0.
    const Case cases[] = {
        { "silence", { 0, 0, 0, 0, 1, 1 }, { f, f, f, f, f, f, f, f, 0, 0, 0, 0 } },
        { "full scale", { 1, 1, 1, 1, 1, 1 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "negative full scale", { -1, -1, -1, -1, 1, 1 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "gain 0.5 on the left", { 1, 1, 0.5f, 1, 0.5f, 1 }, { 0, 0, 0, 0, halfDb, 0, halfDb, 0, -halfDb, 0, -halfDb, 0 } },
        { "gain 0", { 1, 1, 0, 0, 0, 0 }, { 0, 0, 0, 0, f, f, f, f, 100, 100, 100, 100 } },
        { "negative gain", { 0, 0, 0, 0, -0.5f, 1 }, { f, f, f, f, f, f, f, f, 100, 0, 100, 0 } },
        { "gain above unity", { 0, 0, 0, 0, 2.0f, 1 }, { f, f, f, f, f, f, f, f, 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeterWindowAnalyser a;
        a.prepare (MeterWindowAnalyser::windowLengthFor (48000.0));
        // One window's worth of records (several passes) fills the RMS and mean windows.
        for (int pass = 0; pass < 7; ++pass)
            feed (a, c.record, 2048);
        // Seven passes of 2048 make 14336 records, so these last 64 complete the 14400 of the
        // window exactly.
        const auto levels = feed (a, c.record, 14400 - 7 * 2048);
        expectLevels (levels, c.expected, dbTolerance);
    }

    EXPECT_NEAR (-halfDb, 6.0206f, 1.0e-3f);
}

TEST (MeterWindowAnalyser, PeaksAreImmediateAndAveragesNeedTheWholeWindow)
{
    MeterWindowAnalyser a;
    a.prepare (100);

    // Half a window of full scale: peaks already at 0 dB, RMS of half the energy, mean gain
    // reduction of half a window of gain 0.5.
    const auto half = feed (a, { 1, 1, 1, 1, 0.5f, 0.5f }, 50);
    EXPECT_NEAR (half[MeterBlock::peakInputLeft], 0.0f, dbTolerance);
    EXPECT_NEAR (half[MeterBlock::rmsInputLeft], 10.0f * std::log10 (0.5f), dbTolerance);
    EXPECT_NEAR (half[MeterBlock::gainReductionPeakLeft], 6.0206f, dbTolerance);
    // The mean is taken over the gains before going to dB: half at 0.5 and half at the initial 1
    // average 0.75, or 2.5 dB. Averaging dB values would give 3.01.
    EXPECT_NEAR (half[MeterBlock::gainReductionMeanLeft], -20.0f * std::log10 (0.75f), dbTolerance);

    // The next pass of silence: the pass peak is the silence, the window still holds the tone.
    const auto after = feed (a, { 0, 0, 0, 0, 1, 1 }, 1);
    EXPECT_EQ (after[MeterBlock::peakInputLeft], -100.0f);
    EXPECT_EQ (after[MeterBlock::gainReductionPeakLeft], 0.0f);
    // The one new record pushes out an initial silent one, not a tone, so the window still holds
    // 50 full-scale records.
    EXPECT_NEAR (after[MeterBlock::rmsInputLeft], 10.0f * std::log10 (0.5f), dbTolerance);
}

TEST (MeterWindowAnalyser, RunningSumsMatchAPlainWindowedReference)
{
    std::mt19937 rng (1234);
    std::uniform_real_distribution<float> level (-1.0f, 1.0f), gain (0.0f, 1.0f);

    // Passes of 1 to 200 records against a window of 331 make the wrap fall at varying places
    // within a pass.
    const int n = 331;
    MeterWindowAnalyser a;
    a.prepare (n);
    // The reference starts as the analyser does, full of silence at unity gain; zero gains would
    // show as reduction that had not taken place.
    std::deque<MeterRecord> window (n, MeterRecord { 0, 0, 0, 0, 1, 1 });

    for (int pass = 0; pass < 40; ++pass)
    {
        a.beginPass();
        float peak = -100.0f;
        const int count = 1 + (int) (rng() % 200);
        for (int i = 0; i < count; ++i)
        {
            // Loud and quiet stretches, so cancellation in the running sums would show.
            const float scale = (pass / 5) % 2 == 0 ? 1.0f : 1.0e-3f;
            const MeterRecord r { level (rng) * scale, level (rng), level (rng), level (rng) * scale, gain (rng), gain (rng) };
            a.addRecord (r);
            peak = std::max (peak, MeterWindowAnalyser::peakDb (r.inputLeft));
            window.pop_front();
            window.push_back (r);
        }

        // Summing the whole window anew in double avoids the drift that adding and subtracting
        // records can build up.
        double sumIn = 0, sumOut = 0, sumGain = 0;
        for (const auto& r : window)
        {
            sumIn += (double) r.inputLeft * r.inputLeft;
            sumOut += (double) r.outputRight * r.outputRight;
            sumGain += r.gainRight;
        }

        const auto got = a.getTargets();
        EXPECT_NEAR (got[MeterBlock::peakInputLeft], peak, 1.0e-4f);
        EXPECT_NEAR (got[MeterBlock::rmsInputLeft], 20.0 * std::log10 (std::sqrt (sumIn / n)), 1.0e-3);
        EXPECT_NEAR (got[MeterBlock::rmsOutputRight], 20.0 * std::log10 (std::sqrt (sumOut / n)), 1.0e-3);
        // The 1e-6 keeps the logarithm finite at a mean gain of 0; at unity gain it shifts the
        // result by under 0.00001 dB.
        EXPECT_NEAR (got[MeterBlock::gainReductionMeanRight], -20.0 * std::log10 (sumGain / n + 1.0e-6), 1.0e-3);
    }
}

// Guards against one non-finite sample poisoning the running sums for the rest of the session.
TEST (MeterWindowAnalyser, NonFiniteSamplesDoNotPoisonTheWindow)
{
    MeterWindowAnalyser a;
    a.prepare (10);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    const auto bad = feed (a, { nan, inf, -inf, nan, nan, inf }, 3);
    for (float v : bad)
        EXPECT_TRUE (std::isfinite (v));

    // Ten records replace the whole window. A running sum that had taken in a NaN would stay NaN
    // even after that record was subtracted again.
    const auto good = feed (a, { 0.5f, 0.5f, 0.5f, 0.5f, 1, 1 }, 10);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR (good[i], -6.0206f, dbTolerance) << "figure " << i;
    EXPECT_NEAR (good[MeterBlock::gainReductionMeanLeft], 0.0f, dbTolerance);
}

TEST (MeterSmoother, PeaksJumpUpAndFallOverThreePublications)
{
    MeterSmoother s;
    auto targets = MeterBlock::initialLevels();
    targets[MeterBlock::peakOutputLeft] = 0.0f;
    targets[MeterBlock::gainReductionPeakRight] = 12.0f;

    auto out = s.process (targets);
    EXPECT_EQ (out[MeterBlock::peakOutputLeft], 0.0f) << "a rising peak shows at once";
    EXPECT_EQ (out[MeterBlock::gainReductionPeakRight], 12.0f);

    targets[MeterBlock::peakOutputLeft] = -100.0f;
    targets[MeterBlock::gainReductionPeakRight] = 0.0f;
    // Each fall is split into three equal steps from where it began: 12 dB of reduction goes to 8,
    // 4 and 0.
    const float expectedPeak[] = { -100.0f / 3.0f, -200.0f / 3.0f, -100.0f };
    const float expectedReduction[] = { 8.0f, 4.0f, 0.0f };
    for (int step = 0; step < 3; ++step)
    {
        out = s.process (targets);
        EXPECT_NEAR (out[MeterBlock::peakOutputLeft], expectedPeak[step], 1.0e-3f) << "publication " << step + 1;
        EXPECT_NEAR (out[MeterBlock::gainReductionPeakRight], expectedReduction[step], 1.0e-4f) << "publication " << step + 1;
    }
    EXPECT_EQ (out[MeterBlock::peakOutputLeft], -100.0f);

    // A rise during a fall jumps straight up again.
    targets[MeterBlock::peakOutputLeft] = -20.0f;
    EXPECT_EQ (s.process (targets)[MeterBlock::peakOutputLeft], -20.0f);
}

TEST (MeterSmoother, AveragesMoveOverSixPublicationsBothWays)
{
    struct Case
    {
        int level;
        float from, to;
    };
    const Case cases[] = {
        { MeterBlock::rmsInputLeft, -100.0f, 0.0f },
        { MeterBlock::rmsOutputRight, -100.0f, -40.0f },
        { MeterBlock::gainReductionMeanLeft, 0.0f, 6.0f },
    };

    for (const auto& c : cases)
    {
        MeterSmoother s;
        auto targets = MeterBlock::initialLevels();

        // The way back runs on the same smoother, so it starts from the value the first ramp
        // reached.
        for (auto [from, to] : { std::pair { c.from, c.to }, std::pair { c.to, c.from } })
        {
            targets[(size_t) c.level] = to;
            for (int step = 1; step <= 6; ++step)
            {
                const auto v = s.process (targets)[(size_t) c.level];
                const float expected = from + (to - from) * (float) step / 6.0f;
                EXPECT_NEAR (v, expected, 1.0e-3f) << "level " << c.level << " step " << step;
                if (step < 6)
                    EXPECT_NE (v, to);
            }
            EXPECT_EQ (s.process (targets)[(size_t) c.level], to);
        }
    }
}

TEST (MeterSmoother, ARepeatedTargetDoesNotRestartTheRamp)
{
    MeterSmoother s;
    auto targets = MeterBlock::initialLevels();
    targets[MeterBlock::rmsInputRight] = -60.0f;
    s.process (targets);
    s.process (targets);

    // A value within float tolerance of the target is the same target.
    targets[MeterBlock::rmsInputRight] = std::nextafter (-60.0f, 0.0f);
    // Two of six steps are done, at about -86.7, and four remain. A restarted ramp would only be
    // near -68.9 after them.
    float v = 0.0f;
    for (int step = 3; step <= 6; ++step)
        v = s.process (targets)[MeterBlock::rmsInputRight];
    EXPECT_EQ (v, -60.0f);

    s.reset();
    // Without the reset the first step down from -60 would give about -66.7.
    EXPECT_EQ (s.process (MeterBlock::initialLevels())[MeterBlock::rmsInputRight], -100.0f);
}
