#pragma once

#include "engine/limiters/EnhancedLimiter.h"

/** ENHANCED's full-band pass a block at a time (its own header, so the callers of the
    per-frame pass do not depend on it). */
namespace EnhancedLimiterBlock
{
/** `EnhancedLimiter::processFullBandType3` over n frames, the pair of frame i being
    inputGain × in[c][i]; gains[c][i] is its gain 0 or 1. Once warmed up and out of hold mode,
    the detector ring and sliding maxima run a channel at a time over the block; the levels,
    running averages and envelopes stay in frame order, so the gains are bit for bit those of
    the per-frame pass. */
void processFullBand (float* gainsL, float* gainsR, const float* inL, const float* inR, float inputGain, int n,
    float threshold, float attackMs, float releaseMs, const EnhancedLimiter::Pass& pass,
    const EnhancedLimiter::Settings& settings, double sampleRate) noexcept;

/** The most frames `processBands` takes in one call. */
constexpr int maxBandFrames = 128;

/** `EnhancedLimiter::processLimiter1Type3` over `count` (at most maxBandFrames) frames whose
    band samples and published thresholds were worked out ahead: gains[i] are frame i's eight
    gains. Once warmed up, or in hold mode, the detector and hold maxima run a channel at a
    time over the frames; the rest stays in frame order, bit for bit. */
void processBands (float (*gains)[8], const float (*bandSamples)[8], const float (*bandThresholds)[4], int count,
    const StageTimings& timings, bool scaledTimes, const EnhancedLimiter::Pass& pass, const EnhancedLimiter::Settings& settings,
    double sampleRate) noexcept;

/** Whether the band pass may use the processor's wider vectors (by default where it has them);
    the gains are the same either way. For tests that cover both forms; not while audio runs.
    Returns whether they are used. */
bool useWideVectors (bool wanted) noexcept;

/** Whether the full-band pass, where the wider vectors are on, takes AVX-512's masked envelope
    step (and the band pass its masked window maxima) where the processor has them (by default),
    else the form a processor with AVX2 alone runs; the gains are the same either way. For tests; not while audio runs. Returns whether
    it is used. */
bool useAvx512 (bool wanted) noexcept;
} // namespace EnhancedLimiterBlock
