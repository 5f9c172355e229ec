/*
 * Tests the feeds that carry each audio block to the displays, the loudness measurement and the
 * health monitor. A fixture builds the targets by hand, so a test can feed a block and then read
 * the rings, queues, meters and readouts directly. Display records are written only while a
 * display consumer is registered, though their sample counter always advances. Loudness takes one
 * of two roads, analysis workers or light meters, chosen by the settings when the input side is
 * fed; the output side of that block follows.
 */
#include "processor/ProcessorFeeds.h"

#include "analysis/VisualizationHub.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

/** The targets of one processor, built apart from it. */
struct FeedTargets
{
    std::unique_ptr<DisplayRings> rings = std::make_unique<DisplayRings>();
    MeterReadouts readouts;
    std::array<AnalysisWorker, 2> workers;
    std::array<LoudnessMeter, 2> meters;
    LoudnessReadings loudnessReadings;
    AudioHealthMonitor health;
    EngineSettings settings;
    std::atomic<float> driveOffsetDb { 0.0f };
    // Must stay below the members it refers to. Members are initialised in declaration order and
    // destroyed in reverse, so the targets exist before the feeds and outlive them.
    ProcessorFeeds feeds { ProcessorFeeds::Targets { *rings, readouts, workers, meters, loudnessReadings, health, settings,
        driveOffsetDb } };

    // An open display, as when the editor shows; the gate has a test of its own.
    explicit FeedTargets (bool displayed = true)
    {
        if (displayed)
            feeds.addDisplayConsumer();
        // With callerDrives the queued audio waits until the test calls process(), which lets
        // tests read the queue length right after feeding.
        for (auto& w : workers)
            w.prepare (rate, 512, AnalysisWorker::Threading::callerDrives);
        for (auto& m : meters)
            m.prepare (rate);
    }
};

/** A buffer whose channel c, frame i holds base + c + i / 1000. */
juce::AudioBuffer<float> ramp (int channels, int frames, float base)
{
    juce::AudioBuffer<float> b (channels, frames);
    // Neighbouring frames and the two channels all differ, so a swapped channel or a shifted frame
    // changes the value. With base 0.1, channel 1 at frame 40 holds 1.14.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b.setSample (c, i, base + (float) c + (float) i / 1000.0f);
    return b;
}

// Every channel gets the same samples and the phase starts at zero, so mono and stereo buffers of
// equal length and amplitude carry identical signals.
juce::AudioBuffer<float> sine (int channels, int frames, float amplitude)
{
    juce::AudioBuffer<float> b (channels, frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto v = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / rate);
        for (int c = 0; c < channels; ++c)
            b.setSample (c, i, v);
    }
    return b;
}
} // namespace

