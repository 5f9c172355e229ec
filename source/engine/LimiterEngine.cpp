/*
 * Sizes, clears and restarts the limiter chain's rings, filters, peak holds and leveling units.
 * `prepare` allocates: it stores rate, block and channel count first, since lengths and published
 * lookaheads derive from them, then shapes the rings, sizes the sliding maxima and runs the group
 * resets. `restartAsPrepared` repeats the clearing on that storage, so the two must be kept in
 * step. The group resets share the sliding-maximum pool, the input-copy rings and the crossovers;
 * they write out deferred input copies before moving a ring's index, and skip the shared clears
 * while the caller has deferred them.
 */
#include "engine/LimiterEngine.h"

#include "engine/GainMath.h"

#include <algorithm>

namespace
{
/** Gives a buffer `frames` frames while making sure it holds at least `capacityFrames`, so a
    later resize up to the capacity reuses the storage. Clears it.

    With `freshStorage` the old storage is let go and the new one comes zeroed from the
    allocator instead of being written: the system maps zero pages only when first touched,
    so the part of a worst-case capacity that no pass reaches at this rate costs no resident
    memory. Allocates; never on the audio thread. */
void shapeWithCapacity (juce::AudioBuffer<float>& buffer, int channels, int frames, int capacityFrames, bool freshStorage)
{
    if (freshStorage)
    {
        buffer = juce::AudioBuffer<float>();
        buffer.clear(); // an empty buffer marked clear takes zeroed storage, so nothing is written
    }
    // Two steps because storage and visible length differ. With 1472 frames and a capacity of
    // 48000, the first call makes room for 48000 and the second, told to avoid reallocating,
    // merely shortens the view.
    buffer.setSize (channels, std::max (frames, capacityFrames), false, false, true);
    buffer.setSize (channels, frames, false, false, true);
    buffer.clear();
}

void referToStorage (juce::AudioBuffer<float>& buffer, std::array<float, 2>& storage)
{
    // One frame per channel: channel 0 is storage[0], channel 1 storage[1].
    float* channels[2] = { storage.data(), storage.data() + 1 };
    // JUCE copies the two channel pointers, so the local array may go out of scope; the samples
    // stay in `storage`, which has to outlive the buffer's use.
    buffer.setDataToReferTo (channels, 2, 1);
    buffer.clear();
}

template <size_t N>
void resetHolds (std::array<WindowedPeakHold, N>& holds) noexcept
{
    for (auto& h : holds)
        h.reset();
}

template <size_t N>
void configureHolds (std::array<WindowedPeakHold, N>& holds, int window, int hold)
{
    for (auto& h : holds)
    {
        h.reserve (LimiterEngine::peakHoldReserveSamples);
        h.configure (window, hold);
    }
}

// The preparation's window and hold, within the reserve it made: no allocation.
template <size_t N>
void restartHolds (std::array<WindowedPeakHold, N>& holds) noexcept
{
    for (auto& h : holds)
    {
        // The same pair that `prepare` passes to `configureHolds`. Change one without the other
        // and a restart no longer leaves what a preparation does.
        h.configure (64, 48);
        h.reset();
    }
}
} // namespace

LimiterEngine::LimiterEngine()
{
    referToStorage (crossoverInput, crossoverInputStorage);
    for (size_t b = 0; b < 4; ++b)
        referToStorage (bandBuffers.bands[b], bandStorage[b]);
}

int LimiterEngine::workingLength (double fs, int block) noexcept
{
    // Rounds 20 ms to the nearest sample and adds the block: 512 frames at 48 kHz give 512 + 960 =
    // 1472. The sum is made in 64 bits so that a huge block is clamped to the ring capacity
    // instead of overflowing an int first.
    const auto d = (long long) block + (long long) (fs * 0.02 + 0.5);
    return (int) std::clamp (d, 1LL, (long long) ringCapacityFrames);
}

int LimiterEngine::preparedRingLength (double fs, int block) noexcept
{
    // Truncates where `workingLength` rounds, and has no upper limit. At 11025 Hz, 20 ms is 220.5
    // samples: a 512-frame block gives 732 here and 733 there.
    return std::max (1, block + (int) (fs * 0.02));
}

