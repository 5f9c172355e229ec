#include "support/AudioRunHelpers.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <xmmintrin.h>

using namespace AudioRun;

namespace
{
constexpr const char* typeNames[] = { "YSRA PASS1", "SIMPLE", "STANDARD", "ENHANCED" };

std::unique_ptr<YSRALimiterAudioProcessor> prepared (double rate, int block, int type)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    setPlain (*p, "typeLimiter1Slot1", (float) type);
    p->prepareToPlay (rate, block);
    return p;
}

/** Constructing a processor is slow (its parameter tree and snapshots); table rows reuse one
    and prepare it again, which clears the engine. */
void reprepare (YSRALimiterAudioProcessor& p, double rate, int block, int type)
{
    setPlain (p, "typeLimiter1Slot1", (float) type);
    p.prepareToPlay (rate, block);
}

float headroom() { return LimiterChain::outputHeadroomGain(); }
} // namespace

// Every type at every rate: below the threshold the output is the input times the output
// headroom and gain, exactly `latency` samples late.
TEST (LimiterProcessing, BelowThresholdIsTheDelayedInputTimesTheOutputGains)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    setPlain (*p, "output", 3.0f);
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int type = 0; type < 4; ++type)
        {
            SCOPED_TRACE (juce::String (typeNames[type]) + " at " + juce::String (rate));
            reprepare (*p, rate, 256, type);
            const auto latency = p->getReportedLatencySamples();
            ASSERT_GE (latency, 1);

            const auto in = noise (1500, 0.4f);
            const auto out = run (*p, in, 256);
            const auto gain = headroom() * std::pow (10.0f, 3.0f / 20.0f);

            for (int i = 0; i < in.size(); ++i)
            {
                const auto expectedL = i >= latency ? in.left[(size_t) (i - latency)] * gain : 0.0f;
                const auto expectedR = i >= latency ? in.right[(size_t) (i - latency)] * gain : 0.0f;
                ASSERT_NEAR (out.left[(size_t) i], expectedL, 2.0e-6f) << "frame " << i;
                ASSERT_NEAR (out.right[(size_t) i], expectedR, 2.0e-6f) << "frame " << i;
            }
        }
    }
}

TEST (LimiterProcessing, TwelveDecibelsOverTheThresholdIsReducedByEveryType)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    setPlain (*p, "threshold", -12.0f);
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int type = 0; type < 4; ++type)
        {
            SCOPED_TRACE (juce::String (typeNames[type]) + " at " + juce::String (rate));
            reprepare (*p, rate, 512, type);

            const auto frames = (int) (rate * 0.3);
            const auto in = sine (frames, 997.0, rate, 1.0f);
            const auto out = run (*p, in, 512);

            // After the attack has settled, the output sits near the threshold, far below
            // the input's full scale.
            const auto settled = peak (out.left, frames / 2);
            EXPECT_LT (settled, 0.5f);
            EXPECT_GT (settled, 0.1f);
        }
    }
}

TEST (LimiterProcessing, LimiterTwoAndTheSafetyLimiterActOnlyWhenEnabled)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        bool reduces;
    };
    const Case cases[] = {
        { "limiter 2 off", { { "thresholdSimpleLimiter2Slot1", -12.0f } }, false },
        { "limiter 2 on", { { "thresholdSimpleLimiter2Slot1", -12.0f }, { "enabledSimpleLimiter2Slot1", 1.0f } }, true },
        { "safety off", { { "safety_knee", 12.0f } }, false },
        { "safety on", { { "safety_knee", 12.0f }, { "safety_enabled", 1.0f } }, true },
    };

    const auto in = sine (24000, 441.0, 48000.0, 0.8f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = prepared (48000.0, 512, 0);
        for (const auto& [id, value] : c.settings)
            setPlain (*p, id, value);
        const auto out = run (*p, in, 512);
        const auto settled = peak (out.left, 12000);
        const auto unlimited = 0.8f * headroom();
        if (c.reduces)
            EXPECT_LT (settled, unlimited * 0.95f);
        else
            EXPECT_NEAR (settled, unlimited, 1.0e-3f);
    }
}

