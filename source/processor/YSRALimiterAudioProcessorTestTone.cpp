#include "processor/YSRALimiterAudioProcessor.h"

#include <chrono>

bool YSRALimiterAudioProcessor::startOfflineTestToneAnalysis (float frequencyHz)
{
    if (testToneBusy.exchange (true))
        return false;

    // The previous run has ended (it cleared the busy flag last), so this join is immediate.
    joinTestToneThread();

    try
    {
        testToneThread = std::thread ([this, frequencyHz]
            { runOfflineTestToneAnalysis (frequencyHz); });
    }
    catch (const std::system_error&)
    {
        // A busy flag left set would keep the live output silent.
        testToneBusy.store (false);
        return false;
    }
    return true;
}

void YSRALimiterAudioProcessor::joinTestToneThread()
{
    if (testToneThread.joinable())
        testToneThread.join();
}

bool YSRALimiterAudioProcessor::fetchTestToneResult (TestToneResult& out)
{
    if (! testToneResultReady.exchange (false))
        return false;

    const std::lock_guard<std::mutex> lock (testToneResultMutex);
    out = testToneResult;
    return true;
}

void YSRALimiterAudioProcessor::runOfflineTestToneAnalysis (float frequencyHz)
{
    const auto fs = preparedSampleRate.load();
    if (! (fs > 0.0) || preparedBlockSize <= 0)
    {
        testToneBusy.store (false);
        return;
    }

    const auto signal = TestToneAnalysis::makeSignal (frequencyHz, fs);
    const auto numFrames = (int) signal.size();
    const auto spikeIndex = TestToneAnalysis::spikeIndexFor (fs, numFrames);

    // The host delivers no blocks while suspended; the pause lets a block already running end,
    // so the engine is never used on two threads at once.
    suspendProcessing (true);
    std::this_thread::sleep_for (std::chrono::milliseconds (50));

    EngineSettings snapshot;
    parameterUpdateManager.liveSettings.copyTo (snapshot);
    limiterChain.configureEngineStages (snapshot);

    // The engine's buffers hold the prepared block size, whatever the host said since.
    const auto blockSize = preparedBlockSize.load();
    juce::AudioBuffer<float> block (2, blockSize);
    std::vector<float> left ((size_t) numFrames), right ((size_t) numFrames);

    for (int start = 0; start < numFrames; start += blockSize)
    {
        const auto count = std::min (blockSize, numFrames - start);
        block.setSize (2, count, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, signal.data() + start, count);

        runEngine (block, snapshot, false);

        std::copy_n (block.getReadPointer (0), count, left.begin() + start);
        std::copy_n (block.getReadPointer (1), count, right.begin() + start);
    }

    auto result = TestToneAnalysis::analyse (std::move (left), std::move (right), fs, spikeIndex);
    {
        const std::lock_guard<std::mutex> lock (testToneResultMutex);
        testToneResult = std::move (result);
    }

    testToneResultReady.store (true);
    suspendProcessing (false);
    testToneBusy.store (false);
}
