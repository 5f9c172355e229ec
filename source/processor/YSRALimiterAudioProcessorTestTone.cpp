#include "processor/YSRALimiterAudioProcessor.h"

#include "engine/TestToneRender.h"

bool YSRALimiterAudioProcessor::startOfflineTestToneAnalysis (float frequencyHz)
{
    if (testToneBusy.exchange (true))
        return false;

    // The previous run has ended (it cleared the busy flag last), so this join is immediate.
    joinTestToneThread();

    try
    {
        // What the run renders with is taken now: a host preparing or releasing meanwhile, or
        // a later edit, changes only the live engine.
        auto settings = std::make_shared<EngineSettings>();
        parameterUpdateManager.liveSettings.copyTo (*settings);
        testToneThread = std::thread ([this, frequencyHz, fs = preparedSampleRate.load(), block = preparedBlockSize.load(), settings]
            { runOfflineTestToneAnalysis (frequencyHz, fs, block, *settings); });
    }
    catch (const std::exception&)
    {
        // A busy flag left set would refuse every later run.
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

void YSRALimiterAudioProcessor::runOfflineTestToneAnalysis (float frequencyHz, double fs, int blockSize, const EngineSettings& settings)
{
    if (! (fs > 0.0) || blockSize <= 0)
    {
        testToneBusy.store (false);
        return;
    }

    const auto signal = TestToneAnalysis::makeSignal (frequencyHz, fs);
    const auto spikeIndex = TestToneAnalysis::spikeIndexFor (fs, (int) signal.size());

    // The run works on an engine of its own, so the live path keeps playing, unchanged, and
    // keeps nothing of the test signal.
    auto rendered = TestToneRender::render (signal, fs, blockSize, settings, adaptiveDriveOffsetDb.load());

    auto result = TestToneAnalysis::analyse (std::move (rendered.left), std::move (rendered.right), fs, spikeIndex);
    {
        const std::lock_guard<std::mutex> lock (testToneResultMutex);
        testToneResult = std::move (result);
    }

    testToneResultReady.store (true);
    testToneBusy.store (false);
}
