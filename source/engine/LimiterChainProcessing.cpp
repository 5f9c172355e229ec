#include "engine/LimiterChain.h"

#include "engine/GainMath.h"
#include "engine/LatencyRule.h"
#include "engine/LimiterChainBlockOps.h"
#include "engine/limiters/DetectorRingOps.h"
#include "engine/limiters/EnhancedLimiterBlock.h"
#include "engine/limiters/SimpleLimiterBlock.h"
#include "engine/limiters/StandardLimiterBlock.h"

#include <cstring>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace
{
/** Limiter 1's STANDARD full-band gains of a block, from its input × the input gain. */
void standardFullBandBlock (LimiterChain& chain, float* gainsL, float* gainsR, const float* const in[2], int n,
    const LimiterChain::BlockValues& v) noexcept
{
    auto& engine = chain.getEngine();
    const auto& pass = v.pass1[2];
    StandardLimiterBlock::processFullBand (gainsL, gainsR, in[0], in[1], v.inputGain, n, v.thresholdGain, pass.attack,
        pass.release, engine.standardRing1, engine.slidingMaxPool, chain.standardState1, engine.standardWarmup1,
        engine.standardPeakHolds1, v.standard1, engine.sampleRate);
}

/** Limiter 1's ENHANCED full-band gains of a block, from its input × the input gain. */
void enhancedFullBandBlock (LimiterChain& chain, float* gainsL, float* gainsR, const float* const in[2], int n,
    const LimiterChain::BlockValues& v) noexcept
{
    auto& engine = chain.getEngine();
    const auto& pass = v.pass1[3];
    const EnhancedLimiter::Pass enhanced { engine.enhancedRing1, engine.enhancedFullBand1, engine.slidingMaxPool,
        chain.enhancedState1, engine.enhancedWarmup1 };
    EnhancedLimiterBlock::processFullBand (gainsL, gainsR, in[0], in[1], v.inputGain, n, v.thresholdGain, pass.attack,
        pass.release, enhanced, v.enhanced1, engine.sampleRate);
}

/** The band combination's settings for a block, and whether its weights are current. */
struct BandCombination
{
    float toneBalance, frequencyResponse, power;
    int method;
    bool& weightsCurrent;
};

/** The band gains of count frames combined into each side's gain, frame i in mode modes[i]. */
void combineBandGains (GainComputer& gc, const BandCombination& mb, const float (*gains)[8], const int* modes, int count,
    float* gainsL, float* gainsR) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        // Settled frames four at a time, as one run.
        auto settled = i;
        while (settled + 4 <= count && modes[settled] >= 3 && modes[settled + 3] >= 3)
            settled += 4;
        if (settled > i)
        {
            if (! mb.weightsCurrent)
            {
                gc.updateBandWeights (mb.toneBalance, mb.frequencyResponse, mb.power, mb.method);
                mb.weightsCurrent = true;
            }
            gc.combineClampedBandGainRun (gains + i, settled - i, mb.method, mb.power, gainsL + i, gainsR + i);
            i = settled - 1;
            continue;
        }
        float g[2];
        const auto combine = modes[i] >= 3;
        if (combine && ! mb.weightsCurrent)
        {
            gc.updateBandWeights (mb.toneBalance, mb.frequencyResponse, mb.power, mb.method);
            mb.weightsCurrent = true;
        }
        if (combine)
            gc.combineClampedBandGainPairs (gains[i], mb.method, mb.power, g);
        else
            for (int side = 0; side < 2; ++side)
            {
                const float bands[4] = { gains[i][side], gains[i][2 + side], gains[i][4 + side], gains[i][6 + side] };
                g[side] = GainComputer::minimumBandGain (bands);
            }
        gainsL[i] = g[0];
        gainsR[i] = g[1];
    }
}

/** What a run of the bands reads beyond its frames. */
struct BandsRun
{
    LimiterChain& chain;
    GainComputerFrame& bandFrame;
    const BandCombination& mb;
    const LimiterChain::BlockValues& v;
    const EngineSettings& s;
    const float* const* in;
    float* gainsL;
    float* gainsR;
    SlidingMaxFilter* const* ysraFilters;
    // Read once for the block: a host may change it while the block runs.
    bool scaled;
};

constexpr auto bandChunk = std::min ({ StandardLimiterBlock::maxBandFrames, EnhancedLimiterBlock::maxBandFrames,
    YsraPass1Limiter::maxBandFrames });

// YSRA PASS1's, STANDARD's or ENHANCED's bands over count (at most bandChunk) frames from
// `start`, in three steps: the crossover and the band thresholds, the detector over them a
// channel at a time, then the bands' gains combined frame by frame. The band limiter feeds
// nothing back into the split, so the order changes nothing. STANDARD's bands may run the
// full-band guard's waiting chain of the same frames beside theirs.
void bandsRun (const BandsRun& b, StandardLimiterBlock::FullBandChain* guard, int start, int count) noexcept
{
    float samples[bandChunk][8], thresholds[bandChunk][4], gains[bandChunk][8];
    int modes[bandChunk];
    auto& chain = b.chain;
    auto& engine = chain.getEngine();
    auto& gc = engine.gainComputer;
    const auto& v = b.v;
    const auto& s = b.s;
    const auto scaled = b.scaled;

    gc.prepareFrames (b.bandFrame, b.in[0] + start, b.in[1] + start, v.inputGain, count, v.type1, samples, thresholds, modes);

    if (v.type1 == 0)
    {
        const YsraPass1Limiter::Context cx { engine.ysraPass1BandRing1, engine.slidingMaxPool, chain.ysraPass1State1,
            engine.ysraPass1Warmup1, engine.sampleRate, v.lookahead1[0], v.link, s.maxFilterEnableLimiter1Slot1.load(), v.holdMode,
            b.ysraFilters, true };
        YsraPass1Limiter::processBands (gains, samples, thresholds, count, engine.stageTimings, scaled,
            engine.ysraPass1BandPeakHolds1, cx);
    }
    else if (v.type1 == 2)
        StandardLimiterBlock::processBands (gains, samples, thresholds, count, engine.standardBandRing1, engine.slidingMaxPool,
            chain.standardBandState1, engine.standardBandWarmup1, engine.stageTimings, scaled, engine.standardBandPeakHolds1,
            v.standard1, engine.sampleRate, guard);
    else
    {
        const EnhancedLimiter::Pass pass { engine.enhancedBandRing1, engine.enhancedMultiband1, engine.slidingMaxPool,
            chain.enhancedBandState1, engine.enhancedBandWarmup1 };
        EnhancedLimiterBlock::processBands (gains, samples, thresholds, count, engine.stageTimings, scaled, pass, v.enhanced1,
            engine.sampleRate);
    }

    combineBandGains (gc, b.mb, gains, modes, count, b.gainsL + start, b.gainsR + start);
}

/** The bands over a block, a run of bandChunk frames at a time; the full-band guard is formed
    for the block beforehand. */
void bandsBlock (const BandsRun& b, int n) noexcept
{
    for (int start = 0; start < n; start += bandChunk)
        bandsRun (b, nullptr, start, std::min (bandChunk, n - start));
}

/** STANDARD's full-band guard of a block with its bands run beside it, a run at a time, so
    the guard's chain and the bands' overlap. */
void standardGuardAndBands (LimiterChain& chain, float* guardL, float* guardR, const BandsRun& b, int n) noexcept
{
    static_assert (bandChunk == StandardLimiterBlock::fullBandRunFrames);
    auto& engine = chain.getEngine();
    const auto& v = b.v;
    const auto& pass = v.pass1[2];
    const auto beside = [] (void* context, StandardLimiterBlock::FullBandChain* guard, int start, int count) noexcept
    { bandsRun (*static_cast<const BandsRun*> (context), guard, start, count); };
    StandardLimiterBlock::processFullBand (guardL, guardR, b.in[0], b.in[1], v.inputGain, n, v.thresholdGain, pass.attack,
        pass.release, engine.standardRing1, engine.slidingMaxPool, chain.standardState1, engine.standardWarmup1,
        engine.standardPeakHolds1, v.standard1, engine.sampleRate, beside, const_cast<BandsRun*> (&b));
}

int enhancedHoldSamples (double fs, float holdMs) noexcept
{
    return (int) ((float) fs * holdMs / 1000.0f + 0.5f);
}

using LimiterChainBlockOps::ceilingCap;
} // namespace

