/*
 * Drives YsraLimiterShadowProcessor with seeded noise and checks its output and measurements.
 * Settings enter through a FIFO and stay in use until a newer record arrives; a restart then
 * begins an analysis run, whose evaluations raise a trial drive and write evidence records that
 * the tests drain from the shared state. Several tests run shadows side by side on equal input, or
 * rebuild a measurement by plain means, and compare the results exactly. Equal input therefore
 * depends on equal seeds and on the same order of calls.
 */
#include "engine/YsraLimiterShadowProcessor.h"
#include "engine/adaptive/EvidenceList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Bundles a prepared shadow with the settings, noise source and block that feed it. At 48 kHz the
// 50 ms evaluation interval is 2400 samples and the 500 ms baseline is 24000, which the block
// counts in the tests rely on.
struct ShadowRun
{
    YsraLimiterShadowProcessor shadow;
    EngineSettings settings;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block { 2, blockSize };
    // The fixed seed gives every ShadowRun the same noise, as long as fill is called equally often
    // with the same levels.
    juce::Random random { 11 };

    ShadowRun()
    {
        shadow.prepareToPlay (rate, blockSize);
        settings.inputLevelingEnabled.store (true);
        settings.adaptEvalIntervalMs.store (50.0f);
        settings.adaptRampRateDbSec.store (5.0f);
        settings.adaptBaselineMs.store (500.0f);
        settings.threshold.store (-6.0f);
    }

    /** Noise at a fixed level whose peak is exactly `peak`. */
    void fill (float peak)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * peak);
        // Random samples stay within ±peak but need not reach it, so one sample is set to it.
        block.setSample (0, 0, peak);
    }

    // Runs one block in place, leaving the output in `block`. With `push` false no new record is
    // queued, so the shadow goes on with the settings it already has.
    void process (float peak, bool push = true)
    {
        if (push)
            shadow.getSettingsFifo()->push (settings);
        fill (peak);
        shadow.processBlock (block, midi);
    }
};
} // namespace

