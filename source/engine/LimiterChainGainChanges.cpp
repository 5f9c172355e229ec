#include "engine/GainMath.h"
#include "engine/LimiterChain.h"

#include <algorithm>
#include <cmath>

// A change of the input gain or the drive reaches the output one lookahead after the passes
// first see it: the samples still inside the delay leave it with the gains their reduction was
// worked out for.
//
// The YSRA PASS1, STANDARD and ENHANCED full-band passes and every type's band detectors store
// each sample after its input gain and meet the drive through their thresholds: on a drive
// change what they hold is rescaled to the new thresholds, so every sample is judged by the
// input gain × drive it arrived with, and a drive step against an equal input-gain step changes
// nothing. SIMPLE's full-band pass (alone or as the multiband guard), which reads its lookahead
// from the raw input and cannot be rescaled so, sees the louder of the old and the new gains
// until the last old sample has left, so no sample gets a reduction made for a quieter signal
// than it plays.

void LimiterChain::followDetectorDrive (float driveGain) noexcept
{
    const auto held = detectorDriveGain;
    detectorDriveGain = driveGain;
    if (! (held > 0.0f) || ! (driveGain > 0.0f) || held == driveGain || ! std::isfinite (held) || ! std::isfinite (driveGain))
        return;
    scaleFullBandDetectors (held / driveGain);
}

void LimiterChain::scaleFullBandDetectors (float factor) noexcept
{
    if (! (factor > 0.0f) || ! std::isfinite (factor))
        return;

    auto& pool = engine.slidingMaxPool;
    const auto scaleChannels = [factor] (juce::AudioBuffer<float>& b)
    {
        // A ring untouched since it was cleared holds zeros, which scale to themselves: the
        // rings of the types not in use stay so, and are not walked (nor faulted in) on every
        // drive change.
        if (b.hasBeenCleared())
            return;
        for (int c = 0; c < std::min (2, b.getNumChannels()); ++c)
            juce::FloatVectorOperations::multiply (b.getWritePointer (c), factor, b.getNumSamples());
    };
    for (auto* ring : { &engine.ysraPass1Ring1, &engine.standardRing1, &engine.enhancedRing1 })
    {
        scaleChannels (ring->buffer);
        for (int k = 0; k < 2; ++k)
            if (auto* f = pool.findFilter (ring->owner(), k))
                f->scale (factor);
    }
    for (auto* holds : { &engine.ysraPass1PeakHolds1, &engine.standardPeakHolds1 })
        for (auto& h : *holds)
            h.scale (factor);

    // ENHANCED's hold maximum keeps magnitudes too (its running average keeps levels over the
    // threshold, which stay).
    auto& holdRing = engine.enhancedFullBand1.holdMax;
    scaleChannels (holdRing);
    for (int k = 0; k < 2; ++k)
    {
        if (auto* f = pool.findFilter (&holdRing, k))
            f->scale (factor);
        enhancedState1.heldPeak[(size_t) k] *= factor;
    }

    // STANDARD's crest trackers: a ratio, kept in one unit.
    for (size_t k = 0; k < 2; ++k)
    {
        standardState1.peakSquared[k] *= factor * factor;
        standardState1.meanSquared[k] *= factor * factor;
    }
}

void LimiterChain::followBandDrive (float driveGain, float bandDrive) noexcept
{
    // Only a drive change rescales: a curve or threshold edit at one drive is a new setting,
    // as the threshold is for the full-band passes.
    const auto heldDrive = bandDetectorDriveGain, held = bandDetectorDrive;
    bandDetectorDriveGain = driveGain;
    bandDetectorDrive = bandDrive;
    if (heldDrive == driveGain || ! (held > 0.0f) || ! (bandDrive > 0.0f) || ! std::isfinite (held) || ! std::isfinite (bandDrive))
        return;
    scaleBandDetectors (held / bandDrive, heldDrive / driveGain);
}