int LimiterEngine::detectorWindowCapacity (double fs) noexcept
{
    // At 48 kHz the 15 ms top is 720 samples, giving 721; the clamp keeps the result within the
    // ring at extreme rates.
    return std::clamp (GainMath::millisecondsToSamples (maxLookaheadMs, fs) + 1, 1, ringCapacityFrames);
}

int LimiterEngine::inputCopyChannels (int channels) noexcept
{
    return std::max (4, 2 * channels);
}

void LimiterEngine::publishLookaheads (const EngineSettings& s) noexcept
{
    // Converts with the stored `sampleRate`, so callers must have set that first. Each limiter-1
    // setting is loaded once and published to both of its copies: loading it twice could give them
    // different lengths if the setting changed in between.
    const auto fs = sampleRate;
    const auto l1 = GainMath::millisecondsToSamples (s.lookaheadLimiter1Slot1.load(), fs);
    const auto s1 = GainMath::millisecondsToSamples (s.lookaheadSimpleLimiter1Slot1.load(), fs);
    const auto st1 = GainMath::millisecondsToSamples (s.standardLookaheadL1S1.load(), fs);
    const auto e1 = GainMath::millisecondsToSamples (s.enhancedLookaheadL1S1.load(), fs);

    ysraPass1Lookahead1.exchange (l1);
    ysraPass1BandLookahead1.exchange (l1);
    ysraPass1Lookahead2.exchange (GainMath::millisecondsToSamples (s.lookaheadLimiter2Slot1.load(), fs));
    simpleLookahead1.exchange (s1);
    simpleLookaheadSamples.exchange (s1);
    standardLookahead1.exchange (st1);
    standardBandLookahead1.exchange (st1);
    standardLookahead2.exchange (GainMath::millisecondsToSamples (s.standardLookaheadL2S1.load(), fs));
    enhancedLookahead1.exchange (e1);
    enhancedBandLookahead1.exchange (e1);
    enhancedLookahead2.exchange (GainMath::millisecondsToSamples (s.enhancedLookaheadL2S1.load(), fs));
}