TEST (LimiterProcessing, BypassOutputIsTheInputDelayedByTheReportedLatency)
{
    for (const bool hostBypass : { false, true })
    {
        auto p = prepared (48000.0, 128, 0);
        setPlain (*p, "output", 6.0f);
        if (! hostBypass)
            setPlain (*p, "bypass", 1.0f);
        const auto latency = p->getReportedLatencySamples();
        const auto in = noise (1000, 1.5f);
        const auto out = run (*p, in, 128, hostBypass);
        for (int i = 0; i < in.size(); ++i)
        {
            const auto expected = i >= latency ? in.left[(size_t) (i - latency)] : 0.0f;
            ASSERT_EQ (out.left[(size_t) i], expected) << (hostBypass ? "host bypass" : "bypass parameter") << " frame " << i;
        }
    }
}

TEST (LimiterProcessing, BypassOffCrossfadesFromDryToProcessedAtTheGivenFrames)
{
    auto p = prepared (48000.0, 500, 0);
    setPlain (*p, "output", 6.0f); // processed = dry × 2 × headroom below the threshold
    setPlain (*p, "bypass", 1.0f);
    const auto dc = Signal { std::vector<float> (6000, 0.25f), std::vector<float> (6000, 0.25f) };
    run (*p, { std::vector<float> (2000, 0.25f), std::vector<float> (2000, 0.25f) }, 500);

    setPlain (*p, "bypass", 0.0f);
    const auto out = run (*p, dc, 500);
    const auto dry = 0.25f;
    const auto wet = 0.25f * headroom() * std::pow (10.0f, 6.0f / 20.0f);
    const auto mix = [&] (int j)
    {
        const auto m = j < 960 ? 0.0f : std::clamp ((float) (j - 960 + 1) / 2400.0f, 0.0f, 1.0f);
        return (wet - dry) * m + dry;
    };

    EXPECT_FLOAT_EQ (out.left[0], dry);
    EXPECT_FLOAT_EQ (out.left[959], dry);
    EXPECT_NEAR (out.left[960], dry + (wet - dry) / 2400.0f, 1.0e-6f);
    EXPECT_NEAR (out.left[2000], mix (2000), 1.0e-6f);
    EXPECT_LT (out.left[3358], wet);
    EXPECT_FLOAT_EQ (out.left[3359], wet);
    EXPECT_FLOAT_EQ (out.left[5000], wet);
}

TEST (LimiterProcessing, BlockLargerThanAnnouncedMatchesTheSameAudioInAnnouncedBlocks)
{
    auto a = prepared (48000.0, 256, 2);
    auto b = prepared (48000.0, 256, 2);
    setPlain (*a, "threshold", -10.0f);
    setPlain (*b, "threshold", -10.0f);

    const auto in = noise (5000, 0.9f);
    const auto big = run (*a, in, 1000);
    const auto small = run (*b, in, 250);
    for (int i = 0; i < in.size(); ++i)
        ASSERT_FLOAT_EQ (big.left[(size_t) i], small.left[(size_t) i]) << "frame " << i;
}

// Guards against a NaN from an earlier plug-in poisoning the filters and envelopes for good.
TEST (LimiterProcessing, NonFiniteInputDoesNotPoisonTheEngine)
{
    for (int type = 0; type < 4; ++type)
    {
        for (const bool multiband : { false, true })
        {
            SCOPED_TRACE (juce::String (typeNames[type]) + (multiband ? " multiband" : " full band"));
            auto p = prepared (48000.0, 256, type);
            setPlain (*p, "threshold", -12.0f);
            setPlain (*p, "tone", multiband ? 1.0f : 0.0f);
            setPlain (*p, "safety_enabled", 1.0f);
            setPlain (*p, "outputLevelingEnabled", 1.0f);

            auto in = sine (24000, 997.0, 48000.0, 1.0f);
            for (int i = 5000; i < 5100; ++i)
            {
                in.left[(size_t) i] = std::numeric_limits<float>::quiet_NaN();
                in.right[(size_t) i] = i % 2 == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
            }
            const auto out = run (*p, in, 256);
            for (int i = 0; i < in.size(); ++i)
                ASSERT_TRUE (std::isfinite (out.left[(size_t) i]) && std::isfinite (out.right[(size_t) i])) << "frame " << i;

            // Still passing audio afterwards, and the full-band passes still limit (the
            // multiband thresholds at drive 0 lie above full scale for most types).
            EXPECT_GT (peak (out.left, 20000), 0.05f);
            if (! multiband)
                EXPECT_LT (peak (out.left, 20000), 0.5f);
        }
    }
}

