#include "support/ProcessorTestHelpers.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace TestHelpers;

namespace
{
// Hosts read the suspension under the callback lock, as the framework's own flag requires.
bool isSuspendedForHost (YSRALimiterAudioProcessor& p)
{
    const juce::ScopedLock lock (p.getCallbackLock());
    return p.isSuspended();
}

bool waitForResult (YSRALimiterAudioProcessor& p, TestToneResult& result, int timeoutMs = 20000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (p.fetchTestToneResult (result))
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return false;
}
} // namespace

TEST (TestToneRunThreaded, RendersTheSignalThroughTheLimiterAndAnnouncesItOnce)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 512);

    ASSERT_TRUE (p->startOfflineTestToneAnalysis (5.0f)); // played at 20 Hz
    EXPECT_FALSE (p->startOfflineTestToneAnalysis (1000.0f)); // busy: ignored

    TestToneResult result;
    ASSERT_TRUE (waitForResult (*p, result));
    EXPECT_FALSE (p->isTestToneBusy());
    EXPECT_FALSE (isSuspendedForHost (*p));
    EXPECT_FALSE (p->fetchTestToneResult (result)); // announced once

    ASSERT_EQ (result.processedLeft.size(), 96000u);
    ASSERT_EQ (result.processedRight.size(), 96000u);
    EXPECT_EQ (result.spikeIndex, 48000);
    EXPECT_EQ (result.sampleRate, 48000.0);
    EXPECT_EQ (result.signalSeconds, 2.0f);
    EXPECT_GE (result.windowEnd, result.spikeIndex);
    EXPECT_LT (result.windowStart, result.spikeIndex);

    // The 1.2 spike over full scale is limited: the output stays at or below 0 dBFS.
    EXPECT_GT (result.peakLeft, 0.5f);
    EXPECT_LE (result.peakLeft, 1.0f);
    EXPECT_LE (result.peakRight, 1.0f);
}

