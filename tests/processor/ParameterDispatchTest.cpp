/*
 * Checks what a parameter change sets off: the value stored in the live settings record, and the
 * requests raised for later work. Tests change parameters through the host-notifying call, then
 * read the record or take the requests. Taking a request also clears it, so a test drops what its
 * own setup raised before making the change it wants to observe. Curve refits are different: they
 * run from the message loop, so their test has to pump messages before looking.
 */
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

namespace
{
// Each test gets a newly built processor, so no value or request carries over from another test.
struct ParameterDispatch : ::testing::Test
{
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();

    EngineSettings& live() { return processor->getParameterUpdateManager().liveSettings; }

    // Takes the value in the parameter's own units and converts it to the 0 to 1 range that the
    // host call expects. A failed ASSERT leaves only this helper, not the calling test.
    void set (const char* id, float plain)
    {
        auto* p = processor->getParameters().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    // Drops three kinds of request by taking them. The adaptive restart request, the crossover
    // flags and the peak hold reset are not touched, so tests on those handle them themselves.
    void clearRequests()
    {
        processor->takeStageConfigRequest();
        processor->getResetRequest().take();
        processor->takeInputLevelingResetRequest();
    }

    // Runs the message loop for 30 ms so that work already queued there gets done.
    static void drainMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }
};
} // namespace

TEST_F (ParameterDispatch, FreshProcessorHoldsEveryParameterValueInItsRecord)
{
    for (const auto& f : EngineSettings::getFieldInfos())
    {
        auto* p = processor->getParameters().getParameter (f.id);
        ASSERT_NE (p, nullptr) << f.id;
        // Storing the parameter's current value into a separate record applies the field's own
        // conversion, so both sides are compared as the field would hold them.
        EngineSettings expected;
        expected.storeParameterValue (f, YSRALimiterAudioProcessor::currentPlainValue (*p));
        // Float parameters may sit one rounding step from the literal default.
        EXPECT_NEAR (live().readAsDouble (f), expected.readAsDouble (f), 1e-6 * (1.0 + std::abs (expected.readAsDouble (f)))) << f.id;
    }
}

TEST_F (ParameterDispatch, ListensToEveryEngineAndViewIdButNotTheOthers)
{
    const auto& ids = YSRALimiterAudioProcessor::getListenedParameterIds();
    // The count is pinned: adding or removing a listened parameter means changing this number too.
    EXPECT_EQ (ids.size(), 251);
    for (const auto& id : ids)
        EXPECT_NE (processor->getParameters().getParameter (id), nullptr) << id;

    // A view parameter without a field changes no field but asks for a stage configuration.
    clearRequests();
    set ("fft_size", 3.0f);
    EXPECT_TRUE (processor->takeStageConfigRequest());

    // Unlisted parameters never reach the listener.
    for (const auto* id : { "current_language", "demoOutputGain", "polar_sample_yaw", "reserveTestButton" })
    {
        auto* p = processor->getParameters().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        // Jumps to the opposite end of the range, so the value really changes whatever its
        // default.
        p->setValueNotifyingHost (p->getValue() > 0.5f ? 0.0f : 1.0f);
        EXPECT_FALSE (processor->takeStageConfigRequest()) << id;
    }
}

TEST_F (ParameterDispatch, ChangesReachTheLiveRecordConverted)
{
    set ("threshold", -7.5f);
    set ("typeLimiter2Slot1", 3.0f);
    set ("ysraMaxFilterBufferLength", 30.0f);
    set ("nav6_button", 1.0f);

    EXPECT_EQ (live().threshold.load(), -7.5f);
    EXPECT_EQ (live().typeLimiter2Slot1.load(), 3);
    EXPECT_EQ (live().ysraMaxFilterBufferLength.load(), 30.0f);
    EXPECT_TRUE (live().nav6_button.load());
}

TEST_F (ParameterDispatch, ForceResetRaisesOneForcedRequestAndTurnsItselfOff)
{
    set ("reset_level", 2.0f);
    clearRequests();

    set ("force_reset", 1.0f);

    // The switch is already back at 0 when set returns, with no messages pumped in between.
    EXPECT_EQ (processor->getParameters().getParameter ("force_reset")->getValue(), 0.0f);
    EXPECT_FALSE (processor->takeStageConfigRequest());
    EXPECT_FALSE (live().force_reset.load());

    const auto taken = processor->getResetRequest().take();
    EXPECT_TRUE (taken.pending);
    EXPECT_EQ (taken.level, YSRALimiterAudioProcessor::Medium);
    // A forced reset does not keep the safety state, whereas the reset raised by a type change
    // does.
    EXPECT_FALSE (taken.keepSafetyState);
    EXPECT_FALSE (processor->getResetRequest().take().pending);
}