// Guards against a finite but absurd sample (a broken plug-in before this one writing the
// largest float) overflowing a detector level to infinity: STANDARD's envelope stayed infinite
// and that channel went unlimited, 6 dB over the threshold, until the next reset.
TEST (LimiterProcessing, AnAbsurdlyLargeSampleLeavesEveryStageLimitingAsBefore)
{
    const auto huge = std::numeric_limits<float>::max();
    for (int type = 0; type < 4; ++type)
    {
        for (const bool limiterTwo : { false, true })
        {
            SCOPED_TRACE (juce::String (typeNames[type]) + (limiterTwo ? " as limiter 2" : " as limiter 1"));
            // As limiter 2 the type works behind a SIMPLE limiter 1 set to hold nothing back.
            auto p = prepared (48000.0, 256, limiterTwo ? 1 : type);
            const char* thresholdIds[] = { "thresholdLimiter2Slot1", "thresholdSimpleLimiter2Slot1", "standardThresholdL2S1",
                "enhancedThresholdL2S1" };
            setPlain (*p, "threshold", limiterTwo ? 0.0f : -12.0f);
            if (limiterTwo)
            {
                setPlain (*p, "enabledSimpleLimiter2Slot1", 1.0f);
                setPlain (*p, "typeLimiter2Slot1", (float) type);
                setPlain (*p, "kneeWidthSimpleLimiter2Slot1", 0.0f);
                setPlain (*p, thresholdIds[type], -12.0f);
            }

            auto in = sine (96000, 997.0, 48000.0, 1.0f);
            in.left[30001] = -huge;
            in.right[30000] = huge;
            const auto out = run (*p, in, 256);
            for (int i = 0; i < in.size(); ++i)
                ASSERT_TRUE (std::isfinite (out.left[(size_t) i]) && std::isfinite (out.right[(size_t) i])) << "frame " << i;

            // Both sides hold the level they held before the sample, once it has been released.
            for (const auto* side : { &out.left, &out.right })
            {
                const auto before = peak (*side, 20000, 30000);
                const auto after = peak (*side, 86000);
                EXPECT_GT (before, 0.05f);
                EXPECT_NEAR (after, before, 0.02f * before);
            }
        }
    }
}

// A validator's sweep, driven as hosts drive a plug-in: every rate with the usual block sizes,
// empty and one-frame blocks between the announced ones. The output stays clean (finite, no
// subnormals), limited and audible, and every announced block is one engine pass however
// small the block before it was.
TEST (LimiterProcessing, ValidatorSweepOfRatesAndBlockSizesGivesCleanOutput)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    setPlain (*p, "threshold", -6.0f);
    const auto& passes = p->getBlockFigures().processedBlockCount;
    juce::MidiBuffer midi;
    // Limited to the threshold after the output headroom, within 0.2 dB of overshoot.
    const auto ceiling = std::pow (10.0f, (-6.0f + 0.2f) / 20.0f) * headroom();
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
    const int blocks[] = { 1, 250, 512, 4096 };
    for (int r = 0; r < 4; ++r)
    {
        for (int b = 0; b < 4; ++b)
        {
            const auto rate = rates[r];
            const auto block = blocks[b];
            const auto type = (r + b) % 4; // every type meets every rate and every block size
            SCOPED_TRACE (juce::String (typeNames[type]) + " at " + juce::String (rate) + " Hz, block " + juce::String (block));
            reprepare (*p, rate, block, type);
            const auto in = noise (std::max (block * 8, (int) (rate * 0.2)), 2.0f, block);
            Signal out { std::vector<float> (in.left.size()), std::vector<float> (in.right.size()) };
            juce::AudioBuffer<float> buffer;
            buffer.setSize (2, block);

            int start = 0, index = 0;
            while (start < in.size())
            {
                // Every third block is an empty one and a single frame before the announced size.
                const auto sizes = { 0, 1, block };
                for (const auto size : sizes)
                {
                    if (index % 3 != 0 && size != block)
                        continue;
                    const auto n = std::min (size, in.size() - start);
                    buffer.setSize (2, n, false, false, true);
                    buffer.copyFrom (0, 0, in.left.data() + start, n);
                    buffer.copyFrom (1, 0, in.right.data() + start, n);
                    const auto before = passes.load();
                    p->processBlock (buffer, midi);
                    ASSERT_EQ (passes.load() - before, n > 0 ? 1u : 0u) << "a block of " << n << " after block " << index;
                    std::copy_n (buffer.getReadPointer (0), n, out.left.begin() + start);
                    std::copy_n (buffer.getReadPointer (1), n, out.right.begin() + start);
                    start += n;
                }
                ++index;
            }

            for (const auto* channel : { &out.left, &out.right })
                for (const auto v : *channel)
                    ASSERT_TRUE (std::isfinite (v) && (v == 0.0f || std::abs (v) >= std::numeric_limits<float>::min()));

            const auto half = in.size() / 2;
            double sum = 0.0;
            for (int i = half; i < in.size(); ++i)
                sum += out.left[(size_t) i] * out.left[(size_t) i];
            const auto rms = std::sqrt (sum / (in.size() - half));
            EXPECT_LT (std::max (peak (out.left, half), peak (out.right, half)), ceiling);
            EXPECT_GT (rms, 0.2);
        }
    }
}