void LimiterEngine::prepare (double newSampleRate, int newBlockSize, int newNumChannels, const EngineSettings& settings)
{
    // A host re-activating at the same shape (perhaps from its audio thread) keeps every
    // buffer's storage; a new shape is a preparation that allocates anyway.
    discardDeferredInputCopies();
    // Compared with the members before they are overwritten below, and with the same lower limit
    // of 1, so a host that passes a block of 0 twice still counts as unchanged. The channel test
    // catches an engine whose rings have not been shaped yet.
    const auto freshStorage = newSampleRate != sampleRate || std::max (1, newBlockSize) != blockSize
                              || std::max (1, newNumChannels) != numChannels || ysraPass1Ring1.buffer.getNumChannels() == 0;
    sampleRate = newSampleRate;
    blockSize = std::max (1, newBlockSize);
    numChannels = std::max (1, newNumChannels);

    const auto d = workingLength (sampleRate, blockSize);
    const auto ringLength = preparedRingLength (sampleRate, blockSize);

    // 1. Detector rings at full capacity, lookaheads published.
    const std::pair<DetectorRing*, int> detectorRings[] = {
        { &ysraPass1Ring1, 2 }, { &ysraPass1BandRing1, 8 }, { &ysraPass1Ring2, 2 }, { &simpleBandLookahead1, 8 },
        { &standardRing1, 2 }, { &standardBandRing1, 8 }, { &standardRing2, 2 },
        { &enhancedRing1, 2 }, { &enhancedBandRing1, 8 }, { &enhancedRing2, 2 }
    };
    for (auto [ring, channels] : detectorRings)
    {
        shapeWithCapacity (ring->buffer, channels, ringCapacityFrames, ringCapacityFrames, freshStorage);
        ring->zeroPositions();
    }
    publishLookaheads (settings);

    // 2. Input-copy rings. Room for the working length too: it can be one frame longer than
    // the prepared length at rates where fs·0.02 has a fraction of one half or more.
    for (auto& r : inputCopyRings)
    {
        // All four rings get one length, which `deferInputCopies` requires before it will defer
        // anything.
        shapeWithCapacity (r.buffer, inputCopyChannels (numChannels), ringLength, std::max (ringLength, d), freshStorage);
        r.writeIndex = 0;
    }

    // 3. One-frame buffers (fixed storage) and the block scratch.
    crossoverInput.clear();
    for (auto& b : bandBuffers.bands)
        b.clear();
    shapeWithCapacity (blockScratch, 2, blockSize, blockSize, freshStorage);

    // 4. Group resets and the peak holds of the YSRA PASS1 and STANDARD passes.
    resetYsraPass1Limiter1();
    resetYsraPass1Limiter2();
    ysraPass1Ring1.zeroPositions();
    ysraPass1BandRing1.zeroPositions();
    ysraPass1Ring2.zeroPositions();
    configureHolds (ysraPass1PeakHolds1, 64, 48);
    configureHolds (ysraPass1BandPeakHolds1, 64, 48);
    configureHolds (ysraPass1PeakHolds2, 64, 48);
    resetYsraPass1Limiter1Multiband();
    // Shortens this ring's view to the working length, for example 1472 frames, and clears it;
    // passing false keeps the 48000-frame storage made above. The other detector rings leave
    // `prepare` at full length.
    shapeWithCapacity (ysraPass1BandRing1.buffer, 8, d, ringCapacityFrames, false);
    resetSimple();
    resetStandardLimiter1();
    resetStandardLimiter1Multiband();
    resetStandardLimiter2();
    configureHolds (standardPeakHolds1, 64, 48);
    configureHolds (standardBandPeakHolds1, 64, 48);
    configureHolds (standardPeakHolds2, 64, 48);

    // 5. ENHANCED rings; sliding maxima sized once here, so the passes never grow the pool.
    for (auto* rings : { &enhancedFullBand1, &enhancedLimiter2 })
    {
        shapeWithCapacity (rings->holdMax, 2, ringLength, std::max (ringLength, d), freshStorage);
        shapeWithCapacity (rings->runningAverage, 2, ringLength, std::max (ringLength, d), freshStorage);
    }
    shapeWithCapacity (enhancedMultiband1.holdMax, 8, ringLength, std::max (ringLength, d), freshStorage);
    shapeWithCapacity (enhancedMultiband1.runningAverage, 8, ringLength, std::max (ringLength, d), freshStorage);

    // The pool's filters belong to the address of the ring's buffer, so the key here has to be the
    // one `clearDetectorRing` passes. The channel counts in the table add up to 44 filters.
    for (auto [ring, channels] : detectorRings)
        slidingMaxPool.setLengths (ring->owner(), channels, detectorWindowCapacity (sampleRate));
    for (auto* holdMax : { &enhancedFullBand1.holdMax, &enhancedLimiter2.holdMax, &enhancedMultiband1.holdMax })
        slidingMaxPool.setLengths (holdMax, holdMax->getNumChannels(), std::max (ringLength, d));

    // 6. ENHANCED resets; the applied lengths are remembered for change detection.
    resetEnhancedLimiter1();
    resetEnhancedLimiter2();
    resetEnhancedLimiter1Multiband();
    // The full-band and multiband passes of limiter 1 use the same two settings but record them
    // separately, so a change can be detected for each pass on its own.
    enhancedMaxLength1.exchange ((int) settings.enhancedMaxFilterLengthL1S1.load());
    enhancedAverageSize1.exchange ((int) settings.enhancedRunningAvgSizeL1S1.load());
    enhancedMaxLength2.exchange ((int) settings.enhancedMaxFilterLengthL2S1.load());
    enhancedAverageSize2.exchange ((int) settings.enhancedRunningAvgSizeL2S1.load());
    enhancedBandMaxLength1.exchange ((int) settings.enhancedMaxFilterLengthL1S1.load());
    enhancedBandAverageSize1.exchange ((int) settings.enhancedRunningAvgSizeL1S1.load());

    // 7. Stage timings from the SIMPLE limiter-1 times.
    GainComputer::computeStageTimings (stageTimings, settings.attackSimpleLimiter1Slot1.load(),
        settings.releaseSimpleLimiter1Slot1.load(), settings.tone_balance.load(), settings.frequency_response.load(),
        settings, sampleRate);

    // 9. Crossovers at the fixed frequencies, each with a state reset raised.
    for (auto& c : crossovers)
    {
        // This computes coefficients at once from the frequencies the crossover already holds.
        // Setting the frequencies afterwards raises its coefficient flag, which leaves the new
        // values to be taken up when that flag is handled.
        c.prepare (sampleRate, blockSize);
        c.setFrequencies (160.0f, 800.0f, 4000.0f);
        c.raiseStatesDirty();
    }

    prepareLevelingUnits (sampleRate, blockSize);
}