//==============================================================================
// What a block of each kind leaves in the rings: the meter and waveform records, the DSP-state
// record and the vectorscope pair of its first and last frame.
TEST (ProcessorFeeds, RecordContentsForStereoMonoAndBypassedBlocks)
{
    struct Case
    {
        const char* name;
        int channels;
        bool bypassed;
    };

    for (const auto& c : { Case { "stereo", 2, false }, Case { "mono", 1, false }, Case { "bypassed", 2, true } })
    {
        SCOPED_TRACE (c.name);
        FeedTargets t;
        t.driveOffsetDb.store (1.5f);
        auto& rings = *t.rings;
        // Starting away from zero tells a running sample index from one that merely counts within
        // the block.
        rings.displaySampleCounter.store (1000);

        constexpr int n = 64;
        const auto input = ramp (c.channels, n, 0.1f);
        const auto output = ramp (c.channels, n, -0.3f);
        auto trace = ramp (2, n, 0.5f);
        trace.applyGain (0.5f); // below 1 on both sides, left and right told apart

        // There is no bypass argument: handing the same buffer over as input and output is what
        // marks the block as bypassed.
        if (c.bypassed)
            t.feeds.feedBlock (input, input, trace, n, 1);
        else
            t.feeds.feedBlock (input, output, trace, n, 1);

        // The counts are asserted first, since the reads below ask for exactly n records.
        ASSERT_EQ (rings.meterFifo.getNumReady (0), n);
        ASSERT_EQ (rings.waveformFifo.getNumReady (0), n);
        ASSERT_EQ (rings.dspStateFifo.getNumReady (0), n);
        EXPECT_EQ (rings.displaySampleCounter.load(), 1000u + n);
        // A bypassed block still fills the meter, waveform and state rings but leaves these two
        // empty, which is why the pairs are read only for the other cases.
        EXPECT_EQ (rings.vectorscopeFifo.getNumReady (0), c.bypassed ? 0 : n);
        EXPECT_EQ (rings.polarLevelFifo.getNumReady (0), c.bypassed ? 0 : n);

        std::vector<MeterRecord> meters (n);
        std::vector<WaveformRecord> waves (n);
        std::vector<DspStateRecord> states (n);
        ASSERT_TRUE (rings.meterFifo.read (0, meters.data(), n));
        ASSERT_TRUE (rings.waveformFifo.read (0, waves.data(), n));
        ASSERT_TRUE (rings.dspStateFifo.read (0, states.data(), n));
        std::vector<StereoPair> pairs (c.bypassed ? 0 : n);
        if (! c.bypassed)
            ASSERT_TRUE (rings.vectorscopeFifo.read (0, pairs.data(), n));

        // A mono block repeats its only channel on the right side of each record.
        const auto right = c.channels > 1 ? 1 : 0;
        // The first and the last frame are enough to reveal a block written with an offset or cut
        // short.
        for (const int i : { 0, n - 1 })
        {
            SCOPED_TRACE (i);
            const auto& out = c.bypassed ? input : output;
            // A bypassed block reports unity gain although a trace below 1 was passed in.
            const auto gainL = c.bypassed ? 1.0f : trace.getSample (0, i);
            // For a mono block the right gain comes from the trace's left channel, even though the
            // trace itself has two channels.
            const auto gainR = c.bypassed ? 1.0f : trace.getSample (c.channels > 1 ? 1 : 0, i);

            const auto& m = meters[(size_t) i];
            EXPECT_EQ (m.inputLeft, input.getSample (0, i));
            EXPECT_EQ (m.inputRight, input.getSample (right, i));
            EXPECT_EQ (m.outputLeft, out.getSample (0, i));
            EXPECT_EQ (m.outputRight, out.getSample (right, i));
            EXPECT_EQ (m.gainLeft, gainL);
            EXPECT_EQ (m.gainRight, gainR);

            const auto& w = waves[(size_t) i];
            // The meter record has just been checked against the source buffers, so agreeing with
            // it is sufficient here.
            EXPECT_EQ (w.outputRight, m.outputRight);
            EXPECT_EQ (w.gainRight, m.gainRight);
            // Indexes continue from the counter's value before the block: the last of 64 frames
            // gets 1000 + 63 = 1063.
            EXPECT_EQ (w.sampleIndex, 1000u + (uint64_t) i);

            const auto& s = states[(size_t) i];
            EXPECT_EQ (s.sampleIndex, 1000u + (uint64_t) i);
            // The state code 1 given to feedBlock is kept for a processed block, while a bypassed
            // one records 3 instead. The stored drive offset of 1.5 dB is likewise recorded as 0
            // in bypass.
            EXPECT_EQ (s.stateCode, c.bypassed ? 3.0f : 1.0f);
            EXPECT_EQ (s.adaptiveDriveOffsetDb, c.bypassed ? 0.0f : 1.5f);

            if (! c.bypassed)
            {
                EXPECT_EQ (pairs[(size_t) i].left, output.getSample (0, i));
                EXPECT_EQ (pairs[(size_t) i].right, output.getSample (right, i));
            }
        }
    }
}

