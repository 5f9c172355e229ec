/*
 * Sizes the limiter chain's working memory for a sample rate and block size, then brings the
 * stages in line with the current settings. Preparation allocates first and then passes through
 * the same restart that a later return to the prepared state uses. That restart ends in the stage
 * configuration, which shapes the rings, then sets the coefficients of the selected limiter types,
 * then the leveling units. Ring lengths and lookaheads live in the engine, so a change is found by
 * comparing them with the newly wanted value, and only the groups that differ lose their history.
 */
#include "engine/LimiterChain.h"

#include "engine/GainMath.h"

namespace
{
// Both dimensions must match exactly. A buffer that is larger than asked counts as wrong too,
// because ring positions wrap at the buffer's own length.
bool hasShape (const juce::AudioBuffer<float>& b, int channels, int frames) noexcept
{
    return b.getNumChannels() == channels && b.getNumSamples() == frames;
}

// Within the capacity that preparation reserved, so no allocation.
void reshape (juce::AudioBuffer<float>& b, int channels, int frames) noexcept
{
    // The last argument lets JUCE reuse the memory it already holds. With the two flags before it
    // off, old samples may remain in that memory, and a call with an unchanged size does nothing
    // at all, so the clear below is what guarantees silence.
    b.setSize (channels, frames, false, false, true);
    b.clear();
}

// Gives every hold in a group the same window and hold length, whatever the group's channel or
// band count.
template <size_t N>
void configureHolds (std::array<WindowedPeakHold, N>& holds, int window, int hold) noexcept
{
    for (auto& h : holds)
        h.configure (window, hold);
}
} // namespace

// Keeps a reference only, so the engine must outlive the chain.
LimiterChain::LimiterChain (LimiterEngine& e)
    : engine (e)
{
}

// Allocates, so it belongs outside the audio callback. The engine goes first because the ring
// capacity and the kept-input size below are worked out from the sample rate and block size it
// stores. A settling under way is restarted before the stages, since their configuration updates
// the same forcing state.
void LimiterChain::prepare (double sampleRate, int blockSize, int numChannels, const EngineSettings& s)
{
    engine.prepare (sampleRate, blockSize, numChannels, s);

    // A block size of 0 still gives one frame, so these buffers are never empty.
    levelingReference.setSize (2, std::max (1, blockSize), false, true, false);
    simpleFullBandPeaks.setSize (2, std::max (1, blockSize), false, true, false);
    guardGains.setSize (2, std::max (1, blockSize), false, true, false);
    // The SIMPLE window never outgrows its input-copy ring (its capacity is the larger of the
    // prepared and the working length), so the filters need no worst-case room: zeroing that
    // made every instance resident for it.
    const auto copyCapacity = std::max (LimiterEngine::preparedRingLength (engine.sampleRate, engine.blockSize),
        LimiterEngine::workingLength (engine.sampleRate, engine.blockSize));
    for (auto& f : simpleFullBandMax)
        f.prepare (copyCapacity + 1);
    gainHistory.prepare (copyCapacity);
    spanTrace.setSize (2, std::max (1, blockSize), false, true, false);
    // The longest lookahead a type switch can carry across a reset.
    keptInput.setSize (2, GainMath::millisecondsToSamples (LimiterEngine::maxLookaheadMs, engine.sampleRate) + 1, false, true, false);
    // Frames kept under the earlier rate or buffer size must not be put back into the new rings,
    // so both counts drop to zero.
    keptFrames = primeFrames = 0;
    // A settling under way starts over: the state it lets settle was just cleared, and its
    // count of frames was taken at the rate before.
    if (forcing.settlingStateValue() == 2)
        forcing.startSettling();
    // Preparation gives the safety smoother a fresh start as well; only a restart can ask to keep
    // it.
    restartPreparedStages (s, false);
}

