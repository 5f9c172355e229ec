// Stage configuration as the processor drives it: requests raised from any thread reach the
// engine, and configuring again changes only what the settings changed.
#include "support/ActionInsideBlock.h"
#include "support/AudioRunHelpers.h"

#include <gtest/gtest.h>

using namespace AudioRun;

// Guards against a configuration request raised while a block runs being cleared at the end
// of that block: the last value of a drag never reached the engine.
TEST (StageConfiguration, ARequestRaisedDuringABlockIsCarriedOutByTheNext)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    p->prepareToPlay (48000.0, 256);
    const auto in = noise (256, 0.5f);
    run (*p, in, 256);
    ASSERT_EQ (p->getEngine().blockLeveling.blockSize, 32);

    ActionInsideBlock feed;
    feed.action = [&p]
    { setPlain (*p, "outputBlockSize", 640.0f); };
    auto* const original = std::exchange (p->displayFeed, &feed);
    run (*p, in, 256);
    p->displayFeed = original;
    ASSERT_EQ (feed.action, nullptr);

    run (*p, in, 256);
    EXPECT_EQ (p->getEngine().blockLeveling.blockSize, 640);
}

namespace
{
/** The view and window parameters the processor listens to that have no settings field. */
juce::StringArray viewOnlyIds()
{
    juce::StringArray ids;
    for (const auto& id : YSRALimiterAudioProcessor::getListenedParameterIds())
    {
        const auto& fields = EngineSettings::getFieldInfos();
        if (std::none_of (fields.begin(), fields.end(), [&id] (const auto& f)
                { return id == f.id; }))
            ids.add (id);
    }
    return ids;
}

/** Settings that change how the stages work but not the level they hold. */
const std::vector<std::pair<const char*, float>>& dspChanges()
{
    static const std::vector<std::pair<const char*, float>> changes {
        { "attackLimiter1Slot1", 0.5f },
        { "releaseLimiter1Slot1", 60.0f },
        { "lookaheadLimiter1Slot1", 1.5f },
        { "maxFilterEnableLimiter1Slot1", 1.0f },
        { "maxFilterCutoffLimiter1Slot1", 6000.0f },
        { "attackSimpleLimiter1Slot1", 0.1f },
        { "releaseSimpleLimiter1Slot1", 80.0f },
        { "lookaheadSimpleLimiter1Slot1", 1.0f },
        { "kneeWidthSimpleLimiter1Slot1", 2.0f },
        { "standardAttackL1S1", 0.3f },
        { "standardReleaseL1S1", 30.0f },
        { "standardLookaheadL1S1", 2.0f },
        { "standardSmoothAmountL1S1", 0.4f },
        { "enhancedAttackL1S1", 0.2f },
        { "enhancedReleaseL1S1", 40.0f },
        { "enhancedLookaheadL1S1", 1.0f },
        { "enhancedMaxFilterLengthL1S1", 64.0f },
        { "enhancedRunningAvgSizeL1S1", 48.0f },
        { "ch_link", 0.5f },
        { "ysraMaxFilterBufferLength", 48.0f },
        { "ysraMaxFilterHoldSamples", 8.0f },
        { "tone_balance", 0.2f },
        { "frequency_response", 0.5f },
        { "reconstruction_method", 2.0f },
        { "reconstruction_freq_power", 1.4f },
        { "attackReleaseScaleNew", 1.0f },
        { "outputBlockSize", 256.0f },
        { "attackLimiter2Slot1", 0.5f },
        { "standardAttackL2S1", 0.3f },
        { "enhancedMaxFilterLengthL2S1", 64.0f },
        { "safety_knee", 3.0f },
    };
    return changes;
}
} // namespace

