/*
 * Matches the level of a signal to a reference one sample at a time. Each process call stores the
 * input in two rings and, once hop samples have gathered, has analyseBlock turn the newest block
 * into a target gain in dB. The current gain creeps towards that target, scales the sample, and a
 * ceiling gain then holds down the peaks. prepare has to run first, since it sizes the rings and
 * ends in reset; process does nothing until then. Settings are plain fields, so they need the same
 * thread as process or outside synchronisation; only the channel count is atomic.
 */
#include "engine/BlockLevelingUnit.h"

#include "engine/LevelingMath.h"

void BlockLevelingUnit::initDefaults() noexcept
{
    blockSize = 32;
    overlap = 16;
    rmsSmoother = 0.1f;
    peakSmoother = 0.1f;
    minGainDb = -12.0f;
    maxGainDb = 12.0f;
    ceiling = 0.95f;
    limiterRelease = 0.01f;
    crestComp = 0.8f;
    crestBias = 1.0f;
    exploitAmount = 0.0f;
    deadbandDb = 0.0f;
    holdMs = 0.0f;
    holdSamples = 0;
    referenceMode = 0;
    prepared = false;
    sampleRate = 44100.0;
    hostBlockSize = 512;
    numChannels.store (2);
    hop = std::max (1, blockSize - overlap);
}

void BlockLevelingUnit::updateDerivedValues() noexcept
{
    // At least 1 even when the overlap reaches the block size: block 32 with overlap 40 gives 1,
    // an analysis on every sample.
    hop = std::max (1, blockSize - overlap);
    holdSamples = (int) (std::max (0.0f, holdMs) * 0.001 * sampleRate);
}

void BlockLevelingUnit::prepare (double newSampleRate, int newHostBlockSize)
{
    sampleRate = newSampleRate;
    hostBlockSize = newHostBlockSize;
    // Sized from the current blockSize. If that later grows past the ring, analyseBlock returns
    // early and the target stays put until prepare runs again.
    ringLength = std::max (blockSize, 4096);
    for (auto& r : refRing)
        r.assign ((size_t) ringLength, 0.0f);
    for (auto& r : sigRing)
        r.assign ((size_t) ringLength, 0.0f);

    // Needs the new sampleRate, as the hold length is counted in samples.
    updateDerivedValues();
    // Per-sample step: 24 / 48000 = 0.0005 dB, so a 12 dB change takes 24000 samples, half a
    // second.
    maxStepDb = sampleRate > 0.0 ? (float) (24.0 / sampleRate) : 0.0f;
    prepared = true;
    reset();
}

void BlockLevelingUnit::reset() noexcept
{
    for (auto& r : refRing)
        std::fill (r.begin(), r.end(), 0.0f);
    for (auto& r : sigRing)
        std::fill (r.begin(), r.end(), 0.0f);

    writeIndex = 0;
    sampleCounter = 0;
    targetGainDb = 0.0f;
    currentGainDb = 0.0f;
    holdCounter = 0;
    refRmsEnv = sigRmsEnv = refPeakEnv = sigPeakEnv = 0.0f;
    ceilingGain = { 1.0f, 1.0f };
    initialised = false;
}

float BlockLevelingUnit::getAppliedGain (int channel) const noexcept
{
    return std::pow (10.0f, currentGainDb / 20.0f) * ceilingGain[(size_t) channel];
}

void BlockLevelingUnit::process (const float* const ref[], const float* const sig[], float* const out[]) noexcept
{
    if (! prepared || ref == nullptr || sig == nullptr || out == nullptr || ringLength <= 0)
        return;

    // Loaded once, so a change from another thread cannot alter the count between the loops below.
    const auto channels = std::clamp (numChannels.load(), 0, 2);
    for (int c = 0; c < channels; ++c)
        if (ref[c] == nullptr || sig[c] == nullptr || out[c] == nullptr)
            return;

    // Read every input before writing: the pointers may alias.
    std::array<float, 2> s { 0.0f, 0.0f };
    for (int c = 0; c < channels; ++c)
    {
        // An infinite sample would drive an envelope to infinity, and smoothing could not bring it
        // down again.
        const auto r = std::isfinite (*ref[c]) ? *ref[c] : 0.0f;
        s[(size_t) c] = std::isfinite (*sig[c]) ? *sig[c] : 0.0f;
        refRing[(size_t) c][(size_t) writeIndex] = r;
        sigRing[(size_t) c][(size_t) writeIndex] = s[(size_t) c];
    }

    if (++writeIndex >= ringLength)
        writeIndex = 0;

    if (++sampleCounter >= std::max (1, hop))
    {
        sampleCounter = 0;
        analyseBlock();
    }

    // Slew limit: at most 24 dB per second of samples, whatever the target.
    const auto delta = std::clamp (targetGainDb - currentGainDb, -maxStepDb, maxStepDb);
    currentGainDb += delta;
    const auto gain = std::pow (10.0f, currentGainDb / 20.0f);

    float peak = 0.0f;
    for (int c = 0; c < channels; ++c)
    {
        s[(size_t) c] *= gain;
        peak = std::max (peak, std::abs (s[(size_t) c]));
    }

    const auto release = std::clamp (limiterRelease, 0.0f, 1.0f);
    // One gain from the louder channel's peak serves both.
    const auto g = LevelingMath::softKneeCeilingGain (peak, ceiling);
    for (int c = 0; c < channels; ++c)
    {
        ceilingGain[(size_t) c] = LevelingMath::followCeiling (g, ceilingGain[(size_t) c], release);
        *out[c] = s[(size_t) c] * ceilingGain[(size_t) c];
    }
}

