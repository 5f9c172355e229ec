/*
 * Runs a block through the chain and, while a run is active, turns the measured levels into the
 * trial drive of later blocks. runChainPart() takes the newest settings, keeps the input, drives
 * the chain and notes the block in waiting; finishBlock() meters it and calls evaluate(), which
 * acts once per evaluation window. Because the two parts are separate, several shadows can nest
 * their chain parts to share one envelope run, and two can share one metering pass. The note holds
 * pointers, not samples, so the buffers must stay as they are until finishBlock() has run.
 */
#include "engine/YsraLimiterShadowProcessor.h"

#include "core/ScopedFlushDenormals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
    #include <xmmintrin.h>
#endif

namespace
{
// The result depends on the order of the calls, so two fields that swap their values change the
// hash. Starting from 0, a value of 0 still leaves the constant behind.
uint64_t combine (uint64_t h, uint64_t v) noexcept
{
    return h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}

// Compares bit patterns, not numbers: 0.0 and -0.0 count as different, which costs no more than
// one needless configuration.
uint64_t valueOf (const std::atomic<float>& f) noexcept
{
    const auto x = f.load (std::memory_order_relaxed);
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

uint64_t valueOf (const std::atomic<bool>& b) noexcept
{
    return b.load (std::memory_order_relaxed) ? 1u : 0u;
}

uint64_t typeValue (const std::atomic<int32_t>& i) noexcept
{
    return (uint64_t) (int64_t) i.load (std::memory_order_relaxed);
}

// A setting that is not folded in here can change without the stages being configured again, so a
// new setting they depend on has to be added.
uint64_t stageHashOf (const EngineSettings& s) noexcept
{
    uint64_t h = 0;
    h = combine (h, typeValue (s.typeLimiter1Slot1));
    h = combine (h, typeValue (s.typeLimiter2Slot1));
    for (const auto* f : { &s.lookaheadLimiter1Slot1, &s.lookaheadLimiter2Slot1, &s.lookaheadSimpleLimiter1Slot1, &s.lookaheadSimpleLimiter2Slot1 })
        h = combine (h, valueOf (*f));
    h = combine (h, valueOf (s.enabledSimpleLimiter1Slot1));
    h = combine (h, valueOf (s.enabledSimpleLimiter2Slot1));
    for (const auto* f : { &s.standardLookaheadL1S1, &s.standardLookaheadL2S1, &s.enhancedLookaheadL1S1, &s.enhancedLookaheadL2S1 })
        h = combine (h, valueOf (*f));
    h = combine (h, valueOf (s.enhancedRunningAvgSizeL1S1));
    h = combine (h, valueOf (s.enhancedRunningAvgSizeL2S1));
    h = combine (h, valueOf (s.enhancedMaxFilterLengthL1S1));
    h = combine (h, valueOf (s.enhancedMaxFilterLengthL2S1));
    h = combine (h, valueOf (s.enhancedMaxFilterHoldL1S1));
    h = combine (h, valueOf (s.enhancedMaxFilterHoldL2S1));
    h = combine (h, valueOf (s.tone));
    h = combine (h, valueOf (s.maxFilterEnableLimiter1Slot1));
    h = combine (h, valueOf (s.maxFilterEnableLimiter2Slot1));
    h = combine (h, valueOf (s.maxFilterCutoffLimiter1Slot1));
    h = combine (h, valueOf (s.maxFilterCutoffLimiter2Slot1));
    h = combine (h, valueOf (s.maxFilterSlopeLimiter1Slot1));
    h = combine (h, valueOf (s.maxFilterSlopeLimiter2Slot1));
    return h;
}

// Both values are part of the stage hash too. They have a hash of their own because their change
// also resets the stage state, while a new type of the second limiter alone only configures.
uint64_t typeToneHashOf (const EngineSettings& s) noexcept
{
    return combine (combine (0, typeValue (s.typeLimiter1Slot1)), valueOf (s.tone));
}

float finiteOr (float x, float fallback) noexcept
{
    return std::isfinite (x) ? x : fallback;
}

/** std::min (smallest, x) over the frames, four lanes at a time: minps (x, m) is that lane by
    lane, a NaN never taken, so only which of two zeros is kept can differ, and every use of
    the result reads both zeros alike. */
float smallestOf (const float* x, int frames, float smallest) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // The start value fills all four lanes, so fewer than four frames leave it standing for the
    // loop below. Of 10 frames, the lanes take 0 to 7 and that loop takes 8 and 9.
    auto m = _mm_set1_ps (smallest);
    for (; i + 4 <= frames; i += 4)
        m = _mm_min_ps (_mm_loadu_ps (x + i), m);
    float lanes[4];
    _mm_storeu_ps (lanes, m);
    for (const auto lane : lanes)
        smallest = std::min (smallest, lane);
#endif
    for (; i < frames; ++i)
        smallest = std::min (smallest, x[i]);
    return smallest;
}
} // namespace

