/*
 * Passes each audio block on to the displays, the loudness measurement and the health monitor.
 * feedBlock writes the display rings only while at least one display is counted, whereas the
 * loudness calls depend on two settings switches. feedInput picks the loudness road and latches
 * it, and feedOutput uses that latch up, so the input call has to come first for both sides of a
 * block to agree. feedInputAndOutput takes both sides at once where it can and otherwise falls
 * back on that pair.
 */
#include "processor/ProcessorFeeds.h"

#include "analysis/DisplayFeed.h"
#include "analysis/VisualizationHub.h"

namespace
{
// Caps the frame count at what the buffer holds, so 512 frames asked of a 480-sample buffer give
// 480. Zero or a negative count passes through, for the n < 1 tests further down to catch.
int framesOf (const juce::AudioBuffer<float>& b, int numFrames) noexcept
{
    return juce::jmin (numFrames, b.getNumSamples());
}

// A mono buffer gives its one channel for both sides. Channel 0 must exist, so callers check the
// channel count first.
const float* rightOrLeft (const juce::AudioBuffer<float>& b) noexcept
{
    return b.getReadPointer (b.getNumChannels() > 1 ? 1 : 0);
}
} // namespace

ProcessorFeeds::ProcessorFeeds (const Targets& t) noexcept
    : targets (t)
{
}

// The meter switch wins when both are on; leveling is looked at only when it is off.
ProcessorFeeds::LoudnessRoad ProcessorFeeds::currentRoad() const noexcept
{
    if (targets.settings.loudnessMeterEnabled.load (std::memory_order_relaxed))
        return LoudnessRoad::analysisWorkers;
    if (targets.settings.inputLevelingEnabled.load (std::memory_order_relaxed))
        return LoudnessRoad::loudnessMeters;
    return LoudnessRoad::none;
}

void ProcessorFeeds::setHub (VisualizationHub* hub)
{
    visualizationHub.store (hub, std::memory_order_release);
    // A hub set after displays have opened would otherwise not hear of them until the next add or
    // remove.
    if (hub != nullptr)
        hub->setDisplayed (hasDisplayConsumer());
}

void ProcessorFeeds::addDisplayConsumer()
{
    // Storage first: the audio thread writes the rings as soon as it sees the count.
    targets.rings.allocate();
    // The release half pairs with the acquire in hasDisplayConsumer, making the storage visible to
    // a thread that sees the new count.
    displayConsumers.fetch_add (1, std::memory_order_acq_rel);
    if (auto* hub = getHub())
        hub->setDisplayed (true);
}

void ProcessorFeeds::removeDisplayConsumer()
{
    // Never below zero, so an unmatched remove cannot hide the next display that opens.
    auto count = displayConsumers.load (std::memory_order_acquire);
    // A failed exchange reloads count, so the zero test is repeated on the fresh value when
    // another thread changed it.
    while (count > 0 && ! displayConsumers.compare_exchange_weak (count, count - 1, std::memory_order_acq_rel))
    {
    }
    if (auto* hub = getHub())
        hub->setDisplayed (hasDisplayConsumer());
}

//==============================================================================
void ProcessorFeeds::feedBlock (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
    const juce::AudioBuffer<float>& gainTrace, int numFrames, int adaptiveStateCode) noexcept
{
    if (! hasDisplayConsumer())
    {
        // Sample indexes keep counting in real time, so a display that opens later lines up.
        const auto n = &input == &output ? framesOf (input, numFrames) : framesOf (output, framesOf (input, numFrames));
        const auto writable = &input == &output || juce::jmin (input.getNumChannels(), output.getNumChannels()) > 0;
        if (writable && n > 0)
            targets.rings.displaySampleCounter.fetch_add ((uint64_t) n, std::memory_order_relaxed);
        return;
    }

    auto* hub = getHub();

    if (&input == &output)
    {
        DisplayFeed::writeBypassedBlock (targets.rings, input.getArrayOfReadPointers(), input.getNumChannels(),
            framesOf (input, numFrames), hub);
        return;
    }

    const auto channels = juce::jmin (input.getNumChannels(), output.getNumChannels());
    const auto n = framesOf (output, framesOf (input, numFrames));
    if (channels < 1 || n < 1)
        return;

    // A trace shorter than the block reads as no gain change rather than past its end.
    const auto traceUsable = gainTrace.getNumSamples() >= n;
    const float* gainLeft = traceUsable && gainTrace.getNumChannels() > 0 ? gainTrace.getReadPointer (0) : nullptr;
    // A one-channel trace serves both sides, and a trace of 256 samples for a block of 512 leaves
    // both pointers null.
    const float* gainRight = traceUsable && gainTrace.getNumChannels() > 1 ? gainTrace.getReadPointer (1) : gainLeft;

    DspStateRecord snapshot;
    if (adaptiveSnapshotSet)
    {
        // A snapshot serves one processed block; clearing the flag sends the next one back to the
        // drive offset alone unless a new snapshot is set.
        snapshot = adaptiveSnapshot;
        adaptiveSnapshotSet = false;
    }
    else
        snapshot.adaptiveDriveOffsetDb = targets.adaptiveDriveOffsetDb.load (std::memory_order_relaxed);

    DisplayFeed::writeProcessedBlock (targets.rings, input.getArrayOfReadPointers(), output.getArrayOfReadPointers(),
        channels, gainLeft, gainRight, n, snapshot, (float) adaptiveStateCode, hub);
}