TEST (LimiterProcessing, OnlyStereoInAndStereoOutLayoutsAreAccepted)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p->checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (LimiterProcessing, SilenceDetectorCapturesTheFirstSilentBlockAfterAudioOnce)
{
    auto p = prepared (48000.0, 100, 0);
    run (*p, noise (300, 0.5f), 100);
    setPlain (*p, "output", -20.0f);
    setPlain (*p, "limiter_bypass", 1.0f);
    // Input at 0.02, output 0.002: not silent.
    run (*p, { std::vector<float> (100, 0.02f), std::vector<float> (100, 0.02f) }, 100);
    EXPECT_FALSE (p->getBlockFigures().silenceEventCaptured.load());

    // Exactly 1e-4 out is not silent; below it is.
    setPlain (*p, "output", 0.0f);
    run (*p, { std::vector<float> (100, 1.0e-4f), std::vector<float> (100, 1.0e-4f) }, 100);
    EXPECT_EQ (p->getBlockFigures().silentBlockRun.load(), 0);

    // A reset clears the audio in flight: the short blocks after it leave silent while the
    // sound they come from (one latency back) was there. The plan below needs a lookahead of 32
    // to 50 samples, so the limiter runs (its bypass passes the input straight through).
    setPlain (*p, "limiter_bypass", 0.0f);
    const auto latency = p->getReportedLatencySamples();
    ASSERT_GE (latency, 32);
    ASSERT_LE (latency, 50);
    const auto level = [] (int frames, float value)
    { return Signal { std::vector<float> ((size_t) frames, value), std::vector<float> ((size_t) frames, value) }; };
    run (*p, level (100, 0.05f), 100); // block 6: sounding
    const auto& f = p->getBlockFigures();
    EXPECT_FALSE (f.silenceEventCaptured.load());
    p->getResetRequest().raise (YSRALimiterAudioProcessor::Minimal);
    run (*p, level (16, 0.05f), 16); // block 7: the cleared audio comes out
    run (*p, level (16, 0.05f), 16); // block 8: still the cleared audio
    EXPECT_TRUE (f.silenceEventCaptured.load());
    EXPECT_FLOAT_EQ (f.silenceEventInputPeak.load(), 0.05f);
    EXPECT_EQ (f.silenceEventBlock.load(), 7u);
    EXPECT_EQ (f.silentBlockRun.load(), 2);

    // The sound comes out again: the run ends. A second gap is counted but not captured again.
    run (*p, level (100, 0.9f), 100);
    EXPECT_EQ (f.silentBlockRun.load(), 0);
    p->getResetRequest().raise (YSRALimiterAudioProcessor::Minimal);
    run (*p, level (16, 0.9f), 16);
    EXPECT_EQ (f.silentBlockRun.load(), 1);
    EXPECT_EQ (f.silenceEventBlock.load(), 7u);
    EXPECT_FLOAT_EQ (f.silenceEventInputPeak.load(), 0.05f);
    EXPECT_EQ (f.silentBlockTotal.load(), 3);
}

