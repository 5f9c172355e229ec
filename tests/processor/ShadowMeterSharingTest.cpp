#include "AdaptiveEvaluationSupport.h"
#include "processor/ShadowMeterSharing.h"
#include "support/ActionInsideBlock.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
uint64_t sharingBitsOf (float x)
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

/** Everything a block leaves in the shadows and the figures the processor takes from them. */
std::vector<uint64_t> sharingFigures (YSRALimiterAudioProcessor& p)
{
    std::vector<uint64_t> v;
    for (int i = 0; i < 3; ++i)
    {
        auto& shadow = *p.getShadowProcessor (i);
        const auto s = shadow.getAnalysisSummary();
        for (const auto x : { s.offsetDb, s.progress, s.auxLevelDb, shadow.getLoudnessMeter (0).getReading(),
                 shadow.getLoudnessMeter (1).getReading(), shadow.getTrialDriveDb(), shadow.getHistory (0).finalDriveDb,
                 shadow.getHistory (1).finalDriveDb })
            v.push_back (sharingBitsOf (x));
        for (const auto x : s.results)
            v.push_back (sharingBitsOf (x));
        auto& shared = shadow.getSharedState();
        for (const auto x : { (uint64_t) s.active, (uint64_t) s.finished, (uint64_t) s.handoverReady, (uint64_t) s.auxValue,
                 (uint64_t) s.stage, s.runNumber, shadow.getRunSamplePosition(), shadow.runCounter.load(),
                 (uint64_t) shared.getRecordsThisRun(), (uint64_t) shared.getFillingCount(), shared.getRunStamp(),
                 (uint64_t) shared.getRunLane(), (uint64_t) shared.getDroppedRecords(),
                 (uint64_t) shadow.getHistory (0).count, (uint64_t) shadow.getHistory (1).count })
            v.push_back (x);
    }
    for (const auto x : { p.adaptiveDriveOffsetDb.load(), p.adaptiveStatus.maxDifference.load(),
             p.adaptiveStatus.rmsDifference.load(), p.adaptiveStatus.shadowOutputPeak.load(),
             p.lanes.laneA.offsetDb.load(), p.lanes.laneB.offsetDb.load(), p.lanes.laneC.offsetDb.load() })
        v.push_back (sharingBitsOf (x));
    for (const auto x : { (uint64_t) p.adaptivePhase.load(), (uint64_t) p.laneBCollecting.load(),
             (uint64_t) p.lanes.laneBWarm.load(), (uint64_t) p.adaptiveRunActive.load(),
             (uint64_t) p.adaptiveFinalisedStamp.load(), (uint64_t) p.adaptiveStatus.comparedValues.load() })
        v.push_back (x);
    return v;
}
} // namespace

