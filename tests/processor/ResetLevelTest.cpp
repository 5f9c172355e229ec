/*
 * Checks how much state each reset level clears and what it must leave alone. Loud audio first
 * fills the input rings, limiter stages, load figures and safety limiter, then a reset is applied
 * and those internals are read directly. Other tests follow a parameter change into a pending
 * reset request that the next block takes, and check the latency after a full reset. The last
 * compares a full reset with preparing again, frame by frame.
 */
#include "support/AudioRunHelpers.h"

#include <gtest/gtest.h>

using namespace AudioRun;

namespace
{
// Adds up the peak magnitude of each channel in each ring. Magnitudes are never negative, so the
// sum is 0 only when every sample is 0.
float ringEnergy (LimiterEngine& e)
{
    float sum = 0.0f;
    for (auto& r : e.inputCopyRings)
        for (int c = 0; c < r.buffer.getNumChannels(); ++c)
            sum += r.buffer.getMagnitude (c, 0, r.buffer.getNumSamples());
    return sum;
}

/** A processor that has limited loud audio with the safety limiter and timing on. */
std::unique_ptr<YSRALimiterAudioProcessor> busyProcessor()
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    p->prepareToPlay (48000.0, 512);
    setPlain (*p, "threshold", -3.0f); // inside the safety limiter's 12 dB knee
    setPlain (*p, "safety_enabled", 1.0f);
    setPlain (*p, "safety_knee", 12.0f);
    setPlain (*p, "nav4_button", 1.0f);
    // Stored by hand, so that the tests have a known non-zero value to look for after a reset.
    p->adaptiveDriveOffsetDb.store (2.0f);
    // Half a second of full-scale sine at 48 kHz, well above the -3 threshold, so both the limiter
    // and the safety limiter are at work when it ends.
    run (*p, sine (24000, 997.0, 48000.0, 1.0f), 512);
    return p;
}
} // namespace

TEST (ResetLevels, EachLevelClearsWhatItNamesAndNothingElse)
{
    struct Case
    {
        int level;
        bool keepSafetyState;
        bool ringsCleared, stagesCleared, safetyCleared;
    };
    // Level 1 clears the rings and level 2 adds the stages. The safety state goes only from level
    // 2 up, and only when it is not to be kept. Level 3 matches level 2 in these fields.
    const Case cases[] = {
        { 0, false, false, false, false },
        { 1, false, true, false, false },
        { 2, true, true, true, false },
        { 2, false, true, true, true },
        { 3, true, true, true, false },
        { 3, false, true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("level " + juce::String (c.level) + (c.keepSafetyState ? ", keep safety" : ", clear safety"));
        // Built anew for each row, so that something cleared by one row cannot pass as cleared by
        // the next.
        auto p = busyProcessor();
        auto& chain = p->getLimiterChain();
        // These four make sure there is something to clear. Without them a value that was zero all
        // along would count as a successful reset.
        ASSERT_GT (ringEnergy (p->getEngine()), 0.0f);
        ASSERT_GT (chain.ysraPass1State1.envelope[0].value, 1.0f);
        ASSERT_LT (chain.safetySmoother.reductionDb[0], 0.0);
        ASSERT_GT (p->getDspLoadFigures().meanLoadPercent.load(), 0.0);

        p->applyResetLevel (c.keepSafetyState, c.level);

        // Comparing "is zero" with the expected flag fails both when a level clears too little and
        // when it clears too much.
        EXPECT_EQ (ringEnergy (p->getEngine()) == 0.0f, c.ringsCleared);
        EXPECT_EQ (chain.ysraPass1State1.envelope[0].value == 0.0f, c.stagesCleared);
        EXPECT_EQ (p->getDspLoadFigures().meanLoadPercent.load() == 0.0, c.stagesCleared);
        EXPECT_EQ (chain.safetySmoother.reductionDb[0] == 0.0, c.safetyCleared);
        // Only releasing resources gives up the adaptive drive offset.
        EXPECT_FLOAT_EQ (p->adaptiveDriveOffsetDb.load(), 2.0f);
    }
}

TEST (ResetLevels, ReleaseResourcesClearsEverythingIncludingTheAdaptiveOffset)
{
    auto p = busyProcessor();
    p->releaseResources();
    EXPECT_EQ (ringEnergy (p->getEngine()), 0.0f);
    EXPECT_EQ (p->getLimiterChain().safetySmoother.reductionDb[0], 0.0);
    EXPECT_FLOAT_EQ (p->adaptiveDriveOffsetDb.load(), 0.0f);
}

TEST (ResetLevels, ForceResetClearsTheSafetyStateAndTypeChangesKeepIt)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    p->prepareToPlay (48000.0, 512);
    setPlain (*p, "reset_level", 2.0f);

    setPlain (*p, "typeLimiter1Slot1", 2.0f);
    // Peeking does not consume the request, and the result is a copy, so it has to be peeked again
    // after each change.
    auto request = p->peekResetRequest();
    EXPECT_TRUE (request.pending);
    EXPECT_EQ (request.level, 2);
    EXPECT_TRUE (request.keepSafetyState);
    EXPECT_EQ (p->getPeakDetectionForceReason(), 4);

    // The next block takes the request once.
    run (*p, noise (512, 0.1f), 512);
    EXPECT_FALSE (p->peekResetRequest().pending);

    setPlain (*p, "force_reset", 1.0f);
    request = p->peekResetRequest();
    // The level still comes from reset_level, set to 2 above. Only the handling of the safety
    // state differs from a type change.
    EXPECT_EQ (request.level, 2);
    EXPECT_FALSE (request.keepSafetyState);
}