// Brings the chain back to its prepared state while leaving its own buffers at their present size.
// Unlike preparation it does not drop the kept input, so frames saved here are still there for
// restoreKeptInput to write into the new type's ring.
void LimiterChain::restartAsPrepared (const EngineSettings& s, bool keepSafetyState) noexcept
{
    // Has to come before the engine restarts: it copies the newest frames using the ring's
    // contents and write index, and both belong to the state being left.
    keepInputForTypeSwitch();
    engine.restartAsPrepared (s);
    levelingReference.clear();
    simpleFullBandPeaks.clear();
    for (auto& f : simpleFullBandMax)
        f.clear();
    gainHistory.reset();
    restartPreparedStages (s, keepSafetyState);
}

// The part shared by preparation and restart: envelopes, detectors and smoothers return to their
// start values, and the stage configuration then applies the settings on top. The configuration
// comes last because some of what is set here is only a starting point that it replaces for the
// selected types.
void LimiterChain::restartPreparedStages (const EngineSettings& s, bool keepSafetyState) noexcept
{
    const auto sampleRate = engine.sampleRate;
    simpleFullBandWindow.fill (0);
    timingsValid = false;

    ysraPass1State1.reset();
    ysraPass1State2.reset();
    // The filter starts with a slope of 0. The configuration below replaces that with the slope
    // from the settings, but only if this limiter has type index 0 and its filter is enabled.
    ysraPass1State1.setDetectorLowPass (sampleRate, s.maxFilterCutoffLimiter1Slot1.load(), 0.0f);
    ysraPass1State2.setDetectorLowPass (sampleRate, s.maxFilterCutoffLimiter2Slot1.load(), 0.0f);

    standardState1.reset();
    standardBandState1.reset();
    standardState2.reset();
    // A middle smoothing amount, with no peak holds attached, gives all three STANDARD states
    // valid smoothers even when another type is selected. Once a limiter has type index 2, the
    // configuration sets them again with the amount, window and hold from the settings.
    const auto cutoff = StandardLimiter::smootherCutoffHz (0.5f);
    StandardLimiter::configureSmoothers (standardState1, nullptr, sampleRate, cutoff, 64, 48, 2);
    StandardLimiter::configureSmoothers (standardBandState1, nullptr, sampleRate, cutoff, 64, 48, 8);
    StandardLimiter::configureSmoothers (standardState2, nullptr, sampleRate, cutoff, 64, 48, 2);
    for (int k = 0; k < 2; ++k)
    {
        StandardLimiter::setChannelCoefficients (standardState1, k, sampleRate, s.standardAttackL1S1.load(), s.standardReleaseL1S1.load());
        StandardLimiter::setChannelCoefficients (standardState2, k, sampleRate, s.standardAttackL2S1.load(), s.standardReleaseL2S1.load());
    }
    for (int k = 0; k < 8; ++k)
        StandardLimiter::setChannelCoefficients (standardBandState1, k, sampleRate, s.standardAttackL1S1.load(), s.standardReleaseL1S1.load());

    enhancedState1.reset();
    enhancedBandState1.reset();
    enhancedState2.reset();

    SimpleLimiter::updateStageCoefficients (simpleDetector1, engine.stageTimings, sampleRate);
    for (auto* st : { &simpleSmoother1, &simpleSmoother2, &safetySmoother })
    {
        // The safety smoother can carry its present reduction through a restart. Zeroing it would
        // let the gain jump back up at once if it was reducing at that moment.
        if (st == &safetySmoother && keepSafetyState)
            continue;
        // The smoothers start from 0 dB, meaning no reduction, and are marked as initialised so
        // that this value counts as their state.
        st->reductionDb.fill (0.0);
        st->initialised = true;
    }

    forcing.update (s, sampleRate, true);
    configureEngineStages (s);
}

