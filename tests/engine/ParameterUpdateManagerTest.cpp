/*
 * Exercises how a parameter id and value travel through ParameterUpdateManager: a handler stores
 * the value in liveSettings at once, while a curve point change also requests a refit that runs
 * later from the message loop. RefitCounter stands in for the four refit callbacks, so a test must
 * pump messages before it looks at the counts. The last test leaves the message loop aside and
 * checks the stored fields under concurrent writes and copies.
 */
#include "engine/ParameterUpdateManager.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Dispatches messages for 30 ms, long enough for a refit that should not happen to show up in a
// count.
void drainMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

// Counts refits per curve type, in the index order that curveTypeOfId returns: 0 YSRA PASS1, 1
// simple, 2 standard, 3 enhanced.
struct RefitCounter
{
    std::array<int, 4> count {};

    /** Runs the message loop until the counts reach `expected`, then a little longer, so a
        refit too many shows as well. */
    void pumpUntil (const std::array<int, 4>& expected)
    {
        TestHelpers::pumpMessagesUntil ([&]
            { return count == expected; });
        drainMessages();
    }

    // The callbacks keep a pointer to this counter, so it must stay in place while messages can
    // still reach the manager.
    void install (ParameterUpdateManager& m)
    {
        m.setYsraPass1RefitCallback ([this]
            { ++count[0]; });
        m.setSimpleRefitCallback ([this]
            { ++count[1]; });
        m.setStandardRefitCallback ([this]
            { ++count[2]; });
        m.setEnhancedRefitCallback ([this]
            { ++count[3]; });
    }
};
} // namespace

TEST (ParameterUpdateManager, EachIdReachesItsFieldThroughItsHandler)
{
    ParameterUpdateManager m;

    EXPECT_TRUE (m.handleCoreParameter ("threshold", -6.0f));
    EXPECT_EQ (m.liveSettings.threshold.load(), -6.0f);

    // A handler that does not know the id leaves everything alone.
    EXPECT_FALSE (m.handleToggleParameter ("threshold", 3.0f));
    EXPECT_FALSE (m.handleCoreParameter ("safety_enabled", 1.0f));
    EXPECT_EQ (m.liveSettings.threshold.load(), -6.0f);
    EXPECT_FALSE (m.liveSettings.safety_enabled.load());

    // The chain finds every field's handler.
    for (const auto& f : EngineSettings::getFieldInfos())
        EXPECT_TRUE (m.handleParameterChange (f.id, 1.0f)) << f.id;

    EXPECT_FALSE (m.handleParameterChange ("fft_size", 3.0f));
    EXPECT_FALSE (m.handleParameterChange ("", 3.0f));
    // A known id with one character more is refused, so ids match as a whole and not by their
    // beginning.
    EXPECT_FALSE (m.handleParameterChange ("thresholdX", 3.0f));
}

TEST (ParameterUpdateManager, CurvePointChangeRefitsOnlyItsTypeOnTheMessageThread)
{
    ParameterUpdateManager m;
    RefitCounter refits;
    refits.install (m);

    EXPECT_TRUE (m.handleParameterChange ("simplePoint3Drive", 9.0f));
    EXPECT_EQ (m.liveSettings.simplePoint3Drive.load(), 9.0f);
    EXPECT_EQ (refits.count, (std::array<int, 4> { 0, 0, 0, 0 })); // not run inline

    refits.pumpUntil ({ 0, 1, 0, 0 });
    EXPECT_EQ (refits.count, (std::array<int, 4> { 0, 1, 0, 0 }));

    // Two types change before the loop runs, so both requests wait together and must still count
    // once each.
    m.handleParameterChange ("enhancedPoint0Reduction", 0.1f);
    m.handleParameterChange ("ysraPass1Point5Drive", 19.0f);
    refits.pumpUntil ({ 1, 1, 0, 1 });
    EXPECT_EQ (refits.count, (std::array<int, 4> { 1, 1, 0, 1 }));

    // The two curve switches are curve-handler ids but name no curve.
    EXPECT_TRUE (m.handleCurvePointParameter ("useMathFunctions", 1.0f));
    EXPECT_TRUE (m.handleCurvePointParameter ("driveReductionScale", -2.0f));
    drainMessages();
    EXPECT_EQ (refits.count, (std::array<int, 4> { 1, 1, 0, 1 }));
    EXPECT_TRUE (m.liveSettings.useMathFunctions.load());
    EXPECT_EQ (m.liveSettings.driveReductionScale.load(), -2.0f);
}

TEST (ParameterUpdateManager, RefitWithoutCallbackOrAfterDestructionDoesNothing)
{
    {
        ParameterUpdateManager m; // no callbacks set
        EXPECT_TRUE (m.handleParameterChange ("standardPoint1Drive", 5.0f));
    }

    // Lives outside the inner scope, so a refit that ran after the manager's end would still have
    // a valid counter to raise.
    int runs = 0;
    {
        ParameterUpdateManager m;
        m.setStandardRefitCallback ([&runs]
            { ++runs; });
        m.handleParameterChange ("standardPoint1Drive", 5.0f);
    } // destroyed with the refit still waiting
    drainMessages();
    EXPECT_EQ (runs, 0);
}

TEST (ParameterUpdateManager, CurveTypeOfId)
{
    EXPECT_EQ (ParameterUpdateManager::curveTypeOfId ("ysraPass1Point0Drive"), 0);
    EXPECT_EQ (ParameterUpdateManager::curveTypeOfId ("simplePoint5Reduction"), 1);
    EXPECT_EQ (ParameterUpdateManager::curveTypeOfId ("standardPoint2Drive"), 2);
    EXPECT_EQ (ParameterUpdateManager::curveTypeOfId ("enhancedPoint4Reduction"), 3);
    EXPECT_EQ (ParameterUpdateManager::curveTypeOfId ("useMathFunctions"), -1);
}

TEST (ParameterUpdateManager, ThreadedWritersAndCopyingReadersSeeWholeValues)
{
    ParameterUpdateManager m;
    std::atomic<bool> stop { false };

    // Two writers change two fields; readers copy the record and must only ever see values
    // one of the writers stored.
    auto writer = [&m, &stop] (const char* id, float a, float b)
    {
        // Even passes store b and odd ones a, so the field keeps switching between the two values
        // until stop is set.
        for (int i = 0; ! stop.load(); ++i)
            m.handleParameterChange (id, (i & 1) ? a : b);
    };
    std::thread w1 (writer, "threshold", -1.5f, -12.25f);
    std::thread w2 (writer, "typeLimiter1Slot1", 3.0f, 1.0f);

    // Failures are gathered in a flag and reported after the joins, because leaving the test with
    // a joinable std::thread would terminate the program.
    bool allWhole = true;
    for (int i = 0; i < 20000; ++i)
    {
        EngineSettings local;
        m.liveSettings.copyTo (local);
        const auto t = local.threshold.load();
        const auto type = local.typeLimiter1Slot1.load();
        // Zero is accepted too, for copies taken before a writer's first store.
        allWhole = allWhole && (t == 0.0f || t == -1.5f || t == -12.25f) && (type == 0 || type == 1 || type == 3);
    }

    stop.store (true);
    w1.join();
    w2.join();
    EXPECT_TRUE (allWhole);
}
