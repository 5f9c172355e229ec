#include "processor/YSRALimiterAudioProcessor.h"

#include "analysis/DspStateFifo.h"
#include "core/FrameCopy.h"
#include "core/ScopedFlushDenormals.h"

void YSRALimiterAudioProcessor::runEngine (juce::AudioBuffer<float>& buffer, const EngineSettings& s, bool configureStages) noexcept
{
    const ScopedFlushDenormals noDenormals;
    const auto n = buffer.getNumSamples();
    // The work buffers hold the prepared block size; callers cut larger blocks.
    if (n > inputCopyBlock.getNumSamples())
        return;

    if (CheapAtomics::takeFlag (engineSettleRequested))
    {
        limiterChain.settleAfterStateChange();
        if (! suppressShadowLifecycle && shadowLifecycle.startSettlingAll)
            shadowLifecycle.startSettlingAll();
    }
    if (CheapAtomics::takeFlag (safetyResetRequested))
        limiterChain.safetySmoother.reset();
    if (engine.applyPendingPeakHoldReset())
        limiterChain.resetWindowPeakHolds();

    limiterChain.beginBlock (n, s);

    for (int c = getTotalNumInputChannels(); c < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, n);

    if (configureStages)
        limiterChain.configureEngineStages (s);

    const auto timed = s.nav4_button.load();
    const auto startTicks = timed ? juce::Time::getHighResolutionTicks() : (juce::int64) 0;
    CheapAtomics::storeIfChanged (lastBlockSize, (int32_t) n);

    // A view of the prepared storage, so the copy's shape never follows the block.
    float* copyChannels[2] {};
    const auto copyChannelCount = std::min ({ buffer.getNumChannels(), inputCopyBlock.getNumChannels(), 2 });
    for (int c = 0; c < copyChannelCount; ++c)
        copyChannels[c] = inputCopyBlock.getWritePointer (c);
    auto& inputCopy = inputCopyView;
    inputCopy.setDataToReferTo (copyChannels, copyChannelCount, n);
    for (int c = 0; c < copyChannelCount; ++c)
        FrameCopy::copy (inputCopy.getWritePointer (c), buffer.getReadPointer (c), n);
    // The input copy stays as it is through the chain, so the loudness feed takes both sides
    // after it, except on the bypass path, which has no output side.
    const auto feedsLoudness = loudnessFeed != nullptr && (s.loudnessMeterEnabled.load() || s.inputLevelingEnabled.load());

    if (s.bypass.load())
    {
        if (feedsLoudness)
            loudnessFeed->feedInput (inputCopy, n);
        // The meters see the input on both sides with gain 1; nothing is limited.
        auto& trace = engine.blockScratch;
        for (int c = 0; c < trace.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (trace.getWritePointer (c), 1.0f, std::min (n, trace.getNumSamples()));
        if (displayFeed != nullptr)
            displayFeed->feedBlock (inputCopy, inputCopy, trace, n, 3);
        return;
    }

    if (s.limiter_bypass.load())
        limiterChain.processLimiterBypass (buffer, s);
    else
    {
        publishEngineLatency (engineLatencyFor (s));
        limiterChain.process (buffer, inputCopy, s, adaptiveOffsetForBlock (s), &s == &blockSettings ? blockSettingsGeneration : 0);
    }

    if (displayFeed != nullptr)
    {
        const auto stateCode = DspStateFifo::stateCodeForStage (getAdaptiveGainStage());
        if (feeds.hasDisplayConsumer())
            feeds.setAdaptiveSnapshot (adaptiveTraceSnapshot());
        else if (lanes.commitPending.load (std::memory_order_relaxed))
            lanes.commitPending.store (false);
        displayFeed->feedBlock (inputCopy, buffer, engine.blockScratch, n, stateCode);
    }
    if (feedsLoudness)
        loudnessFeed->feedInputAndOutput (inputCopy, buffer, n);

    adaptiveEpilogue (s);

    if (timed)
    {
        const auto fs = engine.sampleRate;
        const auto ms = (double) (juce::Time::getHighResolutionTicks() - startTicks)
                        / (double) juce::Time::getHighResolutionTicksPerSecond() * 1000.0;
        const auto blockMs = fs > 0.0 ? n / fs * 1000.0 : 0.0;
        const auto load = blockMs > 0.0 ? ms / blockMs * 100.0 : 0.0;
        dspLoad.loadPercent.store (load);
        dspLoad.blockMilliseconds.store (ms);
        dspLoad.maxLoadPercent.store (std::max (dspLoad.maxLoadPercent.load(), load));
        dspLoad.lastLoadPercent.store (load);
        dspLoad.overloaded.store (load >= 90.0);

        const auto index = dspLoad.historyIndex.load();
        dspLoad.history[(size_t) index].store (load);
        double sum = 0.0;
        for (const auto& h : dspLoad.history)
            sum += h.load();
        dspLoad.meanLoadPercent.store (sum / 100.0);
        dspLoad.historyIndex.store ((index + 1) % 100);
    }
}

int YSRALimiterAudioProcessor::engineLatencyFor (const EngineSettings& s) noexcept
{
    // The rule reads only the settings and the rate: the blocks' own settings are worked out
    // once per change.
    if (&s != &blockSettings)
        return limiterChain.latencyFor (s);

    auto& memo = latencyMemo;
    if (! memo.valid || memo.sampleRate != engine.sampleRate)
    {
        memo.samples = limiterChain.latencyFor (s);
        memo.sampleRate = engine.sampleRate;
        memo.valid = true;
    }
    return memo.samples;
}

void YSRALimiterAudioProcessor::publishEngineLatency (int latency) noexcept
{
    // Every block publishes: stores only what changed, so an unchanged latency costs loads.
    CheapAtomics::storeIfChanged (latencySamples, latency);
    for (auto& extra : extraLatencySamples)
        CheapAtomics::storeIfChanged (extra, 0);
    CheapAtomics::storeIfChanged (targetLatencySamples, latency);
    CheapAtomics::storeIfChanged (displayedLatencySamples, latency);

    // Only a flag from the audio thread: the message thread's poll reports it to the host.
    if (reportedLatencySamples.load() != latency)
        CheapAtomics::storeIfChanged (latencyChangePending, true);
}

//==============================================================================
void YSRALimiterAudioProcessor::applyResetLevel (bool keepSafetyState, int level) noexcept
{
    if (level <= None)
        return;

    const auto wasSuppressed = suppressShadowLifecycle;
    suppressShadowLifecycle = true;

    resetBypassCrossfade (parameterUpdateManager.liveSettings.bypass.load());

    if (level >= Minimal)
        limiterChain.clearInputCopyRings();

    if (level >= Medium)
        resetEngine (keepSafetyState, false);

    if (level >= Full)
    {
        EngineSettings snapshot;
        parameterUpdateManager.liveSettings.copyTo (snapshot);
        if (engine.sampleRate > 0.0 && preparedBlockSize > 0)
        {
            // As preparing again at the stored rate and block size would leave it, on the
            // storage preparation made: this runs on the audio thread, which must not allocate.
            limiterChain.restartAsPrepared (snapshot, keepSafetyState);
            publishEngineLatency (limiterChain.latencyFor (snapshot));
        }
        else
            limiterChain.configureEngineStages (snapshot);
    }

    suppressShadowLifecycle = wasSuppressed;
    if (! suppressShadowLifecycle && shadowLifecycle.applyResetLevelAll)
        shadowLifecycle.applyResetLevelAll (keepSafetyState, level);
}

void YSRALimiterAudioProcessor::resetEngine (bool keepSafetyState, bool full) noexcept
{
    EngineSettings snapshot;
    parameterUpdateManager.liveSettings.copyTo (snapshot);
    resetBypassCrossfade (snapshot.bypass.load());

    limiterChain.resetEngine (snapshot, keepSafetyState, full);

    dspLoad.loadPercent.store (0.0);
    dspLoad.meanLoadPercent.store (0.0);
    dspLoad.maxLoadPercent.store (0.0);
    dspLoad.lastLoadPercent.store (0.0);
    dspLoad.blockMilliseconds.store (0.0);
    dspLoad.overloaded.store (false);
    for (auto& h : dspLoad.history)
        h.store (0.0);
    dspLoad.historyIndex.store (0);

    engine.stageConfigPending.store (true);

    if (full)
    {
        adaptiveDriveOffsetDb.store (0.0f);
        // The shadows' runs end with their full reset below, and the evaluation they carried
        // with them: left standing it would show busy for good and never finish.
        resetAdaptiveGainState();
    }

    if (! suppressShadowLifecycle && shadowLifecycle.resetEngineAll)
        shadowLifecycle.resetEngineAll (keepSafetyState, full);
}

//==============================================================================
void YSRALimiterAudioProcessor::noteEngineParameterChange (const juce::String& id, float value, const EngineSettings& local) noexcept
{
    auto& forcing = limiterChain.forcing;
    const auto rate = preparedSampleRate.load();

    if (id == "typeLimiter1Slot1" || id == "typeLimiter2Slot1")
    {
        forcing.update (local, rate, true);
        startSettling();
    }
    else if (id == "enabledSimpleLimiter2Slot1")
    {
        forcing.update (local, rate, true);
        if (value > 0.5f)
            startSettling();
    }
    else if (id == "tone" || id == "outputLevelingEnabled")
    {
        if (value > 0.5f)
            startSettling();
    }
    else if (id == "safety_enabled")
    {
        if (value > 0.5f)
            startSettling();
        // The smoother belongs to the audio thread; it is cleared at the next block.
        safetyResetRequested.store (true);
    }
}