float LimiterChain::outputHeadroomGain() noexcept
{
    static const float gain = GainMath::dbToGain (-0.1f);
    return gain;
}

LimiterChain::BlockValues LimiterChain::blockValues (const EngineSettings& s, float adaptiveDriveOffsetDb) const noexcept
{
    BlockValues v;
    const auto fs = engine.sampleRate;
    v.inputGain = GainMath::dbToGain (s.input.load());
    v.effectiveDriveDb = s.drive.load();
    if (s.inputLevelingEnabled.load() && ! s.bypass.load() && std::isfinite (adaptiveDriveOffsetDb))
        v.effectiveDriveDb += adaptiveDriveOffsetDb;
    v.driveGain = GainMath::dbToGain (v.effectiveDriveDb);
    v.thresholdGain = GainMath::dbToGain (-v.effectiveDriveDb) * GainMath::dbToGain (s.threshold.load());
    v.outputGain = GainMath::dbToGain (s.output.load());
    v.delayedInputGain = v.inputGain;
    v.delayedDriveGain = v.driveGain;
    v.simpleInputGain = v.inputGain;
    v.simpleThresholdGain = v.thresholdGain;
    v.link = s.ch_link.load();
    v.type1 = PeakDetectionForcing::limiterTypeIndex (s.typeLimiter1Slot1.load());
    v.type2 = PeakDetectionForcing::limiterTypeIndex (s.typeLimiter2Slot1.load());
    v.holdMode = shadowCopy || s.isYsraMaxFilter.load() || forcing.isForced();

    v.lookahead1[0] = GainMath::millisecondsToSamples (s.lookaheadLimiter1Slot1.load(), fs);
    v.lookahead1[1] = GainMath::millisecondsToSamples (s.lookaheadSimpleLimiter1Slot1.load(), fs);
    v.lookahead1[2] = GainMath::millisecondsToSamples (s.standardLookaheadL1S1.load(), fs);
    v.lookahead1[3] = GainMath::millisecondsToSamples (s.enhancedLookaheadL1S1.load(), fs);
    v.lookahead2[0] = GainMath::millisecondsToSamples (s.lookaheadLimiter2Slot1.load(), fs);
    v.lookahead2[1] = GainMath::millisecondsToSamples (s.lookaheadSimpleLimiter2Slot1.load(), fs);
    v.lookahead2[2] = GainMath::millisecondsToSamples (s.standardLookaheadL2S1.load(), fs);
    v.lookahead2[3] = GainMath::millisecondsToSamples (s.enhancedLookaheadL2S1.load(), fs);

    auto standard = [&] (int lookahead, int mode, float transMs, bool autoAttack, bool autoRelease)
    {
        StandardLimiter::Settings st;
        st.link = v.link;
        st.lookahead = lookahead;
        st.autoEnvMode = mode;
        st.crestCoef = (float) std::exp (-1000.0 / (fs * transMs));
        st.autoAttack = autoAttack;
        st.autoRelease = autoRelease;
        st.holdMode = v.holdMode;
        return st;
    };
    v.standard1 = standard (v.lookahead1[2], s.standardAutoEnvModeL1S1.load(), s.standardAutoEnvTransL1S1.load(),
        s.standardAutoEnvEnabledL1S1.load(), s.standardAutoReleaseEnabledL1S1.load());
    v.standard2 = standard (v.lookahead2[2], s.standardAutoEnvModeL2S1.load(), s.standardAutoEnvTransL2S1.load(),
        s.standardAutoEnvEnabledL2S1.load(), s.standardAutoReleaseEnabledL2S1.load());

    auto enhanced = [&] (int lookahead, float maxLength, float holdMs, float averageSize, float averageWeight)
    {
        EnhancedLimiter::Settings st;
        st.link = v.link;
        st.lookahead = lookahead;
        st.holdMode = v.holdMode;
        st.maxLength = (int) maxLength;
        st.holdSamples = enhancedHoldSamples (fs, holdMs);
        st.averageSize = (int) averageSize;
        st.averageWeight = averageWeight;
        return st;
    };
    v.enhanced1 = enhanced (v.lookahead1[3], s.enhancedMaxFilterLengthL1S1.load(), s.enhancedMaxFilterHoldL1S1.load(),
        s.enhancedRunningAvgSizeL1S1.load(), s.enhancedRunningAvgWeightL1S1.load());
    v.enhanced2 = enhanced (v.lookahead2[3], s.enhancedMaxFilterLengthL2S1.load(), s.enhancedMaxFilterHoldL2S1.load(),
        s.enhancedRunningAvgSizeL2S1.load(), s.enhancedRunningAvgWeightL2S1.load());

    v.threshold2[0] = GainMath::dbToGain (s.thresholdLimiter2Slot1.load());
    v.threshold2[1] = std::pow (10.0f, s.thresholdSimpleLimiter2Slot1.load() / 20.0f);
    v.threshold2[2] = GainMath::dbToGain (s.standardThresholdL2S1.load());
    v.threshold2[3] = GainMath::dbToGain (s.enhancedThresholdL2S1.load());

    v.pass1[0] = { s.attackLimiter1Slot1.load(), s.releaseLimiter1Slot1.load(), 0.0f, s.maxFilterEnableLimiter1Slot1.load() };
    v.pass1[1] = { s.attackSimpleLimiter1Slot1.load() / 1000.0f, s.releaseSimpleLimiter1Slot1.load() / 1000.0f,
        s.kneeWidthSimpleLimiter1Slot1.load(), false };
    v.pass1[2] = { s.standardAttackL1S1.load(), s.standardReleaseL1S1.load(), 0.0f, false };
    v.pass1[3] = { s.enhancedAttackL1S1.load(), s.enhancedReleaseL1S1.load(), 0.0f, false };
    v.pass2[0] = { s.attackLimiter2Slot1.load(), s.releaseLimiter2Slot1.load(), 0.0f, s.maxFilterEnableLimiter2Slot1.load() };
    v.pass2[1] = { s.attackSimpleLimiter2Slot1.load() / 1000.0f, s.releaseSimpleLimiter2Slot1.load() / 1000.0f,
        s.kneeWidthSimpleLimiter2Slot1.load(), false };
    v.pass2[2] = { s.standardAttackL2S1.load(), s.standardReleaseL2S1.load(), 0.0f, false };
    v.pass2[3] = { s.enhancedAttackL2S1.load(), s.enhancedReleaseL2S1.load(), 0.0f, false };
    v.safety = { s.safety_attack.load() / 1000.0f, s.safety_release.load() / 1000.0f, s.safety_knee.load(), false };
    return v;
}

const LimiterChain::BlockValues& LimiterChain::blockValuesFor (const EngineSettings& s, float adaptiveDriveOffsetDb,
    uint64_t settingsGeneration) noexcept
{
    // A dozen powers and exponentials: worked out again only when something they read moved.
    uint32_t offsetBits;
    std::memcpy (&offsetBits, &adaptiveDriveOffsetDb, sizeof (offsetBits));
    const auto forced = forcing.isForced();
    auto& memo = blockValuesMemo;
    if (settingsGeneration == 0 || memo.generation != settingsGeneration || memo.settings != &s
        || memo.sampleRate != engine.sampleRate || memo.adaptiveOffsetBits != offsetBits || memo.forced != forced)
    {
        memo.values = blockValues (s, adaptiveDriveOffsetDb);
        memo.settings = &s;
        memo.generation = settingsGeneration;
        memo.sampleRate = engine.sampleRate;
        memo.adaptiveOffsetBits = offsetBits;
        memo.forced = forced;
    }
    return memo.values;
}

void LimiterChain::findBlockFilters() noexcept
{
    // Filters move only when the pool's layout changes, which preparation does.
    auto& pool = engine.slidingMaxPool;
    if (blockFiltersFound && blockFiltersLayout == pool.getLayoutVersion())
        return;

    for (int c = 0; c < 2; ++c)
    {
        ysraFilters1[(size_t) c] = pool.findFilter (engine.ysraPass1Ring1.owner(), c);
        ysraFilters2[(size_t) c] = pool.findFilter (engine.ysraPass1Ring2.owner(), c);
    }
    for (int k = 0; k < 8; ++k)
    {
        ysraBandFilters1[(size_t) k] = pool.findFilter (engine.ysraPass1BandRing1.owner(), k);
        simpleBandFilters1[(size_t) k] = pool.findFilter (engine.simpleBandLookahead1.owner(), k);
    }
    blockFiltersLayout = pool.getLayoutVersion();
    blockFiltersFound = true;
}

