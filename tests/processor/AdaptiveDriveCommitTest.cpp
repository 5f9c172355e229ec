#include "AdaptiveEvaluationSupport.h"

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

/** Runs `onDrive` where the host hears of a change to "drive": after the processor's own
    parameter listeners, so the changed value is already in the settings the next block copies. */
struct HostHearsDrive : juce::AudioProcessorListener
{
    HostHearsDrive (YSRALimiterAudioProcessor& p, std::function<void()> f)
        : processor (p), driveIndex (p.getParameters().getParameter ("drive")->getParameterIndex()), onDrive (std::move (f))
    {
        processor.addListener (this);
    }
    ~HostHearsDrive() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (index == driveIndex)
            onDrive();
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    YSRALimiterAudioProcessor& processor;
    const int driveIndex;
    std::function<void()> onDrive;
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

TEST_F (AdaptiveDriveCommit, EighteenPlusThreeAndAHalfCommitsTwentyAsOneEntry)
{
    levelingOnWithOffset (18.0f, 3.5f);
    const auto entriesBefore = history().getNumEntries();
    EXPECT_TRUE (p->commitAdaptiveDrive());
    pumpMessages (20);
    EXPECT_NEAR (plain (*p, "drive"), 20.0f, 0.01f);
    EXPECT_LT (plain (*p, "inputLevelingEnabled"), 0.5f);
    EXPECT_EQ (p->adaptiveDriveOffsetDb.load(), 0.0f);
    EXPECT_EQ (history().getNumEntries(), entriesBefore + 1);
    EXPECT_EQ (currentLabel(), "Commit adaptive drive");
}

// Guards against the block that plays the raised drive with the old offset still added: a
// block processed at the moment the raised drive arrives (leveling still on) keeps the level.
TEST_F (AdaptiveDriveCommit, NoBlockPlaysTheRaisedDriveWithTheOldOffset)
{
    p->prepareToPlay (48000.0, 512);
    levelingOnWithOffset (6.0f, 3.5f);

    // A quiet sine far below the ceiling: its output level follows the total drive.
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    double phase = 0.0;
    auto process = [&]
    {
        for (int i = 0; i < 512; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 1000.0 / 48000.0)
            block.setSample (0, i, 0.001f * (float) std::sin (phase));
        block.copyFrom (1, 0, block, 0, 0, 512);
        p->processBlock (block, midi);
        return block.getMagnitude (0, 256, 256);
    };
    for (int b = 0; b < 20; ++b)
        process();
    const auto before = process();
    // Leveling off just now: the offset would drop out while drive is unchanged, so measure
    // what the pair (6 + 3.5) gives.
    ASSERT_GT (before, 0.001f * 2.5f);

    float during = 0.0f;
    bool levelingWasOn = false, driveWasLive = false;
    {
        const HostHearsDrive hears (*p, [&]
            {
            // The raised drive is in the live settings, leveling not yet switched off.
            levelingWasOn = plain (*p, "inputLevelingEnabled") > 0.5f;
            driveWasLive = p->getParameterUpdateManager().liveSettings.drive.load() > 6.0f + 3.0f;
            process();
            during = process(); });
        ASSERT_TRUE (p->commitAdaptiveDrive());
    }
    const auto after = process();

    EXPECT_TRUE (levelingWasOn);
    EXPECT_TRUE (driveWasLive);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (during / before), 0.0f, 0.3f) << "not 3.5 dB louder";
    EXPECT_NEAR (juce::Decibels::gainToDecibels (after / before), 0.0f, 0.3f);
}

// Guards against a run still ramping putting its offset back on top of the committed drive:
// once the raised drive plays, the blocks before leveling goes off must not add the ramp again.
TEST (AdaptiveDriveCommitDuringARun, TheRampCannotAddItsOffsetToTheCommittedDrive)
{
    struct Case
    {
        int laneMode;
        float driveDb; // 18.5: the commit is cut at the top of the range
    };
    for (const auto c : { Case { 0, 6.0f }, Case { 1, 6.0f }, Case { 0, 18.5f } })
    {
        SCOPED_TRACE (juce::String (c.laneMode == 0 ? "single lane, drive " : "three lanes, drive ") + juce::String (c.driveDb));
        AdaptiveTest::LevelingRun run (c.laneMode);
        auto& p = *run.p;
        setPlain (p, "drive", c.driveDb);
        ASSERT_TRUE (run.runUntil ([&]
            { return p.adaptiveRunActive.load() && p.adaptiveDriveOffsetDb.load() > 1.0f; }))
            << "the ramp got going";

        // A quiet sine far below the ceiling: its output level follows the total drive. The
        // shadows see it too and keep their proposals.
        double phase = 0.0;
        auto process = [&]
        {
            for (int i = 0; i < AdaptiveTest::blockSize; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 1000.0 / AdaptiveTest::rate)
                run.block.setSample (0, i, 0.001f * (float) std::sin (phase));
            run.block.copyFrom (1, 0, run.block, 0, 0, AdaptiveTest::blockSize);
            p.processBlock (run.block, run.midi);
            return juce::Decibels::gainToDecibels (run.block.getMagnitude (0, 256, 256));
        };
        for (int b = 0; b < 4; ++b)
            process();
        const auto offsetBefore = p.adaptiveDriveOffsetDb.load();
        const auto levelBefore = process(); // plays the drive plus offsetBefore

        std::vector<float> during;
        {
            // The raised drive is live, leveling not yet off: the host keeps calling.
            const HostHearsDrive hears (p, [&]
                {
                for (int b = 0; b < 4; ++b)
                    during.push_back (process()); });
            ASSERT_TRUE (p.commitAdaptiveDrive());
        }
        const auto committedDb = plain (p, "drive");
        const auto after = process();

        ASSERT_GT (committedDb, std::min (c.driveDb + 1.0f, 20.0f) - 0.001f);
        // The committed drive alone, relative to the pair that played before.
        const auto expected = levelBefore + (committedDb - (c.driveDb + offsetBefore));
        ASSERT_EQ (during.size(), 4u);
        for (size_t b = 0; b < during.size(); ++b)
            EXPECT_NEAR (during[b], expected, 0.3f) << "block " << b << " inside the commit";
        EXPECT_NEAR (after, expected, 0.3f);
    }
}