// Guards against the silence detector taking the lookahead delay for a dropout: gated material
// (a tone cut by gaps of digital silence one to three blocks long) leaves one latency late, so a
// block whose sound had just ended came out silent while the next burst was already going in,
// and was captured as a glitch. The output is held against the input it comes from; a real gap
// (a reset clearing the audio in flight) is still captured.
TEST (LimiterProcessing, SilenceDetectorTakesNoGatedSoundForADropout)
{
    for (const int block : { 8, 64, 512 })
        for (int type = 0; type < 4; ++type)
        {
            SCOPED_TRACE ("type " + juce::String (type) + ", blocks of " + juce::String (block));
            auto p = prepared (48000.0, block, type);
            const auto& f = p->getBlockFigures();

            // Bursts of 2.5 blocks, gaps from one to three blocks and a few frames, so that
            // bursts start at every place in a block.
            auto gated = sine (40 * block, 440.0, 48000.0, 0.5f);
            for (int i = 0, burst = 0; i < gated.size(); ++burst)
            {
                i += block * 5 / 2;
                const auto gap = block * (1 + burst % 3) + (burst * 7) % block;
                for (int k = i; k < std::min (i + gap, gated.size()); ++k)
                    gated.left[(size_t) k] = gated.right[(size_t) k] = 0.0f;
                i += gap;
            }
            run (*p, gated, block);
            EXPECT_FALSE (f.silenceEventCaptured.load()) << "block " << f.silenceEventBlock.load();
            EXPECT_GT (f.silentBlockTotal.load(), 0) << "the gaps came out";

            // The audio in flight cleared: a block leaves silent though its sound went in.
            const auto level = [] (int frames)
            { return Signal { std::vector<float> ((size_t) frames, 0.5f), std::vector<float> ((size_t) frames, 0.5f) }; };
            run (*p, level (std::max (20 * block, 400)), block);
            ASSERT_EQ (f.silentBlockRun.load(), 0);
            p->getResetRequest().raise (YSRALimiterAudioProcessor::Minimal);
            run (*p, level (4), 4);
            EXPECT_TRUE (f.silenceEventCaptured.load());
            EXPECT_FLOAT_EQ (f.silenceEventInputPeak.load(), 0.5f);
        }
}

TEST (LimiterProcessing, BypassSwitchedOnInsideTheCrossfadeRestartsItFromTheDrySide)
{
    auto p = prepared (48000.0, 500, 0);
    setPlain (*p, "output", 6.0f);
    const auto wet = 0.25f * headroom() * std::pow (10.0f, 6.0f / 20.0f);
    const Signal dc { std::vector<float> (2000, 0.25f), std::vector<float> (2000, 0.25f) };

    setPlain (*p, "bypass", 1.0f);
    run (*p, dc, 500);
    setPlain (*p, "bypass", 0.0f);
    auto out = run (*p, dc, 500); // 2000 frames into the crossfade: partly wet
    EXPECT_GT (out.left[1999], 0.25f);
    EXPECT_LT (out.left[1999], wet);

    setPlain (*p, "bypass", 1.0f);
    out = run (*p, { std::vector<float> (500, 0.25f), std::vector<float> (500, 0.25f) }, 500);
    EXPECT_FLOAT_EQ (out.left[499], 0.25f);

    setPlain (*p, "bypass", 0.0f);
    out = run (*p, dc, 500);
    EXPECT_FLOAT_EQ (out.left[959], 0.25f); // dry again for the first 20 ms
    EXPECT_GT (out.left[1999], 0.25f);
}

TEST (LimiterProcessing, ATypeChangeReportsTheNewLatencyAndTheAudioFollowsIt)
{
    auto p = prepared (48000.0, 256, 0);
    ASSERT_EQ (p->getReportedLatencySamples(), 33);

    setPlain (*p, "typeLimiter1Slot1", 1.0f); // SIMPLE: 0.3 ms
    run (*p, noise (256, 0.1f), 256);
    EXPECT_EQ (p->getTargetLatencySamples(), 14);
    EXPECT_TRUE (TestHelpers::pumpMessagesUntil ([&p]
        { return p->getReportedLatencySamples() == 14; }));

    // An impulse comes out exactly 14 samples late, under the threshold only scaled by the headroom.
    Signal impulse { std::vector<float> (256, 0.0f), std::vector<float> (256, 0.0f) };
    impulse.left[10] = 0.5f;
    const auto out = run (*p, impulse, 256);
    EXPECT_NEAR (out.left[24], 0.5f * headroom(), 1.0e-6f);
    EXPECT_NEAR (peak (out.left), 0.5f * headroom(), 1.0e-6f);
}

