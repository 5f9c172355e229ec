/*
 * Feeds the drive analyser, the evidence list and the evidence curves short inputs whose results
 * can be worked out by hand, and compares the outcome with those sums. The analyser tests either
 * run through the baseline or skip it with startInRamp, then move the ramp on by one
 * updateLoudnessTrend call at a time. The list tests append records lane by lane and expect a
 * replay to give the drive that such a sequence of evaluations leads to. The curve test folds runs
 * of different lengths into running means. The helpers build the parameters and hand out an
 * analyser that got its sample rate and reset before its configuration.
 */
#include "engine/adaptive/AdaptiveDriveAnalyzer.h"
#include "engine/adaptive/EvidenceCurves.h"
#include "engine/adaptive/EvidenceList.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
EvidenceParameters parameters (float intervalMs, float rampDbPerSecond, float baselineMs = 5000.0f)
{
    EvidenceParameters p;
    p.evalIntervalMs = intervalMs;
    p.rampRateDbSec = rampDbPerSecond;
    p.baselineMs = baselineMs;
    return p;
}

AdaptiveDriveAnalyzer analyserWith (const EvidenceParameters& p, double rate = 48000.0)
{
    AdaptiveDriveAnalyzer a;
    a.setSampleRate (rate);
    a.reset();
    a.configure (p);
    return a;
}
} // namespace