// Guards against configuring the stages clearing running limiter state: a view-only change
// (the window width) let a +11 dB peak through STANDARD in the block it arrived in.
TEST (StageConfiguration, ChangesMidStreamKeepTheOutputUnderTheThreshold)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const auto loud = sine (block * 4, 997.0, rate, 1.0f);
    // Longer than the settling that follows the type change, so the level measured is the
    // one the limiter holds from then on.
    const auto settle = sine (block * 220, 997.0, rate, 1.0f);
    const auto ceiling = std::pow (10.0f, -12.0f / 20.0f) * LimiterChain::outputHeadroomGain();
    const auto margin = std::pow (10.0f, 0.5f / 20.0f);

    for (int type = 0; type < 4; ++type)
    {
        for (const bool multiband : { false, true })
        {
            SCOPED_TRACE (juce::String (type) + (multiband ? " multiband" : " full band"));
            auto p = std::make_unique<YSRALimiterAudioProcessor>();
            setPlain (*p, "typeLimiter1Slot1", (float) type);
            setPlain (*p, "tone", multiband ? 1.0f : 0.0f);
            setPlain (*p, "threshold", -12.0f);
            // The band thresholds follow the drive: driven 12 dB, every type limits the bands.
            setPlain (*p, "drive", multiband ? 12.0f : 0.0f);
            p->prepareToPlay (rate, block);
            const auto settled = run (*p, settle, block);
            const auto held = peak (settled.left, settle.size() / 2);

            // Full band holds the threshold; multiband holds a level of its own.
            const auto limit = (multiband ? held : ceiling) * margin;
            if (! multiband)
                ASSERT_LT (held, ceiling * margin);
            ASSERT_LT (held, 0.6f * (multiband ? 3.98f : 1.0f)); // it does limit

            auto expectHeld = [&] (const juce::String& id)
            {
                const auto out = run (*p, loud, block);
                EXPECT_LT (std::max (peak (out.left), peak (out.right)), limit) << "after a change of " << id;
            };
            for (const auto& id : viewOnlyIds())
            {
                auto* param = p->getParameters().getParameter (id);
                param->setValueNotifyingHost (param->getValue() < 0.5f ? 1.0f : 0.0f);
                expectHeld (id);
            }
            for (const auto& [id, value] : dspChanges())
            {
                setPlain (*p, id, value);
                expectHeld (id);
            }
        }
    }
}

// Guards against a SIMPLE lookahead change going unnoticed by the stage configuration: the
// parameter thread writes one published copy itself, so comparing against that copy never
// saw a change and the group's warm-up never restarted.
TEST (StageConfiguration, ASimpleLookaheadChangedOnAnotherThreadRestartsTheWarmUp)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    setPlain (*p, "typeLimiter1Slot1", 1.0f);
    p->prepareToPlay (48000.0, 256);
    const auto in = noise (256, 0.5f);
    run (*p, in, 256);

    auto& engine = p->getEngine();
    engine.simpleWarmup1 = engine.simpleWarmup2 = 16; // a warmed-up group
    setPlain (*p, "lookaheadSimpleLimiter1Slot1", 2.0f);
    EXPECT_EQ (engine.simpleLookaheadSamples.load(), 96); // published at once by the change
    run (*p, in, 256);

    EXPECT_EQ (engine.simpleLookahead1.load(), 96);
    EXPECT_EQ (engine.simpleWarmup1, 0);
    EXPECT_EQ (engine.simpleWarmup2, 0);
}

// Limiter 2's YSRA PASS1 envelope times moved while limiter 2 is off (its state idle) take hold
// once it runs again, exactly as if they had been set before it ever started.
TEST (StageConfiguration, LimiterTwoTimesMovedWhileItIsOffHoldOnceItRuns)
{
    const auto in = noise (24000, 0.9f, 11);
    const auto make = [] (bool timesFirst)
    {
        auto p = std::make_unique<YSRALimiterAudioProcessor>();
        setPlain (*p, "typeLimiter2Slot1", 0.0f);
        setPlain (*p, "thresholdLimiter2Slot1", -9.0f);
        setPlain (*p, "attackLimiter2Slot1", timesFirst ? 3.0f : 0.01f);
        setPlain (*p, "releaseLimiter2Slot1", timesFirst ? 300.0f : 5.0f);
        p->prepareToPlay (48000.0, 64);
        return p;
    };
    auto moved = make (false), first = make (true), never = make (false);
    const Signal head { { in.left.begin(), in.left.begin() + 4096 }, { in.right.begin(), in.right.begin() + 4096 } };
    const Signal tail { { in.left.begin() + 4096, in.left.end() }, { in.right.begin() + 4096, in.right.end() } };
    for (auto* p : { moved.get(), first.get(), never.get() })
        run (*p, head, 64);
    setPlain (*moved, "attackLimiter2Slot1", 3.0f);
    setPlain (*moved, "releaseLimiter2Slot1", 300.0f);
    for (auto* p : { moved.get(), first.get(), never.get() })
    {
        run (*p, head, 64);
        setPlain (*p, "enabledSimpleLimiter2Slot1", 1.0f);
    }
    const auto outMoved = run (*moved, tail, 64), outFirst = run (*first, tail, 64), outNever = run (*never, tail, 64);
    EXPECT_EQ (outMoved.left, outFirst.left);
    EXPECT_EQ (outMoved.right, outFirst.right);
    // The times make a difference here, or the comparison above would hold for any.
    EXPECT_NE (outNever.left, outFirst.left);
}