// The first two shadows' meters share a pass only where that changes nothing: a processor that
// may share and one that may not, fed the same blocks through restarts, bypass, leveling
// switched off and on, one-channel and odd-sized blocks, leave every shadow and every figure
// the same after every block.
TEST (ShadowMeterSharing, TheSharedPassLeavesEveryShadowAsTheOrderWithoutIt)
{
    using namespace AdaptiveTest;
    struct Event
    {
        double atSeconds;
        const char* what;
        std::function<void (YSRALimiterAudioProcessor&)> apply;
    };
    const Event events[] {
        { 2.1, "restart", [] (YSRALimiterAudioProcessor& p) { p.requestAdaptiveRestart(); } },
        { 3.0, "bypass on", [] (YSRALimiterAudioProcessor& p) { TestHelpers::setPlain (p, "bypass", 1.0f); } },
        { 3.3, "bypass off", [] (YSRALimiterAudioProcessor& p) { TestHelpers::setPlain (p, "bypass", 0.0f); } },
        { 4.0, "leveling off", [] (YSRALimiterAudioProcessor& p) { TestHelpers::setPlain (p, "inputLevelingEnabled", 0.0f); } },
        { 4.2, "leveling on", [] (YSRALimiterAudioProcessor& p) { TestHelpers::setPlain (p, "inputLevelingEnabled", 1.0f); } },
        { 6.5, "restart", [] (YSRALimiterAudioProcessor& p) { p.requestAdaptiveRestart(); } },
    };
    const int sizes[] { 512, 512, 100, 1, 317, 512, 64, 511, 3 };

    struct Case
    {
        int mode;
        bool wide;
        float gain; // of the noise: 8 drives every shadow's chain into limiting
    };
    for (const auto [mode, wide, gain] : { Case { 1, true, 1.0f }, Case { 1, false, 1.0f }, Case { 0, true, 1.0f }, Case { 1, true, 8.0f },
             Case { 1, false, 8.0f } })
    {
        SCOPED_TRACE (std::string (mode == 1 ? "three lanes" : "one lane") + (wide ? "" : ", narrow vectors") + (gain > 1.0f ? ", loud" : ""));
        // Narrow: the weighting and the chains' block passes both.
        const WideVectors::Scope width (wide, { WideVectors::Pass::kWeighting, WideVectors::Pass::fullBand });
        int limitingBlocks[2] {}; // the second's and the third's
        LevelingRun shared (mode), alone (mode);
        int64_t position = 0;
        size_t nextEvent = 0;
        juce::MidiBuffer midi;
        std::set<int> phases;
        for (int block = 0; position < (int64_t) (30.0 * rate); ++block)
        {
            // The evaluation thread's result arrives when it arrives: compare up to there.
            if (shared.p->evaluationState.load() >= 2 || alone.p->evaluationState.load() >= 2)
                break;
            while (nextEvent < std::size (events) && position >= (int64_t) (events[nextEvent].atSeconds * rate))
            {
                events[nextEvent].apply (*shared.p);
                events[nextEvent].apply (*alone.p);
                ++nextEvent;
            }
            const auto n = sizes[(size_t) block % std::size (sizes)];
            // From 5 s to 5.5 s one channel.
            const auto mono = position >= (int64_t) (5.0 * rate) && position < (int64_t) (5.5 * rate);
            juce::AudioBuffer<float> input (2, n);
            shared.noise.fill (input);
            input.applyGain (gain);
            juce::AudioBuffer<float> a (mono ? 1 : 2, n), b (mono ? 1 : 2, n);
            for (int c = 0; c < a.getNumChannels(); ++c)
            {
                a.copyFrom (c, 0, input, c, 0, n);
                b.copyFrom (c, 0, input, c, 0, n);
            }
            ShadowMeterSharing::allow (true);
            shared.p->processBlock (a, midi);
            ShadowMeterSharing::allow (false);
            alone.p->processBlock (b, midi);
            ShadowMeterSharing::allow (true);

            for (int c = 0; c < a.getNumChannels(); ++c)
                ASSERT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) n), 0)
                    << "output, block " << block;
            ASSERT_EQ (sharingFigures (*shared.p), sharingFigures (*alone.p)) << "block " << block << " at " << position;
            position += n;
            phases.insert (shared.p->adaptivePhase.load());
            for (int i = 0; i < 2; ++i)
            {
                const auto& trace = shared.p->getShadowProcessor (i + 1)->getChain().getGainTrace();
                if (trace.getNumChannels() > 1 && trace.getNumSamples() >= n
                    && juce::FloatVectorOperations::findMinimum (trace.getReadPointer (1), n) < 0.9f)
                    ++limitingBlocks[i];
            }
        }
        EXPECT_GE (position, (int64_t) (6.0 * rate)) << "the comparison covers the events";
        if (mode == 1 && gain == 1.0f)
            EXPECT_TRUE (phases.count (2) == 1) << "the second lane took over from the first";
        if (gain > 1.0f)
        {
            EXPECT_GT (limitingBlocks[0], 500) << "the second shadow's right channel limited";
            EXPECT_GT (limitingBlocks[1], 200) << "the third shadow's right channel limited";
        }
        if (mode == 1)
            EXPECT_GT (shared.p->sharedMeterBlocks.load(), 500u) << "the shared pass ran";
        if (mode == 1)
            EXPECT_GT (shared.p->thirdInStepBlocks.load(), 300u) << "the third shadow's chain ran beside theirs";
        EXPECT_GT (shared.p->ownChainShadowBlocks.load(), 500u) << "the shadows began inside the processor's chain";
        EXPECT_EQ (alone.p->ownChainShadowBlocks.load(), 0u);
        if (mode != 1)
            EXPECT_EQ (shared.p->sharedMeterBlocks.load(), 0u) << "one shadow shares with none";
        EXPECT_EQ (alone.p->sharedMeterBlocks.load(), 0u) << "sharing not allowed";
    }
}

