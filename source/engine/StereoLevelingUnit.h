#pragma once

#include <array>
#include <cstddef>

/** Per-sample stereo level matcher followed by a soft-knee ceiling.

    Each channel's signal is brought towards the reference's envelope (with crest
    compensation and gain limits), then a 0.5 dB soft knee keeps it under `ceiling` with an
    instant attack and a smoothed release. Reference, signal and output may be the same
    sample. Audio thread; allocates nothing.
*/
class StereoLevelingUnit
{
public:
    StereoLevelingUnit() { initDefaults(); }

    /** Construction values (see the members). */
    void initDefaults() noexcept;

    /** Stores the rate and host block size, sets two channels and marks the unit prepared. */
    void prepare (double sampleRate, int blockSize) noexcept;

    /** Envelopes 0, level and ceiling gains 1. */
    void reset() noexcept;

    /** One sample pair; does nothing until prepared. Null pointers skip a channel; a
        non-finite sample is treated as silence. */
    void process (const float* const ref[2], const float* const sig[2], float* const out[2]) noexcept;

    // Settings, written by the stage configuration (smoothers and release are one-pole
    // coefficients in [0, 1], gains in dB, ceiling linear).
    float rmsSmoother;
    float peakSmoother;
    float minGainDb;
    float maxGainDb;
    float ceiling;
    float limiterRelease;
    float crestComp;
    int blockSize; // stored only
    int overlap; // stored only

    bool isPrepared() const noexcept { return prepared; }
    float getLevelGain (int channel) const noexcept { return levelGain[(size_t) channel]; }
    float getCeilingGain (int channel) const noexcept { return ceilingGain[(size_t) channel]; }
    /** Level gain times ceiling gain: what the last sample of the channel was multiplied by. */
    float getAppliedGain (int channel) const noexcept { return levelGain[(size_t) channel] * ceilingGain[(size_t) channel]; }

private:
    std::array<float, 2> refEnvelope {}, sigEnvelope {}, levelGain {}, ceilingGain {};
    bool prepared = false;
    double sampleRate = 44100.0;
    int hostBlockSize = 512;
    int numChannels = 2;
};
