/*
 * Checks what a host sees of the processor: its fixed answers and buses, the properties of its
 * first state, the latency it reports and the audio it returns. Each test builds its own
 * processor, and the latency and delay tests set parameters first, then prepare, then read the
 * result. Latency exists as three figures: the displayed one changes with the prepare itself,
 * while the reported one and JUCE's own change on the message thread. The delay test takes the
 * reported figure as the offset between input and output.
 */
#include "support/ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace TestHelpers;

TEST (ProcessorHost, AnswersTheHost)
{
    auto p = makeProcessor();
    EXPECT_EQ (p->getName(), "Korvane Limiter");
    EXPECT_DOUBLE_EQ (p->getTailLengthSeconds(), 0.02);
    EXPECT_FALSE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_FALSE (p->isMidiEffect());
    EXPECT_TRUE (p->hasEditor());
    EXPECT_EQ (p->getNumPrograms(), 1);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    // The list has one program, so an index outside it must leave the current program at 0.
    p->setCurrentProgram (5);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_TRUE (p->getProgramName (0).isEmpty());

    ASSERT_EQ (p->getBusCount (true), 1);
    ASSERT_EQ (p->getBusCount (false), 1);
    EXPECT_EQ (p->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p->getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p->getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p->getParameters().state.getType().toString(), "Parameters");
}

TEST (ProcessorHost, EditorIsNewOnEveryCall)
{
    auto p = makeProcessor();
    // The caller owns each editor. Both are held at the same time, so a freed address cannot be
    // handed out again and blur the comparison; being declared after the processor, they are also
    // destroyed before it.
    std::unique_ptr<juce::AudioProcessorEditor> a (p->createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> b (p->createEditor());
    ASSERT_NE (a, nullptr);
    EXPECT_NE (a.get(), b.get());
}

TEST (ProcessorHost, InitialStatePropertiesHaveTheirTypesAndValues)
{
    auto p = makeProcessor();
    const auto state = p->getParameters().state;

    // A cast of a juce::var converts between types and so tests the value alone. Where the stored
    // type matters, the test asks for it with isInt64, isString, isBool or isDouble.
    EXPECT_TRUE (state["profile_sync_last_attempt_ms"].isInt64());
    EXPECT_EQ ((juce::int64) state["profile_sync_last_success_ms"], 0);
    EXPECT_TRUE (state["profile_sync_last_error"].isString());
    EXPECT_TRUE (state["cloud_sync_mode"].isBool());
    EXPECT_TRUE ((bool) state["cloud_sync_mode"]);
    EXPECT_EQ ((int) state["mood_macro_override"], 1);
    EXPECT_EQ (state["graph_layout_defaults_revision"].toString(), "2026-09-30-split-column-width-600-v1");
    EXPECT_EQ (state["background_default_revision"].toString(), "2026-10-default-background-v1");
    EXPECT_EQ ((int) state["theme_auto_mode"], 0);
    EXPECT_EQ ((int) state["aiAgentMode"], 0);
    EXPECT_EQ ((int) state["player_playlist_index"], -1);
    EXPECT_TRUE (state["player_position_seconds"].isDouble());
    EXPECT_EQ ((int) state["player_selected_index"], -1);
    EXPECT_TRUE ((bool) state["player_panel_collapsed"]);
    // A missing property reads as a void var, which casts to false; the type check shows that a
    // real false was stored.
    EXPECT_TRUE (state["player_expanded"].isBool());
    EXPECT_FALSE ((bool) state["player_expanded"]);
}

TEST (ProcessorLatency, PrepareReportsTheLatencyAtEachRate)
{
    struct Case
    {
        double rate;
        float lookaheadMs;
        int expected;
    };
    // Samples are rate times milliseconds over 1000, rounded to the nearest, with a minimum of
    // one. 48000 at 0.68 ms gives 32.64 and so 33, which rules out truncation; 96000 gives 65.28
    // and so 65, which rules out rounding up. 44100 at 15 ms is the half case, 661.5 to 662, and
    // 0.001 ms gives 0.048, held at 1.
    const Case cases[] = { { 44100.0, 0.68f, 30 }, { 48000.0, 0.68f, 33 }, { 96000.0, 0.68f, 65 }, { 44100.0, 15.0f, 662 }, { 48000.0, 15.0f, 720 }, { 96000.0, 15.0f, 1440 }, { 48000.0, 0.001f, 1 } };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        setPlain (*p, "lookaheadLimiter1Slot1", c.lookaheadMs);
        p->prepareToPlay (c.rate, 512);
        EXPECT_EQ (p->getLatencySamples(), c.expected) << c.rate << " " << c.lookaheadMs;
        EXPECT_EQ (p->getReportedLatencySamples(), c.expected);
    }
}

TEST (ProcessorLatency, FollowsTheLimiterOneType)
{
    auto p = makeProcessor();
    // Set before the prepare, which works out the latency: 1.2 ms at 48000 is 57.6 samples, so 58,
    // where an untouched processor reports 33.
    setPlain (*p, "typeLimiter1Slot1", 2.0f); // STANDARD, 1.2 ms
    p->prepareToPlay (48000.0, 256);
    EXPECT_EQ (p->getLatencySamples(), 58);
}