// Shadows that began inside the processor's chain have run their chains before the block's end:
// a restart raised after that point waits for the next block, as one raised after the block.
// Where they began inside, the processor that may share raises it from inside its block, the
// other after its block; where they did not, both from inside. Every figure stays the same.
TEST (ShadowMeterSharing, ARestartRaisedWhileTheShadowsRunInsideTheChainWaitsForTheNextBlock)
{
    using namespace AdaptiveTest;
    LevelingRun shared (1), alone (1);
    juce::MidiBuffer midi;
    int deferred = 0;
    int64_t position = 0;
    for (int block = 0; position < (int64_t) (12.0 * rate); ++block)
    {
        if (shared.p->evaluationState.load() >= 2 || alone.p->evaluationState.load() >= 2)
            break;
        const auto n = block % 5 == 3 ? 317 : 512;
        juce::AudioBuffer<float> input (2, n);
        shared.noise.fill (input);
        input.applyGain (block % 3 == 0 ? 8.0f : 1.0f);
        juce::AudioBuffer<float> a (input), b (input);

        // Every 40 blocks a restart, raised between the chain and the block's end.
        const auto raising = block % 40 == 17;
        ActionInsideBlock sharedFeed, aloneFeed;
        auto beganInside = false;
        const auto before = shared.p->ownChainShadowBlocks.load();
        if (raising)
        {
            sharedFeed.action = [&]
            {
                beganInside = shared.p->ownChainShadowBlocks.load() != before;
                shared.p->requestAdaptiveRestart();
            };
            shared.p->displayFeed = &sharedFeed;
        }
        ShadowMeterSharing::allow (true);
        shared.p->processBlock (a, midi);
        shared.p->displayFeed = nullptr;
        ASSERT_EQ (sharedFeed.action, nullptr);

        if (raising && ! beganInside)
        {
            aloneFeed.action = [&] { alone.p->requestAdaptiveRestart(); };
            alone.p->displayFeed = &aloneFeed;
        }
        ShadowMeterSharing::allow (false);
        alone.p->processBlock (b, midi);
        ShadowMeterSharing::allow (true);
        alone.p->displayFeed = nullptr;
        if (raising && beganInside)
            alone.p->requestAdaptiveRestart();
        if (raising && beganInside)
            ++deferred;

        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) n), 0)
                << "output, block " << block;
        ASSERT_EQ (sharingFigures (*shared.p), sharingFigures (*alone.p)) << "block " << block;
        position += n;
    }
    EXPECT_GE (position, (int64_t) (6.0 * rate)) << "the comparison covers the restarts";
    EXPECT_GE (deferred, 5) << "restarts raised while the shadows ran inside the chain";
}

// The shared pass rests on a shadow telling, between the parts of its block, whether the second
// part may change its figures. Wherever it says no, the figures and records after the block are
// those before it: blocks of every size, ones that end exactly on an evaluation, and settings
// records that shorten or lengthen the evaluation interval arriving with a block.
TEST (ShadowMeterSharing, AShadowThatSaysItsFiguresStayKeepsThemThroughItsBlock)
{
    using namespace AdaptiveTest;
    LevelingRun run (1);
    TestHelpers::setPlain (*run.p, "adaptEvalIntervalMs", 10.0f);
    run.p->requestAdaptiveRestart();
    auto& shadow = *run.p->getShadowProcessor (0);
    ASSERT_TRUE (run.runUntil ([&] { return shadow.getAnalysisSummary().active; }, 5.0));

    struct Step
    {
        int frames;
        float intervalMs; // a settings record with this interval arrives first; 0: none
    };
    const Step steps[] { { 1, 0.0f }, { 2, 0.0f }, { 3, 0.0f }, { 7, 0.0f }, { 0, 0.0f }, { 100, 0.0f },
        { 317, 0.0f }, { 511, 0.0f }, { 512, 0.0f }, { 1, 5.0f }, { 1, 0.0f }, { 7, 60.0f }, { 3, 0.0f },
        { 1, 5.0f }, { 100, 0.0f }, { 2, 20.0f } };

    const auto figuresOf = [&shadow]
    {
        const auto s = shadow.getAnalysisSummary();
        std::vector<uint64_t> v;
        for (const auto x : { s.offsetDb, s.progress, s.auxLevelDb })
            v.push_back (sharingBitsOf (x));
        for (const auto x : s.results)
            v.push_back (sharingBitsOf (x));
        for (const auto x : { (uint64_t) s.active, (uint64_t) s.finished, (uint64_t) s.handoverReady, (uint64_t) s.auxValue,
                 (uint64_t) s.stage, s.runNumber, (uint64_t) shadow.getSharedState().getRecordsThisRun() })
            v.push_back (x);
        return v;
    };

    EngineSettings record;
    run.p->getParameterUpdateManager().liveSettings.copyTo (record);
    int held = 0, published = 0;
    // Runs of one-frame blocks pass every point of the evaluation window, its last frame too.
    std::vector<Step> plan;
    for (int cycle = 0; cycle < 12; ++cycle)
    {
        plan.insert (plan.end(), std::begin (steps), std::end (steps));
        plan.insert (plan.end(), 1000, Step { 1, 0.0f });
    }
    for (size_t round = 0; round < plan.size(); ++round)
    {
        const auto& step = plan[round];
        SCOPED_TRACE ("round " + std::to_string (round) + ", " + std::to_string (step.frames) + " frames");
        if (step.intervalMs > 0.0f)
        {
            record.adaptEvalIntervalMs.store (step.intervalMs);
            ASSERT_TRUE (shadow.getSettingsFifo()->push (record));
        }
        juce::AudioBuffer<float> block (2, step.frames);
        run.noise.fill (block);
        const auto peak = std::max (block.getMagnitude (0, 0, step.frames), block.getMagnitude (1, 0, step.frames));
        const auto before = figuresOf();
        shadow.beginBlockWithPeak (block, peak);
        const auto may = shadow.mayPublishFigures();
        shadow.finishBlock();
        if (may)
            published += figuresOf() != before;
        else
        {
            ASSERT_EQ (figuresOf(), before);
            ++held;
        }
    }
    EXPECT_GT (held, 1000) << "most blocks leave the figures";
    EXPECT_GT (published, 20) << "evaluations ran";
}
