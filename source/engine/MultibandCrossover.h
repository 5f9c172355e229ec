#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

/** The engine's four band outputs, one float buffer per band (two channels). */
struct BandBuffers
{
    std::array<juce::AudioBuffer<float>, 4> bands;
};

/** Splits a stereo signal into four bands at 160, 800 and 4000 Hz with third-order slopes
    (a second-order section followed by a first-order one of the same cut-off):
    band 0 low-pass f1; band 1 high-pass f1 then low-pass f2; band 2 high-pass f2 then
    low-pass f3; band 3 high-pass f3.

    `prepare` and `process` run on the audio thread (or while it is stopped). Other threads
    only raise the two change flags. The twelve coefficient objects are made once at
    construction and rewritten in place, so neither a flagged update nor `process` allocates.
*/
class MultibandCrossover
{
public:
    MultibandCrossover();

    /** Frequencies 160, 800, 4000 Hz, 44100 Hz, block size 0, flags clear, no coefficients. */
    void initDefaults();

    /** Stores the rate and block size, clears every filter and computes the coefficients. */
    void prepare (double sampleRate, int blockSize);

    /** Stores the three frequencies and raises the coefficient flag. */
    void setFrequencies (float f1, float f2, float f3) noexcept;

    /** Carries out a raised coefficient or state flag, then writes each band of the input into
        its buffer, filtered on up to two channels. Buffers must already have the input's size. */
    void process (const juce::AudioBuffer<float>& input, BandBuffers& output) noexcept;

    /** Either the rate's precomputed table (within 1 Hz of 44.1, 48, 88.2, 96, 176.4 or
        192 kHz) or the framework's formulas at Q 0.7071 with each frequency held to
        [20 Hz, 0.45·fs]. */
    void updateCoefficients() noexcept;

    /** One stereo frame through every band, without the buffers: out[band][channel]. Carries
        out raised flags first; a crossover without coefficients passes the input to each band. */
    void processFrame (const float in[2], float out[4][2]) noexcept;

    /** Zeroes the memory of all 24 filters. */
    void resetFilterStates() noexcept;

    /** Any thread: the next `process` recomputes the coefficients / clears the filter states. */
    void raiseCoefficientsDirty() noexcept { coefficientsDirty.exchange (true); }
    void raiseStatesDirty() noexcept { statesDirty.exchange (true); }

    bool isCoefficientsDirty() const noexcept { return coefficientsDirty.load(); }
    bool isStatesDirty() const noexcept { return statesDirty.load(); }

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    std::array<float, 3> getFrequencies() const noexcept { return crossoverFrequencies; }
    bool hasCoefficients() const noexcept { return coefficientsReady; }

    /** Filter kinds of a section, in table order. */
    enum Kind
    {
        lowPass2 = 0,
        lowPass1 = 1,
        highPass2 = 2,
        highPass1 = 3
    };

    /** The raw coefficients in use (b0, b1, b2, a1, a2; b2 = a2 = 0 for first order). */
    std::array<float, 5> getCoefficients (int section, Kind kind) const noexcept;

private:
    /** Transposed direct form II memory, in the framework filter's arithmetic order so the
        results are the same to the bit; kept inline because it runs 12 times per frame. */
    struct FilterState
    {
        float s0 = 0.0f, s1 = 0.0f;

        // c: b0, b1, b2, a1, a2 (normalised)
        float processSecondOrder (const float* c, float x) noexcept
        {
            const auto y = (c[0] * x) + s0;
            s0 = (c[1] * x) - (c[3] * y) + s1;
            s1 = (c[2] * x) - (c[4] * y);
            return y;
        }

        // c: b0, b1, (unused), a1
        float processFirstOrder (const float* c, float x) noexcept
        {
            const auto y = (c[0] * x) + s0;
            s0 = (c[1] * x) - (c[3] * y);
            return y;
        }
    };

    struct Section
    {
        // [kind] b0, b1, b2, a1, a2 shared by both channels' filters of that kind.
        std::array<std::array<float, 5>, 4> coefficients {};
        // [channel][kind]
        std::array<std::array<FilterState, 4>, 2> filters {};
    };

    void setRow (int section, Kind kind, float b0, float b1, float b2, float a1, float a2) noexcept;
    float runBand (int band, int channel, float x) noexcept;

    std::array<float, 3> crossoverFrequencies { 160.0f, 800.0f, 4000.0f };
    double sampleRate = 44100.0;
    int blockSize = 0;
    std::atomic<bool> coefficientsDirty { false };
    std::atomic<bool> statesDirty { false };
    bool coefficientsReady = false;
    std::array<Section, 3> sections;

    JUCE_DECLARE_NON_COPYABLE (MultibandCrossover)
};