void LimiterEngine::restartAsPrepared (const EngineSettings& settings) noexcept
{
    // What `prepare` at the same rate and block size leaves, on the storage it made. Every
    // ring is cleared over its working length only: the rest of its capacity is not read, and
    // a reshape clears it.
    discardDeferredInputCopies();
    for (auto* ring : { &ysraPass1Ring1, &ysraPass1BandRing1, &ysraPass1Ring2, &simpleBandLookahead1, &standardRing1,
             &standardBandRing1, &standardRing2, &enhancedRing1, &enhancedBandRing1, &enhancedRing2 })
        clearDetectorRing (*ring);
    publishLookaheads (settings);

    // All four rings are cleared and restarted at 0, which is what makes it right to discard the
    // deferred copies above instead of writing them out.
    for (auto& r : inputCopyRings)
    {
        r.buffer.clear();
        r.writeIndex = 0;
    }
    crossoverInput.clear();
    for (auto& b : bandBuffers.bands)
        b.clear();
    blockScratch.clear();

    resetYsraPass1Limiter1();
    resetYsraPass1Limiter2();
    resetYsraPass1Limiter1Multiband();
    resetSimple();
    resetStandardLimiter1();
    resetStandardLimiter1Multiband();
    resetStandardLimiter2();
    // The band holds need their own calls below because an initializer list has one element type,
    // and arrays of 2 and of 8 holds differ in type. Unlike the group resets, this also puts back
    // the window and hold lengths.
    for (auto* holds : { &ysraPass1PeakHolds1, &ysraPass1PeakHolds2, &standardPeakHolds1, &standardPeakHolds2 })
        restartHolds (*holds);
    restartHolds (ysraPass1BandPeakHolds1);
    restartHolds (standardBandPeakHolds1);

    resetEnhancedLimiter1();
    resetEnhancedLimiter2();
    resetEnhancedLimiter1Multiband();
    enhancedMaxLength1.exchange ((int) settings.enhancedMaxFilterLengthL1S1.load());
    enhancedAverageSize1.exchange ((int) settings.enhancedRunningAvgSizeL1S1.load());
    enhancedMaxLength2.exchange ((int) settings.enhancedMaxFilterLengthL2S1.load());
    enhancedAverageSize2.exchange ((int) settings.enhancedRunningAvgSizeL2S1.load());
    enhancedBandMaxLength1.exchange ((int) settings.enhancedMaxFilterLengthL1S1.load());
    enhancedBandAverageSize1.exchange ((int) settings.enhancedRunningAvgSizeL1S1.load());

    GainComputer::computeStageTimings (stageTimings, settings.attackSimpleLimiter1Slot1.load(),
        settings.releaseSimpleLimiter1Slot1.load(), settings.tone_balance.load(), settings.frequency_response.load(),
        settings, sampleRate);

    raiseCrossoverChangeFlags();
    applyLevelingDefaults();
}

void LimiterEngine::prepareLevelingUnits (double fs, int block)
{
    // The units' own preparation comes first, so the values applied afterwards stand whatever it
    // assigns.
    inputLeveling.prepare (fs, block);
    outputLeveling.prepare (fs, block);
    blockLeveling.prepare (fs, block);
    applyLevelingDefaults();
}

