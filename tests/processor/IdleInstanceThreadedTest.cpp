#include "../support/AudioRunHelpers.h"
#include "../support/ProcessCost.h"

#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace AudioRun;
using namespace ProcessCost;
using namespace std::chrono_literals;

// Guards against an idle instance (prepared, no window open, loudness metering off) keeping
// its analysis, metering and polar threads polling: about 1,250 wake-ups a second per
// instance, before and after the host released it.
TEST (IdleInstanceThreaded, ThreadsSleepWhileNothingIsShownOrMeasured)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    p->prepareToPlay (48000.0, 512);
    run (*p, noise (512 * 20, 0.0f), 512);
    std::this_thread::sleep_for (300ms); // the threads settle into their idle waits

    const auto prepared = wakeUpsDuring (1000ms);
    EXPECT_LT (prepared, 50u) << "wake-ups in one second, prepared";

    p->releaseResources();
    std::this_thread::sleep_for (300ms);
    const auto released = wakeUpsDuring (1000ms);
    EXPECT_LT (released, 50u) << "wake-ups in one second, released";
}

// Guards against the display rings (about 40 MB) being allocated and touched by every
// instance at construction, whether or not a window ever opens.
TEST (IdleInstanceThreaded, AnInstanceWithoutADisplayHoldsNoDisplayStorage)
{
    SKIP_IN_SANITIZER_BUILD ("resident memory includes the sanitizer's shadow memory");
    const auto before = residentBytes();
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    p->prepareToPlay (48000.0, 512);
    run (*p, noise (512 * 20, 0.0f), 512);
    const auto prepared = residentBytes();
    EXPECT_LT (prepared - before, 20 * 1024 * 1024) << "bytes added by an idle instance";

    {
        // A display appears: the rings are there before the audio thread writes them.
        const YSRALimiterAudioProcessor::DisplayConsumer display (*p);
        run (*p, noise (512 * 4, 0.0f), 512);
        EXPECT_EQ (p->getDisplayRings().meterFifo.getNumReady (0), 4 * 512);
    }
}

// Guards against the sleeping threads missing the display that opens, or the loudness meter
// switched on: the meters must then follow the audio again.
TEST (IdleInstanceThreaded, AnOpeningDisplayAndTheLoudnessMeterWakeTheirThreads)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    p->prepareToPlay (48000.0, 512);
    run (*p, noise (512 * 20, 0.0f), 512);
    std::this_thread::sleep_for (300ms);

    const YSRALimiterAudioProcessor::DisplayConsumer display (*p);
    setPlain (*p, "loudnessMeterEnabled", 1.0f);
    const auto loud = sine (48000, 1000.0, 48000.0, 0.5f);
    auto& block = p->getDisplayState()->blocks[0];

    bool metered = false, measured = false;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (! (metered && measured) && std::chrono::steady_clock::now() < deadline)
    {
        run (*p, loud, 512); // a second of audio, as fast as it goes
        std::this_thread::sleep_for (100ms);
        metered = block.get (MeterBlock::peakInputLeft) > -10.0f;
        measured = p->getAnalysisWorker (0).getFigures().momentaryLufs > -30.0f;
    }
    EXPECT_TRUE (metered) << "input peak shown: " << block.get (MeterBlock::peakInputLeft);
    EXPECT_TRUE (measured) << "momentary loudness: " << p->getAnalysisWorker (0).getFigures().momentaryLufs;
}