TEST (ShadowProcessor, WithoutSettingsItPassesTheBlockUnchanged)
{
    ShadowRun run;
    run.fill (0.9f);
    // processBlock overwrites its buffer, so the input has to be copied beforehand for the
    // comparison.
    juce::AudioBuffer<float> before;
    before.makeCopyOf (run.block);
    run.shadow.processBlock (run.block, run.midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (run.block.getSample (c, i), before.getSample (c, i));
    EXPECT_FALSE (run.shadow.hasReceivedSettings());

    // With settings the chain runs and limits what exceeds its ceiling.
    run.process (0.9f);
    EXPECT_TRUE (run.shadow.hasReceivedSettings());
    run.process (0.9f, false);
    // The -6 dB threshold is an amplitude of about 0.5, so 0.8 leaves a wide margin while still
    // ruling out the 0.9 input passing unlimited.
    EXPECT_LT (run.block.getMagnitude (0, 0, blockSize), 0.8f) << "the newest record stays in use";

    // A reset empties the ring: the next block passes unchanged again.
    run.shadow.resetAnalysis();
    run.fill (0.9f);
    before.makeCopyOf (run.block);
    run.shadow.processBlock (run.block, run.midi);
    EXPECT_EQ (run.block.getSample (1, 7), before.getSample (1, 7));
}

TEST (ShadowProcessor, ARunRampsWritesDrivenPeaksAndFinishesInHold)
{
    ShadowRun run;
    run.settings.adaptMaxDriveDb.store (3.0f);
    // Hands over a settings record before the run starts, at a low level that stays clear of the
    // threshold.
    run.process (0.1f);
    run.shadow.restartAnalysisNewRun();
    EXPECT_EQ (run.shadow.runCounter.load(), 1u);
    EXPECT_TRUE (run.shadow.getAnalysisSummary().active);

    std::vector<EvidenceRecord> records;
    auto take = [&] (int count, const EvidenceRecord* r)
    { records.insert (records.end(), r, r + count); };
    // The bound of 400 blocks is about 4.3 s of audio. Half a second of baseline and 3 dB at 5 dB
    // per second need roughly 1.1 s, so a run that never finishes fails at the assertion instead
    // of hanging.
    for (int b = 0; b < 400 && ! run.shadow.getAnalysisSummary().finished; ++b)
    {
        run.process (0.25f);
        run.shadow.getSharedState().drain (take);
    }
    run.shadow.getSharedState().drain (take);

    const auto s = run.shadow.getAnalysisSummary();
    ASSERT_TRUE (s.finished);
    EXPECT_FALSE (s.active);
    EXPECT_FLOAT_EQ (s.progress, 1.0f);
    EXPECT_FLOAT_EQ (s.offsetDb, 3.0f);
    EXPECT_EQ (s.stage, AdaptiveDriveAnalyzer::hold);
    EXPECT_EQ (s.runNumber, 1u);
    EXPECT_FLOAT_EQ (run.shadow.getTrialDriveDb(), 3.0f);

    // 50 ms at 48 kHz: one evaluation per 2400 samples, one record each.
    ASSERT_FALSE (records.empty());
    EXPECT_EQ ((int) records.size(), run.shadow.getHistory (0).count);
    for (size_t i = 0; i < records.size(); ++i)
    {
        // As an example for the peak check below, 3 dB of drive turns the 0.25 input into 0.25 ×
        // 10^(3/20), about 0.353.
        const auto& r = records[i];
        EXPECT_EQ (r.lane, 1);
        EXPECT_EQ (r.runNumber, 1u);
        // Counting from 0 without a gap shows that no record was lost or drained twice.
        EXPECT_EQ (r.evaluationCounter, (int32_t) i);
        // The peak the analysers saw: the block's input peak as the trial drive raised it.
        EXPECT_NEAR (r.peak, 0.25f * std::pow (10.0f, r.driveA / 20.0f), 1.0e-5f) << i;
        EXPECT_FLOAT_EQ (r.parameters.rampRateDbSec, 5.0f);
    }
    EXPECT_GT (records.back().driveA, 2.0f);
    EXPECT_GT (records.back().samplePosition, records.front().samplePosition);
}

// Guards against the worker's replay diverging from the live run: the records carry exactly
// what the live analysers were fed, so a replay lands on the same drives and hold reason.
TEST (ShadowProcessor, ReplayingTheRecordsReproducesTheLiveRun)
{
    ShadowRun run;
    run.process (0.3f);
    run.shadow.restartAnalysisNewRun();

    EvidenceList list;
    auto take = [&] (int count, const EvidenceRecord* r)
    { list.append (count, r); };
    // Each level lasts 100 blocks, about 1.07 s, and the bound of 2000 blocks is about 21 s.
    for (int b = 0; b < 2000 && ! run.shadow.getAnalysisSummary().finished; ++b)
    {
        // Level steps move the loudness trend the analysers follow.
        run.process (b % 200 < 100 ? 0.3f : 0.6f);
        run.shadow.getSharedState().drain (take);
    }
    run.shadow.getSharedState().drain (take);
    ASSERT_TRUE (run.shadow.getAnalysisSummary().finished);
    ASSERT_FALSE (list.empty());

    // The settings do not change during the run, so the parameters of the last record hold for all
    // of it.
    const auto& p = list.back().parameters;
    // The second argument picks the measure to replay: false is compared with analyser 0 and true
    // with analyser 1.
    const auto rms = list.replayLane (1, false, p, rate);
    const auto momentary = list.replayLane (1, true, p, rate);
    EXPECT_TRUE (rms.finished);
    EXPECT_FLOAT_EQ (rms.driveDb, run.shadow.getAnalyser (0).driveOffsetDb);
    EXPECT_EQ (rms.holdReason, run.shadow.getAnalyser (0).holdReason);
    EXPECT_FLOAT_EQ (momentary.driveDb, run.shadow.getAnalyser (1).driveOffsetDb);
}

TEST (ShadowProcessor, FollowUpRunsStartWhereTheirLaneDoes)
{
    ShadowRun run;
    run.process (0.2f);
    run.shadow.restartAnalysisWarm();
    EXPECT_FALSE (run.shadow.getAnalysisSummary().active) << "warm: the chain runs, nothing is evaluated";
    // 20 blocks are 10240 samples, more than four evaluation intervals, so an empty history means
    // that evaluation is off and not merely still to come.
    for (int b = 0; b < 20; ++b)
        run.process (0.2f);
    EXPECT_EQ (run.shadow.getHistory (0).count, 0);

    run.shadow.beginFollowUpRun (2);
    EXPECT_EQ (run.shadow.getAnalyser (0).phase, AdaptiveDriveAnalyzer::ramp);
    EXPECT_EQ (run.shadow.getAnalysisSummary().stage, 1);
    EXPECT_EQ (run.shadow.getSharedState().getRunLane(), 2);
    // 10 blocks are 5120 samples: enough for two evaluations, but far short of the 24000 a
    // baseline would take before any drive appears.
    for (int b = 0; b < 10; ++b)
        run.process (0.2f);
    EXPECT_GT (run.shadow.getTrialDriveDb(), 0.0f) << "no baseline in lane 2";

    run.shadow.beginFollowUpRun (3);
    EXPECT_EQ (run.shadow.getRunSamplePosition(), 0u);
    EXPECT_EQ (run.shadow.getAnalyser (0).phase, AdaptiveDriveAnalyzer::baseline);
    // Two follow-up runs give the number 2, so the warm restart before them took none.
    EXPECT_EQ (run.shadow.runCounter.load(), 2u);
    EXPECT_EQ (run.shadow.getTrialDriveDb(), 0.0f);
}

TEST (ShadowProcessor, ItsChainHoldsWindowPeaksAndSettlesInThreeQuartersOfASecond)
{
    ShadowRun run;
    EXPECT_TRUE (run.shadow.getChain().isShadowCopy());
    run.process (0.2f);
    run.shadow.startSettling();
    run.process (0.2f);
    // 0.75 × 48000 = 36000. The block after startSettling is needed first, since the length
    // depends on the rate that comes with processing.
    EXPECT_EQ (run.shadow.getChain().forcing.settlingLengthSamples(), 36000);
}

TEST (ShadowProcessor, ResetsKeepTheirStorageAndClearWhatTheyName)
{
    ShadowRun run;
    run.process (0.5f);
    run.shadow.restartAnalysisNewRun();
    // 60 blocks are 30720 samples, which passes the 24000 of the baseline, so the ramp has begun,
    // and also fills the 14400 of the level window.
    for (int b = 0; b < 60; ++b)
        run.process (0.5f);
    ASSERT_GT (run.shadow.getTrialDriveDb(), 0.0f);
    ASSERT_TRUE (run.shadow.getLevelWindow().isFilled());

    run.shadow.resetAnalysis();
    EXPECT_GT (run.shadow.getTrialDriveDb(), 0.0f) << "an analysis reset keeps the trial drive";
    EXPECT_FALSE (run.shadow.getAnalysisSummary().active);

    run.shadow.resetInputLevelingState();
    EXPECT_EQ (run.shadow.getTrialDriveDb(), 0.0f);
    EXPECT_FALSE (run.shadow.getLevelWindow().isFilled());

    // The resets before this took the settings away, so a block with a fresh record is run ahead
    // of the next reset to give it something to clear.
    run.process (0.5f);
    run.shadow.resetEngine (false, true);
    EXPECT_EQ (run.shadow.getLevelWindow().getLength(), 14400) << "a full reset clears the window, keeping it";
    EXPECT_FALSE (run.shadow.hasReceivedSettings());

    // Supplies settings again; otherwise the check of level 0 would fail whatever that level does.
    run.process (0.5f);
    run.shadow.applyResetLevel (false, 0);
    EXPECT_TRUE (run.shadow.hasReceivedSettings()) << "level 0 changes nothing";
    run.shadow.applyResetLevel (false, 3);
    EXPECT_FALSE (run.shadow.hasReceivedSettings());
    run.process (0.9f);
    EXPECT_LT (run.block.getMagnitude (0, 0, blockSize), 0.6f) << "the restarted chain limits again";
}

// Guards the shadow's measurements against its faster passes: both loudness meters and the
// level window must read exactly what plain ones fed the block's input and output read,
// through odd block sizes, bypassed blocks (the output meter then pauses, so the two meters
// fall out of step) and a warm restart that clears them.
TEST (ShadowProcessor, ItsMetersAndLevelWindowReadWhatPlainOnesReadOfItsBlocks)
{
    // Feeds the same blocks to the shadow and to plain reference meters, and compares after every
    // block, so a failure names the first block that differs.
    ShadowRun run;
    LoudnessMeter plainInput, plainOutput;
    plainInput.prepare (rate);
    plainOutput.prepare (rate);

    // The window from its equations: 0.3 s per channel, samples held to ±16 with non-finite
    // ones as 0, running sums of squares in double.
    const int length = 14400;
    // One ring per measured channel: 0 and 1 are the input's left and right, 2 and 3 the output's.
    std::vector<float> ring[4];
    for (auto& r : ring)
        r.assign ((size_t) length, 0.0f);
    double sums[4] {};
    int index = 0;
    const auto held = [] (float x)
    { return std::isfinite (x) ? std::clamp (x, -16.0f, 16.0f) : 0.0f; };
    // Divides by the whole length even before the ring is full, so the zeros it starts with count
    // as silence. A full window of constant 0.5 sums to 3600, giving an RMS of 0.5 and about -6.02
    // dB. The max keeps a running sum that rounding pushed just below zero from becoming NaN in
    // the square root.
    const auto plainLevelDb = [&] (int c)
    {
        const auto r = std::sqrt (std::max (0.0, sums[c] / (double) length));
        return r > 1.0e-6 ? (float) (20.0 * std::log10 (r)) : -100.0f;
    };

    run.shadow.restartAnalysisNewRun();
    // One cycle is 1920 samples, so 240 blocks are 57600, four times the window's length, and the
    // ring wraps at changing places within a block.
    const int sizes[] = { 512, 1, 64, 511, 3, 300, 512, 17 };
    juce::AudioBuffer<float> input (2, blockSize);
    for (int b = 0; b < 240; ++b)
    {
        const auto n = sizes[b % 8];
        const auto bypassed = b >= 100 && b < 104;
        run.settings.bypass.store (bypassed);
        // The reference meters, rings, sums and index are cleared together with the warm restart;
        // a leftover in any of them would shift every later reading.
        if (b == 150)
        {
            run.shadow.restartAnalysisWarm();
            plainInput.clear();
            plainOutput.clear();
            for (auto& r : ring)
                std::fill (r.begin(), r.end(), 0.0f);
            std::fill (std::begin (sums), std::end (sums), 0.0);
            index = 0;
        }
        run.shadow.getSettingsFifo()->push (run.settings);
        juce::AudioBuffer<float> block (2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                block.setSample (c, i, (run.random.nextFloat() * 2.0f - 1.0f) * (b < 120 ? 0.5f : 1.5f));
        if (b == 60)
            block.setSample (1, 0, std::numeric_limits<float>::quiet_NaN());
        // Taken before processing, because the block then holds the output.
        input.makeCopyOf (block);
        run.shadow.processBlock (block, run.midi);

        plainInput.process (input.getReadPointer (0), input.getReadPointer (1), n);
        if (! bypassed)
            plainOutput.process (block.getReadPointer (0), block.getReadPointer (1), n);
        // The window runs on through bypassed blocks for all four channels, unlike the output
        // meter above.
        for (int i = 0; i < n; ++i)
        {
            const float x[4] = { input.getSample (0, i), input.getSample (1, i), block.getSample (0, i), block.getSample (1, i) };
            for (int c = 0; c < 4; ++c)
            {
                const auto h = held (x[c]);
                const auto old = ring[c][(size_t) index];
                ring[c][(size_t) index] = h;
                // Adds the new square and removes the one leaving the window in a single double
                // expression. The comparison below is exact, so another order of these operations
                // could round differently and fail.
                sums[c] += (double) h * (double) h - (double) old * (double) old;
            }
            index = index + 1 == length ? 0 : index + 1;
        }

        ASSERT_EQ (run.shadow.getLoudnessMeter (0).getReading(), plainInput.getReading()) << "block " << b;
        ASSERT_EQ (run.shadow.getLoudnessMeter (1).getReading(), plainOutput.getReading()) << "block " << b;
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ (run.shadow.getLevelWindow().levelDb (c), plainLevelDb (c)) << "block " << b << ", channel " << c;
    }
    EXPECT_GT (run.shadow.getLoudnessMeter (1).getReading(), -20.0f) << "real readings, not the floor";
    EXPECT_GT (run.shadow.getLevelWindow().levelDb (2), -20.0f);
}

// Guards the analysers' parameters, taken once per settings record, against going stale: a
// record that changes them mid-run reaches both analysers.
TEST (ShadowProcessor, ChangedAnalysisSettingsReachTheAnalysersAtTheNextEvaluation)
{
    ShadowRun run;
    run.process (0.1f);
    run.shadow.restartAnalysisNewRun();
    for (int b = 0; b < 20; ++b)
        run.process (0.25f);
    EXPECT_FLOAT_EQ (run.shadow.getAnalyser (0).maxDriveDb, run.settings.adaptMaxDriveDb.load());
    // 50 ms × 48000 = 2400 samples; the later 100 ms gives 4800.
    EXPECT_EQ (run.shadow.getAnalyser (1).windowSamples, 2400);

    run.settings.adaptMaxDriveDb.store (4.5f);
    run.settings.adaptEvalIntervalMs.store (100.0f);
    run.settings.adaptRampRateDbSec.store (2.0f);
    // Only the first block pushes the changed record. The rest run without a new one, so the
    // change has to last, and their 10240 samples leave room for the evaluations that pick it up.
    for (int b = 0; b < 20; ++b)
        run.process (0.25f, b == 0);
    for (const auto* a : { &run.shadow.getAnalyser (0), &run.shadow.getAnalyser (1) })
    {
        EXPECT_FLOAT_EQ (a->maxDriveDb, 4.5f);
        EXPECT_FLOAT_EQ (a->rampRateDbPerSecond, 2.0f);
        EXPECT_EQ (a->windowSamples, 4800);
    }
}

// Guards the processor's way in, which hands every shadow the block's peak it measured once:
// with that peak a run writes the very records and output of the shadow measuring it itself,
// over loud, quiet and non-finite blocks, and the peak given is the one the analysers see.
TEST (ShadowProcessor, AGivenBlockPeakRunsAsTheShadowsOwnMeasurement)
{
    // The three have the same seed and go through the same calls, so their blocks are identical.
    // `measuring` finds the peak itself, `given` is told it and `doubled` is told twice the value.
    ShadowRun measuring, given, doubled;
    std::vector<EvidenceRecord> records[3];
    ShadowRun* runs[3] { &measuring, &given, &doubled };
    for (auto* run : runs)
    {
        run->settings.adaptMaxDriveDb.store (3.0f);
        run->process (0.1f);
        run->shadow.restartAnalysisNewRun();
    }

    for (int b = 0; b < 200; ++b)
    {
        const auto level = b % 7 == 3 ? 0.9f : 0.25f;
        for (int k = 0; k < 3; ++k)
        {
            auto& run = *runs[k];
            run.shadow.getSettingsFifo()->push (run.settings);
            run.fill (level);
            if (b == 50)
                run.block.setSample (1, 9, std::numeric_limits<float>::quiet_NaN());
            if (b == 51)
                run.block.setSample (0, 3, -std::numeric_limits<float>::infinity());
            if (k == 0)
            {
                run.shadow.processBlock (run.block, run.midi);
                continue;
            }
            // The largest magnitude over the channels, taken before the call because processing
            // replaces the samples.
            auto peak = 0.0f;
            for (int c = 0; c < run.block.getNumChannels(); ++c)
                peak = std::max (peak, run.block.getMagnitude (c, 0, blockSize));
            // The doubled peak is wrong on purpose: if the shadow ignored its argument and
            // measured again, `given` would still match, and only this run would reveal it.
            run.shadow.processBlockWithPeak (run.block, k == 1 ? peak : 2.0f * peak);
        }
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (std::memcmp (given.block.getReadPointer (c), measuring.block.getReadPointer (c), sizeof (float) * blockSize), 0)
                << "block " << b;
        for (int k = 0; k < 3; ++k)
            runs[k]->shadow.getSharedState().drain ([&] (int count, const EvidenceRecord* r)
                { records[k].insert (records[k].end(), r, r + count); });
    }

    ASSERT_GT (records[0].size(), 20u);
    ASSERT_EQ (records[1].size(), records[0].size());
    for (size_t i = 0; i < records[0].size(); ++i)
    {
        const auto& a = records[0][i];
        const auto& b = records[1][i];
        // Compares the bits, because the non-finite blocks can reach the peak and a NaN never
        // equals itself.
        ASSERT_EQ (std::memcmp (&a.peak, &b.peak, sizeof (float)), 0) << i;
        ASSERT_EQ (a.driveA, b.driveA) << i;
        ASSERT_EQ (a.driveB, b.driveB) << i;
        ASSERT_EQ (a.inputMomentaryDb, b.inputMomentaryDb) << i;
        ASSERT_EQ (a.gainReductionDb, b.gainReductionDb) << i;
    }
    ASSERT_FALSE (records[2].empty());
    // The first record falls within the baseline, before any drive is applied, so the factor
    // between the runs is exactly 2.
    EXPECT_FLOAT_EQ (records[2][0].peak, 2.0f * records[0][0].peak) << "the given peak is the one used";
}

// Guards the processor's way of handing a shadow its input in a copy that another shadow runs on
// later, instead of the shadow copying its block first: output, evidence, meters, level window,
// summary, run position and trial drive stay those of the copying shadow, bit for bit, over odd
// and one-frame blocks, non-finite samples, a mono block, the bypasses and a restart mid-run.
TEST (ShadowProcessor, AnUnchangedCopyOfTheInputRunsAsTheShadowsOwnCopy)
{
    // `copying` gets no copy of the input and has to keep its own; `reading` is handed the
    // unchanged one. Everything else about the two is alike.
    ShadowRun copying, reading;
    ShadowRun* runs[2] { &copying, &reading };
    std::vector<EvidenceRecord> records[2];
    for (auto* run : runs)
    {
        run->settings.adaptMaxDriveDb.store (3.0f);
        run->settings.adaptBaselineMs.store (200.0f);
        run->process (0.1f);
        run->shadow.restartAnalysisNewRun();
    }

    const int sizes[] = { 512, 1, 7, 300, 64, 511, 2, 129 };
    // A single source outside the runs feeds both, so their input does not depend on their own
    // generators.
    juce::Random source (5);
    juce::AudioBuffer<float> input (2, blockSize), work (2, blockSize);
    for (int b = 0; b < 1200; ++b)
    {
        const auto n = sizes[b % 8];
        // Blocks 5, 42, 79 and so on are mono. The blocks with special values below are not among
        // them, so values set on channel 1 do reach the shadows.
        const auto channels = b % 37 == 5 ? 1 : 2;
        const auto level = b % 9 == 4 ? 0.95f : 0.3f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                input.setSample (c, i, (source.nextFloat() * 2.0f - 1.0f) * level);
        if (b == 60)
            input.setSample (0, n - 1, std::numeric_limits<float>::quiet_NaN());
        if (b == 61)
            input.setSample (1, 0, std::numeric_limits<float>::infinity());
        // Finite, but its square is 1e60, beyond the range of a float, so it tests squaring apart
        // from the NaN and infinity cases.
        if (b == 90)
            input.setSample (1, n / 2, 1.0e30f);
        for (auto* run : runs)
        {
            run->settings.bypass.store (b >= 120 && b < 130);
            run->settings.limiter_bypass.store (b >= 140 && b < 146);
            // Usually two blocks in three run on the previous record. From 120 to 146 every block
            // pushes, so both bypasses switch on and off at the intended block.
            if (b % 3 == 0 || (b >= 120 && b < 147))
                run->shadow.getSettingsFifo()->push (run->settings);
            if (b == 700)
                run->shadow.restartAnalysisNewRun();
        }

        float* copyPointers[2] { input.getWritePointer (0), input.getWritePointer (1) };
        // This buffer refers to the samples of `input` and does not own them. Nothing may write to
        // `input` until both shadows have run.
        juce::AudioBuffer<float> unchanged (copyPointers, channels, n);
        auto peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            peak = std::max (peak, input.getMagnitude (c, 0, n));
        juce::AudioBuffer<float> outputs[2];
        for (int k = 0; k < 2; ++k)
        {
            // The work buffer is refilled for each shadow, since the one before has overwritten it
            // with output.
            for (int c = 0; c < channels; ++c)
                work.copyFrom (c, 0, input, c, 0, n);
            float* workPointers[2] { work.getWritePointer (0), work.getWritePointer (1) };
            juce::AudioBuffer<float> block (workPointers, channels, n);
            runs[k]->shadow.processBlockWithPeak (block, peak, k == 1 ? &unchanged : nullptr);
            // A real copy is needed, as `block` only refers to the work buffer that the next pass
            // reuses.
            outputs[k].makeCopyOf (block);
        }
        for (int c = 0; c < channels; ++c)
            ASSERT_EQ (std::memcmp (outputs[0].getReadPointer (c), outputs[1].getReadPointer (c), sizeof (float) * (size_t) n), 0)
                << "block " << b;

        const auto& a = copying.shadow;
        const auto& r = reading.shadow;
        for (int side = 0; side < 2; ++side)
        {
            // Bits are compared here and below, so a NaN reading counts as equal only to the same
            // NaN, and 0 differs from -0.
            const auto x = a.getLoudnessMeter (side).getReading(), y = r.getLoudnessMeter (side).getReading();
            ASSERT_EQ (std::memcmp (&x, &y, sizeof (float)), 0) << "block " << b << " meter " << side;
        }
        for (int ch = 0; ch < 4; ++ch)
        {
            const auto x = a.getLevelWindow().levelDb (ch), y = r.getLevelWindow().levelDb (ch);
            ASSERT_EQ (std::memcmp (&x, &y, sizeof (float)), 0) << "block " << b << " channel " << ch;
        }
        ASSERT_EQ (a.getRunSamplePosition(), r.getRunSamplePosition()) << "block " << b;
        ASSERT_EQ (a.getTrialDriveDb(), r.getTrialDriveDb()) << "block " << b;
        const auto sa = a.getAnalysisSummary(), sr = r.getAnalysisSummary();
        ASSERT_EQ (sa.offsetDb, sr.offsetDb) << "block " << b;
        ASSERT_EQ (sa.stage, sr.stage) << "block " << b;
        ASSERT_EQ (sa.results, sr.results) << "block " << b;
        // Drained after every block and kept apart per run, so the records can be matched by index
        // at the end.
        for (int k = 0; k < 2; ++k)
            runs[k]->shadow.getSharedState().drain ([&] (int count, const EvidenceRecord* e)
                { records[k].insert (records[k].end(), e, e + count); });
    }

    ASSERT_GT (records[0].size(), 20u);
    ASSERT_EQ (records[1].size(), records[0].size());
    const auto same = [] (float x, float y) { return std::memcmp (&x, &y, sizeof (float)) == 0; };
    for (size_t i = 0; i < records[0].size(); ++i)
    {
        const auto& x = records[0][i];
        const auto& y = records[1][i];
        ASSERT_EQ (x.runNumber, y.runNumber) << "record " << i;
        ASSERT_EQ (x.samplePosition, y.samplePosition) << "record " << i;
        ASSERT_EQ (x.evaluationCounter, y.evaluationCounter) << "record " << i;
        ASSERT_TRUE (same (x.inputRmsDb, y.inputRmsDb) && same (x.outputRmsDb, y.outputRmsDb)) << "record " << i;
        ASSERT_TRUE (same (x.inputMomentaryDb, y.inputMomentaryDb) && same (x.outputMomentaryDb, y.outputMomentaryDb)) << "record " << i;
        ASSERT_TRUE (same (x.peak, y.peak) && same (x.gainReductionDb, y.gainReductionDb)) << "record " << i;
        ASSERT_TRUE (same (x.driveA, y.driveA) && same (x.driveB, y.driveB)) << "record " << i;
    }
}

// Guards the gain reduction each record carries: -20 log10 of the smallest gain of its block's
// trace over both channels (1e-6 at least), 0 where nothing was reduced, over blocks of every
// length (one frame, frames past a multiple of four), loud and quiet ones.
TEST (ShadowProcessor, EachRecordCarriesTheDeepestGainReductionOfItsBlock)
{
    // Computes the expected reduction for every block from the chain's gain trace, then looks up
    // the block each record names. Evaluations do not fall on every block, so most entries in the
    // map can go unused.
    ShadowRun run;
    run.settings.adaptMaxDriveDb.store (3.0f);
    // 10 ms is 480 samples, so records come often enough to meet many of the block lengths.
    run.settings.adaptEvalIntervalMs.store (10.0f);
    run.process (0.1f);
    run.shadow.restartAnalysisNewRun();

    const int sizes[] = { 512, 1, 7, 300, 64, 511, 2, 129, 3, 5, 6 };
    juce::Random source (3);
    juce::AudioBuffer<float> block (2, blockSize);
    std::vector<EvidenceRecord> records;
    std::map<uint64_t, float> expected; // by the block's first sample
    for (int b = 0; b < 3000; ++b)
    {
        const auto n = sizes[b % 11];
        // Blocks come in groups of 20, one loud group after a quiet one and before another: blocks
        // 20 to 39 are loud, 40 to 79 quiet.
        const auto loud = (b / 20) % 3 == 1;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                block.setSample (c, i, (source.nextFloat() * 2.0f - 1.0f) * (loud ? 0.95f : 0.05f));
        // One sample at 1.5 is placed at random, on alternating channels, so the deepest reduction
        // can fall anywhere in the block, including its last few frames.
        if (loud)
            block.setSample (b % 2, source.nextInt (n), 1.5f);
        run.shadow.getSettingsFifo()->push (run.settings);
        // Read before processing, which moves the position on; records carry the position of their
        // block's first sample.
        const auto start = run.shadow.getRunSamplePosition();
        float* pointers[2] { block.getWritePointer (0), block.getWritePointer (1) };
        juce::AudioBuffer<float> view (pointers, 2, n);
        run.shadow.processBlock (view, run.midi);

        const auto& trace = run.shadow.getChain().getGainTrace();
        auto smallest = 1.0f;
        // The trace may be longer than this block, so only the first n samples are searched.
        for (int c = 0; c < trace.getNumChannels(); ++c)
            for (int i = 0; i < std::min (trace.getNumSamples(), n); ++i)
                smallest = std::min (smallest, trace.getSample (c, i));
        // A smallest gain of 0.5 gives about 6.02 dB, and the floor of 1e-6 limits the result to
        // 120 dB, so a gain of 0 does not become infinite.
        expected[start] = smallest < 1.0f ? -20.0f * std::log10 (std::max (smallest, 1.0e-6f)) : 0.0f;
        run.shadow.getSharedState().drain ([&] (int count, const EvidenceRecord* r)
            { records.insert (records.end(), r, r + count); });
    }

    auto reduced = 0;
    for (const auto& r : records)
    {
        const auto e = expected.find (r.samplePosition);
        // Stops before the lookup result is used: a record whose position is no block start would
        // otherwise dereference the end iterator.
        ASSERT_NE (e, expected.end()) << r.samplePosition;
        ASSERT_EQ (r.gainReductionDb, e->second) << "the block from sample " << r.samplePosition;
        reduced += e->second > 0.0f ? 1 : 0;
    }
    EXPECT_GT (records.size(), 50u);
    EXPECT_GT (reduced, 10) << "loud blocks reduce";
    // With the check above, this proves that both branches of the expected value occurred, so a
    // shadow writing a constant could not pass.
    EXPECT_LT (reduced, (int) records.size()) << "quiet ones do not";
}