// Guards against a zero-length or one-frame host block shrinking the size later blocks are cut
// to: after it, every block came out silent, or was run one frame at a time.
TEST (LimiterProcessing, ZeroAndOneFrameBlocksLeaveLaterBlocksWholeAndLimited)
{
    for (const bool hostBypassed : { false, true })
    {
        SCOPED_TRACE (hostBypassed ? "host bypass" : "processing");
        auto p = prepared (48000.0, 512, 2);
        setPlain (*p, "threshold", -12.0f);
        const auto loud = sine (512 * 8, 997.0, 48000.0, 1.0f);
        run (*p, loud, 512, hostBypassed);

        const auto& blocks = p->getBlockFigures().processedBlockCount;
        juce::MidiBuffer midi;
        for (const int odd : { 0, 1, 0, 3 })
        {
            SCOPED_TRACE ("after a block of " + juce::String (odd));
            juce::AudioBuffer<float> small (2, odd);
            small.clear();
            if (hostBypassed)
                p->processBlockBypassed (small, midi);
            else
                p->processBlock (small, midi);

            // One engine pass for the whole announced block, as before the small one.
            const auto before = blocks.load();
            const auto out = run (*p, loud, 512, hostBypassed);
            if (! hostBypassed)
                EXPECT_EQ (blocks.load() - before, 8u);

            const auto level = peak (out.left);
            if (hostBypassed)
                EXPECT_NEAR (level, 1.0f, 1.0e-3f);
            else
            {
                EXPECT_GT (level, 0.15f);
                EXPECT_LT (level, 0.3f);
            }
        }
    }
}

// Guards against limiter 2 in multiband being fed the undriven, undelayed input: with +12 dB
// of drive the output peaked at -0.4 dBFS over a limiter 2 set to -12 dBFS.
TEST (LimiterProcessing, LimiterTwoHoldsItsThresholdWithDriveInFullBandAndMultiband)
{
    const char* thresholdIds[] = { "thresholdLimiter2Slot1", "thresholdSimpleLimiter2Slot1", "standardThresholdL2S1",
        "enhancedThresholdL2S1" };
    const auto ceiling = std::pow (10.0f, -12.0f / 20.0f) * headroom() * std::pow (10.0f, 0.5f / 20.0f);
    const auto in = sine (48000, 997.0, 48000.0, 1.0f);

    for (int type2 = 0; type2 < 4; ++type2)
    {
        for (const bool multiband : { false, true })
        {
            SCOPED_TRACE (juce::String (typeNames[type2]) + (multiband ? " limiter 2 after multiband" : " limiter 2 after full band"));
            auto p = prepared (48000.0, 512, 0);
            setPlain (*p, "tone", multiband ? 1.0f : 0.0f);
            setPlain (*p, "drive", 12.0f);
            setPlain (*p, "enabledSimpleLimiter2Slot1", 1.0f);
            setPlain (*p, "typeLimiter2Slot1", (float) type2);
            setPlain (*p, "kneeWidthSimpleLimiter2Slot1", 0.0f);
            setPlain (*p, thresholdIds[type2], -12.0f);
            const auto out = run (*p, in, 512);
            const auto settled = std::max (peak (out.left, 24000), peak (out.right, 24000));
            EXPECT_LT (settled, ceiling);
            EXPECT_GT (settled, 0.5f * ceiling);
        }
    }
}

// Guards against the audio thread's settings copy missing a change: the copy is taken again
// only when the settings changed, and a change between two blocks must reach the very next one.
TEST (LimiterProcessing, AChangeBetweenTwoBlocksReachesTheVeryNextBlock)
{
    for (const int block : { 1, 16, 512 })
    {
        SCOPED_TRACE (block);
        auto p = prepared (48000.0, block, 0);
        // With the limiters bypassed the output is the input, one reported latency later, times
        // the output gain of the block it leaves in.
        setPlain (*p, "limiter_bypass", 1.0f);
        const auto latency = p->getLatencySamples();
        const auto in = noise (block * 40, 0.5f);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        const float gainsDb[] = { 0.0f, -6.0f, -6.0f, 3.5f, -12.0f, 0.0f };
        for (int b = 0; b < 40; ++b)
        {
            const auto db = gainsDb[b % 6];
            if (b % 6 == 0 || gainsDb[(b - 1) % 6] != db)
                setPlain (*p, "output", db);
            buffer.copyFrom (0, 0, in.left.data() + b * block, block);
            buffer.copyFrom (1, 0, in.right.data() + b * block, block);
            p->processBlock (buffer, midi);
            const auto gain = std::pow (10.0f, db / 20.0f);
            for (int i = 0; i < block; ++i)
            {
                const auto frame = b * block + i - latency;
                const auto expected = frame >= 0 ? in.left[(size_t) frame] * gain : 0.0f;
                ASSERT_NEAR (buffer.getSample (0, i), expected, 1.0e-6f) << "block " << b << " frame " << i;
            }
        }
    }
}