TEST (AdaptiveDriveAnalyzer, RampStepsOfAFortiethDbReachTwelveAfter480Evaluations)
{
    auto a = analyserWith (parameters (50.0f, 0.5f));
    // 50 ms at 48000 samples a second is 0.05 · 48000 = 2400 samples.
    EXPECT_EQ (a.windowSamples, 2400);
    a.startInRamp();

    // No gain reduction: never engaged, so nothing but the maximum stops the ramp.
    a.updateLoudnessTrend (-20.0f, -21.0f, 0.5f, 0.0f);
    EXPECT_NEAR (a.driveOffsetDb, 0.025f, 1.0e-6f);
    EXPECT_NEAR (a.step, 0.025f, 1.0e-6f);

    // The call above was the first evaluation and the loop makes 478 more, so the ramp stands at
    // 479 · 0.025 = 11.975 dB, one step short of 12.
    for (int i = 1; i < 479; ++i)
        a.updateLoudnessTrend (-20.0f, -21.0f, 0.5f, 0.0f);
    EXPECT_EQ (a.phase, AdaptiveDriveAnalyzer::ramp);
    EXPECT_NEAR (a.driveOffsetDb, 479 * 0.025f, 1.0e-3f);

    a.updateLoudnessTrend (-20.0f, -21.0f, 0.5f, 0.0f);
    EXPECT_EQ (a.phase, AdaptiveDriveAnalyzer::hold);
    EXPECT_EQ (a.holdReason, AdaptiveDriveAnalyzer::maximumDrive);
    // Hundreds of float additions may drift, hence the wider tolerance above; once held, the drive
    // has to be 12 to within a few ulps.
    EXPECT_FLOAT_EQ (a.driveOffsetDb, 12.0f);
    EXPECT_EQ (a.rampHoldEvaluations, 480);

    // HOLD stays: more evaluations change nothing.
    a.updateLoudnessTrend (-20.0f, -21.0f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ (a.driveOffsetDb, 12.0f);
}

TEST (AdaptiveDriveAnalyzer, BaselinePeaksArmThePeakGateOnlyAboveThreeTenths)
{
    struct Case
    {
        int peaked;
        bool gateOn;
        bool armed;
    };
    // A baseline of 5000 ms holds 50 evaluations of 100 ms, so 16 peaks are a share of 0.32, while
    // 15 are exactly 0.30 and must not arm the gate.
    for (const auto& c : { Case { 16, true, true }, Case { 15, true, false }, Case { 16, false, false }, Case { 50, true, true } })
    {
        SCOPED_TRACE (juce::String (c.peaked) + (c.gateOn ? " gate on" : " gate off"));
        auto p = parameters (100.0f, 0.5f, 5000.0f);
        p.peakGateMode = c.gateOn ? 1 : 0;
        auto a = analyserWith (p);

        for (int i = 0; i < 50; ++i)
        {
            // Checked ahead of the call, so the phase must still be the baseline before the 50th
            // evaluation and change only through it.
            EXPECT_EQ (a.phase, AdaptiveDriveAnalyzer::baseline) << i;
            // A peak of exactly 1.0 counts towards the share, 0.9 does not.
            a.updateLoudnessTrend (-20.0f, -22.0f, i < c.peaked ? 1.0f : 0.9f, 0.0f);
        }
        EXPECT_EQ (a.phase, AdaptiveDriveAnalyzer::ramp);
        EXPECT_TRUE (a.baselineDone);
        EXPECT_EQ (a.peakGateHit, c.armed);
        EXPECT_EQ (a.takePeakGateEvent(), c.armed);
        EXPECT_FALSE (a.takePeakGateEvent()) << "the event is taken once";
        EXPECT_EQ (a.driveOffsetDb, 0.0f) << "the baseline adds no drive";
    }
}

TEST (AdaptiveDriveAnalyzer, SilentOrBrokenLevelsOnlyStoreTheGainReduction)
{
    // -31 dB is an ordinary finite number that still has to count as silence, unlike the -20 dB of
    // the call that moves the ramp.
    for (const auto level : { -31.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity() })
    {
        auto a = analyserWith (parameters (50.0f, 0.5f));
        a.startInRamp();
        a.updateLoudnessTrend (-20.0f, -21.0f, 0.5f, 0.0f);
        const auto drive = a.driveOffsetDb;

        // The count of 1 and the drive of one step come from the valid evaluation above; this one
        // may replace nothing but the stored gain reduction.
        a.updateLoudnessTrend (level, -21.0f, 0.5f, 2.5f);
        EXPECT_FLOAT_EQ (a.lastGainReductionDb, 2.5f);
        EXPECT_EQ (a.driveOffsetDb, drive);
        EXPECT_EQ (a.rampHoldEvaluations, 1);
        EXPECT_EQ (a.phase, AdaptiveDriveAnalyzer::ramp);
    }
}

TEST (AdaptiveDriveAnalyzer, ARampPeakFiresTheGateOncePerRunOfPeaks)
{
    auto a = analyserWith (parameters (50.0f, 0.5f));
    a.startInRamp();
    // 1.2 starts a run and fires, 1.3 goes on with it and stays quiet, 0.4 ends it, and 1.1 starts
    // the next run and fires again.
    const float peaks[] = { 0.5f, 1.2f, 1.3f, 0.4f, 1.1f };
    const bool events[] = { false, true, false, false, true };
    for (size_t i = 0; i < 5; ++i)
    {
        a.updateLoudnessTrend (-20.0f, -21.0f, peaks[i], 0.0f);
        EXPECT_EQ (a.takePeakGateEvent(), events[i]) << i;
    }
}

//==============================================================================
namespace
{
EvidenceRecord record (int lane, uint64_t run, float rmsDb, float momentaryDb)
{
    EvidenceRecord r;
    r.lane = (uint8_t) lane;
    r.runNumber = run;
    r.inputRmsDb = rmsDb;
    r.outputRmsDb = rmsDb - 1.0f;
    r.inputMomentaryDb = momentaryDb;
    r.outputMomentaryDb = momentaryDb - 1.0f;
    r.peak = 0.5f;
    return r;
}

// The first silentMomentaryFirst records carry a momentary level of -40 dB, which a momentary
// replay passes over as silence, while the RMS level stays usable. That makes the two replays of
// one lane come out at different drives.
void add (EvidenceList& list, int lane, uint64_t run, int count, float rmsDb, float momentaryDb, int silentMomentaryFirst = 0)
{
    for (int i = 0; i < count; ++i)
    {
        const auto r = record (lane, run, rmsDb, i < silentMomentaryFirst ? -40.0f : momentaryDb);
        list.append (1, &r);
    }
}
} // namespace

TEST (EvidenceList, CombinesTheFiveLaneReplaysWithTheirWeights)
{
    // 50 ms at 0.5 dB/s: 0.025 dB a step; a 100 ms baseline is two evaluations.
    auto p = parameters (50.0f, 0.5f, 100.0f);
    p.targetPercent = 0.5f;

    EvidenceList list;
    add (list, 1, 7, 10, -20.0f, -20.0f); // momentary: 2 baseline + 8 steps = 0.2
    add (list, 2, 8, 6, -20.0f, -20.0f, 2); // starts ramping: RMS 6 steps = 0.15, momentary 4 = 0.1
    add (list, 3, 9, 12, -20.0f, -20.0f, 4); // RMS 2 + 10 = 0.25, momentary 2 + 6 = 0.15

    const auto r = list.evaluate (p, 48000.0);
    EXPECT_TRUE (r.found);
    EXPECT_FALSE (r.finished);
    EXPECT_EQ (r.runNumber, 9u);
    // In order: lane 1 momentary, lane 2 RMS and momentary, lane 3 RMS and momentary.
    const float expectedLanes[] = { 0.2f, 0.15f, 0.1f, 0.25f, 0.15f };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (r.laneDrivesDb[i], expectedLanes[i], 1.0e-5f) << i;
    // The weights 1, 0.7, 1, 1.5 and 1 add up to 5.2 and the weighted drives to 0.93, which gives
    // about 0.179 dB, and half of that once scaled.
    const auto expected = (0.2f + 0.7f * 0.15f + 0.1f + 1.5f * 0.25f + 0.15f) / 5.2f;
    EXPECT_NEAR (r.driveDb, expected, 1.0e-5f);
    EXPECT_NEAR (r.scaledDriveDb, expected * 0.5f, 1.0e-5f);

    // Weights that sum to 0 divide by the floor instead: a drive of 0.
    auto zero = p;
    zero.weightA1Momentary = zero.weightBRms = zero.weightBMomentary = zero.weightCRms = zero.weightCMomentary = 0.0f;
    EXPECT_EQ (list.evaluate (zero, 48000.0).driveDb, 0.0f);
}

TEST (EvidenceList, OnlyLaneOneIsEvaluatedThroughItsRmsReplay)
{
    auto p = parameters (50.0f, 0.5f, 100.0f);
    EvidenceList list;
    EXPECT_FALSE (list.evaluate (p, 48000.0).found) << "an empty list gives nothing";

    // Without lanes 2 and 3 the drive is the RMS replay's, though the first lane slot still
    // reports the momentary one.
    add (list, 1, 3, 10, -20.0f, -20.0f, 4); // RMS: 8 steps = 0.2; momentary: 2 + 4 = 0.1
    const auto r = list.evaluate (p, 48000.0);
    EXPECT_TRUE (r.found);
    EXPECT_NEAR (r.driveDb, 0.2f, 1.0e-5f);
    EXPECT_NEAR (r.laneDrivesDb[0], 0.1f, 1.0e-5f);
    EXPECT_EQ (r.runNumber, 3u);
}

TEST (EvidenceList, AReplayStopsAtHold)
{
    auto p = parameters (50.0f, 0.5f, 100.0f);
    p.maxDriveDb = 0.1f; // four steps
    EvidenceList list;
    // Two of the 20 records go to the baseline and four to the ramp, so the hold comes with the
    // sixth and the other 14 add nothing.
    add (list, 1, 1, 20, -20.0f, -20.0f);
    const auto r = list.replayLane (1, false, p, 48000.0);
    EXPECT_TRUE (r.finished);
    EXPECT_FLOAT_EQ (r.driveDb, 0.1f);
    EXPECT_EQ (r.holdReason, AdaptiveDriveAnalyzer::maximumDrive);
}

TEST (EvidenceCurves, ResamplesEachRunTo256PointsAndAveragesThem)
{
    EvidenceCurves curves;
    // A run of one point has no second point to interpolate towards, so its value has to fill the
    // curve from end to end.
    ShadowTrendHistory single;
    single.append (3.0f, -1.0f);
    single.finalDriveDb = 3.0f;
    curves.accumulate (single);
    EXPECT_EQ (curves.curveCount, 1);
    EXPECT_FLOAT_EQ (curves.drive[0], 3.0f);
    EXPECT_FLOAT_EQ (curves.drive[255], 3.0f);
    EXPECT_FLOAT_EQ (curves.acceleration[128], -1.0f);

    ShadowTrendHistory line;
    for (int i = 0; i < 3; ++i)
        line.append ((float) i, 0.0f);
    line.finalDriveDb = 1.0f;
    curves.accumulate (line);
    EXPECT_EQ (curves.curveCount, 2);
    // Point i of the second run sits at i · 2 / 255; the mean of two runs.
    EXPECT_NEAR (curves.drive[0], (3.0f + 0.0f) / 2.0f, 1.0e-5f);
    // The line's value equals its position, so point 100 reads 200 / 255 = 0.784, and its mean
    // with 3 is about 1.892.
    EXPECT_NEAR (curves.drive[100], (3.0f + 200.0f / 255.0f) / 2.0f, 1.0e-5f);
    EXPECT_NEAR (curves.drive[255], (3.0f + 2.0f) / 2.0f, 1.0e-5f);
    // The final drives 3 and 1 average to 2, apart from the curves' own last points.
    EXPECT_NEAR (curves.meanFinalDriveDb, 2.0f, 1.0e-6f);

    curves.accumulate (ShadowTrendHistory {});
    EXPECT_EQ (curves.curveCount, 2) << "an empty run folds in nothing";
}