TEST (ResetLevels, FullResetRecomputesTheLatencyAtTheStoredRate)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    p->prepareToPlay (44100.0, 256);
    // 0.68 * 44.1 = 29.99, which gives 30 samples.
    EXPECT_EQ (p->getTargetLatencySamples(), 30); // 0.68 ms

    // Past the 15 ms cap: 662 samples at 44.1 kHz.
    p->getParameterUpdateManager().liveSettings.lookaheadLimiter1Slot1.store (40.0f);
    p->applyResetLevel (true, 3);
    // 15 * 44.1 = 661.5, which becomes 662; uncapped, 40 ms would be 1764. The reset call is given
    // no rate, so it relies on the one from prepareToPlay. At 48 kHz the cap would be 720.
    EXPECT_EQ (p->getTargetLatencySamples(), 662);
}

// Guards against the deepest reset preparing the engine again on the audio thread (preparing
// allocates and clears every ring's whole capacity): done on the prepared storage instead, it
// must still leave exactly what preparing again leaves.
TEST (ResetLevels, FullResetOnTheAudioThreadMatchesPreparingAgain)
{
    const auto loud = sine (48000 * 2, 997.0, 48000.0, 1.0f);
    // Generated once and played to both processors, so any difference in output can only come from
    // the state they start with.
    const auto after = noise (4096, 0.9f, 12);
    for (int type = 0; type < 4; ++type)
    {
        for (const bool multiband : { false, true })
        {
            SCOPED_TRACE (juce::String (type) + (multiband ? " multiband" : " full band"));
            // Both get the same settings and the same two seconds of loud audio, so they are alike
            // until one is reset and the other prepared.
            std::unique_ptr<YSRALimiterAudioProcessor> processors[2];
            for (auto& p : processors)
            {
                p = std::make_unique<YSRALimiterAudioProcessor>();
                setPlain (*p, "typeLimiter1Slot1", (float) type);
                setPlain (*p, "tone", multiband ? 1.0f : 0.0f);
                setPlain (*p, "threshold", -9.0f);
                setPlain (*p, "enabledSimpleLimiter2Slot1", 1.0f);
                setPlain (*p, "safety_enabled", 1.0f);
                setPlain (*p, "outputLevelingEnabled", 1.0f);
                p->prepareToPlay (48000.0, 512);
                run (*p, loud, 512);
            }

            // The safety state is cleared too, so that nothing of the loud run is kept on this
            // side.
            processors[0]->applyResetLevel (false, 3);
            processors[1]->prepareToPlay (48000.0, 512);

            const auto reset = run (*processors[0], after, 512);
            const auto prepared = run (*processors[1], after, 512);
            // Two silent outputs would match trivially, so the reference must carry signal.
            ASSERT_GT (peak (prepared.left), 0.1f);
            for (int i = 0; i < after.size(); ++i)
            {
                ASSERT_FLOAT_EQ (reset.left[(size_t) i], prepared.left[(size_t) i]) << "frame " << i;
                ASSERT_FLOAT_EQ (reset.right[(size_t) i], prepared.right[(size_t) i]) << "frame " << i;
            }
        }
    }
}