// Guards against the limiter chain reusing what it worked out from an earlier block's
// settings: with the limiters running below their threshold, each output sample is the delayed
// input times the input and drive gains that input arrived with and the output gain of the
// block it leaves in, from the very next block on.
TEST (LimiterProcessing, AGainChangeBetweenTwoBlocksReachesTheLimitedOutputOnTheVeryNextBlock)
{
    struct Step
    {
        float inputDb, driveDb, outputDb;
    };
    const Step steps[] = { { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, -6.0f }, { -6.0f, 0.0f, -6.0f }, { -6.0f, 0.0f, -6.0f },
        { 3.0f, 0.0f, 0.0f }, { 0.0f, 2.0f, 0.0f }, { -3.0f, 2.0f, 3.5f } };
    constexpr int numSteps = (int) std::size (steps);

    for (const int block : { 1, 16, 512 })
    {
        SCOPED_TRACE (block);
        auto p = prepared (48000.0, block, 0);
        const auto latency = p->getReportedLatencySamples();
        const auto blocks = std::max (numSteps * 3, (latency / block + 2) * 2 + numSteps * 2);
        const auto in = noise (block * blocks, 0.25f);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            // Only what moved is set: the blocks between changes run on unchanged settings.
            const auto& step = steps[b % numSteps];
            const auto& last = steps[(b + numSteps - 1) % numSteps];
            if (b == 0 || step.inputDb != last.inputDb)
                setPlain (*p, "input", step.inputDb);
            if (b == 0 || step.driveDb != last.driveDb)
                setPlain (*p, "drive", step.driveDb);
            if (b == 0 || step.outputDb != last.outputDb)
                setPlain (*p, "output", step.outputDb);
            buffer.copyFrom (0, 0, in.left.data() + b * block, block);
            buffer.copyFrom (1, 0, in.right.data() + b * block, block);
            p->processBlock (buffer, midi);

            for (int i = 0; i < block; ++i)
            {
                const auto frame = b * block + i - latency;
                const auto& arrived = steps[(size_t) (std::max (0, frame) / block % numSteps)];
                const auto gain = headroom() * std::pow (10.0f, (arrived.inputDb + arrived.driveDb + step.outputDb) / 20.0f);
                const auto expected = frame >= 0 ? in.left[(size_t) frame] * gain : 0.0f;
                ASSERT_NEAR (buffer.getSample (0, i), expected, 2.0e-6f) << "block " << b << " frame " << i;
            }
        }
    }
}

// Guards against the block peaks missing a frame or taking a non-finite sample: each block's
// input and output peaks are its largest magnitude once non-finite samples are silenced and
// absurd ones held to the largest input, whatever the block's length and wherever the peak sits.
TEST (LimiterProcessing, BlockPeaksAreTheLargestFiniteMagnitudeOfEveryFrame)
{
    constexpr float largestInput = 1.0e6f;
    const float peaks[] = { -0.7f, 0.9f, -2.0e7f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity() };
    juce::Random rng (11);
    for (const int block : { 1, 3, 4, 7, 16, 17, 63, 64, 100 })
    {
        SCOPED_TRACE (block);
        auto p = prepared (48000.0, block, 0);
        // With the limiters bypassed the output is the cleaned input one reported latency later,
        // so both peaks are known.
        setPlain (*p, "limiter_bypass", 1.0f);
        const auto latency = p->getLatencySamples();
        std::vector<float> cleaned; // the magnitudes that went in, frame by frame (both channels' largest)
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        auto round = 0;
        for (int position = 0; position < block; ++position)
        {
            for (int channel = 0; channel < 2; ++channel, ++round)
            {
                float expected = 0.0f;
                const auto start = cleaned.size();
                cleaned.resize (start + (size_t) block, 0.0f);
                for (int c = 0; c < 2; ++c)
                {
                    for (int i = 0; i < block; ++i)
                    {
                        auto x = (rng.nextFloat() - 0.5f) * 0.2f;
                        if (c == channel && i == position)
                            x = peaks[round % (int) std::size (peaks)];
                        buffer.setSample (c, i, x);
                        if (std::isfinite (x))
                        {
                            const auto m = std::min (std::abs (x), largestInput);
                            expected = std::max (expected, m);
                            cleaned[start + (size_t) i] = std::max (cleaned[start + (size_t) i], m);
                        }
                    }
                }
                float expectedOut = 0.0f;
                for (int i = 0; i < block; ++i)
                    if (const auto frame = (int) start + i - latency; frame >= 0)
                        expectedOut = std::max (expectedOut, cleaned[(size_t) frame]);
                p->processBlock (buffer, midi);
                const auto& figures = p->getBlockFigures();
                ASSERT_EQ (figures.inputPeak.load(), expected) << "peak at " << position << " of channel " << channel;
                ASSERT_EQ (figures.outputPeak.load(), expectedOut) << "peak at " << position << " of channel " << channel;
            }
        }
    }
}