void YsraLimiterShadowProcessor::applySettingsChange() noexcept
{
    const auto stage = stageHashOf (settings);
    const auto typeTone = typeToneHashOf (settings);
    // Without valid hashes there is no old configuration to compare with: the stages are then
    // configured, but not reset for a change of type or tone.
    const auto typeToneChanged = hashesValid && typeTone != typeToneHash;
    const auto stageChanged = ! hashesValid || stage != stageConfigHash;
    stageConfigHash = stage;
    typeToneHash = typeTone;
    hashesValid = true;

    // What the processor does through a reset request when the type or tone changes: the
    // stage state of the old configuration goes.
    if (typeToneChanged)
        chain.resetEngine (settings, true, false);
    if (stageChanged || typeToneChanged)
        chain.configureEngineStages (settings);
}

EvidenceParameters YsraLimiterShadowProcessor::parametersFromSettings() const noexcept
{
    EvidenceParameters p;
    p.targetPercent = settings.adaptTargetPercent.load();
    p.evalIntervalMs = settings.adaptEvalIntervalMs.load();
    p.rampRateDbSec = settings.adaptRampRateDbSec.load();
    p.velocityFloor = settings.adaptVelocityFloor.load();
    p.maxDriveDb = settings.adaptMaxDriveDb.load();
    p.peakThreshold = settings.peakAdaptThreshold.load();
    // Limited before the cast, since 256 would otherwise wrap to 0 in eight bits.
    p.peakGateMode = (uint8_t) juce::jlimit (0, 255, (int) settings.adaptPeakGateMode.load());
    p.baselineMs = settings.adaptBaselineMs.load();
    p.accelThreshold = settings.adaptAccelThreshold.load();
    p.engagementEvals = std::max (1, (int) settings.adaptGrEngagementEvals.load());
    p.engagementDb = settings.adaptGrEngagementDb.load();
    return p; // lane weights, settle count, drop fraction and hold mode keep their fixed values
}

void YsraLimiterShadowProcessor::runEngine (juce::AudioBuffer<float>& buffer) noexcept
{
    // The -1 stands for an unknown peak and makes the chain part measure it.
    runEngine (buffer, -1.0f, nullptr);
}

void YsraLimiterShadowProcessor::runEngine (juce::AudioBuffer<float>& buffer, float knownInputPeak,
    const juce::AudioBuffer<float>* unchangedInput) noexcept
{
    runChainPart (buffer, knownInputPeak, unchangedInput);
    finishBlock();
}