int LimiterChain::latencyFor (const EngineSettings& s) const noexcept
{
    const LatencyRule::LookaheadsMs lookaheads { s.lookaheadLimiter1Slot1.load(), s.lookaheadSimpleLimiter1Slot1.load(),
        s.standardLookaheadL1S1.load(), s.enhancedLookaheadL1S1.load() };
    return LatencyRule::compute (engine.sampleRate, s.typeLimiter1Slot1.load(), lookaheads);
}

float LimiterChain::simpleLookaheadPeak (int c, int lookahead) noexcept
{
    // The largest magnitude over the m + 1 newest samples of the SIMPLE ring's detector
    // channel: a sliding maximum gives the same value as scanning them.
    const auto& ring = engine.inputCopyRings[1];
    const auto len = ring.buffer.getNumSamples();
    const auto m = std::min (lookahead, std::max (1, len - 1));
    const auto* data = ring.buffer.getReadPointer (c);
    const auto w = ring.writeIndex;
    const auto window = std::min (m + 1, len);
    auto& filter = simpleFullBandMax[(size_t) c];

    if (simpleFullBandWindow[(size_t) c] == window && filter.getWindow() == window)
        return filter.process (data[w]);

    simpleFullBandWindow[(size_t) c] = window;
    if (filter.getMaxLength() >= window)
    {
        filter.setLength (window);
        float peak = 0.0f;
        for (int j = window - 1; j >= 0; --j)
            peak = filter.process (data[(w - j + len) % len]);
        return peak;
    }

    float peak = 0.0f;
    for (int j = 0; j < window; ++j)
        peak = std::max (peak, std::abs (data[(w - j + len) % len]));
    simpleFullBandWindow[(size_t) c] = 0;
    return peak;
}

//==============================================================================
// Inline into the frame loop: a call per frame costs more than most of the switch.
forcedinline void LimiterChain::processFrameFullBand (const BlockValues& v, const float d[2], float g[2], int frame) noexcept
{
    const auto fs = engine.sampleRate;
    LimiterStageResult r;
    const auto& pass = v.pass1[(size_t) std::clamp (v.type1, 0, 3)];

    switch (v.type1)
    {
        case 1:
        {
            float levels[2] = { d[0], d[1] };
            const auto& ring = engine.inputCopyRings[1];
            const auto m = std::min (v.lookahead1[1], std::max (1, ring.buffer.getNumSamples() - 1));
            if (simplePeaksFormed)
                for (int c = 0; c < 2; ++c)
                    levels[c] = v.simpleInputGain * simpleFullBandPeaks.getReadPointer (c)[frame];
            else if (m > 1 && ring.buffer.getNumSamples() > 0)
                for (int c = 0; c < 2; ++c)
                    levels[c] = v.simpleInputGain * simpleLookaheadPeak (c, v.lookahead1[1]);
            else
                simpleFullBandWindow.fill (0);

            SimpleLimiter::processFullBandType1 (r, levels, v.simpleThresholdGain, pass.knee, pass.attack, pass.release, v.link,
                simpleSmoother1, fs);
            break;
        }
        case 2:
            StandardLimiter::processFullBandType2 (r, d, v.thresholdGain, pass.attack, pass.release, engine.standardRing1,
                engine.slidingMaxPool, standardState1, engine.standardWarmup1, engine.standardPeakHolds1, v.standard1, fs);
            break;
        case 3:
        {
            const EnhancedLimiter::Pass enhanced { engine.enhancedRing1, engine.enhancedFullBand1, engine.slidingMaxPool, enhancedState1, engine.enhancedWarmup1 };
            EnhancedLimiter::processFullBandType3 (r, d, v.thresholdGain, pass.attack, pass.release, enhanced, v.enhanced1, fs);
            break;
        }
        default:
        {
            const YsraPass1Limiter::Context cx { engine.ysraPass1Ring1, engine.slidingMaxPool, ysraPass1State1, engine.ysraPass1Warmup1,
                fs, v.lookahead1[0], v.link, pass.maxFilter, v.holdMode, ysraFilters1.data(), true };
            YsraPass1Limiter::processFullBandType0 (r, d, v.thresholdGain, pass.attack, pass.release, engine.ysraPass1PeakHolds1, cx);
            break;
        }
    }

    g[0] = r.gains[0];
    g[1] = r.gains[1];
}

forcedinline void LimiterChain::formStageOutput (const BlockValues& v, const float g[2], int p, float stageOut[2]) const noexcept
{
    // The delayed input after input gain and drive, times limiter 1's gain: the level the
    // output will have, whichever family limiter 1 ran.
    const auto& ring = engine.inputCopyRings[(size_t) v.type1];
    for (int c = 0; c < 2; ++c)
        stageOut[c] = ring.buffer.getNumSamples() > 0
                          ? g[c] * ring.buffer.getSample (c, p) * v.delayedInputGain * v.delayedDriveGain
                          : 0.0f;
}

// After a type switch (or the limiter bypass), limiter 1's detector runs over the frames behind
// the write position first, its gains unused: the frames about to leave the delay were never
// seen by it.
void LimiterChain::primeDetectors (const BlockValues& v, const EngineSettings& s, bool multiband, bool mono) noexcept
{
    const auto count = primeFrames;
    primeFrames = 0;
    // Full-band SIMPLE reads its lookahead from the ring itself.
    if (count < 1 || (! multiband && v.type1 == 1))
        return;

    auto& ring = engine.inputCopyRings[(size_t) std::clamp (v.type1, 0, 3)];
    const auto length = ring.buffer.getNumSamples();
    const auto start = ring.writeIndex;
    if (length < 2 || count >= length || start < 0 || start >= length || ring.buffer.getNumChannels() < 2)
        return;

    const auto* left = ring.buffer.getReadPointer (0);
    const auto* right = ring.buffer.getReadPointer (1);
    simplePeaksFormed = false;
    for (int j = 0, p = (start - count + length) % length; j < count; ++j, p = p + 1 == length ? 0 : p + 1)
    {
        // Passes that read the ring (the SIMPLE guard) find the frame at the write position.
        ring.writeIndex = p;
        const float d[2] = { v.inputGain * left[p], mono ? 0.0f : v.inputGain * right[p] };
        float g[2] = { 1.0f, 1.0f };
        if (multiband)
            processFrameMultiband (v, s, d, g);
        else
            processFrameFullBand (v, d, g, 0);
    }
    ring.writeIndex = start;
}

void LimiterChain::refreshStageTimings (const EngineSettings& s, int type1) noexcept
{
    float attack, release;
    switch (type1)
    {
        case 1:
            attack = s.attackSimpleLimiter1Slot1.load();
            release = s.releaseSimpleLimiter1Slot1.load();
            break;
        case 2:
            attack = s.standardAttackL1S1.load();
            release = s.standardReleaseL1S1.load();
            break;
        case 3:
            attack = s.enhancedAttackL1S1.load();
            release = s.enhancedReleaseL1S1.load();
            break;
        default:
            attack = s.attackLimiter1Slot1.load();
            release = s.releaseLimiter1Slot1.load();
            break;
    }

    const std::array<float, 7> inputs { attack, release, s.tone_balance.load(), s.frequency_response.load(),
        s.attackReleaseScaleNew.load() ? 1.0f : 0.0f, s.freq_attack_scale.load(), s.freq_release_scale.load() };
    if (timingsValid && inputs == timingInputs)
        return;

    GainComputer::computeStageTimings (engine.stageTimings, attack, release, inputs[2], inputs[3], s, engine.sampleRate);
    timingInputs = inputs;
    timingsValid = true;
}

void LimiterChain::prepareMultibandBlock (const BlockValues& v, const EngineSettings& s) noexcept
{
    auto& mb = multibandBlock;
    mb.toneBalance = s.tone_balance.load();
    mb.frequencyResponse = s.frequency_response.load();
    mb.power = s.reconstruction_freq_power.load();
    mb.method = s.reconstruction_method.load();
    mb.weightsCurrent = false;

    // A SIMPLE band whose two peaks stay below this cannot reach the knee of even the lowest
    // threshold the band can publish in this block (share 0), so its wanted reduction is 0.
    mb.simpleQuietBelow.fill (0.0f);
    if (v.type1 == 1)
    {
        const auto lowest = engine.gainComputer.lowestBandThresholds();
        for (size_t b = 0; b < 4; ++b)
            mb.simpleQuietBelow[b] = SimpleLimiter::quietPeakBound (lowest[b], s.kneeWidthSimpleLimiter1Slot1.load());
    }
}

