/*
 * Matches each channel of a signal to the level of a reference, one sample per call. Two one-pole
 * envelopes give a gain in dB, which is limited, converted to linear and smoothed; the ceiling
 * gain is then worked out from the already levelled sample. Envelopes and both gains carry over
 * between calls, and process does nothing until prepare has run.
 */
#include "engine/StereoLevelingUnit.h"

#include "engine/LevelingMath.h"

void StereoLevelingUnit::initDefaults() noexcept
{
    rmsSmoother = 0.9f;
    peakSmoother = 0.9f;
    minGainDb = -20.0f;
    maxGainDb = 20.0f;
    ceiling = 0.95f;
    limiterRelease = 0.99f;
    crestComp = 0.5f;
    blockSize = 16;
    overlap = 16;
    prepared = false;
    sampleRate = 44100.0;
    hostBlockSize = 512;
    numChannels = 2;
    reset();
}

void StereoLevelingUnit::prepare (double newSampleRate, int newBlockSize) noexcept
{
    // Leaves envelopes and gains as they are; only reset returns them to their start values.
    sampleRate = newSampleRate;
    hostBlockSize = newBlockSize;
    numChannels = 2;
    prepared = true;
}

void StereoLevelingUnit::reset() noexcept
{
    refEnvelope = { 0.0f, 0.0f };
    sigEnvelope = { 0.0f, 0.0f };
    levelGain = { 1.0f, 1.0f };
    ceilingGain = { 1.0f, 1.0f };
}

void StereoLevelingUnit::process (const float* const ref[2], const float* const sig[2], float* const out[2]) noexcept
{
    if (! prepared)
        return;

    // std::clamp needs its bounds in order, and the two settings may arrive swapped.
    const auto lowDb = std::min (minGainDb, maxGainDb);
    const auto highDb = std::max (minGainDb, maxGainDb);

    for (size_t i = 0; i < 2; ++i)
    {
        if (ref[i] == nullptr || sig[i] == nullptr || out[i] == nullptr)
            continue;

        // Read both before writing: all three may point at the same sample. A non-finite
        // sample counts as silence, so it cannot poison the envelopes for good.
        const auto r = std::isfinite (*ref[i]) ? std::abs (*ref[i]) : 0.0f;
        const auto s = std::isfinite (*sig[i]) ? *sig[i] : 0.0f;
        const auto absS = std::abs (s);

        const auto envR = (1.0f - rmsSmoother) * r + rmsSmoother * refEnvelope[i];
        const auto envS = (1.0f - rmsSmoother) * absS + rmsSmoother * sigEnvelope[i];

        // Each ratio is about 1 for a sample well above 1e-10 and 0 for silence. With both
        // sounding, crest is about 1 and envR counts in full; with r at 0 and crestComp at 0.5,
        // envR is halved.
        const auto crest = (r / (r + 1e-10f)) / ((absS / (absS + 1e-10f)) + 1e-10f);
        auto gainDb = LevelingMath::safeDb (((crest - 1.0f) * crestComp + 1.0f) * envR / (envS + 1e-10f) + 1e-10f);
        gainDb = std::clamp (gainDb, lowDb, highDb);

        const auto target = std::pow (10.0f, gainDb / 20.0f);
        // At 0.9 the gain covers a tenth of the remaining distance to the target per sample.
        levelGain[i] = (1.0f - peakSmoother) * target + peakSmoother * levelGain[i];

        auto y = levelGain[i] * s;
        const auto g = LevelingMath::softKneeCeilingGain (std::abs (y), ceiling);
        ceilingGain[i] = LevelingMath::followCeiling (g, ceilingGain[i], limiterRelease);
        y *= ceilingGain[i];

        *out[i] = y;
        refEnvelope[i] = envR;
        sigEnvelope[i] = envS;
    }
}
