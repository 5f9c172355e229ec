#pragma once

#include <array>
#include <cstddef>
#include <vector>

/** A 300 ms window over four channels (input left and right, output left and right) with
    running sums of squares, for the RMS levels of a shadow's evidence.

    prepare() allocates; everything else runs on the audio thread and allocates nothing.
*/
class ShadowRmsWindow
{
public:
    /** Length = round(0.3 · rate), at least 1; storage kept when large enough; cleared. */
    void prepare (double sampleRate);

    /** Samples, sums, position and the filled mark back to zero; the storage stays. */
    void clear() noexcept;

    void push (float inLeft, float inRight, float outLeft, float outRight) noexcept;

    /** push() for each of `frames` frames in turn, with the same sums bit for bit. */
    void pushBlock (const float* inLeft, const float* inRight, const float* outLeft, const float* outRight, int frames) noexcept;

    /** Whether pushBlock may use the processor's wider vectors (by default where it has them);
        the sums are the same either way. For tests that cover both forms; not while audio runs.
        Returns whether they are used. */
    static bool useWideVectors (bool wanted) noexcept;

    /** Whether the wider vectors, where on, take AVX-512's forms where the processor has them
        (by default), else AVX2's; the sums are the same either way. For tests; not while audio
        runs. Returns whether they are used. */
    static bool useAvx512 (bool wanted) noexcept;

    /** The channel's running sum of squares over the window, 0 for a channel out of range: for
        tests that hold the block forms to the single frames bit for bit. */
    double sumOfSquares (int channel) const noexcept
    {
        return channel >= 0 && channel <= 3 ? sums[(size_t) (channel >> 1)][channel & 1] : 0.0;
    }

    /** The ring position the next frame goes to. */
    int getPosition() const noexcept { return index; }

    /** The channel's RMS level over the whole window length in dB; -100 at or below 1e-6. */
    float levelDb (int channel) const noexcept;

    bool isFilled() const noexcept { return filled; }
    int getLength() const noexcept { return length; }

private:
    using Pair = double __attribute__ ((vector_size (16)));
    using Quad = float __attribute__ ((vector_size (16)));

    std::vector<float> samples; // `length` frames of the four held channels side by side (magnitudes in the wide forms)
    std::array<Pair, 2> sums {}; // input left and right, output left and right
    int length = 0;
    int index = 0;
    /** Frames written since the last clear, at most the length: from index 0 on, so only they
        can be other than 0. */
    int written = 0;
    bool filled = false;
};
