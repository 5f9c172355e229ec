/*
 * Prepares the shadow, decides whether a block may run and offers the resets that bring its state
 * back to a known point. The block entry points go through canProcess() and then hand over to the
 * engine pass. The resets are put together from small clearing steps for the ring, the analysers,
 * the published figures, the meters and the chain, and differ in which of these they take and
 * whether they start a run. Emptying the settings ring also withdraws settingsReceived, so the
 * pass leaves blocks unprocessed until another record arrives.
 */
#include "engine/YsraLimiterShadowProcessor.h"

#include <algorithm>

YsraLimiterShadowProcessor::YsraLimiterShadowProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , settingsFifo (std::make_unique<ShadowSettingsFifo>())
    , settings (updateManager.liveSettings)
{
    chain.setShadowCopy (true);
    engine.initCurveDefaults();

    // The shadow's curves follow its own record; settings that arrive through the ring are
    // copied field by field and pass no dispatch, so these run only if something dispatches.
    updateManager.setYsraPass1RefitCallback ([this]
        { engine.refitDriveReductionCurve (0, settings); });
    updateManager.setSimpleRefitCallback ([this]
        { engine.refitDriveReductionCurve (1, settings); });
    updateManager.setStandardRefitCallback ([this]
        { engine.refitDriveReductionCurve (2, settings); });
    updateManager.setEnhancedRefitCallback ([this]
        { engine.refitDriveReductionCurve (3, settings); });

    for (auto& a : analysers)
        a.reset();
}

YsraLimiterShadowProcessor::~YsraLimiterShadowProcessor()
{
    for (auto& m : loudnessMeters)
        m.resetReading();
}

//==============================================================================
void YsraLimiterShadowProcessor::prepareToPlay (double fs, int maximumExpectedSamplesPerBlock)
{
    // Blocks that arrive from here until the flag is cleared are turned away by canProcess().
    preparing.store (true);

    sampleRate = fs;
    // At least 1, because a size of 0 stands for a shadow that was never prepared, both in
    // canProcess() and in applyResetLevel().
    preparedBlockSize = std::max (1, maximumExpectedSamplesPerBlock);
    chain.prepare (fs, preparedBlockSize, 2, settings);
    inputCopyStorage.setSize (2, preparedBlockSize, false, true, true);
    inputCopyStorage.clear();

    resetAnalysers();
    trialDriveDb = 0.0f;
    resetAnalysis();
    hashesValid = false;

    levelWindow.prepare (fs);
    for (auto& m : loudnessMeters)
        m.prepare (fs);

    preparing.store (false);
}

// With 512 frames prepared, a block of 512 passes and one of 513 is refused. The rings are tested
// as well, since a single one without storage means the engine cannot take input. An empty block
// passes here and is turned back by runChainPart().
bool YsraLimiterShadowProcessor::canProcess (const juce::AudioBuffer<float>& buffer) const noexcept
{
    if (preparing.load() || preparedBlockSize < 1 || buffer.getNumSamples() > preparedBlockSize)
        return false;

    const auto& rings = engine.inputCopyRings;
    return std::none_of (rings.begin(), rings.end(), [] (const auto& r)
        { return r.buffer.getNumSamples() == 0; });
}

void YsraLimiterShadowProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The caller's buffer is already the shadow's own copy of the block: the pass runs on it.
    if (canProcess (buffer))
        runEngine (buffer);
}

void YsraLimiterShadowProcessor::processBlockWithPeak (juce::AudioBuffer<float>& buffer, float inputPeak,
    const juce::AudioBuffer<float>* unchangedInput) noexcept
{
    if (canProcess (buffer))
        runEngine (buffer, inputPeak, unchangedInput);
}

void YsraLimiterShadowProcessor::beginBlockWithPeak (juce::AudioBuffer<float>& buffer, float inputPeak,
    const juce::AudioBuffer<float>* unchangedInput) noexcept
{
    // Cleared before the test, so that a refused block does not leave an older one for
    // finishBlock() to evaluate.
    waiting = {};
    if (canProcess (buffer))
        runChainPart (buffer, inputPeak, unchangedInput);
}

//==============================================================================
void YsraLimiterShadowProcessor::emptySettingsRing() noexcept
{
    settingsFifo->clear();
    // The flag has to fall with the ring: the values in settings stay, but they no longer count as
    // received.
    settingsReceived.store (false, std::memory_order_relaxed);
}

void YsraLimiterShadowProcessor::resetAnalysers() noexcept
{
    for (auto& a : analysers)
    {
        a.reset();
        a.setSampleRate (sampleRate);
    }
    parametersValid = false;
}

// The figures are cleared before active is stored, so a reader that sees this store finds them
// cleared. The run number is left alone; callers that start a run store it afterwards.
void YsraLimiterShadowProcessor::clearPublished (int32_t phase, bool active) noexcept
{
    auto& p = published;
    p.offsetDb.store (0.0f);
    p.progress.store (0.0f);
    p.auxValue.store (0);
    p.auxLevelDb.store (-100.0f);
    p.stage.store (0);
    p.finished.store (false);
    p.handoverReady.store (false);
    p.dropEvent.store (false);
    for (auto& r : p.results)
        r.store (0.0f);
    p.phase.store (phase);
    p.active.store (active);
    for (auto& h : histories)
    {
        h.count = 0;
        h.finalDriveDb = 0.0f;
    }
}