TEST (ProcessorLatency, PrepareOffTheMessageThreadReportsAfterTheAsyncUpdate)
{
    auto p = makeProcessor();
    // Prepared on the message thread, the latency is reported before the call returns: 0.68 ms at
    // 44100 is 30 samples.
    p->prepareToPlay (44100.0, 512);
    ASSERT_EQ (p->getReportedLatencySamples(), 30);

    // The immediate join keeps the two prepares from overlapping and holds up this thread, so no
    // message can be dispatched before the checks below.
    std::thread ([&]
        { p->prepareToPlay (96000.0, 512); })
        .join();

    // Only the displayed figure has moved to the new rate; the pending flag marks the gap between
    // it and what the host was told.
    EXPECT_EQ (p->getDisplayedLatencySamples(), 65);
    EXPECT_EQ (p->getReportedLatencySamples(), 30); // the bypass path keeps the old value
    EXPECT_EQ (p->getLatencySamples(), 30);
    EXPECT_TRUE (p->isLatencyChangePending());

    // The poll runs on the message thread only: it reports once the loop runs, however late.
    EXPECT_TRUE (pumpMessagesUntil ([&p]
        { return p->getLatencySamples() == 65; }));
    EXPECT_EQ (p->getReportedLatencySamples(), 65);
    EXPECT_FALSE (p->isLatencyChangePending());
}

TEST (ProcessorLatency, NothingIsReportedBeforeAPositiveRate)
{
    auto p = makeProcessor();
    p->prepareToPlay (0.0, 512);
    EXPECT_EQ (p->getLatencySamples(), 0);
    // Applying by hand must not report anything either: without a positive rate there is no
    // latency, not even the one-sample minimum.
    p->applyPendingLatency();
    EXPECT_EQ (p->getReportedLatencySamples(), 0);
}

TEST (ProcessorLatency, SecondIdenticalPrepareTellsTheHostNothing)
{
    struct CountingListener : juce::AudioProcessorListener
    {
        int latencyChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // A processor change can concern parameters or programs too, so only those flagged as
            // latency changes are counted.
            if (details.latencyChanged)
                ++latencyChanges;
        }
    } listener;

    auto p = makeProcessor();
    p->addListener (&listener);
    p->prepareToPlay (48000.0, 512);
    p->prepareToPlay (48000.0, 512);
    // Notifications still queued are delivered before the count is read, so a late second one
    // would show. The single change is the step from 0 to 33 samples.
    pumpMessages();
    EXPECT_EQ (listener.latencyChanges, 1);
    p->removeListener (&listener);
}

TEST (ProcessorAudio, OutputIsTheInputDelayedByTheReportedLatency)
{
    // One frame and 64 frames make the 33-sample delay run across calls or within one, and 512 is
    // the usual block. All three divide the 2048 frames, so the copies never run past the input.
    for (const int blockSize : { 1, 64, 512 })
    {
        auto p = makeProcessor();
        p->prepareToPlay (48000.0, blockSize);
        const auto latency = p->getReportedLatencySamples();
        ASSERT_EQ (latency, 33);

        const int total = 2048;
        std::vector<float> left (total), right (total);
        // The fixed seed makes a failure repeatable, and separate values for left and right expose
        // swapped channels.
        juce::Random rng (7);
        for (int i = 0; i < total; ++i)
        {
            left[(size_t) i] = rng.nextFloat() * 2.0f - 1.0f;
            right[(size_t) i] = rng.nextFloat() * 2.0f - 1.0f;
        }

        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += blockSize)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            block.copyFrom (0, 0, left.data() + start, blockSize);
            block.copyFrom (1, 0, right.data() + start, blockSize);
            p->processBlock (block, midi);

            for (int i = 0; i < blockSize; ++i)
            {
                // The position in the whole stream, not in the block, since the delay carries over
                // between calls. With latency 33, frames 0 to 32 must be silent and frame 33 must
                // carry input frame 0.
                const auto n = start + i;
                const auto expectedL = n >= latency ? left[(size_t) (n - latency)] : 0.0f;
                const auto expectedR = n >= latency ? right[(size_t) (n - latency)] : 0.0f;
                // Below the threshold the limiter only applies its output headroom.
                const auto headroom = LimiterChain::outputHeadroomGain();
                ASSERT_NEAR (block.getSample (0, i), expectedL * headroom, 1.0e-6f) << "block " << blockSize << " frame " << n;
                ASSERT_NEAR (block.getSample (1, i), expectedR * headroom, 1.0e-6f) << "block " << blockSize << " frame " << n;
            }
        }
    }
}

TEST (ProcessorAudio, UnpreparedProcessorOutputsSilence)
{
    // Guards against unlimited, undelayed audio reaching the host before preparation.
    auto p = makeProcessor();
    // Filled with a loud constant, so that a call which merely left the buffer alone would fail
    // the exact comparison with zero.
    juce::AudioBuffer<float> block (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            block.setSample (ch, i, 0.9f);

    juce::MidiBuffer midi;
    p->processBlock (block, midi);
    EXPECT_EQ (block.getMagnitude (0, 64), 0.0f);
}
