#include "processor/LatencyRule.h"
#include "processor/YSRALimiterAudioProcessor.h"

namespace
{
// Room beyond the latency cap plus one block, so the delay line never has to grow while
// the latency moves up to its cap.
constexpr int delaySpareSamples = 65573;

float readRaw (const juce::AudioProcessorValueTreeState& tree, const char* id)
{
    if (auto* value = tree.getRawParameterValue (id))
        return value->load();
    return 0.0f;
}
} // namespace

int YSRALimiterAudioProcessor::computeLatencyForRate (double sampleRate) const
{
    const LatencyRule::LookaheadsMs lookaheads {
        readRaw (parameters, "lookaheadLimiter1Slot1"),
        readRaw (parameters, "lookaheadSimpleLimiter1Slot1"),
        readRaw (parameters, "standardLookaheadL1S1"),
        readRaw (parameters, "enhancedLookaheadL1S1")
    };

    return LatencyRule::compute (sampleRate, (int) readRaw (parameters, "typeLimiter1Slot1"), lookaheads);
}

void YSRALimiterAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    reconfiguring.exchange (true);
    engine.slidingMaxPool.discardAll();

    const auto block = juce::jmax (1, maximumExpectedSamplesPerBlock);
    resizeLatencyDelay (sampleRate, block, juce::jmax (1, getTotalNumOutputChannels()));

    EngineSettings settings;
    parameterUpdateManager.liveSettings.copyTo (settings);
    engine.prepare (sampleRate, block, juce::jmax (1, getTotalNumInputChannels()), settings);
    preparedBlockSize = block;

    preparedSampleRate.store (sampleRate);
    publishLatency (computeLatencyForRate (sampleRate));
}

void YSRALimiterAudioProcessor::releaseResources()
{
    clearLatencyDelay();
}

void YSRALimiterAudioProcessor::publishLatency (int latency)
{
    latencySamples.store (latency);
    targetLatencySamples.store (latency);
    for (auto& extra : extraLatencySamples)
        extra.store (0);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        displayedLatencySamples.store (latency);
        reportedLatencySamples.store (latency);
        reconfiguring.store (false);

        if (getLatencySamples() != latency)
            setLatencySamples (latency);
        return;
    }

    displayedLatencySamples.store (latency);
    reconfiguring.store (false);
    latencyChangePending.store (true);
    // AsyncUpdater keeps its own pending mark; when posting fails it clears it again, so the
    // next trigger can try, and the pending flag above keeps the change for that update.
    triggerAsyncUpdate();
}

void YSRALimiterAudioProcessor::applyPendingLatency()
{
    if (! juce::MessageManager::existsAndIsCurrentThread() || ! (preparedSampleRate.load() > 0.0))
        return;

    const auto target = targetLatencySamples.load();
    if (target >= 0 && target != reportedLatencySamples.load())
    {
        displayedLatencySamples.store (target);
        reportedLatencySamples.store (target);
        setLatencySamples (target);
    }
}

//==============================================================================
void YSRALimiterAudioProcessor::resizeLatencyDelay (double sampleRate, int blockSize, int numChannels)
{
    const auto capPart = sampleRate > 0.0 ? (int) std::ceil (sampleRate * LatencyRule::maxLatencyMs / 1000.0) : 0;
    latencyDelayLength = capPart + delaySpareSamples + blockSize;
    latencyDelayLine.setSize (numChannels, latencyDelayLength, false, false, false);
    clearLatencyDelay();
}

void YSRALimiterAudioProcessor::clearLatencyDelay() noexcept
{
    latencyDelayLine.clear();
    latencyDelayWritePosition = 0;
}

void YSRALimiterAudioProcessor::runLatencyDelay (juce::AudioBuffer<float>& buffer, int delaySamples) noexcept
{
    const auto length = latencyDelayLength;
    const auto delay = juce::jlimit (0, length - 1, delaySamples);
    const auto channels = juce::jmin (buffer.getNumChannels(), latencyDelayLine.getNumChannels());
    const auto frames = buffer.getNumSamples();
    auto writeStart = latencyDelayWritePosition;

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* line = latencyDelayLine.getWritePointer (ch);
        auto* io = buffer.getWritePointer (ch);
        auto write = writeStart;
        auto read = write - delay;
        if (read < 0)
            read += length;

        for (int i = 0; i < frames; ++i)
        {
            line[write] = io[i];
            io[i] = line[read];
            if (++write == length)
                write = 0;
            if (++read == length)
                read = 0;
        }
    }

    for (int ch = channels; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, frames);

    latencyDelayWritePosition = (writeStart + frames) % juce::jmax (1, length);
}
