#pragma once

#include "engine/limiters/SimpleLimiter.h"

/** SIMPLE's gains a run at a time (its own header, so the callers of the per-frame pass do not
    depend on it). */
namespace SimpleLimiterBlock
{
/** SimpleLimiter::reductionGain of count pairs (sL[i], sR[i]), the same floats: both sides at a
    time by an exponential where it decides, by the power near a float rounding boundary. */
void reductionGains (const double* sL, const double* sR, float* gainsL, float* gainsR, int count) noexcept;

/** SimpleLimiter::levelDb of count levels, the same doubles: two at a time by a table and a
    series where they decide, by the library near a double rounding boundary. */
void levelsDb (const float* levels, double* db, int count) noexcept;

/** std::log of count floats, the same doubles; those in [0.5, 2) (the part of levelsDb's
    logarithm that depends on the level's mantissa) by levelsDb's own form. For tests. */
void naturalLogs (const float* x, double* out, int count) noexcept;

/** The most frames `processBands` takes in one call. */
constexpr int maxBandFrames = 128;

/** `SimpleLimiter::processLimiter1Type1Detector` over `count` (at most maxBandFrames) frames:
    frame i's detector peaks peaks[i] (the lookahead maxima, or the band samples), the band
    thresholds as gains thresholds[i] (their logarithm only for a band that is not quiet), a band
    quiet when both its peaks lie under quietBelow[b]; gains[i] are frame i's eight gains. The
    wanted reductions, the smoother and the gains each run over the whole block, bit for bit. */
void processBands (float (*gains)[8], const float (*peaks)[8], const float (*thresholds)[4], int count, const float quietBelow[4],
    float kneeWidthDb, float link, const StageTimings& timings, bool scaledTimes, SimpleLimiter::DetectorState& state,
    double sampleRate) noexcept;

/** Whether SIMPLE's full-band pass and band detector may use the processor's wider vectors (by
    default where it has them); the gains are the same either way. For tests that cover both
    forms; not while audio runs. Returns whether they are used. */
bool useWideVectors (bool wanted) noexcept;

/** Whether SIMPLE's full-band smoother, where the wider vectors are on, takes AVX-512's
    registers where the processor has them (by default), else AVX2's; the gains are the same
    either way. For tests; not while audio runs. Returns whether they are used. */
bool useAvx512 (bool wanted) noexcept;

/** Whether SIMPLE's passes use the wider vectors now (the chain's band windows follow it). */
bool wideVectorsInUse() noexcept;
} // namespace SimpleLimiterBlock
