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
/** The most frames a full-band chain takes in one run. */
constexpr int fullBandRunFrames = 128;

struct FullBandChain;

/** What runs beside processFullBand, a run of at most 128 frames at a time in order, from
    frame `start` on: the multiband pass's bands. `guard`, where not null, is the full-band
    chain of those frames, waiting to run: processBands may run it beside its own. */
using BesideFullBand = void (*) (void* context, FullBandChain* guard, int start, int count);

void processFullBand (float* gainsL, float* gainsR, const float* inL, const float* inR, float inputGain, int n,
    float threshold, float attackMs, float releaseMs, LimiterEngine::DetectorRing& ring, SlidingMaxFilterPool& pool,
    StandardLimiter::State& state, int& warmupCount, std::array<WindowedPeakHold, 2>& peakHolds,
    const StandardLimiter::Settings& settings, double sampleRate, BesideFullBand beside = nullptr,
    void* besideContext = nullptr) noexcept;

/** The most frames `processBands` takes in one call. */
constexpr int maxBandFrames = 128;

/** `StandardLimiter::processLimiter1Type2` over `count` (at most maxBandFrames) frames whose
    band samples and published thresholds were worked out ahead: gains[i] are frame i's eight
    gains. Once warmed up and out of hold mode, the detector runs a channel at a time over the
    frames and the band times are looked up once; the rest stays in frame order, bit for bit. */
void processBands (float (*gains)[8], const float (*bandSamples)[8], const float (*bandThresholds)[4], int count,
    LimiterEngine::DetectorRing& ring, SlidingMaxFilterPool& pool, StandardLimiter::State& state, int& warmupCount,
    const StageTimings& timings, bool scaledTimes, std::array<WindowedPeakHold, 8>& peakHolds,
    const StandardLimiter::Settings& settings, double sampleRate, FullBandChain* guard = nullptr) noexcept;

/** Whether the band pass may use the processor's wider vectors (by default where it has them);
    the gains are the same either way. For tests that cover both forms; not while audio runs.
    Returns whether they are used. */
bool useWideVectors (bool wanted) noexcept;

/** Whether STANDARD's frame chains (and the band window maxima's last few values), where the
    wider vectors are on, take AVX-512's registers and masks where the processor has them (by
    default), else AVX2's; the gains are the same either way.
    For tests; not while audio runs. Returns whether they are used. */
bool useAvx512 (bool wanted) noexcept;
} // namespace StandardLimiterBlock