//==============================================================================
void ProcessorFeeds::feedInput (const juce::AudioBuffer<float>& input, int numFrames) noexcept
{
    // Latched ahead of the empty-block return, so feedOutput follows the same road even when this
    // block brought no input frames.
    blockRoad = currentRoad();
    blockRoadTaken = true;

    const auto n = framesOf (input, numFrames);
    if (input.getNumChannels() < 1 || n < 1)
        return;

    if (blockRoad == LoudnessRoad::analysisWorkers)
        targets.analysisWorkers[0].pushStereo (input.getReadPointer (0), rightOrLeft (input), n);
    else if (blockRoad == LoudnessRoad::loudnessMeters)
        targets.loudnessMeters[0].process (input.getReadPointer (0), rightOrLeft (input), n);
}

void ProcessorFeeds::feedOutput (const juce::AudioBuffer<float>& output, int numFrames) noexcept
{
    const auto road = blockRoadTaken ? blockRoad : currentRoad();
    blockRoadTaken = false;

    const auto n = framesOf (output, numFrames);
    // Guards the pushes only: a block without output still refreshes the readouts.
    const auto hasAudio = output.getNumChannels() > 0 && n > 0;

    if (road == LoudnessRoad::analysisWorkers)
    {
        if (hasAudio)
            targets.analysisWorkers[1].pushStereo (output.getReadPointer (0), rightOrLeft (output), n);

        const auto in = targets.analysisWorkers[0].getFigures();
        const auto out = targets.analysisWorkers[1].getFigures();
        targets.readouts.storeSide (0, in);
        targets.readouts.storeSide (1, out);
        targets.loudnessReadings.input.store (in);
        targets.loudnessReadings.output.store (out);
    }
    else if (road == LoudnessRoad::loudnessMeters)
    {
        if (hasAudio)
            targets.loudnessMeters[1].process (output.getReadPointer (0), rightOrLeft (output), n);

        targets.readouts.storeSide (0, targets.loudnessMeters[0].getReading());
        targets.readouts.storeSide (1, targets.loudnessMeters[1].getReading());
    }
}

void ProcessorFeeds::feedInputAndOutput (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
    int numFrames) noexcept
{
    const auto road = currentRoad();
    const auto n = framesOf (input, numFrames);
    // One pass needs the light meters' road and equal frame counts: an input of 512 with an output
    // of 256 goes the two-call way.
    if (road != LoudnessRoad::loudnessMeters || input.getNumChannels() < 1 || output.getNumChannels() < 1 || n < 1
        || framesOf (output, numFrames) != n)
    {
        // feedInput reads the switches again and latches the result, so a flip since the test
        // above still gives both sides one road.
        feedInput (input, numFrames);
        feedOutput (output, numFrames);
        return;
    }

    // The two light meters are independent: filtering both sides in one pass gives what the
    // input's pass and then the output's give, with one side's recursion in the other's latency.
    blockRoadTaken = false;
    LoudnessMeter::processPair (targets.loudnessMeters[0], input.getReadPointer (0), rightOrLeft (input),
        targets.loudnessMeters[1], output.getReadPointer (0), rightOrLeft (output), n);
    targets.readouts.storeSide (0, targets.loudnessMeters[0].getReading());
    targets.readouts.storeSide (1, targets.loudnessMeters[1].getReading());
}

//==============================================================================
void ProcessorFeeds::analyseBlock (const juce::AudioBuffer<float>& block, int numFrames) noexcept
{
    targets.audioHealth.analyseChannels (block.getArrayOfReadPointers(), block.getNumChannels(), framesOf (block, numFrames));
}