void YsraLimiterShadowProcessor::runChainPart (juce::AudioBuffer<float>& buffer, float knownInputPeak,
    const juce::AudioBuffer<float>* unchangedInput) noexcept
{
    const ScopedFlushDenormals noDenormals;
    waiting = {};
    const auto n = buffer.getNumSamples();
    if (n > preparedBlockSize || n < 1 || buffer.getNumChannels() < 1)
        return;

    // This and beginBlock() come before the settings are tested, so they also take place for
    // blocks that are then left unprocessed.
    if (engine.applyPendingPeakHoldReset())
        chain.resetWindowPeakHolds();
    chain.beginBlock (n, settings);

    // The newest waiting record wins; without one since the last emptying, nothing is processed.
    if (settingsFifo->drainInto (settings))
    {
        settingsReceived.store (true, std::memory_order_relaxed);
        // The chain receives this count with the block, and evaluate() compares it with the one it
        // last used to notice new parameters.
        ++settingsGeneration;
        applySettingsChange();
    }
    else if (! hashesValid && settingsReceived.load (std::memory_order_relaxed))
        applySettingsChange();

    // Returning here leaves runSamplePosition as it is, so position 0 of a run is its first block
    // with settings.
    if (! settingsReceived.load (std::memory_order_relaxed))
        return;

    const auto leveling = settings.inputLevelingEnabled.load();
    const auto bypass = settings.bypass.load();

    const auto channels = std::min (buffer.getNumChannels(), 2);
    float* copyChannels[2] {};
    // A copy with too few channels or frames is ignored and the buffer is copied instead, which
    // has to happen before the chain overwrites it.
    const auto unchanged = unchangedInput != nullptr && unchangedInput->getNumChannels() >= channels
                           && unchangedInput->getNumSamples() >= n;
    for (int c = 0; c < channels; ++c)
    {
        if (unchanged)
        {
            // Only read, as the copy would be.
            copyChannels[c] = const_cast<float*> (unchangedInput->getReadPointer (c));
            continue;
        }
        copyChannels[c] = inputCopyStorage.getWritePointer (c);
        std::memcpy (copyChannels[c], buffer.getReadPointer (c), sizeof (float) * (size_t) n);
    }
    inputCopyView.setDataToReferTo (copyChannels, channels, n);
    const auto* inLeft = copyChannels[0];
    const auto* inRight = channels > 1 ? copyChannels[1] : nullptr;

    // The position before this block goes into its record: two blocks of 512 frames start at 0 and
    // 512.
    const auto blockStart = runSamplePosition;
    runSamplePosition += (uint64_t) n;

    auto inputPeak = knownInputPeak;
    // Written as a negation so that a NaN is measured again as well as the -1. All channels of the
    // buffer count, not only the two that are processed.
    if (! (inputPeak >= 0.0f))
    {
        inputPeak = 0.0f;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            inputPeak = std::max (inputPeak, buffer.getMagnitude (c, 0, n));
    }

    // Bypassed, the output is the input, so the window takes the same samples for both sides.
    // waiting stays empty, hence nothing is evaluated and the evaluation window does not advance.
    if (bypass)
    {
        if (leveling)
            loudnessMeters[0].process (inLeft, inRight, n);

        // A missing right channel counts as silence here.
        const auto* right = inRight;
        if (right == nullptr)
        {
            // A mono block leaves the second channel of the storage unused, so it can hold the
            // silence.
            auto* silence = inputCopyStorage.getWritePointer (1);
            std::fill (silence, silence + n, 0.0f);
            right = silence;
        }
        levelWindow.pushBlock (inLeft, right, inLeft, right, n);
        return;
    }

    // What the block will wait with, for a pairing that asks mayPublishFigures() from inside
    // the chain.
    waiting.frames = leveling ? n : 0;
    if (settings.limiter_bypass.load())
        chain.processLimiterBypass (buffer, settings);
    else
        chain.process (buffer, inputCopyView, settings, trialDriveDb, settingsGeneration);

    const auto* outLeft = buffer.getReadPointer (0);
    const auto* outRight = channels > 1 ? buffer.getReadPointer (1) : outLeft;
    // Outside bypass a mono block stands for both sides in the level window, while the meters are
    // given a null right channel.
    const auto* inSecond = inRight != nullptr ? inRight : inLeft;
    levelWindow.pushBlock (inLeft, inSecond, outLeft, outRight, n);

    if (leveling)
    {
        // The input copy is left as it was by the chain, so the input meter runs after it, in
        // the output meter's pass.
        waiting.frames = n;
        waiting.inputPeak = inputPeak;
        waiting.blockStart = blockStart;
        waiting.in[0] = inLeft;
        waiting.in[1] = inRight;
        waiting.out[0] = outLeft;
        waiting.out[1] = channels > 1 ? outRight : nullptr;
    }
}

bool YsraLimiterShadowProcessor::mayPublishFigures() const noexcept
{
    if (waiting.frames <= 0 || ! published.active.load (std::memory_order_relaxed))
        return false;
    // New parameters may change the evaluation window.
    const auto& a = analysers[0];
    // The same test evaluate() will make: with a window of 4800 samples and 4608 counted, a block
    // of 512 reaches it. With new parameters the window is not known yet, so the answer is yes
    // even if nothing is then published.
    return ! parametersValid || parametersGeneration != settingsGeneration || a.sampleCounter + waiting.frames >= a.windowSamples;
}

