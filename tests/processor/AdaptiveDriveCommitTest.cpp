#include "support/ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace TestHelpers;

namespace
{
struct AdaptiveDriveCommit : ::testing::Test
{
    std::unique_ptr<YSRALimiterAudioProcessor> p = makeProcessor();
    ProductStateHistory& history() { return p->getProductStateHistory(); }
    juce::String currentLabel() { return history().getEntry (history().getPosition()).label; }

    void levelingOnWithOffset (float driveDb, float offsetDb)
    {
        setPlain (*p, "drive", driveDb);
        setPlain (*p, "inputLevelingEnabled", 1.0f);
        pumpMessages (5);
        p->adaptiveDriveOffsetDb.store (offsetDb);
        p->takeInputLevelingResetRequest();
    }
};
} // namespace

TEST_F (AdaptiveDriveCommit, FoldsTheOffsetIntoDriveAsOneHistoryEntry)
{
    struct Case
    {
        float drive, offset, expected;
    };
    for (const auto& c : { Case { 18.0f, 3.0f, 20.0f }, Case { 6.0f, 2.5f, 8.5f }, Case { 5.0f, -4.0f, 5.0f },
             Case { 5.0f, std::numeric_limits<float>::quiet_NaN(), 5.0f } })
    {
        SCOPED_TRACE (juce::String (c.drive) + " + " + juce::String (c.offset));
        // A fresh processor each time: the history keeps no entry equal to the one before it.
        p = makeProcessor();
        levelingOnWithOffset (c.drive, c.offset);
        const auto entriesBefore = history().getNumEntries();

        EXPECT_TRUE (p->commitAdaptiveDrive());
        pumpMessages (20);

        EXPECT_NEAR (plain (*p, "drive"), c.expected, 0.01f);
        EXPECT_LT (plain (*p, "inputLevelingEnabled"), 0.5f) << "leveling is turned off";
        EXPECT_EQ (p->adaptiveDriveOffsetDb.load(), 0.0f);
        EXPECT_TRUE (p->isInputLevelingResetRequested());
        EXPECT_EQ (history().getNumEntries(), entriesBefore + 1);
        EXPECT_EQ (currentLabel(), "Commit adaptive drive");
    }
}

TEST_F (AdaptiveDriveCommit, NothingToCommitRecordsNothing)
{
    setPlain (*p, "drive", 4.0f);
    pumpMessages (5);
    const auto entriesBefore = history().getNumEntries();

    EXPECT_TRUE (p->commitAdaptiveDrive());
    pumpMessages (20);
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 4.0f);
    EXPECT_EQ (history().getNumEntries(), entriesBefore);
}

TEST_F (AdaptiveDriveCommit, RefusedOffTheMessageThread)
{
    levelingOnWithOffset (10.0f, 3.0f);
    bool answer = true;
    std::thread other ([&]
        { answer = p->commitAdaptiveDrive(); });
    other.join();

    EXPECT_FALSE (answer);
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 10.0f);
    EXPECT_GT (plain (*p, "inputLevelingEnabled"), 0.5f);
    EXPECT_EQ (p->adaptiveDriveOffsetDb.load(), 3.0f);
    EXPECT_FALSE (p->isInputLevelingResetRequested());
}

TEST_F (AdaptiveDriveCommit, BusyWhileAStageRunsOrALaneCollects)
{
    EXPECT_FALSE (p->isAdaptiveEvaluationBusy());

    for (int phase : { 1, 2, 3, 4 })
    {
        p->adaptivePhase.store (phase);
        EXPECT_TRUE (p->isAdaptiveEvaluationBusy()) << phase;
    }
    p->adaptivePhase.store (5);
    EXPECT_FALSE (p->isAdaptiveEvaluationBusy()) << "finished";

    p->adaptiveRunActive.store (true);
    EXPECT_TRUE (p->isAdaptiveEvaluationBusy());
    p->adaptiveRunActive.store (false);
    p->laneBCollecting.store (true);
    EXPECT_TRUE (p->isAdaptiveEvaluationBusy());
}