void LimiterChain::processFrameMultiband (const BlockValues& v, const EngineSettings& s, const float d[2], float g[2]) noexcept
{
    auto& gc = engine.gainComputer;
    gc.prepareFrame (bandFrame, d, v.type1);
    processSplitFrameMultiband (v, s, d, gc.getBandThresholds(), gc.getBandMode(), g);
}

void LimiterChain::catchUpSimpleBandFilters() noexcept
{
    if (! simpleBandFiltersBehind)
        return;
    simpleBandFiltersBehind = false;
    auto& ring = engine.simpleBandLookahead1;
    const auto w = DetectorRingOps::ringLength (ring);
    if (w < 1 || ring.buffer.getNumChannels() < 8)
        return;
    // Each filter as if it had taken every value its ring holds: the window - 1 newest before
    // the write position on a cleared history (magnitudes are at least 0, so the older ones
    // would not show). A filter whose window the next frame changes is refilled there anyway.
    for (size_t k = 0; k < 8; ++k)
    {
        auto* f = simpleBandFilters1[k];
        if (f == nullptr)
            continue;
        f->clear();
        const auto n = f->getWindow();
        if (f->getMaxLength() < n)
            continue;
        auto wp = ring.writePos[k];
        if (wp < 0 || wp >= w)
            wp = 0;
        const auto* data = ring.buffer.getReadPointer ((int) k);
        for (int j = std::min (n - 1, w); j >= 1; --j)
        {
            auto idx = wp - j;
            if (idx < 0)
                idx += w;
            f->process (data[idx]);
        }
    }
}