int YsraLimiterShadowProcessor::beginBlocksWithPeak (juce::AudioBuffer<float>& buffer, float inputPeak,
    YsraLimiterShadowProcessor* const* others, juce::AudioBuffer<float>* const* otherBuffers, int count,
    const juce::AudioBuffer<float>* othersInput, bool (*wanted) (void* context, int k) noexcept, void* context,
    LimiterChain::EnvelopeRun* leading) noexcept
{
    // This shadow and at most two others.
    constexpr int most = 3;
    struct InStep;
    // The hook receives a single pointer, so a slot joins the shared state with the index of the
    // shadow it is called for.
    struct Slot
    {
        InStep* step;
        int k;
    };
    struct InStep
    {
        YsraLimiterShadowProcessor* shadows[most] {};
        juce::AudioBuffer<float>* buffers[most] {};
        int count = 1;
        float inputPeak = 0.0f;
        const juce::AudioBuffer<float>* input = nullptr; // the first's copy
        bool (*wanted) (void*, int) noexcept = nullptr;
        void* context = nullptr;
        bool (*hook) (void*, LimiterChain::EnvelopeRun&) noexcept = nullptr;
        Slot slots[most] {};
        bool asked[most] {};
        int begun = 1;
        bool formed = false;
        LimiterChain::EnvelopeRun* leading = nullptr; // another chain's, waiting where this one's began
        LimiterChain::EnvelopeRun runs[most] {};
    } step;

    // Where shadow k's envelopes are due, those of the shadows before it wait: the next one's
    // part runs here, and the deepest one reached forms all of theirs in one run.
    const auto hook = [] (void* c, LimiterChain::EnvelopeRun& run) noexcept
    {
        const auto& slot = *static_cast<Slot*> (c);
        auto& s = *slot.step;
        const auto k = slot.k;
        // Each shadow takes part once per call, and only with the same number of frames as the
        // first run, or as the leading one for the first shadow. Returning false means that
        // run.value was not filled.
        if (s.asked[k] || run.frames != (k > 0 ? s.runs[0].frames : s.leading != nullptr ? s.leading->frames : run.frames))
            return false;
        s.asked[k] = true;
        s.runs[k] = run;
        if (k + 1 < s.count && s.wanted (s.context, k + 1))
        {
            // Counted first: the next one may begin another inside.
            s.begun = k + 2;
            auto& next = *s.shadows[k + 1];
            next.chain.setEnvelopeHook ({ s.hook, &s.slots[k + 1] });
            next.beginBlockWithPeak (*s.buffers[k + 1], s.inputPeak, s.input);
            next.chain.setEnvelopeHook ({});
        }
        // Calls nest, so the deepest shadow gets here first. If the third is reached, it forms the
        // runs of all three, and the second and first then only copy their values. The first one
        // alone, with nothing leading, forms none and returns false.
        if (! s.formed && (k > 0 || s.leading != nullptr))
        {
            LimiterChain::EnvelopeRun* runs[most + 1] {};
            auto count = 0;
            if (s.leading != nullptr)
                runs[count++] = s.leading;
            for (int i = 0; i <= k; ++i)
                runs[count++] = &s.runs[i];
            LimiterChain::envelopesInStep (runs, count);
            s.formed = true;
        }
        if (! s.formed)
            return false;
        std::copy (std::begin (s.runs[k].value), std::end (s.runs[k].value), std::begin (run.value));
        return true;
    };

    // A count of 5 gives 3 shadows, a negative one leaves just this one.
    step.count = 1 + std::clamp (count, 0, most - 1);
    step.shadows[0] = this;
    step.buffers[0] = &buffer;
    for (int k = 1; k < step.count; ++k)
    {
        step.shadows[k] = others[k - 1];
        step.buffers[k] = otherBuffers[k - 1];
        // Shortening the count ends the loop: a missing entry drops itself and those after it,
        // since the nesting cannot skip one.
        if (step.shadows[k] == nullptr || step.buffers[k] == nullptr || step.shadows[k] == this)
            step.count = k;
    }
    step.inputPeak = inputPeak;
    // Only the address is taken here. The view is filled by this shadow's chain part before the
    // chain runs, and so before a hook can read it.
    step.input = &inputCopyView;
    step.wanted = wanted;
    step.context = context;
    step.leading = leading;
    step.hook = +hook;
    for (int k = 0; k < most; ++k)
        step.slots[k] = { &step, k };

    chain.setEnvelopeHook (step.count > 1 || leading != nullptr ? LimiterChain::EnvelopeHook { step.hook, &step.slots[0] }
                                                                : LimiterChain::EnvelopeHook {});
    // No unchanged input is passed, so the shadow makes its own copy, which the nested ones read
    // while this buffer is being processed in place.
    beginBlockWithPeak (buffer, inputPeak, nullptr);
    // The slots live on this call's stack, so the hook must not outlast it.
    chain.setEnvelopeHook ({});
    // A chain that formed no envelopes asked nothing: the next shadow runs after this one's
    // part, on the input it would read alone.
    if (! step.asked[0] && step.count > 1 && wanted (context, 1))
    {
        step.shadows[1]->beginBlockWithPeak (*step.buffers[1], inputPeak, othersInput);
        step.begun = 2;
    }
    return step.begun - 1;
}