void LimiterEngine::applyLevelingDefaults() noexcept
{
    for (auto* unit : { &inputLeveling, &outputLeveling })
    {
        unit->rmsSmoother = 0.95f;
        unit->peakSmoother = 0.9f;
        unit->minGainDb = -12.0f;
        unit->maxGainDb = 12.0f;
        unit->ceiling = 1.0f;
        unit->limiterRelease = 0.99f;
        unit->crestComp = 0.5f;
        unit->reset();
    }

    blockLeveling.blockSize = 16;
    blockLeveling.overlap = 4;
    blockLeveling.rmsSmoother = 0.1f;
    blockLeveling.peakSmoother = 0.1f;
    blockLeveling.minGainDb = -12.0f;
    blockLeveling.maxGainDb = 12.0f;
    blockLeveling.ceiling = 1.0f;
    blockLeveling.limiterRelease = 0.01f;
    blockLeveling.crestComp = 0.8f;
    blockLeveling.crestBias = 1.0f;
    blockLeveling.exploitAmount = 0.0f;
    blockLeveling.deadbandDb = 0.0f;
    blockLeveling.holdMs = 0.0f;
    blockLeveling.referenceMode = 2;
    // Has to follow the block size, overlap and hold time it derives from: the hop is 16 - 4 = 12
    // samples. The reset then starts from the new derived values.
    blockLeveling.updateDerivedValues(); // hop 12, hold 0
    blockLeveling.reset();
}

//==============================================================================
void LimiterEngine::clearDetectorRing (DetectorRing& ring) noexcept
{
    // Samples, positions and sliding maxima go together: a maximum left in the pool could still
    // report a peak whose samples are gone. The clear covers the ring's current length, not its
    // spare capacity.
    ring.buffer.clear();
    ring.zeroPositions();
    clearPoolOwner (ring.owner());
}

void LimiterEngine::clearPoolOwner (const void* owner) noexcept
{
    if (! sharedClearsDeferred)
        slidingMaxPool.clearOwner (owner);
}

void LimiterEngine::resetYsraPass1Limiter1() noexcept
{
    // Missed frames are placed from a ring's own write index and read from just before the
    // source's index, so they must be written out before the index is zeroed below. Zeroing first
    // would misplace them, or feed the other rings wrong frames when ring 0 is the source. With
    // nothing deferred, as in `prepare` after its discard, this changes nothing.
    catchUpInputCopyRings();
    clearDetectorRing (ysraPass1Ring1);
    clearDetectorRing (ysraPass1BandRing1);
    ysraPass1Warmup1 = 0;
    // The index alone goes back to 0; the samples stay in the ring, unlike in `resetSimple`, which
    // clears them too.
    inputCopyRings[0].writeIndex = 0;
}

void LimiterEngine::resetYsraPass1Limiter1Multiband() noexcept
{
    clearDetectorRing (ysraPass1BandRing1);
    crossovers[0].raiseStatesDirty();
}

void LimiterEngine::resetYsraPass1Limiter2() noexcept
{
    clearDetectorRing (ysraPass1Ring2);
    ysraPass1Warmup2 = 0;
}

void LimiterEngine::resetSimple() noexcept
{
    // Rings still missing frames take them from the source, which may be this one, so they are
    // copied out before its samples are cleared.
    catchUpInputCopyRings();
    inputCopyRings[1].buffer.clear();
    inputCopyRings[1].writeIndex = 0;
    clearDetectorRing (simpleBandLookahead1);
    crossovers[1].raiseStatesDirty();
}

void LimiterEngine::resetStandardLimiter1() noexcept
{
    clearDetectorRing (standardRing1);
    // The band ring is cleared here as well, but the band holds, the band warm-up count and the
    // crossover are left to the multiband reset.
    clearDetectorRing (standardBandRing1);
    if (! sharedClearsDeferred)
        resetHolds (standardPeakHolds1);
    standardWarmup1 = 0;
}

void LimiterEngine::resetStandardLimiter1Multiband() noexcept
{
    clearDetectorRing (standardBandRing1);
    if (! sharedClearsDeferred)
        resetHolds (standardBandPeakHolds1);
    standardBandWarmup1 = 0;
    crossovers[2].raiseStatesDirty();
}

void LimiterEngine::resetStandardLimiter2() noexcept
{
    clearDetectorRing (standardRing2);
    if (! sharedClearsDeferred)
        resetHolds (standardPeakHolds2);
    standardWarmup2 = 0;
}

void LimiterEngine::resetEnhancedLimiter1() noexcept
{
    clearDetectorRing (enhancedRing1);
    enhancedFullBand1.holdMax.clear();
    enhancedFullBand1.runningAverage.clear();
    // Two sets of sliding maxima belong to this pass: one keyed by the detector ring and cleared
    // with it, and one keyed by the hold-maximum ring, which needs its own call.
    clearPoolOwner (&enhancedFullBand1.holdMax);
    enhancedWarmup1 = 0;
}

