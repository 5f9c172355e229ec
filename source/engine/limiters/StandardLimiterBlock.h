#pragma once

#include "engine/limiters/StandardLimiter.h"

/** STANDARD's full-band pass a block at a time (its own header, so the callers of the
    per-frame pass do not depend on it). */
namespace StandardLimiterBlock
{
/** `StandardLimiter::processFullBandType2` over n frames, the pair of frame i being
    inputGain × in[c][i]; gains[c][i] is its gain 0 or 1. Once warmed up and out of hold mode,
    the detector's ring and sliding maxima run a channel at a time over the block and the
    coefficients are looked up once; the envelope, crest and smoother steps stay in frame
    order, so the gains are bit for bit those of the per-frame pass. */
void processFullBand (float* gainsL, float* gainsR, const float* inL, const float* inR, float inputGain, int n,
    float threshold, float attackMs, float releaseMs, LimiterEngine::DetectorRing& ring, SlidingMaxFilterPool& pool,
    StandardLimiter::State& state, int& warmupCount, std::array<WindowedPeakHold, 2>& peakHolds,
    const StandardLimiter::Settings& settings, double sampleRate) noexcept;
} // namespace StandardLimiterBlock