// Guards against reading past the end of a gain trace that is shorter than the block.
TEST (ProcessorFeeds, AShortGainTraceReadsAsUnityGain)
{
    FeedTargets t;
    const auto input = ramp (2, 32, 0.1f);
    const auto output = ramp (2, 32, 0.2f);
    juce::AudioBuffer<float> shortTrace (2, 8);
    // Zeros make any use of the trace visible as gain 0. Even frame 0, which the 8-frame trace
    // does cover, must read 1, so a trace that is too short is ignored as a whole.
    shortTrace.clear();

    t.feeds.feedBlock (input, output, shortTrace, 32, 3);

    std::vector<MeterRecord> records (32);
    ASSERT_TRUE (t.rings->meterFifo.read (0, records.data(), 32));
    EXPECT_EQ (records[0].gainLeft, 1.0f);
    EXPECT_EQ (records[31].gainRight, 1.0f);
}

TEST (ProcessorFeeds, InputPairsReachThePolarRingOfAPreparedHub)
{
    FeedTargets t;
    VisualizationHub hub;
    hub.setMeterSource (&t.rings->meterFifo);
    hub.prepare (rate);
    t.feeds.setHub (&hub);

    const auto input = ramp (2, 16, 0.1f);
    const auto output = ramp (2, 16, 0.2f);
    t.feeds.feedBlock (input, output, input, 16, 3);
    t.feeds.feedBlock (input, input, input, 16, 3);
    // Two blocks of 16 frames each. The second is bypassed and still counts, because the hub
    // receives the input pairs.
    EXPECT_EQ (hub.getPolarPushCount(), 32u);

    // Once detached the hub gets nothing more, so the count stays at 32 after a further block.
    t.feeds.setHub (nullptr);
    t.feeds.feedBlock (input, output, input, 16, 3);
    EXPECT_EQ (hub.getPolarPushCount(), 32u);
    hub.shutdown();
}

// With no display open nothing is written, but sample indexes keep counting so that a display
// opened later lines up; the count never goes below zero.
TEST (ProcessorFeeds, TheRingsAreWrittenOnlyWhileADisplayIsOpen)
{
    FeedTargets t (false);
    VisualizationHub hub;
    hub.setMeterSource (&t.rings->meterFifo);
    hub.prepare (rate);
    t.feeds.setHub (&hub);
    auto& rings = *t.rings;

    const auto input = ramp (2, 16, 0.1f);
    const auto output = ramp (2, 16, 0.2f);
    // One processed and one bypassed block, 32 frames in all, so both paths through feedBlock are
    // tried against the gate.
    auto feedBoth = [&]
    {
        t.feeds.feedBlock (input, output, input, 16, 1);
        t.feeds.feedBlock (input, input, input, 16, 1); // bypassed
    };

    feedBoth();
    EXPECT_FALSE (t.feeds.hasDisplayConsumer());
    EXPECT_EQ (rings.displaySampleCounter.load(), 32u);
    EXPECT_EQ (rings.meterFifo.getNumReady (0), 0);
    EXPECT_EQ (rings.waveformFifo.getNumReady (0), 0);
    EXPECT_EQ (rings.dspStateFifo.getNumReady (0), 0);
    EXPECT_EQ (rings.vectorscopeFifo.getNumReady (0), 0);
    EXPECT_EQ (hub.getPolarPushCount(), 0u);

    // Consumers are counted, not flagged: after two additions and one removal a display is still
    // open and the rings are written.
    t.feeds.addDisplayConsumer();
    t.feeds.addDisplayConsumer();
    t.feeds.removeDisplayConsumer();
    feedBoth();
    EXPECT_EQ (rings.meterFifo.getNumReady (0), 32);
    // Only the processed block of the pair reaches the vectorscope, hence 16 and not 32.
    EXPECT_EQ (rings.vectorscopeFifo.getNumReady (0), 16);
    EXPECT_EQ (hub.getPolarPushCount(), 32u);
    WaveformRecord first;
    ASSERT_TRUE (rings.waveformFifo.read (0, &first, 1));
    // The 32 frames fed while no display was open used up indexes 0 to 31, so the first record
    // written carries 32.
    EXPECT_EQ (first.sampleIndex, 32u);

    t.feeds.removeDisplayConsumer();
    // The count is already zero here. If it fell to -1, the following addition would only bring it
    // back to zero and the display would count as closed.
    t.feeds.removeDisplayConsumer(); // unmatched
    t.feeds.addDisplayConsumer();
    EXPECT_TRUE (t.feeds.hasDisplayConsumer());

    // The hub is declared after the fixture and so destroyed before it. Detaching first keeps the
    // feeds from holding a pointer to a hub that has shut down.
    t.feeds.setHub (nullptr);
    hub.shutdown();
}