void LimiterEngine::resetEnhancedLimiter2() noexcept
{
    clearDetectorRing (enhancedRing2);
    enhancedLimiter2.holdMax.clear();
    enhancedLimiter2.runningAverage.clear();
    clearPoolOwner (&enhancedLimiter2.holdMax);
    enhancedWarmup2 = 0;
}

void LimiterEngine::resetEnhancedLimiter1Multiband() noexcept
{
    clearDetectorRing (enhancedBandRing1);
    enhancedMultiband1.holdMax.clear();
    enhancedMultiband1.runningAverage.clear();
    clearPoolOwner (&enhancedMultiband1.holdMax);
    enhancedBandWarmup1 = 0;
    crossovers[3].raiseStatesDirty();
}

void LimiterEngine::resetAllPeakHolds() noexcept
{
    resetHolds (ysraPass1PeakHolds1);
    resetHolds (ysraPass1BandPeakHolds1);
    resetHolds (ysraPass1PeakHolds2);
    resetHolds (standardPeakHolds1);
    resetHolds (standardBandPeakHolds1);
    resetHolds (standardPeakHolds2);
}

void LimiterEngine::forgetAllPeakHolds() noexcept
{
    for (auto* holds : { &ysraPass1PeakHolds1, &ysraPass1PeakHolds2, &standardPeakHolds1, &standardPeakHolds2 })
        for (auto& h : *holds)
            h.forget();
    for (auto* holds : { &ysraPass1BandPeakHolds1, &standardBandPeakHolds1 })
        for (auto& h : *holds)
            h.forget();
}

bool LimiterEngine::applyPendingPeakHoldReset() noexcept
{
    // The relaxed load keeps the usual case, no request, to a plain read. The exchange takes the
    // request and lowers the flag before the resets run, so a request arriving during them raises
    // it again and is served by the next call.
    if (! peakHoldResetPending.load (std::memory_order_relaxed) || ! peakHoldResetPending.exchange (false))
        return false;
    resetAllPeakHolds();
    return true;
}

void LimiterEngine::raiseCrossoverChangeFlags() noexcept
{
    for (auto& c : crossovers)
    {
        c.raiseCoefficientsDirty();
        c.raiseStatesDirty();
    }
}

void LimiterEngine::initCurveDefaults()
{
    for (auto& c : driveReductionCurves)
        c.initDefaults();
}

void LimiterEngine::refitDriveReductionCurve (int type, const EngineSettings& s)
{
    // Types outside 0 to 3 are ignored, which leaves type 0 as the one case the `default` label
    // below can meet.
    if (type < 0 || type > 3)
        return;

// Token pasting builds the settings' field names from a prefix: `simple` gives
// `simplePoint0Drive`. Each use creates a vector of six drive and reduction pairs, so it allocates
// and must stay off the audio thread.
#define KORVANE_CURVE_POINTS(prefix)                                            \
    std::vector<DriveReductionCurve::Point>                                     \
    {                                                                           \
        { s.prefix##Point0Drive.load(), s.prefix##Point0Reduction.load() },     \
            { s.prefix##Point1Drive.load(), s.prefix##Point1Reduction.load() }, \
            { s.prefix##Point2Drive.load(), s.prefix##Point2Reduction.load() }, \
            { s.prefix##Point3Drive.load(), s.prefix##Point3Reduction.load() }, \
            { s.prefix##Point4Drive.load(), s.prefix##Point4Reduction.load() }, \
        {                                                                       \
            s.prefix##Point5Drive.load(), s.prefix##Point5Reduction.load()      \
        }                                                                       \
    }

    auto& curve = driveReductionCurves[(size_t) type];
    switch (type)
    {
        case 1:
            curve.setPoints (KORVANE_CURVE_POINTS (simple));
            break;
        case 2:
            curve.setPoints (KORVANE_CURVE_POINTS (standard));
            break;
        case 3:
            curve.setPoints (KORVANE_CURVE_POINTS (enhanced));
            break;
        default:
            curve.setPoints (KORVANE_CURVE_POINTS (ysraPass1));
            break;
    }
#undef KORVANE_CURVE_POINTS

    curve.fit();
}