// Empties a detector ring at a new length. The samples, the sliding maxima filed under this ring's
// owner and the positions go together: a maximum left behind would describe peaks the ring no
// longer holds.
void LimiterChain::resetDetectorRing (LimiterEngine::DetectorRing& ring, int channels, int frames) noexcept
{
    reshape (ring.buffer, channels, frames);
    engine.slidingMaxPool.clearOwner (ring.owner());
    ring.zeroPositions();
}

// Brings each limiter's rings to the working length d, the input-copy rings to u channels, and
// publishes the lookaheads in samples. A group of the right shape keeps its audio, and a moved
// lookahead by itself only zeroes the warm-up counters. Repeated calls with unchanged settings
// therefore leave the running rings alone.
void LimiterChain::shapeStageGroups (const EngineSettings& s, int d, int u) noexcept
{
    const auto fs = engine.sampleRate;
    const auto la = [fs] (float msValue)
    { return GainMath::millisecondsToSamples (msValue, fs); };
    const auto l1 = la (s.lookaheadLimiter1Slot1.load()), l2 = la (s.lookaheadLimiter2Slot1.load());
    const auto s1 = la (s.lookaheadSimpleLimiter1Slot1.load());
    const auto st1 = la (s.standardLookaheadL1S1.load()), st2 = la (s.standardLookaheadL2S1.load());
    const auto e1 = la (s.enhancedLookaheadL1S1.load()), e2 = la (s.enhancedLookaheadL2S1.load());
    auto& rings = engine.inputCopyRings;
    // A ring reshaped restarts empty at 0; the others keep what they hold, frames they
    // missed included.
    const auto restartCopyRing = [this, &rings, u, d] (size_t t)
    {
        // Deferred frames are settled for all the rings before this one is emptied, because they
        // have to be counted against the old length and write index. Doing it after the reshape
        // would move the index away from 0 again.
        engine.catchUpInputCopyRings();
        reshape (rings[t].buffer, u, d);
        rings[t].writeIndex = 0;
    };

    // YSRA PASS1 limiter 1.
    if (! hasShape (rings[0].buffer, u, d) || ! hasShape (engine.ysraPass1Ring1.buffer, 2, d) || ! hasShape (engine.ysraPass1BandRing1.buffer, 8, d))
    {
        // One wrong shape restarts all three buffers. The delayed audio and the detector values
        // describe the same input, so a group with only some of its rings emptied would no longer
        // line up.
        restartCopyRing (0);
        resetDetectorRing (engine.ysraPass1Ring1, 2, d);
        resetDetectorRing (engine.ysraPass1BandRing1, 8, d);
        engine.ysraPass1Warmup1 = 0;
    }
    // The exchange stores the new lookahead and returns the old one, so storing and comparing are
    // one step. Going from 96 to 240 samples returns 96 and zeroes the warm-up; the next call
    // returns 240 and leaves it running.
    if (engine.ysraPass1Lookahead1.exchange (l1) != l1)
        engine.ysraPass1Warmup1 = 0;
    engine.ysraPass1BandLookahead1.exchange (l1);

    // YSRA PASS1 limiter 2.
    if (engine.ysraPass1Ring2.buffer.getNumSamples() != d)
    {
        // Limiter 2 has no input-copy ring here, so only its detector ring has to follow the
        // working length.
        resetDetectorRing (engine.ysraPass1Ring2, 2, d);
        engine.ysraPass1Warmup2 = 0;
    }
    if (engine.ysraPass1Lookahead2.exchange (l2) != l2)
        engine.ysraPass1Warmup2 = 0;

    // SIMPLE.
    if (! hasShape (rings[1].buffer, u, d) || ! hasShape (engine.simpleBandLookahead1.buffer, 8, d))
    {
        restartCopyRing (1);
        resetDetectorRing (engine.simpleBandLookahead1, 8, d);
        engine.simpleWarmup1 = engine.simpleWarmup2 = 0;
        simpleFullBandWindow.fill (0);
    }
    // The parameter thread writes the second copy itself, so only the first (which this
    // thread alone writes) tells whether the lookahead moved.
    engine.simpleLookaheadSamples.exchange (s1);
    if (engine.simpleLookahead1.exchange (s1) != s1)
        engine.simpleWarmup1 = engine.simpleWarmup2 = 0;

    // STANDARD limiter 1 and 2.
    if (! hasShape (rings[2].buffer, u, d) || ! hasShape (engine.standardRing1.buffer, 2, d) || ! hasShape (engine.standardBandRing1.buffer, 8, d))
    {
        restartCopyRing (2);
        resetDetectorRing (engine.standardRing1, 2, d);
        resetDetectorRing (engine.standardBandRing1, 8, d);
        engine.standardWarmup1 = engine.standardBandWarmup1 = 0;
    }
    // One lookahead drives both the full-band and the multiband path of limiter 1, so both
    // warm-ups restart, and the band copy below needs no comparison of its own.
    if (engine.standardLookahead1.exchange (st1) != st1)
        engine.standardWarmup1 = engine.standardBandWarmup1 = 0;
    engine.standardBandLookahead1.exchange (st1);
    if (engine.standardRing2.buffer.getNumSamples() != d)
    {
        resetDetectorRing (engine.standardRing2, 2, d);
        engine.standardWarmup2 = 0;
    }
    if (engine.standardLookahead2.exchange (st2) != st2)
        engine.standardWarmup2 = 0;

    // ENHANCED: its rings follow only when it is in use or its lookahead changed, but the
    // input-copy ring must always have the working length the delay reads assume.
    const auto enhancedActive = PeakDetectionForcing::limiterTypeIndex (s.typeLimiter1Slot1.load()) == 3;
    // With another type selected, an unchanged lookahead and a correct input-copy ring, the
    // ENHANCED detector rings may keep an older length. They catch up at the first configuration
    // that finds type index 3, since the inner test compares their lengths as well.
    if (engine.enhancedLookahead1.load() != e1 || enhancedActive || ! hasShape (rings[3].buffer, u, d))
    {
        if (! hasShape (rings[3].buffer, u, d) || engine.enhancedRing1.buffer.getNumSamples() != d || engine.enhancedBandRing1.buffer.getNumSamples() != d)
        {
            restartCopyRing (3);
            resetDetectorRing (engine.enhancedRing1, 2, d);
            resetDetectorRing (engine.enhancedBandRing1, 8, d);
        }
        if (engine.enhancedLookahead1.exchange (e1) != e1)
            engine.enhancedWarmup1 = engine.enhancedBandWarmup1 = 0;
        engine.enhancedBandLookahead1.exchange (e1);
    }
    // Limiter 2 is checked whatever its type. A new lookahead keeps the ring and restarts only the
    // warm-up, while a new length restarts both.
    if (engine.enhancedLookahead2.load() != e2 || engine.enhancedRing2.buffer.getNumSamples() != d)
    {
        if (engine.enhancedRing2.buffer.getNumSamples() != d)
        {
            resetDetectorRing (engine.enhancedRing2, 2, d);
        }
        engine.enhancedLookahead2.exchange (e2);
        engine.enhancedWarmup2 = 0;
    }
}