void LimiterChain::scaleBandDetectors (float factor, float crossoverFactor) noexcept
{
    if (! (factor > 0.0f) || ! std::isfinite (factor))
        return;

    auto& pool = engine.slidingMaxPool;
    const auto scaleRing = [factor, &pool] (juce::AudioBuffer<float>& b, const void* owner)
    {
        for (int c = 0; c < std::min (8, b.getNumChannels()); ++c)
        {
            juce::FloatVectorOperations::multiply (b.getWritePointer (c), factor, b.getNumSamples());
            if (auto* f = pool.findFilter (owner, c))
                f->scale (factor);
        }
    };
    for (auto* ring : { &engine.ysraPass1BandRing1, &engine.simpleBandLookahead1, &engine.standardBandRing1, &engine.enhancedBandRing1 })
        scaleRing (ring->buffer, ring->owner());
    for (auto* holds : { &engine.ysraPass1BandPeakHolds1, &engine.standardBandPeakHolds1 })
        for (auto& h : *holds)
            h.scale (factor);

    auto& holdRing = engine.enhancedMultiband1.holdMax;
    scaleRing (holdRing, &holdRing);
    for (auto& peak : enhancedBandState1.heldPeak)
        peak *= factor;

    // The crossovers' memory follows the drive alone, as the full-band detectors do: against an
    // equal input-gain step the bands then go on from it without a step (the curve's share of
    // the band thresholds would put one there, which the filters ring with).
    if (crossoverFactor > 0.0f && std::isfinite (crossoverFactor))
        for (auto& crossover : engine.crossovers)
            crossover.scaleFilterStates (crossoverFactor);

    for (size_t k = 0; k < 8; ++k)
    {
        standardBandState1.peakSquared[k] *= factor * factor;
        standardBandState1.meanSquared[k] *= factor * factor;
    }
}

int LimiterChain::gainHistoryHorizon() const noexcept
{
    auto longest = 1;
    for (const auto& ring : engine.inputCopyRings)
        longest = std::max (longest, ring.buffer.getNumSamples());
    return longest;
}

const LimiterChain::BlockValues& LimiterChain::spanValuesFor (const BlockValues& v, const PreLimiterGainHistory::Span& span,
    const EngineSettings& s) noexcept
{
    if (span.settled)
        return v;

    spanValues = v;
    // The rescaled passes judge every sample by its own gains: the newest take the block's.
    if (v.type1 == 1)
    {
        const auto louderThreshold = GainMath::dbToGain (-span.detector.driveDb) * GainMath::dbToGain (s.threshold.load());
        spanValues.simpleInputGain = span.detector.inputGain;
        spanValues.simpleThresholdGain = louderThreshold;
        if (! s.tone.load())
        {
            spanValues.inputGain = span.detector.inputGain;
            spanValues.effectiveDriveDb = span.detector.driveDb;
            spanValues.driveGain = span.detector.driveGain;
            spanValues.thresholdGain = louderThreshold;
        }
    }
    spanValues.delayedInputGain = span.delayed.inputGain;
    spanValues.delayedDriveGain = span.delayed.driveGain;
    return spanValues;
}

void LimiterChain::processAcrossGainChange (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& inputCopy,
    const EngineSettings& s, const BlockValues& v, int frames) noexcept
{
    const auto activeRing = (size_t) std::clamp (v.type1, 0, 3);
    const auto ringLength = engine.inputCopyRings[activeRing].buffer.getNumSamples();
    const auto delay = ringLength > 0 ? std::min (v.lookahead1[activeRing], std::max (1, ringLength - 1)) : 0;

    const auto first = gainHistory.spanAt (0, frames, delay);
    const auto channels = buffer.getNumChannels();
    // A view holds up to 31 channels without allocating; a wider block keeps its first span's
    // gains throughout.
    if (first.length >= frames || channels >= 32 || spanTrace.getNumSamples() < frames || spanTrace.getNumChannels() < 2)
    {
        processSpan (buffer, inputCopy, s, spanValuesFor (v, first, s));
        return;
    }

    // The stretches run one after the other as blocks of their own (the passes give the same
    // samples however a block is cut); the gain trace of each is gathered behind them.
    auto* const* data = buffer.getArrayOfWritePointers();
    auto* const* copyData = const_cast<float* const*> (inputCopy.getArrayOfReadPointers());
    const auto copyFrames = inputCopy.getNumSamples();
    for (int offset = 0; offset < frames;)
    {
        const auto span = offset == 0 ? first : gainHistory.spanAt (offset, frames, delay);
        const auto length = std::clamp (span.length, 1, frames - offset);
        spanView.setDataToReferTo (data, channels, offset, length);
        spanCopyView.setDataToReferTo (copyData, inputCopy.getNumChannels(), std::min (offset, copyFrames),
            std::clamp (copyFrames - offset, 0, length));
        processSpan (spanView, spanCopyView, s, spanValuesFor (v, span, s));
        for (int c = 0; c < 2; ++c)
            spanTrace.copyFrom (c, offset, engine.blockScratch, c, 0, length);
        offset += length;
    }
    for (int c = 0; c < 2; ++c)
        engine.blockScratch.copyFrom (c, 0, spanTrace, c, 0, frames);
}
