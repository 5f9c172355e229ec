#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

/** Block-analysing level matcher with crest compensation, deadband and hold, followed by a
    linked soft-knee ceiling.

    Every hop it analyses the last block of reference and signal samples and sets a target
    gain; the applied gain slews towards it by at most 24 dB per second. `prepare` sizes the
    rings (at least 4096 samples, so block sizes up to that need no reallocation); `process`
    allocates nothing. Audio thread.
*/
class BlockLevelingUnit
{
public:
    BlockLevelingUnit() { initDefaults(); }

    /** Construction values (see the members). */
    void initDefaults() noexcept;

    /** Sizes the rings, computes hop, hold samples and the step limit, marks the unit
        prepared and resets it. */
    void prepare (double sampleRate, int hostBlockSize);

    /** Zeroes rings, index, counters, gains and envelopes; ceiling gains 1; not initialised. */
    void reset() noexcept;

    /** One sample per channel (up to two); returns at once when not prepared or a pointer of
        a used channel is missing. A non-finite sample is treated as silence. */
    void process (const float* const ref[], const float* const sig[], float* const out[]) noexcept;

    /** Recomputes hop and hold samples after the block, overlap or hold settings changed. */
    void updateDerivedValues() noexcept;

    // Settings, written by the stage configuration.
    int blockSize;
    int overlap;
    int hop;
    float rmsSmoother;
    float peakSmoother;
    float minGainDb;
    float maxGainDb;
    float ceiling;
    float limiterRelease;
    float crestComp;
    float crestBias;
    float exploitAmount;
    float deadbandDb;
    float holdMs;
    int holdSamples;
    int referenceMode;

    void setNumChannels (int channels) noexcept { numChannels.store (channels); }

    bool isPrepared() const noexcept { return prepared; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getRingLength() const noexcept { return ringLength; }
    float getTargetGainDb() const noexcept { return targetGainDb; }
    float getCurrentGainDb() const noexcept { return currentGainDb; }
    float getMaxStepDb() const noexcept { return maxStepDb; }
    float getCeilingGain (int channel) const noexcept { return ceilingGain[(size_t) channel]; }
    /** Level gain times ceiling gain of the last sample of a channel. */
    float getAppliedGain (int channel) const noexcept;

private:
    void analyseBlock() noexcept;

    bool prepared = false;
    double sampleRate = 44100.0;
    int hostBlockSize = 512;
    std::atomic<int> numChannels { 2 };

    std::array<std::vector<float>, 2> refRing, sigRing;
    int ringLength = 0;
    int writeIndex = 0;
    int sampleCounter = 0;

    float targetGainDb = 0.0f;
    float currentGainDb = 0.0f;
    float maxStepDb = 0.0f;
    int holdCounter = 0;
    bool initialised = false;

    float refRmsEnv = 0.0f, sigRmsEnv = 0.0f, refPeakEnv = 0.0f, sigPeakEnv = 0.0f;
    std::array<float, 2> ceilingGain { 1.0f, 1.0f };
};