void YsraLimiterShadowProcessor::measureBlocks (YsraLimiterShadowProcessor& a, YsraLimiterShadowProcessor& b) noexcept
{
    const ScopedFlushDenormals noDenormals;
    // One pass uses one frame count, so the lengths must agree. The separate calls skip a block
    // that is absent or already measured, which also keeps a shadow paired with itself from being
    // metered twice.
    if (&a == &b || a.waiting.frames <= 0 || a.waiting.frames != b.waiting.frames || a.waiting.measured || b.waiting.measured)
    {
        a.measureBlock();
        b.measureBlock();
        return;
    }
    const auto& p = a.waiting;
    const auto& q = b.waiting;
    LoudnessMeter::processTwoPairs (a.loudnessMeters[0], p.in[0], p.in[1], a.loudnessMeters[1], p.out[0], p.out[1],
        b.loudnessMeters[0], q.in[0], q.in[1], b.loudnessMeters[1], q.out[0], q.out[1], p.frames);
    a.waiting.measured = b.waiting.measured = true;
}

void YsraLimiterShadowProcessor::measureBlock() noexcept
{
    const ScopedFlushDenormals noDenormals;
    auto& p = waiting;
    if (p.frames <= 0 || p.measured)
        return;
    LoudnessMeter::processPair (loudnessMeters[0], p.in[0], p.in[1], loudnessMeters[1], p.out[0], p.out[1], p.frames);
    p.measured = true;
}

void YsraLimiterShadowProcessor::finishBlock() noexcept
{
    const ScopedFlushDenormals noDenormals;
    if (waiting.frames <= 0)
        return;
    measureBlock();
    const auto p = waiting;
    // Emptied before the evaluation, so a second finishBlock() finds nothing and the block is not
    // counted twice.
    waiting = {};
    evaluate (p.frames, p.inputPeak, p.blockStart);
}

