#include "engine/GainMath.h"
#include "engine/LimiterChain.h"

#include <algorithm>

// A change of the input gain or the drive reaches the output one lookahead after the passes
// first see it: the samples still inside the delay leave it with the gains their reduction was
// worked out for, and until the last of them has left, the passes see the louder of the old and
// the new gains, so no sample gets a reduction made for a quieter signal than it plays.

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
    spanValues.inputGain = span.detector.inputGain;
    spanValues.effectiveDriveDb = span.detector.driveDb;
    spanValues.driveGain = span.detector.driveGain;
    spanValues.thresholdGain = GainMath::dbToGain (-span.detector.driveDb) * GainMath::dbToGain (s.threshold.load());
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