//==============================================================================
TEST (ProcessorFeeds, TheLoudnessSwitchesPickTheRoadAndTheReadouts)
{
    constexpr int n = 24000; // 500 ms: a light meter fed this much reads the sine's level
    const auto block = sine (2, n, 0.5f);

    {
        SCOPED_TRACE ("both switches off: nothing is fed or written");
        FeedTargets t;
        // A value no measurement would leave here, so finding it again shows that the readout was
        // not overwritten.
        t.readouts.storeSide (0, 7.0f);
        t.feeds.feedInput (block, n);
        t.feeds.feedOutput (block, n);
        EXPECT_EQ (t.workers[0].getQueuedFloats(), 0);
        EXPECT_EQ (t.readouts.get (0), 7.0f);
        // An unfed light meter reads -100, which the later cases use to show that a meter was left
        // alone.
        EXPECT_EQ (t.meters[0].getReading(), -100.0f);
    }
    {
        SCOPED_TRACE ("loudness meter on: the workers, their figures in the readouts");
        FeedTargets t;
        t.settings.loudnessMeterEnabled.store (true);
        t.settings.inputLevelingEnabled.store (true); // the workers win
        t.feeds.feedInput (block, n);
        // A different length from the input's, so the two queue checks cannot pass with the sides
        // mixed up.
        t.feeds.feedOutput (block, 1000);
        // The queue counts floats, two per stereo frame: 24000 frames make 48000.
        EXPECT_EQ (t.workers[0].getQueuedFloats(), 2 * n);
        EXPECT_EQ (t.workers[1].getQueuedFloats(), 2 * 1000);
        EXPECT_EQ (t.meters[0].getReading(), -100.0f);

        // Six readouts per side, input first and output from index 6. The workers have queued
        // audio but not processed any, so these are their starting figures.
        const std::array<float, 12> started { -60, -60, -60, 0, -100, -100, -60, -60, -60, 0, -100, -100 };
        EXPECT_EQ (t.readouts.getAll(), started);
        EXPECT_EQ (t.loudnessReadings.output.integrated.load(), -60.0f);
    }
    {
        SCOPED_TRACE ("input leveling only: the light meters, one reading per side");
        FeedTargets t;
        t.settings.inputLevelingEnabled.store (true);
        // A quarter of the other amplitude: 20 * log10(4) = 12.04 dB, the difference expected
        // below.
        const auto quiet = sine (2, n, 0.125f);
        t.feeds.feedInput (block, n);
        t.feeds.feedOutput (quiet, n);
        EXPECT_EQ (t.workers[0].getQueuedFloats(), 0);

        const auto in = t.meters[0].getReading(), out = t.meters[1].getReading();
        // A 997 Hz sine on both channels reads its peak level in LUFS; the output is 12.04 dB
        // quieter.
        EXPECT_NEAR (in, 20.0f * std::log10 (0.5f), 0.1f);
        EXPECT_NEAR (in - out, 12.04f, 0.05f);
        // On this road just one slot per side, 0 and 6, holds a measurement; the others get fixed
        // fillers so that no older worker figures remain.
        const std::array<float, 12> expected { in, -100, -100, 0, -100, -100, out, -100, -100, 0, -100, -100 };
        EXPECT_EQ (t.readouts.getAll(), expected);
    }
}

