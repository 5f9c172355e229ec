#include "processor/YSRALimiterAudioProcessor.h"

void YSRALimiterAudioProcessor::createVisualizationHub()
{
    visualizationHub = std::make_unique<VisualizationHub>();
    visualizationHub->setMeterSource (&displayRings.meterFifo);
    visualizationHub->setWaveformSource (&displayRings.waveformFifo);
    feeds.setHub (visualizationHub.get());
}

void YSRALimiterAudioProcessor::attachFeeds() noexcept
{
    displayFeed = &feeds;
    loudnessFeed = &feeds;
    blockHealthAnalyser = &feeds;
}

void YSRALimiterAudioProcessor::detachFeeds() noexcept
{
    displayFeed = nullptr;
    loudnessFeed = nullptr;
    blockHealthAnalyser = nullptr;
    feeds.setHub (nullptr);
}

DisplayState* YSRALimiterAudioProcessor::getDisplayState() noexcept
{
    return visualizationHub != nullptr ? visualizationHub->getDisplayState() : nullptr;
}

void YSRALimiterAudioProcessor::prepareFeeds (double sampleRate, int blockSize)
{
    // The metering threads size their windows from the rate; a host that gives none gets the
    // common one rather than windows of no length.
    const auto rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;

    if (visualizationHub == nullptr)
        createVisualizationHub();

    visualizationHub->setMeterSource (&displayRings.meterFifo);
    visualizationHub->setWaveformSource (&displayRings.waveformFifo);
    visualizationHub->prepare (rate);

    for (auto& worker : analysisWorkers)
        worker.prepare (rate, blockSize);

    for (auto& meter : loudnessMeters)
        meter.prepare (sampleRate);
}

void YSRALimiterAudioProcessor::releaseFeeds()
{
    // Hosts release from their audio thread too, so the worker threads keep running (joined only
    // by the destructor) and the next preparation restarts their measurement. The light meters
    // belong to the audio thread, which processes no block during a release.
    for (auto& meter : loudnessMeters)
        meter.resetReading();
}

void YSRALimiterAudioProcessor::resetMeterReadings()
{
    for (auto& worker : analysisWorkers)
        worker.reset();

    // The meters belong to the audio thread; each carries the reset out before its next block.
    for (auto& meter : loudnessMeters)
        meter.requestReset();

    meterReadouts.reset();
    loudnessReadings.reset();
}