// Guards against the reset switch reading 0 while the tree, the saved state and the attached
// button still say 1 (which made every reload of a saved session force a reset again).
TEST_F (ParameterDispatch, ForceResetIsOffInTheTreeAndTheSavedStateToo)
{
    set ("force_reset", 1.0f);
    EXPECT_EQ (processor->getParameters().getRawParameterValue ("force_reset")->load(), 0.0f);

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    clearRequests();

    YSRALimiterAudioProcessor reloaded;
    // Requests left from construction are taken first, so one found after loading could only come
    // from the loaded state.
    reloaded.takeStageConfigRequest();
    reloaded.getResetRequest().take();
    reloaded.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FALSE (reloaded.getResetRequest().take().pending);
    EXPECT_EQ (reloaded.getParameters().getParameter ("force_reset")->getValue(), 0.0f);
}

// Host automation switches the reset on from the audio thread, again and again: each switch
// raises its own request, and the switch is back at 0 in the tree after each, or the next
// automated 1 would be no change and be lost.
TEST_F (ParameterDispatch, ForceResetAutomatedOnTheAudioThreadFiresEveryTime)
{
    set ("reset_level", 3.0f);
    clearRequests();

    int requests = 0;
    std::thread audio ([&]
        {
        for (int i = 0; i < 3; ++i)
        {
            set ("force_reset", 1.0f);
            // The request is taken inside the loop because untaken ones merge into one; taking it
            // once at the end would count 1 instead of 3.
            const auto taken = processor->getResetRequest().take();
            requests += taken.pending && taken.level == YSRALimiterAudioProcessor::Full ? 1 : 0;
        } });
    audio.join();

    EXPECT_EQ (requests, 3);
    EXPECT_EQ (processor->getParameters().getRawParameterValue ("force_reset")->load(), 0.0f);
    EXPECT_FALSE (processor->takeStageConfigRequest());
}

TEST_F (ParameterDispatch, TypeChangeRequestsAResetAtTheChosenLevel)
{
    // An input leveling reset is expected only when leveling is on and the level is at least 2;
    // the reset request itself is expected at every level.
    struct Case
    {
        float resetLevel;
        bool inputLeveling;
        bool expectLevelingReset;
    };
    const Case cases[] = {
        { 0.0f, true, false }, // "None": the request is still raised, at level 0
        { 1.0f, true, false },
        { 2.0f, false, false },
        { 2.0f, true, true },
        { 3.0f, true, true },
    };

    for (const auto& c : cases)
    {
        set ("reset_level", c.resetLevel);
        set ("inputLevelingEnabled", c.inputLeveling ? 1.0f : 0.0f);
        clearRequests();

        // Switches between 2 and 0 so that every round is a real change of type.
        set ("typeLimiter2Slot1", live().typeLimiter2Slot1.load() == 2 ? 0.0f : 2.0f);

        const auto taken = processor->getResetRequest().take();
        EXPECT_TRUE (taken.pending) << c.resetLevel;
        EXPECT_EQ (taken.level, (int) c.resetLevel);
        EXPECT_TRUE (taken.keepSafetyState);
        EXPECT_EQ (processor->takeInputLevelingResetRequest(), c.expectLevelingReset) << c.resetLevel;
        EXPECT_TRUE (processor->takeStageConfigRequest());
    }
}

TEST_F (ParameterDispatch, RequestRaisedTwiceBeforeABlockIsCarriedOutOnce)
{
    set ("reset_level", 1.0f);
    clearRequests();

    set ("typeLimiter1Slot1", 2.0f);
    // Raised between the two type changes, so the pending request goes from level 1 to level 3.
    set ("reset_level", 3.0f);
    set ("typeLimiter1Slot1", 1.0f);

    const auto first = processor->getResetRequest().take();
    EXPECT_TRUE (first.pending);
    EXPECT_EQ (first.level, 3); // the later level wins
    EXPECT_FALSE (processor->getResetRequest().take().pending);

    EXPECT_TRUE (processor->takeStageConfigRequest());
    EXPECT_FALSE (processor->takeStageConfigRequest());

    EXPECT_TRUE (processor->getEngine().crossoverResetPending.exchange (false));
}