void YsraLimiterShadowProcessor::clearMeasurements() noexcept
{
    for (auto& m : loudnessMeters)
        m.clear();
    levelWindow.clear();
}

void YsraLimiterShadowProcessor::resetAnalysis() noexcept
{
    emptySettingsRing();
    resetAnalysers();
    clearPublished (0, false);
    runSamplePosition = 0;
}

void YsraLimiterShadowProcessor::clearAnalysisState() noexcept
{
    // Rings and their positions, carried detector values, crossovers, sliding maxima and peak
    // holds restart, and a settling begins.
    chain.settleAfterStateChange();
}

void YsraLimiterShadowProcessor::restartAnalysisWarm() noexcept
{
    emptySettingsRing();
    resetAnalysers();
    clearAnalysisState();
    clearMeasurements();
    trialDriveDb = 0.0f;
    clearPublished (0, false);
    runSamplePosition = 0;
}

void YsraLimiterShadowProcessor::restartAnalysisNewRun() noexcept
{
    emptySettingsRing();
    // fetch_add returns the old value: a counter at 4 gives run 5 and then reads 5 itself, which
    // is the number evaluate() writes into its records.
    const auto run = runCounter.fetch_add (1) + 1;
    sharedState.beginRun (1, run);
    runSamplePosition = 0;
    resetAnalysers();
    clearAnalysisState();
    clearMeasurements();
    trialDriveDb = 0.0f;
    clearPublished (1, true);
    published.runNumber.store (run);
}

// The settings ring is not emptied here, unlike in restartAnalysisNewRun(), so the next block goes
// on with the settings already held.
void YsraLimiterShadowProcessor::beginFollowUpRun (int lane) noexcept
{
    const auto run = runCounter.fetch_add (1) + 1;
    sharedState.beginRun ((uint8_t) lane, run);
    runSamplePosition = 0;
    resetAnalysers();
    if (lane == 2)
        for (auto& a : analysers)
            a.startInRamp();
    trialDriveDb = 0.0f;
    clearPublished (1, true);
    // The stage and results[1] later carry the phases of the two analysers. They are set here so
    // that a reader before the first evaluation already sees 1 for lane 2.
    published.stage.store (lane == 2 ? 1 : 0);
    published.results[1].store (lane == 2 ? 1.0f : 0.0f);
    published.runNumber.store (run);
}

void YsraLimiterShadowProcessor::resetInputLevelingState() noexcept
{
    resetAnalysis();
    clearAnalysisState();
    engine.inputLeveling.reset();
    trialDriveDb = 0.0f;
    clearMeasurements();
    engine.blockScratch.clear();
}

// Without full, the published figures stay, so an active run remains active and goes on once a new
// record has arrived. With full, resetAnalysis() ends it.
void YsraLimiterShadowProcessor::resetEngine (bool keepSafetyState, bool full) noexcept
{
    chain.resetEngine (settings, keepSafetyState, full);
    hashesValid = false; // the stages are configured again at the next pass with settings

    if (full)
    {
        // The window is cleared, not freed: preparing it again would allocate.
        clearMeasurements();
        trialDriveDb = 0.0f;
        engine.inputLeveling.reset();
        resetAnalysis();
    }
    emptySettingsRing();
}

// The levels build on each other: level 3 clears the rings, resets the engine and then restarts
// it. Level 1 keeps the stored hashes, so the next record configures the stages only if it differs
// from the last one.
void YsraLimiterShadowProcessor::applyResetLevel (bool keepSafetyState, int level) noexcept
{
    if (level <= 0)
        return;

    chain.clearInputCopyRings();
    if (level >= 2)
        resetEngine (keepSafetyState, false);

    if (level >= 3)
    {
        if (sampleRate > 0.0 && preparedBlockSize > 0)
        {
            // What preparing again at the stored rate and block size leaves, on the storage the
            // last preparation made.
            chain.restartAsPrepared (settings, keepSafetyState);
            resetAnalysers();
            trialDriveDb = 0.0f;
            resetAnalysis();
            clearMeasurements();
            hashesValid = false;
        }
        else
            chain.configureEngineStages (settings);
    }

    emptySettingsRing();
}

// The figures are loaded one by one, so they belong together only if no pass or reset runs
// meanwhile. The results array of the summary must not be longer than the published one, as the
// index is not checked.
ShadowAnalysisSummary YsraLimiterShadowProcessor::getAnalysisSummary() const noexcept
{
    ShadowAnalysisSummary s;
    const auto& p = published;
    s.active = p.active.load();
    s.finished = p.finished.load();
    s.offsetDb = p.offsetDb.load();
    s.progress = p.progress.load();
    s.auxValue = p.auxValue.load();
    s.auxLevelDb = p.auxLevelDb.load();
    s.stage = p.stage.load();
    s.runNumber = p.runNumber.load();
    s.handoverReady = p.handoverReady.load();
    for (size_t i = 0; i < s.results.size(); ++i)
        s.results[i] = p.results[i].load();
    return s;
}