void YsraLimiterShadowProcessor::evaluate (int n, float inputPeak, uint64_t blockStart) noexcept
{
    // The parameters follow the settings record, which changes only when one arrives: they
    // are read and handed to the analysers once per record, not once per block.
    if (! parametersValid || parametersGeneration != settingsGeneration)
    {
        cachedParameters = parametersFromSettings();
        for (auto& a : analysers)
            a.configure (cachedParameters);
        parametersGeneration = settingsGeneration;
        parametersValid = true;
    }
    const auto& parameters = cachedParameters;

    if (! published.active.load (std::memory_order_relaxed))
        return;

    auto& a = analysers[0];
    auto& b = analysers[1];
    // The first analyser's counter times both. It restarts at 0 and drops the excess, so
    // evaluations fall on block ends: a window of 4800 samples with blocks of 512 is evaluated
    // after 10 blocks, or 5120 samples.
    a.sampleCounter += n;
    if (a.sampleCounter < a.windowSamples)
        return;
    a.sampleCounter = 0;

    const auto v = finiteOr (loudnessMeters[0].getReading(), -100.0f);
    const auto u = finiteOr (loudnessMeters[1].getReading(), -100.0f);
    // The louder channel counts on each side. Until the window is full, the momentary readings
    // stand in, so both analysers then work on the same levels.
    const auto filled = levelWindow.isFilled();
    const auto w = filled ? std::max (levelWindow.levelDb (0), levelWindow.levelDb (1)) : v;
    const auto x = filled ? std::max (levelWindow.levelDb (2), levelWindow.levelDb (3)) : u;

    const auto& trace = engine.blockScratch;
    // Starting at 1, only factors below 1 count as reduction: 0.5 gives about 6 dB. The lower
    // bound of 1.0e-6 keeps the logarithm finite and the result at 120 dB or less.
    auto smallest = 1.0f;
    const auto frames = std::min (trace.getNumSamples(), n);
    for (int c = 0; c < trace.getNumChannels(); ++c)
        smallest = smallestOf (trace.getReadPointer (c), frames, smallest);
    const auto g = smallest < 1.0f ? -20.0f * std::log10 (std::max (smallest, 1.0e-6f)) : 0.0f;

    // The peak as the chain was driven with it: the replay of these records sees what the
    // live analysers saw.
    const auto p = inputPeak * std::pow (10.0f, trialDriveDb / 20.0f);

    // Filled before the analysers are updated, so driveA and driveB are the offsets they held
    // going into this evaluation, not the ones that come out of it.
    EvidenceRecord record;
    record.runNumber = runCounter.load (std::memory_order_relaxed);
    record.samplePosition = blockStart;
    record.evaluationCounter = sharedState.takeSequence();
    record.lane = sharedState.getRunLane();
    record.inputRmsDb = w;
    record.outputRmsDb = x;
    record.inputMomentaryDb = v;
    record.outputMomentaryDb = u;
    record.peak = p;
    record.gainReductionDb = g;
    record.driveA = a.driveOffsetDb;
    record.driveB = b.driveOffsetDb;
    record.parameters = parameters;
    sharedState.write (record);

    a.updateLoudnessTrend (w, x, p, g);
    b.updateLoudnessTrend (v, u, p, g);

    auto& pub = published;
    // Once set, this stays until the figures are cleared, whereas handoverReady is overwritten at
    // each evaluation.
    if (a.takeSustainedDropEvent())
        pub.dropEvent.store (true);
    pub.handoverReady.store (a.takePeakGateEvent());

    // Only the first analyser steers the chain, from the next block on. The second follows its own
    // offset, which is merely published and recorded.
    trialDriveDb = a.driveOffsetDb;
    pub.offsetDb.store (a.driveOffsetDb);
    pub.auxValue.store (a.rampHoldEvaluations);
    pub.auxLevelDb.store (w);
    pub.stage.store (a.phase);
    pub.results[0].store (b.driveOffsetDb);
    pub.results[1].store ((float) b.phase);
    pub.results[2].store (a.velocity);
    pub.results[3].store (a.acceleration);
    pub.results[4].store (b.velocity);
    pub.results[5].store (b.acceleration);

    histories[0].append (a.driveOffsetDb, a.acceleration);
    histories[1].append (b.driveOffsetDb, b.acceleration);

    // The run ends only when both analysers hold. finished is stored before active falls, so a
    // reader that sees the run end here also finds it finished. The trial drive keeps its last
    // value.
    if (a.phase == AdaptiveDriveAnalyzer::hold && b.phase == AdaptiveDriveAnalyzer::hold)
    {
        histories[0].finalDriveDb = a.driveOffsetDb;
        histories[1].finalDriveDb = b.driveOffsetDb;
        sharedState.publishFillingBatch();
        pub.finished.store (true);
        pub.progress.store (1.0f);
        pub.active.store (false);
        pub.phase.store (3);
    }
    else
    {
        // Each hold evaluation adds a sixteenth: 8 of them show 0.5, and 16 would show 1 but are
        // capped at 0.95, as 1 is kept for a finished run.
        pub.progress.store (std::min (0.95f, (float) a.rampHoldEvaluations * 0.0625f));
        pub.phase.store (1);
    }
}