// Guards against a run muting the live output: the host's blocks went silent for a few blocks
// while the input was not, because the run suspended host processing.
TEST (TestToneRunThreaded, LiveOutputPlaysOnUnchangedDuringARun)
{
    // A high rate and short blocks: the run lasts longer and is looked at more often, so it is
    // seen busy between two blocks; at 48 kHz in 512-frame blocks a fast render could end before
    // the first look.
    constexpr double fs = 192000.0;
    constexpr int block = 128;
    constexpr int blocksBeforeRun = 8;

    auto sineBlock = [] (juce::AudioBuffer<float>& buffer, int blockIndex)
    {
        for (int i = 0; i < block; ++i)
        {
            const auto t = (double) (blockIndex * block + i) / fs;
            const auto v = (float) (0.9 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
    };

    // The run's own processor plays, paced as a device would, until its run has ended.
    auto withRun = makeProcessor();
    withRun->prepareToPlay (fs, block);
    std::vector<std::vector<float>> played;
    std::vector<bool> busyDuring;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    TestToneResult result;
    bool gotResult = false;
    const auto blockPeriod = std::chrono::microseconds ((int) (1.0e6 * block / fs));
    auto nextBlockAt = std::chrono::steady_clock::now();
    const auto deadline = nextBlockAt + std::chrono::seconds (30);
    for (int b = 0; (! gotResult || b < blocksBeforeRun + 4) && std::chrono::steady_clock::now() < deadline; ++b)
    {
        std::this_thread::sleep_until (nextBlockAt);
        nextBlockAt += blockPeriod;

        // Started just before a block, which the run (milliseconds of work) cannot outpace:
        // a run started a block period earlier may end before the next block on an idle machine.
        if (b == blocksBeforeRun)
            ASSERT_TRUE (withRun->startOfflineTestToneAnalysis (1000.0f));
        busyDuring.push_back (withRun->isTestToneBusy());
        sineBlock (buffer, b);
        {
            const juce::ScopedLock lock (withRun->getCallbackLock());
            ASSERT_FALSE (withRun->isSuspended());
            withRun->processBlock (buffer, midi);
        }
        played.emplace_back (buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        played.back().insert (played.back().end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + block);
        gotResult = gotResult || withRun->fetchTestToneResult (result);
    }
    ASSERT_TRUE (gotResult);
    ASSERT_TRUE (std::find (busyDuring.begin(), busyDuring.end(), true) != busyDuring.end());
    EXPECT_GT (result.peakLeft, 0.5f); // the run itself rendered

    // The same input through a processor that never runs the test is the reference.
    auto reference = makeProcessor();
    reference->prepareToPlay (fs, block);
    int silentBlocks = 0, differing = 0;
    for (size_t b = 0; b < played.size(); ++b)
    {
        sineBlock (buffer, (int) b);
        reference->processBlock (buffer, midi);
        float peak = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
            {
                peak = std::max (peak, std::abs (played[b][(size_t) (c * block + i)]));
                if (played[b][(size_t) (c * block + i)] != buffer.getSample (c, i))
                    ++differing;
            }
        // Past the latency the sine is in every block.
        if (b > 0 && peak == 0.0f)
            ++silentBlocks;
    }
    EXPECT_EQ (silentBlocks, 0);
    EXPECT_EQ (differing, 0);
}

TEST (TestToneRun, UnpreparedEngineRendersNothingAndClearsBusy)
{
    auto p = makeProcessor();
    ASSERT_TRUE (p->startOfflineTestToneAnalysis (1000.0f));

    TestWait::until ([&]
        { return ! p->isTestToneBusy(); });

    EXPECT_FALSE (p->isTestToneBusy());
    TestToneResult result;
    EXPECT_FALSE (p->fetchTestToneResult (result));
}

TEST (TestToneRun, DestroyingTheProcessorDuringARunWaitsForIt)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100.0, 256);
    ASSERT_TRUE (p->startOfflineTestToneAnalysis (440.0f));
    ASSERT_TRUE (p->isTestToneBusy());
    p.reset(); // joins the run instead of leaving it to touch a dead engine
}

// Guards against the run leaving the test tone in the live engine: with silence going in, the
// first live block after a run peaked at 0.79.
TEST (TestToneRunThreaded, LiveAudioAfterTheRunCarriesNothingOfIt)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    auto silentBlock = [&]
    {
        buffer.clear();
        p->processBlock (buffer, midi);
        return std::max (buffer.getMagnitude (0, 0, 512), buffer.getMagnitude (1, 0, 512));
    };
    for (int i = 0; i < 10; ++i)
        silentBlock();
    const auto blocksBefore = p->getBlockFigures().processedBlockCount.load();

    ASSERT_TRUE (p->startOfflineTestToneAnalysis (1000.0f));
    TestToneResult result;
    ASSERT_TRUE (waitForResult (*p, result));
    EXPECT_GT (result.peakLeft, 0.5f);

    EXPECT_EQ (p->getBlockFigures().processedBlockCount.load(), blocksBefore);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (silentBlock(), 0.0f) << "block " << i;
}

// Guards against the run sharing the live engine with a host that prepares or releases the
// processor meanwhile: the run works on its own engine, so both go on safely.
TEST (TestToneRunThreaded, PreparingAndReleasingDuringTheRunIsSafe)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (p->startOfflineTestToneAnalysis (1000.0f));

    TestToneResult result;
    bool gotResult = false;
    for (int i = 0; i < 400 && ! gotResult; ++i)
    {
        if (i % 2 == 0)
            p->prepareToPlay (i % 4 == 0 ? 44100.0 : 96000.0, 128 + i);
        else
            p->releaseResources();
        gotResult = p->fetchTestToneResult (result);
    }
    gotResult = gotResult || waitForResult (*p, result);

    ASSERT_TRUE (gotResult);
    EXPECT_EQ (result.processedLeft.size(), 96000u); // rendered at the rate it started with
    EXPECT_LE (result.peakLeft, 1.0f);
}
