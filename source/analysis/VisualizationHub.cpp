/*
 * Connects the audio thread to the display threads and controls when those threads run. Input
 * pairs go through the polar ring to the polar thread, while the two metering threads read the
 * meter ring and publish into the display state. The running flag gates the audio side: prepare
 * sets it last and shutdown clears it first. Settings made while no metering thread exists are
 * stored and handed over by the next prepare.
 */
#include "analysis/VisualizationHub.h"

using YSRAVisualization::MeteringProcessingThread;
using YSRAVisualization::PolarProcessingThread;

VisualizationHub::VisualizationHub()
    : displayState (std::make_unique<DisplayState>())
    , polarThread (std::make_unique<PolarProcessingThread> (polarRing, polarFigures))
{
    // The ring and the figures are declared before the thread, so they are built before it starts
    // and destroyed after it.
    polarThread->start();
}

VisualizationHub::~VisualizationHub()
{
    shutdown();
}

void VisualizationHub::setMeterSource (MeterFifo* source) noexcept
{
    meterSource = source;
    for (auto& t : meteringThreads)
        if (t != nullptr)
            t->setMeterSource (source);
}

void VisualizationHub::setDisplayed (bool isDisplayed)
{
    displayed.store (isDisplayed, std::memory_order_release);
    polarThread->setShown (isDisplayed);
    for (auto& t : meteringThreads)
        if (t != nullptr)
            t->setShown (isDisplayed);
}

bool VisualizationHub::prepare (double newSampleRate)
{
    if (running.load (std::memory_order_acquire))
    {
        // A host may re-prepare at another rate without a release in between; the windows
        // must follow it or every RMS figure would be taken over the wrong duration.
        sampleRate.store (newSampleRate, std::memory_order_release);
        polarThread->setSampleRate (newSampleRate);
        // No null check is needed: running is set only after both threads exist and is cleared
        // before they are deleted.
        for (auto& t : meteringThreads)
            t->setSampleRate (newSampleRate);
        return true;
    }

    sampleRate.store (newSampleRate, std::memory_order_release);
    // Done before the metering threads start, so that flags left from an earlier run are not taken
    // for new figures.
    displayState->clearFreshFlags();

    const int slots[2] = { firstMeterReaderSlot, secondMeterReaderSlot };
    for (size_t i = 0; i < 2; ++i)
        if (meteringThreads[i] == nullptr)
            meteringThreads[i] = std::make_unique<MeteringProcessingThread> (slots[i], displayState->blocks[i]);

    polarThread->setSampleRate (newSampleRate);
    // Needed after a shutdown, which stops the polar thread but keeps the object.
    polarThread->start();

    for (auto& t : meteringThreads)
    {
        t->setMeterSource (meterSource);
        t->setShown (isDisplayed());
        t->prepare (newSampleRate);
    }

    running.store (true, std::memory_order_release);
    return true;
}

void VisualizationHub::shutdown()
{
    running.store (false, std::memory_order_release);

    // stop() waits for a thread that misses its time-out, so deleting it afterwards is safe.
    for (auto& t : meteringThreads)
        if (t != nullptr)
            t->stop();

    // Comes after the metering threads have stopped, so nothing they publish can follow the
    // clearing.
    displayState->clearFreshFlags();

    meteringThreads[1].reset();
    meteringThreads[0].reset();

    polarThread->stop();
}

bool VisualizationHub::pushPolarSample (float left, float right) noexcept
{
    if (! enabled.load (std::memory_order_relaxed) || ! running.load (std::memory_order_relaxed))
        return false;

    // Only the audio thread writes the counters, so a plain increment needs no locked instruction.
    const auto counter = polarPushCounter.load (std::memory_order_relaxed);
    // The counter advances even when the push fails, so a lost pair leaves a gap in the stamps: if
    // pair 10 is dropped, the next one stored still carries 11.
    polarPushCounter.store (counter + 1, std::memory_order_relaxed);

    if (! polarRing.push (left, right, counter))
    {
        polarDropCounter.store (polarDropCounter.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return false;
    }

    return true;
}

int VisualizationHub::pushPolarBlock (const float* left, const float* right, int numFrames) noexcept
{
    if (numFrames <= 0 || ! enabled.load (std::memory_order_relaxed) || ! running.load (std::memory_order_relaxed))
        return 0;

    const auto first = polarPushCounter.load (std::memory_order_relaxed);
    int stored = 0;
    // A full ring does not end the loop, since the reader may free room meanwhile. If 60 of 64
    // pairs fit and the block began at 1000, the counter becomes 1064, the drops grow by 4 and 60
    // is returned.
    for (int i = 0; i < numFrames; ++i)
        stored += polarRing.push (left[i], right[i], first + (uint64_t) i) ? 1 : 0;

    polarPushCounter.store (first + (uint64_t) numFrames, std::memory_order_relaxed);
    if (stored < numFrames)
        polarDropCounter.store (polarDropCounter.load (std::memory_order_relaxed) + (uint64_t) (numFrames - stored),
            std::memory_order_relaxed);
    return stored;
}

// Shutdown deletes the threads, so a pointer obtained here must not be kept across it.
YSRAVisualization::MeteringProcessingThread* VisualizationHub::getMeteringThread (int index) noexcept
{
    return index >= 0 && index < 2 ? meteringThreads[index].get() : nullptr;
}