#if defined(__SSE2__)
namespace
{
// The longest window SIMPLE's bands take from their ring directly.
constexpr int simpleRingWindowMost = 256;

// The maxima of a window of h + 1 rows over stream[0 … h + count), eight channels a row: frame i's
// is that of rows i … i + h. Segments of h + 1 rows from the start; a window spans the suffix of
// one segment and the prefix of the next. Every value is +0 or more (no NaN), so a maximum is
// exact whatever the grouping.
template <int rows>
void simpleWindowMaxima (const float (*stream)[8], int h, int count, float (*windowMax)[8]) noexcept
{
    const auto n = h + 1, length = h + count;
    alignas (16) float suffix[rows][8];
    for (int end = length - 1; end >= 0;)
    {
        const auto start = end / n * n;
        auto lo = _mm_load_ps (stream[end]), hi = _mm_load_ps (stream[end] + 4);
        _mm_store_ps (suffix[end], lo);
        _mm_store_ps (suffix[end] + 4, hi);
        for (int t = end - 1; t >= start; --t)
        {
            lo = _mm_max_ps (lo, _mm_load_ps (stream[t]));
            hi = _mm_max_ps (hi, _mm_load_ps (stream[t] + 4));
            _mm_store_ps (suffix[t], lo);
            _mm_store_ps (suffix[t] + 4, hi);
        }
        end = start - 1;
    }
    auto lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
    // The rows left in the segment, counted down (no division per row).
    for (int t = 0, left = 0; t < length; ++t, --left)
    {
        if (left == 0)
        {
            left = n;
            lo = _mm_load_ps (stream[t]);
            hi = _mm_load_ps (stream[t] + 4);
        }
        else
        {
            lo = _mm_max_ps (lo, _mm_load_ps (stream[t]));
            hi = _mm_max_ps (hi, _mm_load_ps (stream[t] + 4));
        }
        if (t >= h)
        {
            _mm_storeu_ps (windowMax[t - h], _mm_max_ps (lo, _mm_load_ps (suffix[t - h])));
            _mm_storeu_ps (windowMax[t - h] + 4, _mm_max_ps (hi, _mm_load_ps (suffix[t - h] + 4)));
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
    #define KORVANE_SIMPLE_WINDOWS_AVX2 1
// simpleWindowMaxima with a row in one register.
template <int rows>
__attribute__ ((target ("avx2"))) void simpleWindowMaximaWide (const float (*stream)[8], int h, int count, float (*windowMax)[8]) noexcept
{
    const auto n = h + 1, length = h + count;
    alignas (32) float suffix[rows][8];
    for (int end = length - 1; end >= 0;)
    {
        const auto start = end / n * n;
        auto m = _mm256_load_ps (stream[end]);
        _mm256_store_ps (suffix[end], m);
        for (int t = end - 1; t >= start; --t)
        {
            m = _mm256_max_ps (m, _mm256_load_ps (stream[t]));
            _mm256_store_ps (suffix[t], m);
        }
        end = start - 1;
    }
    auto m = _mm256_setzero_ps();
    for (int t = 0, left = 0; t < length; ++t, --left)
    {
        if (left == 0)
        {
            left = n;
            m = _mm256_load_ps (stream[t]);
        }
        else
            m = _mm256_max_ps (m, _mm256_load_ps (stream[t]));
        if (t >= h)
            _mm256_storeu_ps (windowMax[t - h], _mm256_max_ps (m, _mm256_load_ps (suffix[t - h])));
    }
}

// The NaN test of the ring's h rows and the run's magnitudes with theirs, as the narrow passes
// in simpleBandWindowsAhead form them, a row in one register.
__attribute__ ((target ("avx2"))) void simpleStreamRowsWide (float (*stream)[8], const float (*samples)[8], int h, int count) noexcept
{
    for (int j = 0; j < h; ++j)
    {
        const auto v = _mm256_load_ps (stream[j]);
        _mm256_store_ps (stream[j], _mm256_and_ps (v, _mm256_cmp_ps (v, v, _CMP_ORD_Q)));
    }
    const auto magnitudeBits = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    for (int i = 0; i < count; ++i)
    {
        const auto v = _mm256_loadu_ps (samples[i]);
        _mm256_store_ps (stream[h + i], _mm256_and_ps (_mm256_and_ps (v, magnitudeBits), _mm256_cmp_ps (v, v, _CMP_ORD_Q)));
    }
}
#endif
} // namespace
#endif

bool LimiterChain::simpleBandWindowsAhead (const float (*samples)[8], int count, int lookahead, float (*windowMax)[8]) noexcept
{
    // What writeAndWindowMax8 does frame by frame, where it takes every frame in its one step
    // (as DetectorRingOps::writeAndWindowMaxRun8 forms it).
    constexpr int most = 128;
    auto& ring = engine.simpleBandLookahead1;
    auto* const* filters = simpleBandFilters1.data();
    const auto w = DetectorRingOps::ringLength (ring);
    if (count < 1 || count > most || w < 1 || ring.buffer.getNumChannels() < 8)
        return false;
    const auto p = ring.writePos[0];
    if (p < 0 || p >= w)
        return false;
    for (size_t k = 1; k < 8; ++k)
        if (ring.writePos[k] != p)
            return false;
    const auto window = std::max (1, std::min (w, lookahead + 1));
#if defined(__SSE2__)
    const auto fromRing = window <= simpleRingWindowMost;
#else
    constexpr auto fromRing = false;
#endif
    if (! fromRing)
    {
        catchUpSimpleBandFilters();
        for (size_t k = 0; k < 8; ++k)
        {
            const auto* f = filters[k];
            if (f == nullptr || f->getWindow() != window || f->getMaxLength() < window)
                return false;
        }
    }

    alignas (16) float columns[8][most];
    DetectorRingOps::bandMagnitudeColumns<most> (samples, count, columns);
    auto* const* data = ring.buffer.getArrayOfWritePointers();
#if defined(__SSE2__)
    if (fromRing)
    {
        // The window's maxima from the ring's newest values and the run's, eight channels a row
        // (a NaN magnitude counts as 0, as the filters take it); the filters fall behind.
        alignas (32) float stream[simpleRingWindowMost - 1 + most][8];
        const auto h = window - 1;
        for (int j = 0, idx = p - h < 0 ? p - h + w : p - h; j < h; ++j, idx = idx + 1 == w ? 0 : idx + 1)
            for (size_t k = 0; k < 8; ++k)
                stream[j][k] = data[k][idx];
    #if defined(KORVANE_SIMPLE_WINDOWS_AVX2)
        const auto wide = SimpleLimiterBlock::wideVectorsInUse();
    #else
        constexpr auto wide = false;
    #endif
        if (! wide)
        {
            for (int j = 0; j < h; ++j)
                for (int half = 0; half < 8; half += 4)
                {
                    const auto v = _mm_load_ps (stream[j] + half);
                    _mm_store_ps (stream[j] + half, _mm_and_ps (v, _mm_cmpord_ps (v, v)));
                }
            // The run's magnitudes in the same pass as their NaN test.
            const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            for (int i = 0; i < count; ++i)
                for (int half = 0; half < 8; half += 4)
                {
                    const auto v = _mm_loadu_ps (samples[i] + half);
                    _mm_store_ps (stream[h + i] + half, _mm_and_ps (_mm_and_ps (v, magnitudeBits), _mm_cmpord_ps (v, v)));
                }
            simpleWindowMaxima<simpleRingWindowMost - 1 + most> (stream, h, count, windowMax);
        }
    #if defined(KORVANE_SIMPLE_WINDOWS_AVX2)
        else
        {
            simpleStreamRowsWide (stream, samples, h, count);
            simpleWindowMaximaWide<simpleRingWindowMost - 1 + most> (stream, h, count, windowMax);
        }
    #endif
        simpleBandFiltersBehind = true;
    }
#endif
    for (size_t k = 0; k < 8; ++k)
        DetectorRingOps::writeRun (data[k], w, p, columns[k], count);
    if (! fromRing)
    {
        alignas (16) float maxima[8][most];
        for (size_t k = 0; k < 8; k += 2)
        {
            if (filters[k] != filters[k + 1])
                SlidingMaxFilter::processBlockPair (*filters[k], *filters[k + 1], columns[k], columns[k + 1], maxima[k],
                    maxima[k + 1], count);
            else
            {
                filters[k]->processBlock (columns[k], maxima[k], count);
                filters[k + 1]->processBlock (columns[k + 1], maxima[k + 1], count);
            }
        }
        DetectorRingOps::bandRows<most> (maxima, count, windowMax);
    }
    const auto last = (int) (((int64_t) p + count - 1) % w);
    auto readFrom = last - DetectorRingOps::clampLookahead (lookahead, w);
    if (readFrom < 0)
        readFrom += w;
    ring.readPos.fill (readFrom + 1 == w ? 0 : readFrom + 1);
    ring.writePos.fill (last + 1 == w ? 0 : last + 1);
    return true;
}

void LimiterChain::processSplitFrameMultiband (const BlockValues& v, const EngineSettings& s, const float d[2],
    const std::array<float, 4>& thresholds, int bandMode, float g[2], const float* simpleWindowMax) noexcept
{
    const auto fs = engine.sampleRate;
    auto& frame = bandFrame;
    const auto& timings = engine.stageTimings;
    const auto scaled = s.attackReleaseScaleNew.load();

    LimiterStageResult r;
    switch (v.type1)
    {
        case 1:
        {
            auto& ring = engine.simpleBandLookahead1;
            const auto la = v.lookahead1[1];
            float magnitudes[8], windowMax[8];
            for (size_t k = 0; k < 8; ++k)
                magnitudes[k] = std::abs (frame.bandSamples[k]);
            if (simpleWindowMax == nullptr)
                catchUpSimpleBandFilters();
            if (simpleWindowMax != nullptr)
                std::copy (simpleWindowMax, simpleWindowMax + 8, windowMax);
            else if (! DetectorRingOps::writeAndWindowMax8 (ring, simpleBandFilters1.data(), magnitudes, la, la + 1, windowMax))
            {
                for (int k = 0; k < 8; ++k)
                {
                    DetectorRingOps::delayedIndex (ring, k, la);
                    windowMax[k] = DetectorRingOps::writeAndWindowMax (ring, simpleBandFilters1[(size_t) k], k, magnitudes[k], la + 1);
                }
            }

            float peaks[8];
            for (size_t k = 0; k < 8; ++k)
                peaks[k] = la >= 2 ? windowMax[k] : frame.bandSamples[k];

            // The logarithm of a band threshold only for a band that can reach its knee.
            bool quiet[4];
            float thresholdsDb[4];
            for (size_t b = 0; b < 4; ++b)
            {
                const auto below = multibandBlock.simpleQuietBelow[b];
                quiet[b] = std::abs (peaks[2 * b]) < below && std::abs (peaks[2 * b + 1]) < below;
                thresholdsDb[b] = quiet[b] ? 0.0f : GainMath::gainToDb (thresholds[b]);
            }
            SimpleLimiter::processLimiter1Type1Detector (r, peaks, thresholdsDb, quiet, s.kneeWidthSimpleLimiter1Slot1.load(), v.link,
                timings, scaled, simpleDetector1, fs);
            break;
        }
        case 2:
            StandardLimiter::processLimiter1Type2 (r, frame, thresholds, engine.standardBandRing1, engine.slidingMaxPool,
                standardBandState1, engine.standardBandWarmup1, timings, scaled, engine.standardBandPeakHolds1, v.standard1, fs);
            break;
        case 3:
        {
            const EnhancedLimiter::Pass pass { engine.enhancedBandRing1, engine.enhancedMultiband1, engine.slidingMaxPool,
                enhancedBandState1, engine.enhancedBandWarmup1 };
            EnhancedLimiter::processLimiter1Type3 (r, frame, thresholds, timings, scaled, pass, v.enhanced1, fs);
            break;
        }
        default:
        {
            const YsraPass1Limiter::Context cx { engine.ysraPass1BandRing1, engine.slidingMaxPool, ysraPass1State1, engine.ysraPass1Warmup1,
                fs, v.lookahead1[0], v.link, s.maxFilterEnableLimiter1Slot1.load(), v.holdMode, ysraBandFilters1.data(), true };
            YsraPass1Limiter::processLimiter1Type0 (r, frame, thresholds, timings, scaled, engine.ysraPass1BandPeakHolds1, cx);
            break;
        }
    }

    auto& gc = engine.gainComputer;
    auto& mb = multibandBlock;
    const auto combine = bandMode >= 3;
    if (combine && ! mb.weightsCurrent)
    {
        // The weights' inputs hold for the block: once is enough.
        gc.updateBandWeights (mb.toneBalance, mb.frequencyResponse, mb.power, mb.method);
        mb.weightsCurrent = true;
    }

    if (combine)
        gc.combineClampedBandGainPairs (r.gains.data(), mb.method, mb.power, g);
    else
    {
        for (int side = 0; side < 2; ++side)
        {
            float bands[4];
            for (int b = 0; b < 4; ++b)
                bands[b] = r.gains[(size_t) (2 * b + side)];
            g[side] = GainComputer::minimumBandGain (bands);
        }
    }

    // Bands limited one by one and recombined can sum past the threshold: a full-band pass of
    // the same type over the same input, at the same lookahead, caps the combined gain, so the
    // sum is levelled as smoothly as full-band limiting would (the output assembly's cap is
    // then only a last resort).
    // SIMPLE, STANDARD and ENHANCED: their full-band pass and its state, idle while the bands
    // run. YSRA PASS1 shares its full-band state with its bands and has no guard; the output
    // assembly's cap holds its ceiling.
    if (v.type1 != 0 && ! guardFormed)
    {
        float guard[2] = { 1.0f, 1.0f };
        // SIMPLE's guard takes the newest pair with its own (louder) input gain.
        if (v.type1 == 1 && v.simpleInputGain != v.inputGain && v.inputGain > 0.0f)
        {
            const auto toGuard = v.simpleInputGain / v.inputGain;
            const float louder[2] = { d[0] * toGuard, d[1] * toGuard };
            processFrameFullBand (v, louder, guard, 0);
        }
        else
            processFrameFullBand (v, d, guard, 0);
        g[0] = std::min (g[0], guard[0]);
        g[1] = std::min (g[1], guard[1]);
    }
}

void LimiterChain::processLimiter2 (const BlockValues& v, const float in[2], float g[2]) noexcept
{
    const auto fs = engine.sampleRate;
    LimiterStageResult r;
    limiter2Active = true;
    const auto& pass = v.pass2[(size_t) std::clamp (v.type2, 0, 3)];

    switch (v.type2)
    {
        case 1:
            SimpleLimiter::processFullBandType1 (r, in, v.threshold2[1], pass.knee, pass.attack, pass.release, v.link, simpleSmoother2, fs);
            break;
        case 2:
            StandardLimiter::processFullBandType2 (r, in, v.threshold2[2], pass.attack, pass.release, engine.standardRing2,
                engine.slidingMaxPool, standardState2, engine.standardWarmup2, engine.standardPeakHolds2, v.standard2, fs);
            break;
        case 3:
        {
            const EnhancedLimiter::Pass enhanced { engine.enhancedRing2, engine.enhancedLimiter2, engine.slidingMaxPool, enhancedState2, engine.enhancedWarmup2 };
            EnhancedLimiter::processFullBandType3 (r, in, v.threshold2[3], pass.attack, pass.release, enhanced, v.enhanced2, fs);
            break;
        }
        default:
        {
            const YsraPass1Limiter::Context cx { engine.ysraPass1Ring2, engine.slidingMaxPool, ysraPass1State2, engine.ysraPass1Warmup2,
                fs, v.lookahead2[0], v.link, pass.maxFilter, v.holdMode, ysraFilters2.data(), true };
            YsraPass1Limiter::processFullBandType0 (r, in, v.threshold2[0], pass.attack, pass.release, engine.ysraPass1PeakHolds2, cx);
            break;
        }
    }

    g[0] *= r.gains[0];
    g[1] *= r.gains[1];
}

//==============================================================================
void LimiterChain::process (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& inputCopy,
    const EngineSettings& s, float adaptiveDriveOffsetDb, uint64_t settingsGeneration) noexcept
{
    const auto n = std::min (buffer.getNumSamples(), engine.blockScratch.getNumSamples());
    if (buffer.getNumChannels() < 1 || n < 1)
        return;

    const auto& v = blockValuesFor (s, adaptiveDriveOffsetDb, settingsGeneration);
    if (keptFrames > 0)
        restoreKeptInput (v);
    gainHistory.beginBlock ({ v.inputGain, v.driveGain, v.effectiveDriveDb }, gainHistoryHorizon());
    if (gainHistory.isSteady())
        processSpan (buffer, inputCopy, s, v);
    else
        processAcrossGainChange (buffer, inputCopy, s, v, n);
    gainHistory.endBlock (n);
}

void LimiterChain::processSpan (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& inputCopy,
    const EngineSettings& s, const BlockValues& v) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto n = std::min (buffer.getNumSamples(), engine.blockScratch.getNumSamples());
    if (numChannels < 1 || n < 1)
        return;

    const auto headroom = outputHeadroomGain();
    const auto multiband = s.tone.load();
    const auto limiter2On = s.enabledSimpleLimiter2Slot1.load();
    const auto outputLeveling = s.outputLevelingEnabled.load();
    const auto blockUnit = s.softSafetyAlgorithm.load() == 1;
    const auto referenceFromInput = s.softSafetyReferenceMode.load() == 1;
    const auto safety = s.safety_enabled.load();
    const auto safetyThreshold = 1.0f;
    const auto mono = numChannels < 2;

    // The level no delayed sample may leave limiter 1 above (before the output headroom and
    // gain): the threshold, whatever the drive. Every type needs it: the band gains' combination,
    // STANDARD's smoother and the YSRA PASS1 and ENHANCED envelopes, slow against a sudden peak,
    // can all let a delayed peak past; samples under it keep their gains bit for bit.
    // (The drive cancels out of the product, as in the YSRA PASS1 block path.)
    const auto ceiling = v.thresholdGain * v.driveGain;

    findBlockFilters();
    followDetectorDrive (v.driveGain);
    // Multiband YSRA PASS1 sets every coefficient of limiter 1's state from the band times
    // below; the full-band times would only be overwritten. A state no pass of this block
    // reads takes its times when one next does (the times are a memo of the settings).
    if (! multiband && v.type1 == 0)
        ysraPass1State1.setEnvelopeTimes (engine.sampleRate, s.attackLimiter1Slot1.load(), s.releaseLimiter1Slot1.load());
    if (limiter2On && v.type2 == 0)
        ysraPass1State2.setEnvelopeTimes (engine.sampleRate, s.attackLimiter2Slot1.load(), s.releaseLimiter2Slot1.load());

    // The drive reduction and the stage timings read only this block's settings: once per
    // block, not per frame.
    if (multiband)
    {
        engine.gainComputer.prepareBlock (v.thresholdGain, v.driveGain, s.tone_balance.load(), v.type1,
            s.useMathFunctions.load(), s.driveReductionScale.load(), s);
        followBandDrive (v.driveGain, v.driveGain * engine.gainComputer.getState().bandDrive[0]);
        refreshStageTimings (s, v.type1);
        if (v.type1 == 0)
            ysraPass1State1.setBandEnvelopeTimes (engine.sampleRate, engine.stageTimings, s.attackReleaseScaleNew.load());
        prepareMultibandBlock (v, s);
    }

    // The SIMPLE full-band maximum carries across blocks only while SIMPLE runs (full band, or
    // as the multiband guard, which takes every frame through it too).
    if (v.type1 != 1)
        simpleFullBandWindow.fill (0);

    // After a type switch: the detector first runs over the input it missed.
    if (primeFrames > 0)
        primeDetectors (v, s, multiband, mono);

    auto* traceL = engine.blockScratch.getWritePointer (0);
    auto* traceR = engine.blockScratch.getWritePointer (1);
    const auto copyFrames = inputCopy.getNumSamples();

    // Raw channel pointers for the per-sample ring writes.
    const auto inputChannels = std::min (numChannels, 2);
    const float* in[2] = { buffer.getReadPointer (0), buffer.getReadPointer (inputChannels > 1 ? 1 : 0) };
    // Filled element by element: zeroing the table first costs a string store per block. The
    // other groups' rows only when they take the block now.
    std::array<std::array<float*, 4>, 4> ringData;
    std::array<int, 4> ringLength;
    const auto takeRing = [&] (size_t t) noexcept
    {
        auto& b = engine.inputCopyRings[t].buffer;
        ringLength[t] = b.getNumSamples();
        const auto ringChannels = std::min (4, b.getNumChannels());
        for (int c = 0; c < 4; ++c)
            ringData[t][(size_t) c] = c < ringChannels ? b.getWritePointer (c) : nullptr;
        if (ringLength[t] > 0 && (ringData[t][0] == nullptr || ringData[t][(size_t) (inputChannels - 1)] == nullptr))
            ringLength[t] = 0;
    };
    const auto hasReference = levelingReference.getNumChannels() >= 2;

    // 1. Input-copy rings: channel c of every type group's ring. Only the active group's ring
    // is read, so the others take their frames from it when they are next needed; when the
    // rings' shapes do not allow that, they take the whole block now.
    const auto activeRing = (size_t) std::clamp (v.type1, 0, 3);
    lastActiveRing = activeRing;
    takeRing (activeRing);
    if (! engine.deferInputCopies (activeRing, inputChannels, n))
    {
        for (size_t t = 0; t < 4; ++t)
        {
            if (t == activeRing)
                continue;
            takeRing (t);
            if (ringLength[t] > 0)
                LimiterChainBlockOps::writeBlockToRing (engine.inputCopyRings[t], ringData[t], ringLength[t], in, inputChannels, n);
        }
    }

    // The common configuration runs a block at a time.
    if (! multiband && v.type1 == 0 && ! limiter2On && ! outputLeveling && ! safety && ringLength[activeRing] > 0
        && processFullBandType0Block (buffer, n, v, s.maxFilterEnableLimiter1Slot1.load()))
        return;

    // The active group's ring is read at the delayed position (and, for SIMPLE, over the
    // lookahead window up to the newest frame): when no frame of the block reaches back to a
    // position a later frame writes, the block goes in at once too.
    auto& activeCopy = engine.inputCopyRings[activeRing];
    const auto activeLength = activeCopy.buffer.getNumSamples();
    const auto activeDelay = activeLength > 0 ? std::min (v.lookahead1[activeRing], std::max (1, activeLength - 1)) : 0;
    const auto preWritten = ringLength[activeRing] > 0 && activeDelay + n <= activeLength;
    if (preWritten)
    {
        if (activeCopy.writeIndex >= activeLength || activeCopy.writeIndex < 0)
            activeCopy.writeIndex = 0;
        const auto start = activeCopy.writeIndex;
        LimiterChainBlockOps::writeBlockToRing (activeCopy, ringData[activeRing], activeLength, in, inputChannels, n);
        activeCopy.writeIndex = start;
    }
    const auto blockStart = activeCopy.writeIndex;

    simplePeaksFormed = ! multiband && v.type1 == 1 && preWritten && formSimpleFullBandPeaks (n, v.lookahead1[1]);

    // Output assembly reads the delayed input of channel c (the left one when mono).
    const float* delayedData[2] = { nullptr, nullptr };
    if (activeLength > 0)
        for (int c = 0; c < 2; ++c)
            if (const auto src = mono ? 0 : c; src < activeCopy.buffer.getNumChannels())
                delayedData[c] = activeCopy.buffer.getReadPointer (src);

    float* out[2] = { buffer.getWritePointer (0), buffer.getWritePointer (mono ? 0 : 1) };
    const auto firstDuplicate = 2; // every channel from the third on carries the right value

    // With nothing after limiter 1 but the output gain, the frame loop only forms the gains and
    // the output follows in one pass per channel.
    if (! limiter2On && ! outputLeveling && ! safety && preWritten && numChannels == 2 && delayedData[0] != nullptr
        && delayedData[1] != nullptr)
    {
        auto& w = activeCopy.writeIndex;

        // SIMPLE full band: its levels (the lookahead maxima, or the input pair itself for a
        // lookahead under 2) for the whole block, then its smoother over them.
        const auto simpleLookahead = ! multiband && v.type1 == 1
                                     && std::min (v.lookahead1[1], std::max (1, activeLength - 1)) > 1;
        if (! multiband && v.type1 == 1 && (simplePeaksFormed || ! simpleLookahead))
        {
            // The gain as a local: the stores could reach it through `v` otherwise.
            const auto inputGain = v.inputGain;
            for (int c = 0; c < 2; ++c)
            {
                const auto* source = simplePeaksFormed ? simpleFullBandPeaks.getReadPointer (c) : in[c];
                auto* levels = engine.blockScratch.getWritePointer (c);
                for (int i = 0; i < n; ++i)
                    levels[i] = inputGain * source[i];
            }
            if (! simplePeaksFormed)
                simpleFullBandWindow.fill (0);
            const auto& pass = v.pass1[1];
            SimpleLimiter::processFullBandType1Block (traceL, traceR, traceL, traceR, n, v.thresholdGain, pass.knee, pass.attack,
                pass.release, v.link, simpleSmoother1, engine.sampleRate);
            w = (w + n) % activeLength;
        }
        else
        {
            // The multiband guard does not depend on the bands: its gains for the whole block
            // first (SIMPLE's by its block forms), then the bands, then the smaller of the two.
            guardFormed = multiband && v.type1 != 0 && guardGains.getNumSamples() >= n && guardGains.getNumChannels() >= 2;
            auto standardBesideGuard = false;
            if (guardFormed)
            {
                auto* guardL = guardGains.getWritePointer (0);
                auto* guardR = guardGains.getWritePointer (1);
                if (v.type1 == 1)
                {
                    const auto lookahead = std::min (v.lookahead1[1], std::max (1, activeLength - 1)) > 1;
                    simplePeaksFormed = lookahead && formSimpleFullBandPeaks (n, v.lookahead1[1]);
                    guardFormed = simplePeaksFormed || ! lookahead;
                    if (guardFormed)
                    {
                        // The gain as a local: the stores could reach it through `v` otherwise.
                        const auto guardInputGain = v.simpleInputGain;
                        for (int c = 0; c < 2; ++c)
                        {
                            const auto* source = simplePeaksFormed ? simpleFullBandPeaks.getReadPointer (c) : in[c];
                            auto* levels = guardGains.getWritePointer (c);
                            for (int i = 0; i < n; ++i)
                                levels[i] = guardInputGain * source[i];
                        }
                        // Without the lookahead maxima the filters miss this block's frames.
                        if (! simplePeaksFormed)
                            simpleFullBandWindow.fill (0);
                        const auto& pass = v.pass1[1];
                        SimpleLimiter::processFullBandType1Block (guardL, guardR, guardL, guardR, n, v.simpleThresholdGain, pass.knee,
                            pass.attack, pass.release, v.link, simpleSmoother1, engine.sampleRate);
                    }
                    simplePeaksFormed = false;
                }
                else if (v.type1 == 2)
                {
                    // Formed with the bands below, its chain beside theirs.
                    standardBesideGuard = true;
                }
                else if (v.type1 == 3)
                    enhancedFullBandBlock (*this, guardL, guardR, in, n, v);
                else
                {
                    for (int i = 0; i < n; ++i)
                    {
                        const float d[2] = { v.inputGain * in[0][i], v.inputGain * in[1][i] };
                        float g[2] = { 1.0f, 1.0f };
                        processFrameFullBand (v, d, g, i);
                        guardL[i] = g[0];
                        guardR[i] = g[1];
                    }
                }
            }

            if (multiband && (((v.type1 == 2 || v.type1 == 3) && guardFormed) || v.type1 == 0))
            {
                auto& mb = multibandBlock;
                const BandCombination combination { mb.toneBalance, mb.frequencyResponse, mb.power, mb.method, mb.weightsCurrent };
                const BandsRun run { *this, bandFrame, combination, v, s, in, traceL, traceR, ysraBandFilters1.data(),
                    s.attackReleaseScaleNew.load() };
                if (standardBesideGuard)
                    standardGuardAndBands (*this, guardGains.getWritePointer (0), guardGains.getWritePointer (1), run, n);
                else
                    bandsBlock (run, n);
                w = (w + n) % activeLength;
            }
            else if (! multiband && (v.type1 == 2 || v.type1 == 3))
            {
                if (v.type1 == 2)
                    standardFullBandBlock (*this, traceL, traceR, in, n, v);
                else
                    enhancedFullBandBlock (*this, traceL, traceR, in, n, v);
                w = (w + n) % activeLength;
            }
            else if (multiband)
            {
                // The split and the band thresholds for a run of frames ahead (the bands feed
                // nothing back into them), then the detector frame by frame.
                constexpr int chunk = 128;
                float samples[chunk][8], thresholds[chunk][4], windowMax[chunk][8];
                int modes[chunk];
                for (int start = 0; start < n; start += chunk)
                {
                    const auto count = std::min (chunk, n - start);
                    engine.gainComputer.prepareFrames (bandFrame, in[0] + start, in[1] + start, v.inputGain, count, v.type1, samples,
                        thresholds, modes);
                    // SIMPLE's band detector feeds nothing back into its ring: the writes and
                    // maxima of the run go first.
                    const auto ahead = v.type1 == 1 && simpleBandWindowsAhead (samples, count, v.lookahead1[1], windowMax);
                    if (ahead)
                    {
                        // SIMPLE's bands a block at a time, then their combination.
                        static_assert (chunk <= SimpleLimiterBlock::maxBandFrames);
                        float gains[chunk][8];
                        SimpleLimiterBlock::processBands (gains, v.lookahead1[1] >= 2 ? windowMax : samples, thresholds, count,
                            multibandBlock.simpleQuietBelow.data(), s.kneeWidthSimpleLimiter1Slot1.load(), v.link, engine.stageTimings,
                            s.attackReleaseScaleNew.load(), simpleDetector1, engine.sampleRate);
                        auto& mb = multibandBlock;
                        combineBandGains (engine.gainComputer, { mb.toneBalance, mb.frequencyResponse, mb.power, mb.method, mb.weightsCurrent },
                            gains, modes, count, traceL + start, traceR + start);
                        w = (w + count) % activeLength;
                        continue;
                    }
                    for (int j = 0; j < count; ++j)
                    {
                        const auto i = start + j;
                        const float d[2] = { v.inputGain * in[0][i], v.inputGain * in[1][i] };
                        float g[2] = { 1.0f, 1.0f };
                        std::copy (samples[j], samples[j] + 8, bandFrame.bandSamples.begin());
                        const std::array<float, 4> t { thresholds[j][0], thresholds[j][1], thresholds[j][2], thresholds[j][3] };
                        processSplitFrameMultiband (v, s, d, t, modes[j], g, ahead ? windowMax[j] : nullptr);
                        traceL[i] = g[0];
                        traceR[i] = g[1];
                        if (++w >= activeLength)
                            w = 0;
                    }
                }
            }
            else
            {
                for (int i = 0; i < n; ++i)
                {
                    const float d[2] = { v.inputGain * in[0][i], v.inputGain * in[1][i] };
                    float g[2] = { 1.0f, 1.0f };
                    processFrameFullBand (v, d, g, i);
                    traceL[i] = g[0];
                    traceR[i] = g[1];
                    if (++w >= activeLength)
                        w = 0;
                }
            }

            if (guardFormed)
            {
                juce::FloatVectorOperations::min (traceL, traceL, guardGains.getReadPointer (0), n);
                juce::FloatVectorOperations::min (traceR, traceR, guardGains.getReadPointer (1), n);
                guardFormed = false;
            }
        }

        auto readStart = blockStart - activeDelay;
        if (readStart < 0)
            readStart += activeLength;
        float* gains[2] = { engine.blockScratch.getWritePointer (0), engine.blockScratch.getWritePointer (1) };
        LimiterChainBlockOps::capAndWriteDelayedOutput (out, gains, delayedData, n, readStart, activeLength,
            v.delayedInputGain * v.delayedDriveGain, ceiling, v, headroom, true);
        return;
    }

    // Block constants as locals: the compiler cannot tell the output stores from them otherwise.
    const auto inputGain = v.inputGain, outputGain = v.outputGain;
    const auto delayedInputGain = v.delayedInputGain, driveGain = v.delayedDriveGain;
    const auto activeWriteLength = ringLength[activeRing];

    for (int i = 0; i < n; ++i)
    {
        auto& w = activeCopy.writeIndex;
        if (! preWritten && activeWriteLength > 0)
        {
            if (w >= activeLength || w < 0)
                w = 0;
            for (int c = 0; c < inputChannels; ++c)
                ringData[activeRing][(size_t) c][w] = in[c][i];
        }

        // The delayed read position: activeDelay frames behind the write index.
        auto p = 0;
        if (activeLength > 0)
        {
            p = w - activeDelay;
            if (p < 0)
                p += activeLength;
            p = std::clamp (p, 0, activeLength - 1);
        }

        // 2. Input gain.
        const float d[2] = { inputGain * in[0][i], mono ? 0.0f : inputGain * in[1][i] };

        // 3./4. Limiter 1.
        float g[2] = { 1.0f, 1.0f };
        if (multiband)
            processFrameMultiband (v, s, d, g);
        else
            processFrameFullBand (v, d, g, i);

        // 4b. No delayed sample leaves limiter 1 above the ceiling.
        for (int c = 0; c < 2; ++c)
            if (delayedData[c] != nullptr)
                g[c] = ceilingCap (g[c], std::abs (delayedData[c][p]) * (delayedInputGain * driveGain), ceiling);

        // 5. Limiter 2 multiplies its gains into limiter 1's.
        if (limiter2On)
        {
            float stageOut[2];
            formStageOutput (v, g, p, stageOut);
            processLimiter2 (v, stageOut, g);
        }

        // 6. Output assembly from the type group's delayed input.
        float o[2];
        for (int c = 0; c < 2; ++c)
        {
            const auto delayed = delayedData[c] != nullptr ? delayedData[c][p] : 0.0f;
            o[c] = delayed * delayedInputGain * g[mono ? 0 : c] * driveGain * headroom;
        }
        float trace[2] = { g[0], mono ? g[0] : g[1] };

        // 7. The pre-leveling pair (only the leveling reads it).
        if (outputLeveling && hasReference && i < levelingReference.getNumSamples())
        {
            levelingReference.setSample (0, i, o[0]);
            levelingReference.setSample (1, i, o[1]);
        }

        // 8. Output leveling.
        if (outputLeveling)
        {
            float* levelOut[2] = { &o[0], &o[1] };
            if (! blockUnit)
            {
                float ref[2] = { o[0], o[1] };
                const float* refs[2] = { &ref[0], &ref[1] };
                const float* sigs[2] = { &ref[0], &ref[1] };
                engine.outputLeveling.process (refs, sigs, levelOut);
                for (int c = 0; c < 2; ++c)
                    trace[c] *= std::min (1.0f, engine.outputLeveling.getAppliedGain (c));
            }
            else
            {
                float ref[2] = { o[0], o[1] };
                if (referenceFromInput)
                {
                    for (int c = 0; c < 2; ++c)
                    {
                        const auto src = inputCopy.getNumChannels() > 1 ? c : 0;
                        ref[c] = (i < copyFrames && inputCopy.getNumChannels() > 0) ? inputCopy.getSample (src, i) : o[c];
                    }
                }
                else if (hasReference && i < levelingReference.getNumSamples())
                {
                    ref[0] = levelingReference.getSample (0, i);
                    ref[1] = levelingReference.getSample (1, i);
                }
                float sig[2] = { o[0], o[1] };
                const float* refs[2] = { &ref[0], &ref[1] };
                const float* sigs[2] = { &sig[0], &sig[1] };
                engine.blockLeveling.process (refs, sigs, levelOut);
                for (int c = 0; c < 2; ++c)
                    trace[c] *= std::min (1.0f, engine.blockLeveling.getAppliedGain (c));
            }
        }

        // 9. Safety limiter at 0 dBFS.
        if (safety)
        {
            LimiterStageResult r;
            SimpleLimiter::processFullBandType1 (r, o, safetyThreshold, v.safety.knee, v.safety.attack, v.safety.release, v.link,
                safetySmoother, engine.sampleRate);
            for (int c = 0; c < 2; ++c)
            {
                o[c] *= r.gains[(size_t) c];
                trace[c] *= r.gains[(size_t) c];
            }
        }

        // 10. Output.
        out[0][i] = outputGain * o[0];
        if (! mono)
        {
            out[1][i] = outputGain * o[1];
            for (int c = firstDuplicate; c < numChannels; ++c)
                buffer.getWritePointer (c)[i] = outputGain * o[1];
        }
        traceL[i] = trace[0];
        traceR[i] = trace[1];

        // 11. The active ring advances (the others moved with their block write).
        if (activeWriteLength > 0 && ++w >= activeWriteLength)
            w = 0;
    }
}

void LimiterChain::processLimiterBypass (juce::AudioBuffer<float>& buffer, const EngineSettings& s) noexcept
{
    const auto outputGain = GainMath::dbToGain (s.output.load());
    const auto n = buffer.getNumSamples();

    // The delay line keeps taking the input, so limiting picks up where the bypass leaves it
    // (its detector run over the newest frames first) instead of playing what the line held
    // before the bypass.
    const auto active = (size_t) PeakDetectionForcing::limiterTypeIndex (s.typeLimiter1Slot1.load());
    auto& ring = engine.inputCopyRings[active];
    const auto length = ring.buffer.getNumSamples();
    const auto inputChannels = std::min (buffer.getNumChannels(), 2);
    if (length > 0 && inputChannels > 0 && n > 0 && n < length && ring.buffer.getNumChannels() >= inputChannels)
    {
        const float* in[2] = { buffer.getReadPointer (0), buffer.getReadPointer (inputChannels - 1) };
        std::array<std::array<float*, 4>, 4> ringData {};
        for (size_t t = 0; t < 4; ++t)
            for (int c = 0; c < std::min (4, engine.inputCopyRings[t].buffer.getNumChannels()); ++c)
                ringData[t][(size_t) c] = engine.inputCopyRings[t].buffer.getWritePointer (c);
        if (! engine.deferInputCopies (active, inputChannels, n))
            for (size_t t = 0; t < 4; ++t)
            {
                const auto otherLength = engine.inputCopyRings[t].buffer.getNumSamples();
                if (t != active && otherLength > n && engine.inputCopyRings[t].buffer.getNumChannels() >= inputChannels)
                    LimiterChainBlockOps::writeBlockToRing (engine.inputCopyRings[t], ringData[t], otherLength, in, inputChannels, n);
            }
        LimiterChainBlockOps::writeBlockToRing (ring, ringData[active], length, in, inputChannels, n);
        lastActiveRing = active;
        // The SIMPLE lookahead maximum did not see these frames: the first frame after the
        // bypass takes it from the ring afresh.
        simpleFullBandWindow.fill (0);
        // What the line took meanwhile plays with the gains in force when limiting resumes.
        gainHistory.reset();
        primeFrames = std::min (length - std::max (1, engine.blockSize),
            GainMath::millisecondsToSamples (LimiterEngine::maxLookaheadMs, engine.sampleRate) + 1);
    }
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.applyGain (c, 0, n, outputGain);

    const auto traceFrames = std::min (n, engine.blockScratch.getNumSamples());
    for (int c = 0; c < engine.blockScratch.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (engine.blockScratch.getWritePointer (c), 1.0f, traceFrames);
}
