#include "engine/LimiterChain.h"

void LimiterChain::clearInputCopyRings() noexcept
{
    keepInputForTypeSwitch();
    // Cleared, but each index still moves on by the frames its ring missed.
    engine.catchUpInputCopyRings();
    for (auto& r : engine.inputCopyRings)
        r.buffer.clear();
    // The SIMPLE lookahead maximum must not keep peaks the ring no longer has (type and
    // multiband changes ask for this reset by default).
    simpleFullBandWindow.fill (0);
}

void LimiterChain::resetPassStates() noexcept
{
    ysraPass1State1.reset();
    ysraPass1State2.reset();
    standardState1.reset();
    standardBandState1.reset();
    standardState2.reset();
    enhancedState1.reset();
    enhancedBandState1.reset();
    enhancedState2.reset();
}

void LimiterChain::resetWindowPeakHolds() noexcept
{
    engine.ysraPass1Warmup1 = engine.ysraPass1Warmup2 = 0;
    engine.simpleWarmup1 = engine.simpleWarmup2 = 0;
    engine.standardWarmup1 = engine.standardBandWarmup1 = engine.standardWarmup2 = 0;
}

void LimiterChain::beginBlock (int frames, const EngineSettings& s) noexcept
{
    if (forcing.advance (frames, s, engine.sampleRate))
        resetWindowPeakHolds();
}

void LimiterChain::resetEngine (const EngineSettings& s, bool keepSafetyState, bool full) noexcept
{
    keepInputForTypeSwitch();
    // Without a release the STANDARD ring keeps what it holds.
    engine.catchUpInputCopyRings();

    // 2. Sliding maxima: a full reset lets them be made again; otherwise their history goes.
    // Discarding would make the next block allocate, so both forms keep the storage.
    engine.slidingMaxPool.clearAll();

    // 3. SIMPLE limiter-1 timings and detector coefficients.
    GainComputer::computeStageTimings (engine.stageTimings, s.attackSimpleLimiter1Slot1.load(), s.releaseSimpleLimiter1Slot1.load(),
        s.tone_balance.load(), s.frequency_response.load(), s, engine.sampleRate);
    SimpleLimiter::updateStageCoefficients (simpleDetector1, engine.stageTimings, engine.sampleRate);
    timingsValid = false;

    // 4. Buffers (the STANDARD input-copy ring is left to the lighter levels).
    engine.inputCopyRings[0].buffer.clear();
    engine.inputCopyRings[1].buffer.clear();
    engine.inputCopyRings[3].buffer.clear();
    if (full)
        engine.inputCopyRings[2].buffer.clear(); // nothing of the old audio survives a release
    engine.blockScratch.clear();
    levelingReference.clear();

    // 5. and 7. Group resets: rings, positions, warm-ups, peak holds, crossover restarts.
    engine.resetYsraPass1Limiter1();
    engine.resetYsraPass1Limiter2();
    engine.resetStandardLimiter1();
    engine.resetStandardLimiter1Multiband();
    engine.resetStandardLimiter2();
    engine.resetEnhancedLimiter1();
    engine.resetEnhancedLimiter2();
    engine.resetEnhancedLimiter1Multiband();
    engine.resetSimple();
    engine.resetYsraPass1Limiter1Multiband();
    engine.resetAllPeakHolds();
    engine.raiseCrossoverChangeFlags();

    resetPassStates();
    simpleFullBandWindow.fill (0);
    for (auto& f : simpleFullBandMax)
        f.clear();
    gainHistory.reset();

    // 8. SIMPLE smoothers; the safety limiter only when asked.
    simpleSmoother1.reset();
    simpleSmoother2.reset();
    if (! keepSafetyState)
        safetySmoother.reset();

    // 9. Leveling units.
    engine.inputLeveling.reset();
    engine.outputLeveling.reset();
    engine.blockLeveling.reset();

    // 10. Ring indexes; the next configuration publishes the lookaheads again.
    for (auto& r : engine.inputCopyRings)
        r.writeIndex = 0;
    for (auto* a : { &engine.ysraPass1Lookahead1, &engine.ysraPass1BandLookahead1, &engine.ysraPass1Lookahead2,
             &engine.simpleLookahead1, &engine.simpleLookaheadSamples, &engine.standardLookahead1,
             &engine.standardBandLookahead1, &engine.standardLookahead2, &engine.enhancedLookahead1,
             &engine.enhancedBandLookahead1, &engine.enhancedLookahead2 })
        a->store (0);

    // 6./12. The next block configures the stages again.
    engine.stageConfigPending.store (true);
}

void LimiterChain::settleAfterStateChange() noexcept
{
    // The rings restart at index 0, so what they hold goes with their positions (over their
    // working length): a delayed read would otherwise play audio from before the load.
    engine.discardDeferredInputCopies();
    for (auto& r : engine.inputCopyRings)
    {
        r.buffer.clear();
        r.writeIndex = 0;
    }

    resetPassStates();
    // The sliding maxima and peak holds once, after the groups, instead of group by group and
    // then again, and only what they read before they write it.
    engine.deferSharedClears (true);
    engine.resetYsraPass1Limiter1();
    engine.resetYsraPass1Limiter1Multiband();
    engine.resetYsraPass1Limiter2();
    engine.resetSimple();
    engine.resetStandardLimiter1();
    engine.resetStandardLimiter1Multiband();
    engine.resetStandardLimiter2();
    engine.resetEnhancedLimiter1();
    engine.resetEnhancedLimiter2();
    engine.resetEnhancedLimiter1Multiband();
    engine.deferSharedClears (false);

    engine.raiseCrossoverChangeFlags();
    engine.slidingMaxPool.forgetAll();
    engine.forgetAllPeakHolds();
    simpleFullBandWindow.fill (0);
    for (auto& f : simpleFullBandMax)
        f.clear();
    gainHistory.reset();
    forcing.startSettling();
}
