/*
 * Checks how LimiterEngine sizes, clears and resets the storage that its detectors, crossovers and
 * levelers share. Most tests build a PreparedEngine, which calls prepare once with default
 * settings, then dirty or step parts of the engine and look at its public members directly.
 * Preparation fixes the buffer lengths and leaves the state empty. After that the audio-thread
 * calls must work without allocating, and resets are either applied directly by group or requested
 * first and applied later.
 */
#include "engine/LimiterEngine.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// The constructor body runs once both members exist, so prepare sees default settings. A test can
// hand the same settings to later calls, which leaves the rate, block and channel count as the
// only things that change.
struct PreparedEngine
{
    std::unique_ptr<LimiterEngine> engine = std::make_unique<LimiterEngine>();
    EngineSettings settings;

    PreparedEngine (double fs = 48000.0, int block = 512, int channels = 2)
    {
        engine->prepare (fs, block, channels, settings);
    }
};

// Pointers into the engine, valid as long as it lives. The tests compare them by address to pick
// out ysraPass1BandRing1, the one ring in this list whose length follows the rate and the block.
std::vector<const LimiterEngine::DetectorRing*> detectorRings (const LimiterEngine& e)
{
    return { &e.ysraPass1Ring1, &e.ysraPass1BandRing1, &e.ysraPass1Ring2, &e.simpleBandLookahead1, &e.standardRing1,
        &e.standardBandRing1, &e.standardRing2, &e.enhancedRing1, &e.enhancedBandRing1, &e.enhancedRing2 };
}

// An exact comparison, so a tiny leftover or a NaN counts as not clear, while -0 passes. A buffer
// without samples counts as zero, which is why the tests check the sizes as well.
bool isAllZero (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (b.getSample (c, i) != 0.0f)
                return false;
    return true;
}
} // namespace