// Guards the work copy's clamp: with the limiters bypassed the output is the cleaned input one
// reported latency later, bit for bit. Samples exactly at the largest input magnitude and one
// step either side of it, −0, subnormals, NaN and infinities, at every place of blocks of one
// to nine frames and of a long one, with denormals flushed by the host's own mode or not.
TEST (LimiterProcessing, TheWorkCopysClampIsExactAtTheLargestInputAndKeepsSmallSamplesBitForBit)
{
    constexpr float largestInput = 1.0e6f;
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    // What each sample should come out as.
    const std::pair<float, float> cases[] = { { largestInput, largestInput }, { -largestInput, -largestInput },
        { std::nextafter (largestInput, 2.0f * largestInput), largestInput },
        { -std::nextafter (largestInput, 2.0f * largestInput), -largestInput },
        { std::nextafter (largestInput, 0.0f), std::nextafter (largestInput, 0.0f) }, { -0.0f, -0.0f }, { 1.0e-40f, 1.0e-40f },
        { -1.0e-45f, -1.0e-45f }, { nan, 0.0f }, { -nan, 0.0f }, { inf, 0.0f }, { -inf, 0.0f },
        { std::numeric_limits<float>::max(), largestInput }, { 0.25f, 0.25f } };
    const auto bits = [] (float x)
    {
        uint32_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b;
    };
    const auto mode = _mm_getcsr();
    for (const bool flushing : { false, true })
        for (const int block : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 37 })
        {
            SCOPED_TRACE (std::string (flushing ? "flushing, " : "") + "block " + std::to_string (block));
            _mm_setcsr (flushing ? (mode | 0x8040) : (mode & ~0x8040u));
            auto p = prepared (48000.0, block, 0);
            setPlain (*p, "limiter_bypass", 1.0f);
            const auto latency = p->getLatencySamples();
            std::vector<float> expected[2];
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            int frame = 0;
            // Every case at every place of a block, the other channel a plain sample beside it,
            // then enough quiet blocks to play them all out.
            const auto rounds = (int) std::size (cases) * block + latency / block + 2;
            for (int round = 0; round < rounds; ++round)
            {
                const auto k = round / block, place = round % block;
                float inPeak = 0.0f;
                for (int i = 0; i < block; ++i, ++frame)
                    for (int c = 0; c < 2; ++c)
                    {
                        auto in = c == 0 ? 0.5f : -0.125f, out = in;
                        if (k < (int) std::size (cases) && i == place && c == (k % 2))
                            std::tie (in, out) = cases[(size_t) k];
                        buffer.setSample (c, i, in);
                        expected[c].push_back (out);
                        inPeak = std::max (inPeak, std::abs (out));
                    }
                p->processBlock (buffer, midi);
                const auto& figures = p->getBlockFigures();
                ASSERT_EQ (bits (figures.inputPeak.load()), bits (inPeak)) << "round " << round;
                float outPeak = 0.0f;
                for (int i = 0; i < block; ++i)
                    for (int c = 0; c < 2; ++c)
                    {
                        const auto at = frame - block + i - latency;
                        const auto want = at >= 0 ? expected[c][(size_t) at] : 0.0f;
                        ASSERT_EQ (bits (buffer.getSample (c, i)), bits (want))
                            << "round " << round << " frame " << i << " channel " << c << ": " << buffer.getSample (c, i) << " against " << want;
                        outPeak = std::max (outPeak, std::abs (want));
                    }
                ASSERT_EQ (bits (figures.outputPeak.load()), bits (outPeak)) << "round " << round;
            }
            _mm_setcsr (mode);
        }
}
