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
    // Read once: a host preparing or releasing meanwhile changes only the live engine.
    const auto fs = preparedSampleRate.load();
    const auto blockSize = preparedBlockSize.load();
    if (! (fs > 0.0) || blockSize <= 0)
    {
        testToneBusy.store (false);
        return;
    }

    const auto signal = TestToneAnalysis::makeSignal (frequencyHz, fs);
    const auto spikeIndex = TestToneAnalysis::spikeIndexFor (fs, (int) signal.size());

    // No live audio leaves the plug-in during the run; the run itself works on an engine of
    // its own, so the live one keeps nothing of the test signal.
    suspendProcessing (true);

    EngineSettings snapshot;
    parameterUpdateManager.liveSettings.copyTo (snapshot);
    auto rendered = TestToneRender::render (signal, fs, blockSize, snapshot, adaptiveDriveOffsetDb.load());

    auto result = TestToneAnalysis::analyse (std::move (rendered.left), std::move (rendered.right), fs, spikeIndex);
    {
        const std::lock_guard<std::mutex> lock (testToneResultMutex);
        testToneResult = std::move (result);
    }

    testToneResultReady.store (true);
    suspendProcessing (false);
    testToneBusy.store (false);
}