TEST (LimiterEngine, WorkingLength)
{
    struct Case
    {
        double fs;
        int block;
        int d;
    };
    // The lengths are the block plus 20 ms of samples: 512 + 882 = 1394 at 44.1 kHz and 40000 +
    // 960 = 40960 at 48 kHz. They are held to 48000 at the top and to 1 at the bottom, so even a
    // zero rate and block give a usable length.
    const Case cases[] = {
        { 44100.0, 512, 1394 },
        { 48000.0, 40000, 40960 },
        { 48000.0, 48000, 48000 }, // clamped
        { 192000.0, 48000, 48000 },
        { 11025.0, 512, 733 }, // 220.5 rounds up here …
        { 0.0, 0, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LimiterEngine::workingLength (c.fs, c.block), c.d) << c.fs << " " << c.block;

    // The 20 ms at 11025 Hz are 220.5 samples. Truncated, they give 512 + 220 = 732 here, against
    // 512 + 221 = 733 for the working length.
    EXPECT_EQ (LimiterEngine::preparedRingLength (11025.0, 512), 732); // … but not here
    // A count of 1 still gives four channels, and 3 gives 6, twice the count.
    EXPECT_EQ (LimiterEngine::inputCopyChannels (1), 4);
    EXPECT_EQ (LimiterEngine::inputCopyChannels (3), 6);
}

TEST (LimiterEngine, PrepareShapesEveryBuffer)
{
    // Mono on purpose: the detector buffers keep their 2 or 8 channels whatever the processor's
    // channel count is.
    PreparedEngine p (44100.0, 512, 1);
    const auto& e = *p.engine;

    for (const auto* ring : detectorRings (e))
    {
        // The YSRA PASS1 band ring takes the working length, 512 + 882 = 1394 here, while the
        // others have a fixed capacity that does not depend on the rate.
        const auto expectedFrames = ring == &e.ysraPass1BandRing1 ? 1394 : LimiterEngine::ringCapacityFrames;
        EXPECT_EQ (ring->buffer.getNumSamples(), expectedFrames);
        EXPECT_TRUE (ring->buffer.getNumChannels() == 2 || ring->buffer.getNumChannels() == 8);
        EXPECT_TRUE (isAllZero (ring->buffer));
    }
    EXPECT_EQ (e.simpleBandLookahead1.buffer.getNumChannels(), 8);
    EXPECT_EQ (e.enhancedRing2.buffer.getNumChannels(), 2);

    // A mono processor still gets four input-copy channels.
    for (const auto& r : e.inputCopyRings)
    {
        EXPECT_EQ (r.buffer.getNumChannels(), 4);
        EXPECT_EQ (r.buffer.getNumSamples(), 512 + 882);
        EXPECT_EQ (r.writeIndex, 0);
    }

    EXPECT_EQ (e.enhancedFullBand1.holdMax.getNumChannels(), 2);
    EXPECT_EQ (e.enhancedMultiband1.runningAverage.getNumChannels(), 8);
    EXPECT_EQ (e.enhancedLimiter2.runningAverage.getNumSamples(), 1394);

    // The crossover works on one frame at a time, so its input and band buffers are a single
    // sample long whatever the block size.
    EXPECT_EQ (e.crossoverInput.getNumChannels(), 2);
    EXPECT_EQ (e.crossoverInput.getNumSamples(), 1);
    for (const auto& b : e.bandBuffers.bands)
        EXPECT_EQ (b.getNumSamples(), 1);
    EXPECT_EQ (e.blockScratch.getNumSamples(), 512);

    // Every detector ring's sliding maxima cover the longest lookahead (15 ms: 662 samples at
    // 44.1 kHz), and every hold-maximum ring's its length.
    EXPECT_EQ (LimiterEngine::detectorWindowCapacity (44100.0), 663);
    // 15 ms at 192 kHz are 2880 samples, and one more lets the window include the current sample
    // as well as the whole lookahead.
    EXPECT_EQ (LimiterEngine::detectorWindowCapacity (192000.0), 2881);
    // The pool tells its users apart by address. The ten rings from detectorRings and the enhanced
    // limiters' hold-maximum rings make thirteen.
    EXPECT_EQ (p.engine->slidingMaxPool.getNumOwners(), 13);
    // Channel 7 is the last of eight, so finding its filter shows that the pool covers the full
    // width of a band ring.
    auto* f = p.engine->slidingMaxPool.findFilter (e.standardBandRing1.owner(), 7);
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (f->getMaxLength(), 663);
    auto* h = p.engine->slidingMaxPool.findFilter (&e.enhancedMultiband1.holdMax, 7);
    ASSERT_NE (h, nullptr);
    EXPECT_EQ (h->getMaxLength(), 1394);

    // Preparing leaves the states flagged dirty, so the filters are cleared at the first processed
    // frame and not inside prepare.
    for (const auto& c : e.crossovers)
    {
        EXPECT_TRUE (c.hasCoefficients());
        EXPECT_EQ (c.getSampleRate(), 44100.0);
        EXPECT_EQ (c.getFrequencies(), (std::array<float, 3> { 160, 800, 4000 }));
        EXPECT_TRUE (c.isStatesDirty());
    }
}

// Puts a mark in one example of each sort of state (samples, positions, warm-up count, peak hold,
// leveler value) and prepares again at the same shape. The storage must stay where it is and the
// marks must be gone.
TEST (LimiterEngine, PrepareTwiceKeepsLengthsAndStorageAndClearsState)
{
    PreparedEngine p;
    auto& e = *p.engine;

    // Taken before the second prepare: an equal address afterwards shows that the buffer was
    // reused and not allocated again.
    const auto* copyData = e.inputCopyRings[2].buffer.getReadPointer (0);
    const auto* ringData = e.standardRing2.buffer.getReadPointer (0);

    e.inputCopyRings[2].buffer.setSample (3, 5, 0.7f);
    e.inputCopyRings[2].writeIndex = 17;
    e.standardRing2.buffer.setSample (1, 100, 0.3f);
    e.standardRing2.writePos[1] = 9;
    e.ysraPass1Warmup1 = 12;
    e.ysraPass1PeakHolds2[0].push (0.9f);
    e.outputLeveling.ceiling = 0.5f;

    e.prepare (48000.0, 512, 2, p.settings);

    EXPECT_EQ (e.inputCopyRings[2].buffer.getReadPointer (0), copyData);
    EXPECT_EQ (e.standardRing2.buffer.getReadPointer (0), ringData);
    EXPECT_EQ (e.inputCopyRings[2].buffer.getNumSamples(), 512 + 960);
    EXPECT_TRUE (isAllZero (e.inputCopyRings[2].buffer));
    EXPECT_TRUE (isAllZero (e.standardRing2.buffer));
    EXPECT_EQ (e.inputCopyRings[2].writeIndex, 0);
    EXPECT_EQ (e.standardRing2.writePos[1], 0);
    EXPECT_EQ (e.ysraPass1Warmup1, 0);
    EXPECT_EQ (e.ysraPass1PeakHolds2[0].getHeldValue(), 0.0f);
    EXPECT_EQ (e.outputLeveling.ceiling, 1.0f);
}

// The counterpart to preparing twice at one shape: here the lengths change, so a buffer may be
// reused in part, grown or replaced, and it must read as zero in each case.
TEST (LimiterEngine, PrepareAtANewShapeStartsEveryBufferEmpty)
{
    // Guards against new storage that is taken as clear without being so, at either rate.
    PreparedEngine p (48000.0, 512);
    auto& e = *p.engine;
    // These point at buffer objects that are members of the engine, so they stay valid when
    // prepare resizes the storage inside them.
    std::vector<juce::AudioBuffer<float>*> buffers { &e.blockScratch, &e.enhancedFullBand1.holdMax,
        &e.enhancedLimiter2.runningAverage, &e.enhancedMultiband1.holdMax, &e.enhancedMultiband1.runningAverage };
    for (auto& r : e.inputCopyRings)
        buffers.push_back (&r.buffer);
    // The cast only removes the const added by detectorRings. The engine itself is not const here,
    // so writing through the pointer is allowed.
    for (auto* ring : detectorRings (e))
        buffers.push_back (const_cast<juce::AudioBuffer<float>*> (&ring->buffer));

    // The working length goes from 1472 down to 256 + 882 = 1138, up to 2048 + 1920 = 3968 and
    // back to 1472, so the loop covers shrinking as well as growing.
    const struct
    {
        double fs;
        int block, channels;
    } shapes[] = { { 44100.0, 256, 2 }, { 96000.0, 2048, 1 }, { 48000.0, 512, 2 } };
    for (const auto& shape : shapes)
    {
        // Filled again before each prepare and over the whole current length, so samples left over
        // from any earlier shape would show up as 0.25.
        for (auto* b : buffers)
            for (int c = 0; c < b->getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (b->getWritePointer (c), 0.25f, b->getNumSamples());

        e.prepare (shape.fs, shape.block, shape.channels, p.settings);

        EXPECT_EQ (e.blockScratch.getNumSamples(), shape.block);
        EXPECT_EQ (e.inputCopyRings[0].buffer.getNumSamples(), LimiterEngine::preparedRingLength (shape.fs, shape.block));
        for (auto* ring : detectorRings (e))
            EXPECT_EQ (ring->buffer.getNumSamples(),
                ring == &e.ysraPass1BandRing1 ? LimiterEngine::workingLength (shape.fs, shape.block) : LimiterEngine::ringCapacityFrames);
        for (const auto* b : buffers)
            EXPECT_TRUE (isAllZero (*b)) << shape.fs << " Hz, a buffer of " << b->getNumChannels() << " channels";
    }
}

TEST (LimiterEngine, WorkingLengthNeedsNoNewStorageAfterPreparation)
{
    // At 11025 Hz the working length is one frame longer than the prepared ring length.
    PreparedEngine p (11025.0, 512);
    auto& e = *p.engine;
    const auto d = LimiterEngine::workingLength (11025.0, 512);

    for (auto* b : { &e.inputCopyRings[3].buffer, &e.enhancedMultiband1.holdMax, &e.ysraPass1Ring1.buffer })
    {
        const auto* before = b->getReadPointer (0);
        // The last argument asks JUCE to keep the allocation when it is large enough. Going from
        // 732 frames to 733 keeps the address only if preparation reserved the extra frame, which
        // is what lets the length change later without allocating.
        b->setSize (b->getNumChannels(), d, false, false, true);
        EXPECT_EQ (b->getReadPointer (0), before);
        EXPECT_EQ (b->getNumSamples(), d);
    }
}

// Pins what prepare publishes at the default settings. A count of 33 stands for times from 32.5 /
// 48 = 0.677 ms up to just under 0.698 ms, so a default that moves by more than about 0.02 ms
// changes its count.
TEST (LimiterEngine, PublishesLookaheadsAndLevelingPreparation)
{
    PreparedEngine p;
    const auto& e = *p.engine;

    // Defaults at 48 kHz: int(ms·48 + 0.5).
    EXPECT_EQ (e.ysraPass1Lookahead1.load(), 33);
    EXPECT_EQ (e.ysraPass1BandLookahead1.load(), 33);
    EXPECT_EQ (e.ysraPass1Lookahead2.load(), 33);
    EXPECT_EQ (e.simpleLookahead1.load(), 14);
    EXPECT_EQ (e.simpleLookaheadSamples.load(), 14);
    EXPECT_EQ (e.standardLookahead1.load(), 58);
    EXPECT_EQ (e.standardLookahead2.load(), 58);
    EXPECT_EQ (e.enhancedLookahead1.load(), 30);
    EXPECT_EQ (e.enhancedLookahead2.load(), 30);
    EXPECT_EQ (e.enhancedMaxLength1.load(), 40);
    EXPECT_EQ (e.enhancedAverageSize2.load(), 30);

    // The input and output levelers start from the same values, so one loop checks both. The block
    // leveler is another type with its own fields.
    for (const auto* u : { &e.inputLeveling, &e.outputLeveling })
    {
        EXPECT_TRUE (u->isPrepared());
        EXPECT_EQ (u->ceiling, 1.0f);
        EXPECT_EQ (u->rmsSmoother, 0.95f);
        EXPECT_EQ (u->limiterRelease, 0.99f);
    }
    EXPECT_TRUE (e.blockLeveling.isPrepared());
    EXPECT_EQ (e.blockLeveling.hop, 12);
    EXPECT_EQ (e.blockLeveling.referenceMode, 2);
    EXPECT_EQ (e.blockLeveling.ceiling, 1.0f);

    EXPECT_EQ (e.ysraPass1BandPeakHolds1[3].getWindowSamples(), 64);
    EXPECT_EQ (e.standardPeakHolds2[1].getHoldSamples(), 48);
}

TEST (LimiterEngine, AudioThreadWorkAllocatesNothingOncePrepared)
{
    PreparedEngine p;
    auto& e = *p.engine;
    GainComputerFrame frame;
    StageTimings timings;

    // The frame and the timings are built above this line, so their own construction is not
    // counted. From here on, every call up to the final check has to run in storage that already
    // exists.
    ScopedAllocationCounter allocations;

    e.raiseCrossoverChangeFlags();
    for (int n = 0; n < 2000; ++n)
    {
        const float pair[2] = { std::sin (0.01f * (float) n), 0.5f };
        // The changing arguments take the calls through different modes and window lengths, so a
        // branch that allocates only in one mode is reached too.
        e.gainComputer.prepareGainComputer (frame, pair, 0.7f, 1.5f, 0.48f, n % 4, n % 2 == 0, 0.0f, p.settings);
        GainComputer::computeStageTimings (timings, 0.3f, 20.0f, 0.48f, 0.3f, p.settings, 48000.0);
        e.gainComputer.updateBandWeights (0.48f, 0.3f, 1.0f, n % 5);

        e.slidingMaxPool.process (e.enhancedRing1.owner(), 1, 33 + n % 5, pair[0]);
        // Asks for the longest window the pool was prepared for, 720 + 1 = 721 samples at 48 kHz.
        // This is where a filter sized too small would need more storage.
        e.slidingMaxPool.process (e.ysraPass1Ring2.owner(), 0, LimiterEngine::detectorWindowCapacity (48000.0), pair[1]);
        e.ysraPass1BandPeakHolds1[(size_t) n % 8].push (pair[0]);

        const float* ref[2] = { &pair[0], &pair[1] };
        float out[2] = {};
        float* outs[2] = { &out[0], &out[1] };
        e.outputLeveling.process (ref, ref, outs);
        e.blockLeveling.process (ref, ref, outs);
    }

    for (auto& h : e.standardBandPeakHolds1)
        h.configure (300, 20); // within the reserve
    e.requestPeakHoldReset();
    e.applyPendingPeakHoldReset();
    e.resetYsraPass1Limiter1();
    e.resetSimple();
    e.resetStandardLimiter1Multiband();
    e.resetEnhancedLimiter2();

    // Placed after the work, so the calls still run on platforms without allocation counters and
    // only the comparison is skipped.
    SKIP_UNLESS_COUNTERS_AVAILABLE();
    EXPECT_EQ (allocations.count(), 0u);
}

// A reset in two steps: the request leaves the held values alone, and the apply call clears them
// and reports whether it had anything to do. The second apply returns false because the first one
// used up the request.
TEST (LimiterEngine, PeakHoldResetWaitsForTheAudioThread)
{
    PreparedEngine p;
    auto& e = *p.engine;
    e.standardPeakHolds1[0].push (0.8f);
    e.ysraPass1BandPeakHolds1[5].push (0.6f);

    e.requestPeakHoldReset();
    EXPECT_EQ (e.standardPeakHolds1[0].getHeldValue(), 0.8f); // untouched until applied
    EXPECT_TRUE (e.applyPendingPeakHoldReset());
    EXPECT_EQ (e.standardPeakHolds1[0].getHeldValue(), 0.0f);
    EXPECT_EQ (e.ysraPass1BandPeakHolds1[5].getHeldValue(), 0.0f);
    EXPECT_FALSE (e.applyPendingPeakHoldReset());
}

// Dirties the state that belongs to the SIMPLE group, resets that group alone and checks that
// crossover 1 is flagged while crossover 0 is not.
TEST (LimiterEngine, GroupResetsClearRingsPositionsAndRaiseCrossoverResets)
{
    PreparedEngine p;
    auto& e = *p.engine;
    for (auto& c : e.crossovers)
        c.process (e.crossoverInput, e.bandBuffers); // consume the preparation's flags

    e.simpleBandLookahead1.buffer.setSample (6, 10, 1.0f);
    e.simpleBandLookahead1.readPos[6] = 4;
    e.inputCopyRings[1].writeIndex = 8;
    e.slidingMaxPool.process (e.simpleBandLookahead1.owner(), 6, 10, 0.9f);

    e.resetSimple();

    EXPECT_TRUE (isAllZero (e.simpleBandLookahead1.buffer));
    EXPECT_EQ (e.simpleBandLookahead1.readPos[6], 0);
    EXPECT_EQ (e.inputCopyRings[1].writeIndex, 0);
    // A new value of 0.1 has to come back as the maximum. Had the 0.9 pushed before the reset
    // stayed in the window of 10, it would be returned instead.
    EXPECT_EQ (e.slidingMaxPool.process (e.simpleBandLookahead1.owner(), 6, 10, 0.1f), 0.1f);
    EXPECT_TRUE (e.crossovers[1].isStatesDirty());
    EXPECT_FALSE (e.crossovers[0].isStatesDirty());
}

TEST (LimiterEngine, CurvesStartAtDefaultsAndRefitFromSettings)
{
    // Not prepared: the curves need only their defaults, with no rate or block.
    LimiterEngine e;
    e.initCurveDefaults();
    EXPECT_EQ (e.driveReductionCurves[2].getPoints().size(), 6u);
    EXPECT_NEAR (e.driveReductionCurves[2].evaluate (20.0f), 0.2f, 1e-6f);

    EngineSettings s;
    // Point 0 moves past its neighbours, so the refit has to sort by drive: the point at 4 dB
    // comes first, and the moved one lands at index 4 with its reduction of 0.78.
    s.standardPoint0Drive.store (18.0f); // out of order on purpose
    e.refitDriveReductionCurve (2, s);
    const auto& pts = e.driveReductionCurves[2].getPoints();
    EXPECT_EQ (pts.front().driveDb, 4.0f);
    EXPECT_EQ (pts[4].driveDb, 18.0f);
    EXPECT_NEAR (e.driveReductionCurves[2].evaluate (18.0f), 0.78f, 1e-6f);
    EXPECT_NEAR (e.driveReductionCurves[1].evaluate (20.0f), 0.2f, 1e-6f); // others untouched
}