// Guards against the two sides of one block taking different roads when a switch flips
// between the input and the output call.
TEST (ProcessorFeeds, BothSidesOfABlockTakeTheRoadOfItsInput)
{
    FeedTargets t;
    constexpr int n = 24000;
    const auto block = sine (2, n, 0.5f);
    t.settings.loudnessMeterEnabled.store (true);
    t.feeds.feedInput (block, n);
    t.settings.loudnessMeterEnabled.store (false);
    t.settings.inputLevelingEnabled.store (true);
    t.feeds.feedOutput (block, n);

    // The output went to its worker although the loudness switch was already off, because the road
    // had been fixed by feedInput. The light meter still shows its unfed value.
    EXPECT_EQ (t.workers[1].getQueuedFloats(), 2 * n);
    EXPECT_EQ (t.meters[1].getReading(), -100.0f);

    // The next block follows the new switches.
    t.feeds.feedInput (block, n);
    t.feeds.feedOutput (block, n);
    // Nothing drains the workers in this test, so an unchanged queue means that the second block
    // went elsewhere, to the light meters.
    EXPECT_EQ (t.workers[1].getQueuedFloats(), 2 * n);
    EXPECT_NEAR (t.meters[1].getReading(), -6.02f, 0.1f);
}

TEST (ProcessorFeeds, AMonoBufferMeasuresLikeStereoWithEqualChannels)
{
    constexpr int frames = 48000;
    const auto mono = sine (1, frames, 0.25f);
    const auto stereo = sine (2, frames, 0.25f);

    for (const bool workers : { false, true })
    {
        SCOPED_TRACE (workers ? "analysis workers" : "light meters");
        FeedTargets a, b;
        for (auto* t : { &a, &b })
        {
            // Leveling stays on in both rounds; the loudness switch alone moves the audio from the
            // light meters to the workers, since the workers win when both are set.
            t->settings.loudnessMeterEnabled.store (workers);
            t->settings.inputLevelingEnabled.store (true);
        }

        for (int start = 0; start < frames; start += 480)
        {
            // A view into the long buffer, not a copy. This constructor takes only non-const
            // pointers, hence the cast, which is sound as long as the feeds just read the samples.
            juce::AudioBuffer<float> monoBlock (const_cast<float* const*> (mono.getArrayOfReadPointers()), 1, start, 480);
            juce::AudioBuffer<float> stereoBlock (const_cast<float* const*> (stereo.getArrayOfReadPointers()), 2, start, 480);
            a.feeds.feedInput (monoBlock, 480);
            a.feeds.feedOutput (monoBlock, 480);
            b.feeds.feedInput (stereoBlock, 480);
            b.feeds.feedOutput (stereoBlock, 480);
            // Draining after each 10 ms block keeps the queues short and lets the workers' figures
            // move on, so the readouts compared at the end come from real audio.
            for (auto* t : { &a, &b })
                for (auto& w : t->workers)
                    while (w.process())
                    {
                    }
        }

        const auto monoReadouts = a.readouts.getAll();
        const auto stereoReadouts = b.readouts.getAll();
        // Two silent measurements would be equal too, so the comparison means something only once
        // the level has left the floor.
        EXPECT_GT (stereoReadouts[0], -30.0f); // a real reading, not the floor
        for (size_t i = 0; i < monoReadouts.size(); ++i)
            EXPECT_FLOAT_EQ (monoReadouts[i], stereoReadouts[i]) << "readout " << i;
    }
}