TEST_F (ParameterDispatch, ToneRaisesTheCrossoverFlags)
{
    auto& engine = processor->getEngine();
    // The flags must be down beforehand, or finding them up later would prove nothing about tone.
    for (auto& c : engine.crossovers)
        EXPECT_FALSE (c.isCoefficientsDirty() || c.isStatesDirty());

    set ("tone", 1.0f);

    EXPECT_TRUE (engine.crossoverResetPending.load());
    for (auto& c : engine.crossovers)
        EXPECT_TRUE (c.isCoefficientsDirty() && c.isStatesDirty());
    EXPECT_TRUE (processor->getResetRequest().take().pending);
}

TEST_F (ParameterDispatch, SwitchingInputLevelingOnAsksForAnAdaptiveRestart)
{
    // Clears any earlier restart request, which clearRequests does not do.
    processor->takeAdaptiveRestartRequest();
    set ("inputLevelingEnabled", 1.0f);
    EXPECT_TRUE (processor->takeAdaptiveRestartRequest());
    set ("inputLevelingEnabled", 0.0f);
    EXPECT_FALSE (processor->takeAdaptiveRestartRequest());
}

TEST_F (ParameterDispatch, SimpleLookaheadIsPublishedInSamples)
{
    processor->prepareToPlay (48000.0, 512);
    set ("lookaheadSimpleLimiter1Slot1", 1.0f);
    // At 48 kHz a lookahead of 1 ms is 48 samples. The 0.001 ms below would be 0.048 of a sample,
    // yet 1 is published rather than 0.
    EXPECT_EQ (processor->getEngine().simpleLookaheadSamples.load(), 48);
    set ("lookaheadSimpleLimiter1Slot1", 0.001f);
    EXPECT_EQ (processor->getEngine().simpleLookaheadSamples.load(), 1);
    processor->releaseResources();
}

TEST_F (ParameterDispatch, PeakHoldSettingsAskTheAudioThreadForAReset)
{
    auto& engine = processor->getEngine();
    // The call reports whether a reset was pending and clears it, so it returns true once per
    // request.
    EXPECT_FALSE (engine.applyPendingPeakHoldReset());
    set ("ysraMaxFilterHoldSamples", 12.0f);
    EXPECT_TRUE (engine.applyPendingPeakHoldReset());
    EXPECT_FALSE (engine.applyPendingPeakHoldReset());
}

TEST_F (ParameterDispatch, CurvePointChangeRefitsOnlyThatTypeFromAllSixSortedPoints)
{
    auto& curves = processor->getEngine().driveReductionCurves;
    // Work queued earlier is run first, so the change seen below comes from this test's own refit.
    drainMessages();

    set ("simplePoint3Drive", 19.0f); // now beyond point 4
    EXPECT_EQ (curves[1].getPoints()[3].driveDb, 12.0f); // default points until the refit runs
    TestHelpers::pumpMessagesUntil ([&curves]
        { return curves[1].getPoints()[3].driveDb != 12.0f; });

    // Point 3 moves from 12 to 19 and sorts behind the point at 16, taking its reduction of -0.41
    // along. Index 3 therefore ends up holding 16, which is what ends the wait above.
    const DriveReductionCurve::Point expected[] = { { 0, 0.34f }, { 4, -0.21f }, { 6, -0.38f }, { 16, 0.12f }, { 19, -0.41f }, { 20, 0.23f } };
    const auto& pts = curves[1].getPoints();
    ASSERT_EQ (pts.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (pts[i].driveDb, expected[i].driveDb) << i;
        EXPECT_FLOAT_EQ (pts[i].reduction, expected[i].reduction) << i;
    }
    EXPECT_NEAR (curves[1].evaluate (19.0f), -0.41f, 1e-6f);

    for (int t : { 0, 2, 3 })
        EXPECT_EQ (curves[(size_t) t].getPoints()[4].reduction, 0.15f) << "type " << t << " keeps its defaults";
}

TEST_F (ParameterDispatch, LoadedStateReachesTheRecord)
{
    YSRALimiterAudioProcessor other;
    auto* p = other.getParameters().getParameter ("outCrestComp");
    p->setValueNotifyingHost (p->convertTo0to1 (0.25f));
    juce::MemoryBlock block;
    other.getStateInformation (block);

    // No messages are pumped afterwards, so the record must hold the loaded value as soon as this
    // call returns.
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_NEAR (live().outCrestComp.load(), 0.25f, 1e-6f);
}