// Applies the settings to every stage and can run again at any time while audio is playing. The
// order matters: forcing is updated before it decides on the peak holds, and the rings get their
// shape before any coefficients are set. Only the selected limiter types have their coefficients
// set; the states of the others stay as they are.
void LimiterChain::configureEngineStages (const EngineSettings& s) noexcept
{
    const auto fs = engine.sampleRate;

    // 1. The force reason for the rate and types (a running settling keeps reason 4).
    forcing.update (s, fs, true);

    // 3./4. Working length and the shape of every group.
    const auto d = LimiterEngine::workingLength (fs, engine.blockSize);
    const auto u = LimiterEngine::inputCopyChannels (engine.numChannels);
    shapeStageGroups (s, d, u);

    // 5. Peak-hold windows in hold mode; within the reserve the engine made, so no allocation.
    const auto window = std::clamp ((int) s.ysraMaxFilterBufferLength.load(), 1, LimiterEngine::peakHoldReserveSamples);
    // A hold setting of 0 or below becomes 1 sample, just as the window is kept at 1 or more.
    const auto hold = std::max (1, (int) s.ysraMaxFilterHoldSamples.load());
    // When none of the three conditions is true, the holds keep the window they were last given.
    if (shadowCopy || s.isYsraMaxFilter.load() || forcing.isForced())
    {
        configureHolds (engine.ysraPass1PeakHolds1, window, hold);
        configureHolds (engine.ysraPass1BandPeakHolds1, window, hold);
        configureHolds (engine.ysraPass1PeakHolds2, window, hold);
        configureHolds (engine.standardPeakHolds1, window, hold);
        configureHolds (engine.standardBandPeakHolds1, window, hold);
        configureHolds (engine.standardPeakHolds2, window, hold);
    }

    // 6. Limiter 1 by type.
    const auto type1 = PeakDetectionForcing::limiterTypeIndex (s.typeLimiter1Slot1.load());
    // The type index follows the order of the input-copy rings: 0 YSRA PASS1, 1 SIMPLE, 2
    // STANDARD, 3 ENHANCED. SIMPLE has no branch because its coefficients are renewed through the
    // dirty flags in step 8.
    if (type1 == 0)
    {
        ysraPass1State1.setEnvelopeTimes (fs, s.attackLimiter1Slot1.load(), s.releaseLimiter1Slot1.load());
        if (s.maxFilterEnableLimiter1Slot1.load())
            ysraPass1State1.setDetectorLowPass (fs, s.maxFilterCutoffLimiter1Slot1.load(), s.maxFilterSlopeLimiter1Slot1.load());
    }
    else if (type1 == 2)
    {
        const auto autoA = s.standardAutoEnvEnabledL1S1.load(), autoR = s.standardAutoReleaseEnabledL1S1.load();
        for (int k = 0; k < 2; ++k)
        {
            StandardLimiter::setChannelCoefficients (standardState1, k, fs, s.standardAttackL1S1.load(), s.standardReleaseL1S1.load());
            const auto ms = standardState1.meanSquared[(size_t) k];
            // Crest factor as a plain ratio, peak over RMS, from the squared levels measured so
            // far: 0.64 over 0.16 is 4, and the root gives 2. Without any measured level it falls
            // back to 1, which also avoids dividing by zero.
            const auto crest = ms > 0.0f ? std::sqrt (standardState1.peakSquared[(size_t) k] / ms) : 1.0f;
            StandardLimiter::autoEnvelopeUpdate (standardState1, k, crest, fs, s.standardAttackL1S1.load(), s.standardReleaseL1S1.load(), autoA, autoR);
        }
        StageTimings t;
        GainComputer::computeStageTimings (t, s.standardAttackL1S1.load(), s.standardReleaseL1S1.load(), s.tone_balance.load(),
            s.frequency_response.load(), s, fs);
        for (int k = 0; k < 8; ++k)
        {
            // The eight channels are four bands of two, so k / 2 picks the band: channels 0 and 1
            // use timing 0, channels 6 and 7 use timing 3. With scaling off, every channel takes
            // the timing of band 0.
            const auto band = (size_t) (s.attackReleaseScaleNew.load() ? k / 2 : 0);
            StandardLimiter::setChannelCoefficients (standardBandState1, k, fs, t.attackMs[band], t.releaseMs[band]);
        }
        const auto cutoff = StandardLimiter::smootherCutoffHz (s.standardSmoothAmountL1S1.load());
        // Both calls use the same cutoff, window and hold, so the full-band and multiband paths
        // smooth alike. The channel count has to match the size of the hold array passed with it.
        StandardLimiter::configureSmoothers (standardState1, engine.standardPeakHolds1.data(), fs, cutoff, window, hold, 2);
        StandardLimiter::configureSmoothers (standardBandState1, engine.standardBandPeakHolds1.data(), fs, cutoff, window, hold, 8);
    }
    else if (type1 == 3 && engine.enhancedRing1.buffer.getNumSamples() != d)
    {
        reshape (engine.enhancedRing1.buffer, 2, d);
        reshape (engine.enhancedBandRing1.buffer, 8, d);
        engine.enhancedRing1.zeroPositions();
        engine.enhancedBandRing1.zeroPositions();
        enhancedState1.reset();
        enhancedBandState1.reset();
    }

    // 7. Limiter 2 by type.
    const auto type2 = PeakDetectionForcing::limiterTypeIndex (s.typeLimiter2Slot1.load());
    if (type2 == 0)
    {
        ysraPass1State2.setEnvelopeTimes (fs, s.attackLimiter2Slot1.load(), s.releaseLimiter2Slot1.load());
        if (s.maxFilterEnableLimiter2Slot1.load())
            ysraPass1State2.setDetectorLowPass (fs, s.maxFilterCutoffLimiter2Slot1.load(), s.maxFilterSlopeLimiter2Slot1.load());
    }
    else if (type2 == 2)
    {
        for (int k = 0; k < 2; ++k)
        {
            StandardLimiter::setChannelCoefficients (standardState2, k, fs, s.standardAttackL2S1.load(), s.standardReleaseL2S1.load());
            // Same crest calculation as for limiter 1, but from the second limiter's own levels,
            // so the two can adapt differently on the same material.
            const auto ms = standardState2.meanSquared[(size_t) k];
            const auto crest = ms > 0.0f ? std::sqrt (standardState2.peakSquared[(size_t) k] / ms) : 1.0f;
            StandardLimiter::autoEnvelopeUpdate (standardState2, k, crest, fs, s.standardAttackL2S1.load(), s.standardReleaseL2S1.load(),
                s.standardAutoEnvEnabledL2S1.load(), s.standardAutoReleaseEnabledL2S1.load());
        }
        StandardLimiter::configureSmoothers (standardState2, engine.standardPeakHolds2.data(), fs,
            StandardLimiter::smootherCutoffHz (s.standardSmoothAmountL2S1.load()), window, hold, 2);
    }

    // 8. The SIMPLE smoothers recompute their coefficients on next use.
    simpleDetector1.coefficientsDirty = true;
    simpleSmoother1.coefficientsDirty = true;
    simpleSmoother2.coefficientsDirty = true;
    safetySmoother.coefficientsDirty = true;

    // 9. Multiband: the crossovers' filters restart, and the band rings are cleared, only for
    // a pending type or tone change; any other configuration keeps them running.
    if (s.tone.load())
    {
        // The pending flag is taken only while multiband is on. A change requested with it off
        // therefore stays pending and is carried out by the first configuration that finds it on;
        // after that, the flag is down and the filters keep running.
        if (engine.crossoverResetPending.exchange (false))
        {
            engine.raiseCrossoverChangeFlags();
            for (auto* ring : { &engine.ysraPass1BandRing1, &engine.simpleBandLookahead1, &engine.standardBandRing1, &engine.enhancedBandRing1 })
            {
                ring->buffer.clear();
                ring->zeroPositions();
                // The band rings were just emptied, so the maxima taken from them have to go too,
                // or the old bands' peaks would still hold the gain down.
                engine.slidingMaxPool.clearOwner (ring->owner());
            }
        }
    }

    // 10. Leveling units.
    auto configureStereo = [] (StereoLevelingUnit& unit, int block, int overlap, float peak, float rms, float release,
                               float maxDb, float minDb, float crest)
    {
        unit.blockSize = block;
        unit.overlap = overlap;
        unit.peakSmoother = peak;
        unit.rmsSmoother = rms;
        unit.limiterRelease = release;
        unit.maxGainDb = maxDb;
        unit.minGainDb = minDb;
        unit.crestComp = crest;
    };
    configureStereo (engine.inputLeveling, s.inputBlockSize.load(), s.inputOverlap.load(), s.inputPeakSmoother.load(),
        s.inputRmsSmoother.load(), s.inputLimiterRelease.load(), s.inMaxGainDb.load(), s.inMinGainDb.load(), s.inCrestComp.load());
    configureStereo (engine.outputLeveling, s.outputBlockSize.load(), s.outputOverlap.load(), s.outputPeakSmoother.load(),
        s.outputRmsSmoother.load(), s.outputLimiterRelease.load(), s.outMaxGainDb.load(), s.outMinGainDb.load(), s.outCrestComp.load());

    // Block size, overlap, gain limits and crest compensation are the same settings the output
    // unit uses; the smoothing, release and reference behaviour come from the soft-safety
    // settings.
    auto& b = engine.blockLeveling;
    b.blockSize = std::max (1, (int) s.outputBlockSize.load());
    b.overlap = std::max (0, (int) s.outputOverlap.load());
    b.peakSmoother = s.softSafetyPeakSmootherMVP2.load();
    b.rmsSmoother = s.softSafetyRmsSmootherMVP2.load();
    b.limiterRelease = std::clamp (s.softSafetyLimiterReleaseMVP2.load(), 0.0f, 1.0f);
    b.maxGainDb = s.outMaxGainDb.load();
    b.minGainDb = s.outMinGainDb.load();
    b.crestComp = s.outCrestComp.load();
    // Out-of-range modes go to the nearest end: -1 becomes 0 and 5 becomes 2.
    b.referenceMode = std::clamp ((int) s.softSafetyReferenceMode.load(), 0, 2);
    b.deadbandDb = std::max (0.0f, s.softSafetyDeadband.load());
    b.holdMs = std::max (0.0f, s.softSafetyHoldMs.load());
    b.crestBias = s.softSafetyCrestBias.load();
    b.exploitAmount = s.softSafetyExploitAmount.load();
    // Has to stay after the assignments above, so that the derived values are worked out from the
    // new settings.
    b.updateDerivedValues();

    // 11. ENHANCED lengths: a change clears what the lengths shape in that pass.
    const auto max1 = (int) s.enhancedMaxFilterLengthL1S1.load(), avg1 = (int) s.enhancedRunningAvgSizeL1S1.load();
    const auto max2 = (int) s.enhancedMaxFilterLengthL2S1.load(), avg2 = (int) s.enhancedRunningAvgSizeL2S1.load();
    if (engine.enhancedMaxLength1.exchange (max1) != max1 || engine.enhancedAverageSize1.exchange (avg1) != avg1)
    {
        enhancedState1.resetRingState();
        engine.enhancedFullBand1.holdMax.clear();
        engine.enhancedFullBand1.runningAverage.clear();
    }
    if (engine.enhancedMaxLength2.exchange (max2) != max2 || engine.enhancedAverageSize2.exchange (avg2) != avg2)
    {
        enhancedState2.resetRingState();
        engine.enhancedLimiter2.holdMax.clear();
        engine.enhancedLimiter2.runningAverage.clear();
    }
    // The band pass compares against its own stored copies of the limiter-1 lengths. The full-band
    // check above has already stored the new values in its copies, so sharing them would hide the
    // change from this pass.
    if (engine.enhancedBandMaxLength1.exchange (max1) != max1 || engine.enhancedBandAverageSize1.exchange (avg1) != avg1)
    {
        enhancedBandState1.resetRingState();
        engine.enhancedMultiband1.holdMax.clear();
        engine.enhancedMultiband1.runningAverage.clear();
    }

    // The settings behind the timings may have changed, so any computed earlier no longer count as
    // current.
    timingsValid = false;
}
