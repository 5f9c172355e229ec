#include "engine/LatencyRule.h"
#include "processor/YSRALimiterAudioProcessor.h"

namespace
{
// Room beyond the latency cap plus one block, so the delay line never has to grow while
// the latency moves up to its cap.
constexpr int delaySpareSamples = 65573;
} // namespace

int YSRALimiterAudioProcessor::computeLatencyForRate (double sampleRate) const
{
    // From the engine's own settings, so the reported latency is the delay the engine makes.
    const auto& s = parameterUpdateManager.liveSettings;
    const LatencyRule::LookaheadsMs lookaheads { s.lookaheadLimiter1Slot1.load(), s.lookaheadSimpleLimiter1Slot1.load(),
        s.standardLookaheadL1S1.load(), s.enhancedLookaheadL1S1.load() };

    return LatencyRule::compute (sampleRate, s.typeLimiter1Slot1.load(), lookaheads);
}

void YSRALimiterAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    reconfiguring.exchange (true);

    const auto block = juce::jmax (1, maximumExpectedSamplesPerBlock);
    const auto outputs = juce::jmax (1, getTotalNumOutputChannels());
    const auto inputs = juce::jmax (1, getTotalNumInputChannels());
    const auto channels = juce::jmax (2, juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()));

    // Hosts re-activate at the same shape from their audio thread (an export starting, a
    // latency change): every buffer and filter is then cleared where it is, none made again.
    const auto sameShape = preparedSampleRate.load() == sampleRate && preparedBlockSize.load() == block
                           && preparedChannels == channels && engine.numChannels == inputs;

    // Otherwise the filters are made again at their prepared lengths below.
    if (! sameShape)
        engine.slidingMaxPool.discardAll();

    EngineSettings settings;
    parameterUpdateManager.liveSettings.copyTo (settings);

    // Buffers keep their storage when it is large enough, so the same shape allocates nothing.
    bypassDryCopy.setSize (outputs, block, false, true, true);
    resetBypassCrossfade (settings.bypass.load());

    resizeLatencyDelay (sampleRate, block, outputs);
    latencyDelayOutput.setSize (outputs, block, false, true, true);
    latencyDelayOutput.clear();

    // Work copies for the largest announced block; larger host blocks are cut to this size.
    workBlock.setSize (channels, block, false, true, true);
    inputCopyBlock.setSize (channels, block, false, true, true);

    limiterChain.prepare (sampleRate, block, inputs, settings);
    preparedBlockSize = block;
    preparedChannels = channels;

    clearShadowSettingsFifos();
    for (auto& a : ownAnalysers)
    {
        a.setSampleRate (sampleRate);
        a.reset();
    }
    adaptiveDriveOffsetDb.exchange (0.0f);
    commitHandoverPending.store (false);
    resetAdaptiveGainState();
    if (auto* leveling = parameters.getRawParameterValue ("inputLevelingEnabled"); leveling != nullptr && leveling->load() > 0.5f)
        adaptiveRestartRequested.exchange (true);

    // Still inside the reconfiguring window, so no block runs the meters meanwhile.
    prepareFeeds (sampleRate, block);

    // Every shadow block copy is sized here, so the shadows never make the audio thread allocate.
    for (auto& b : shadowBlockStorage)
    {
        b.setSize (2, block, false, true, true);
        b.clear();
    }
    // The shadows are prepared now only when input leveling is on; otherwise the message
    // thread prepares them when it comes on.
    {
        const std::lock_guard<std::mutex> lock (shadowPreparationLock);
        shadowsPrepared.store (false);
        shadowPreparationRate = sampleRate;
        shadowPreparationBlock = block;
        if (! suppressShadowLifecycle && isInputLevelingParameterOn())
            prepareShadowsLocked();
    }

    preparedSampleRate.store (sampleRate);
    publishLatency (computeLatencyForRate (sampleRate));
}

void YSRALimiterAudioProcessor::releaseResources()
{
    resetEngine (false, true);
    releaseFeeds();
    // The meter panels glide back down from their reset values; the message thread's poll
    // resets them (a host may release on its audio thread, which must not post).
    meterPanelResetRequested.store (true);
}

void YSRALimiterAudioProcessor::reset()
{
    // Otherwise what the engine and its delays held when processing stopped is played when it
    // starts again. A deeper reset already asked for is kept.
    resetRequest.raiseAtLeast (Medium);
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
    // The message thread's poll reports it; this may be the audio thread, which posts nothing.
    latencyChangePending.store (true);
}

void YSRALimiterAudioProcessor::pollMessageThreadRequests()
{
    prepareShadowsWhenLevelingStarts();
    applyPendingStateLoad();
    if (publishedStateStale.load())
        publishState();

    if (latencyChangePending.exchange (false))
        applyPendingLatency();
    if (CheapAtomics::takeFlag (meterPanelResetRequested))
        resetRegisteredMeterPanels();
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
    latencyDelayLine.setSize (numChannels, latencyDelayLength, false, false, true);
    clearLatencyDelay();
}

void YSRALimiterAudioProcessor::clearLatencyDelay() noexcept
{
    latencyDelayLine.clear();
    latencyDelayWritePosition = 0;
}