void BlockLevelingUnit::analyseBlock() noexcept
{
    const auto channels = std::clamp (numChannels.load(), 0, 2);
    const auto n = blockSize;
    if (channels < 1 || n < 1 || ringLength < n)
        return;

    float refPeak = 0.0f, refRms = 0.0f, sigPeak = 0.0f, sigRms = 0.0f;
    for (int c = 0; c < channels; ++c)
    {
        double refSum = 0.0, sigSum = 0.0;
        float rp = 0.0f, sp = 0.0f;
        // writeIndex is the next slot to fill, so stepping back before reading starts at the
        // newest sample; from 0 it wraps to ringLength - 1.
        auto idx = writeIndex;
        for (int k = 0; k < n; ++k)
        {
            if (--idx < 0)
                idx += ringLength;
            const auto r = refRing[(size_t) c][(size_t) idx];
            const auto sv = sigRing[(size_t) c][(size_t) idx];
            rp = std::max (rp, std::abs (r));
            sp = std::max (sp, std::abs (sv));
            refSum += (double) r * r;
            sigSum += (double) sv * sv;
        }
        refPeak = std::max (refPeak, rp);
        sigPeak = std::max (sigPeak, sp);
        refRms = std::max (refRms, (float) std::sqrt (refSum / n));
        sigRms = std::max (sigRms, (float) std::sqrt (sigSum / n));
    }

    if (! initialised)
    {
        // The first measurement seeds the envelopes directly, sparing them a climb from zero.
        refRmsEnv = refRms;
        sigRmsEnv = sigRms;
        refPeakEnv = refPeak;
        sigPeakEnv = sigPeak;
        initialised = true;
    }
    else
    {
        const auto a = std::clamp (rmsSmoother, 0.0f, 1.0f);
        const auto p = std::clamp (peakSmoother, 0.0f, 1.0f);
        // The smoother weighs the old value: 0.1 takes 90% of the new measurement, 1 freezes the
        // envelope.
        refRmsEnv = a * refRmsEnv + (1.0f - a) * refRms;
        sigRmsEnv = a * sigRmsEnv + (1.0f - a) * sigRms;
        refPeakEnv = p * refPeakEnv + (1.0f - p) * refPeak;
        sigPeakEnv = p * sigPeakEnv + (1.0f - p) * sigPeak;
    }

    const auto refCrest = refPeakEnv / (refRmsEnv + 1e-10f);
    auto sigCrest = sigPeakEnv / (sigRmsEnv + 1e-10f);
    if (referenceMode == 2)
        sigCrest *= std::pow (std::max (crestBias, 1e-10f), std::clamp (exploitAmount, 0.0f, 1.0f));

    const auto c = refCrest / (sigCrest + 1e-10f);
    // crestComp blends RMS matching (0) into peak matching (1). With c = 1.5, crestComp 0.8 and an
    // RMS ratio of 0.5, t is 1.4 * 0.5 = 0.7.
    const auto t = ((c - 1.0f) * crestComp + 1.0f) * refRmsEnv / (sigRmsEnv + 1e-10f) + 1e-10f;
    // Ordering the limits keeps the clamp valid when they are set the wrong way round.
    const auto newTargetDb = std::clamp (LevelingMath::safeDb (t), std::min (minGainDb, maxGainDb), std::max (minGainDb, maxGainDb));

    const auto crestDb = std::abs (LevelingMath::safeDb (c + 1e-10f));
    if (crestDb < deadbandDb)
    {
        // Inside the deadband the target waits out the hold: 480 hold samples at hop 16 skip 30
        // analyses, and the 31st updates it.
        if (holdCounter < holdSamples)
            holdCounter += std::max (1, hop);
        else
            targetGainDb = newTargetDb;
    }
    else
    {
        holdCounter = 0;
        targetGainDb = newTargetDb;
    }
}
