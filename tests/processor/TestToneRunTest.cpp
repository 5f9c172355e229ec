#include "support/ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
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

TEST (TestToneRunThreaded, HostProcessingIsSuspendedForTheRunAndResumesAfter)
{
    auto p = makeProcessor();
    // A high rate and small blocks make the run last long enough (tens of milliseconds) for the
    // watching thread to see it even on a loaded machine; at 48 kHz in 512-frame blocks it was
    // over within one descheduling of the watcher.
    p->prepareToPlay (192000.0, 32);
    ASSERT_TRUE (p->startOfflineTestToneAnalysis (1000.0f));

    // Hosts deliver no blocks while the processor is suspended; that keeps them off the engine.
    // Looked at without pausing: a run on a fast machine can start and end between two naps.
    bool sawSuspended = false;
    TestToneResult result;
    bool gotResult = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! gotResult && std::chrono::steady_clock::now() < deadline)
    {
        sawSuspended = sawSuspended || (p->isTestToneBusy() && isSuspendedForHost (*p));
        gotResult = p->fetchTestToneResult (result);
        std::this_thread::yield();
    }

    ASSERT_TRUE (gotResult);
    EXPECT_TRUE (sawSuspended);
    EXPECT_FALSE (isSuspendedForHost (*p));

    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int i = 0; i < 2000 && peak == 0.0f; ++i)
    {
        buffer.clear();
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, 10, 0.5f);
        p->processBlock (buffer, midi);
        peak = buffer.getMagnitude (0, 32);
    }
    EXPECT_GT (peak, 0.0f); // live output resumes
}

TEST (TestToneRun, UnpreparedEngineRendersNothingAndClearsBusy)
{
    auto p = makeProcessor();
    ASSERT_TRUE (p->startOfflineTestToneAnalysis (1000.0f));

    for (int i = 0; i < 200 && p->isTestToneBusy(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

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