//==============================================================================
TEST (ProcessorFeeds, BlockHealthSeesOnlyTheFramesOfTheBlock)
{
    FeedTargets t;
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    block.setSample (1, 40, 1.5f); // beyond the frames handed over

    // The spike at frame 40 lies in the buffer but outside the 32 frames announced, so the frame
    // count must limit the scan, not the buffer's size.
    t.feeds.analyseBlock (block, 32);
    EXPECT_FALSE (t.health.spike.load());

    t.feeds.analyseBlock (block, 64);
    EXPECT_TRUE (t.health.spike.load());
    // Still 1 after two calls, which confirms that the shorter call counted nothing.
    EXPECT_EQ (t.health.spikeCount.load(), 1);
}

// Guards the one-call form the engine pass uses after its chain: on every road it must leave
// the meters, workers and readouts as the input call and then the output call do, also for a
// mono side, an output shorter than the input and a road switched between blocks.
TEST (ProcessorFeeds, BothSidesInOneCallFeedAsTheTwoCalls)
{
    constexpr int frames = 48000;
    const auto in = sine (2, frames, 0.5f);
    auto out = sine (2, frames, 0.125f);
    // Frame 700 falls in the third block, frames 481 to 992, while the light meters are in use. If
    // the NaN got into a reading, the equality checks would fail, since NaN is not equal to
    // itself.
    out.setSample (1, 700, std::numeric_limits<float>::quiet_NaN());
    const auto mono = sine (1, frames, 0.25f);

    // Both fixtures get the same audio and switches; the only difference is whether the sides
    // arrive in one call or in two.
    FeedTargets once, twice;
    // Uneven sizes, one of them a single frame, so that block edges fall at changing places in the
    // measurement. The last block is cut to the frames left.
    const int blocks[] = { 480, 1, 512, 1500, 37 };
    int step = 0;
    for (int start = 0; start < frames; ++step)
    {
        const auto n = std::min (blocks[step % 5], frames - start);
        for (auto* t : { &once, &twice })
        {
            // Steps 40 to 43 use the workers, steps 50 to 52 have both switches off and feed
            // nothing, and the rest use the light meters. The road thus changes several times
            // within one run.
            t->settings.loudnessMeterEnabled.store (step >= 40 && step < 44);
            t->settings.inputLevelingEnabled.store (step < 50 || step > 52);
        }
        // Every seventh block has a mono input beside a stereo output, so the sides differ in
        // channel count within one call.
        const auto& inBuffer = step % 7 == 3 ? mono : in;
        juce::AudioBuffer<float> inBlock (const_cast<float* const*> (inBuffer.getArrayOfReadPointers()), inBuffer.getNumChannels(), start, n);
        // Now and then an output view shorter than the input: the one call falls back to the two.
        const auto outFrames = step % 11 == 5 ? n / 2 + 1 : n;
        juce::AudioBuffer<float> outBlock (out.getArrayOfWritePointers(), 2, start, outFrames);
        once.feeds.feedInputAndOutput (inBlock, outBlock, n);
        twice.feeds.feedInput (inBlock, n);
        twice.feeds.feedOutput (outBlock, n);
        for (auto* t : { &once, &twice })
            for (auto& w : t->workers)
                while (w.process())
                {
                }
        // Compared after each block, and asserted, so the test stops at the first block where the
        // two forms part, not at some later effect of it.
        for (int side = 0; side < 2; ++side)
            ASSERT_EQ (once.meters[(size_t) side].getReading(), twice.meters[(size_t) side].getReading())
                << "side " << side << ", block " << step;
        ASSERT_EQ (once.readouts.getAll(), twice.readouts.getAll()) << "block " << step;
        ASSERT_EQ (once.workers[0].getQueuedFloats(), twice.workers[0].getQueuedFloats()) << "block " << step;
        start += n;
    }
    EXPECT_GT (once.meters[0].getReading(), -20.0f) << "a real reading, not the floor";
    EXPECT_GT (once.meters[1].getReading(), -40.0f);
}
