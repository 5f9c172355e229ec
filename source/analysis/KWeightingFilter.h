#pragma once

#include <array>

/** The frequency weighting in front of every loudness measurement: a high-shelf stage followed
    by a high-pass stage, two channels at once, in double precision.

    Designed for any sample rate from its 48 kHz reference coefficients by re-warping each
    stage's corner frequency, so every rate gets the same curve. Belongs to one owner and is
    called from one thread only; it allocates nothing and holds no lock.
*/
class KWeightingFilter
{
public:
    enum class Status
    {
        notSetUp,
        setUp,
        released
    };

    /** One stage's coefficients: b0, b1, b2, a0, a1, a2 (a0 is always 1 and never divided by). */
    using Coefficients = std::array<double, 6>;

    static constexpr Coefficients shelfAt48k { 1.53512485958697, -2.69169618940638, 1.19839281085285,
        1.0, -1.69065929318241, 0.73248077421585 };
    static constexpr Coefficients highPassAt48k { 1.0, -2.0, 1.0, 1.0, -1.99004745483398, 0.99007225036621 };

    /** Re-derives a stage, given by its 48 kHz coefficients, for sampleRateHz, in place. */
    static void design (Coefficients& coefficients, double sampleRateHz) noexcept;

    /** The rate the next set-up or re-design uses. Any thread that owns the filter. */
    void setDesignRate (double sampleRateHz) noexcept { designRateHz = sampleRateHz; }
    double getDesignRate() const noexcept { return designRateHz; }

    /** Loads the reference coefficients, designs both stages for the design rate, zeroes the
        states and sets the three scale values to 1. */
    void setUp() noexcept;

    /** Designs both stages again for the design rate; the states are kept. */
    void redesign() noexcept;

    /** All eight state words back to 0. */
    void resetStates() noexcept;

    /** Marks the filter released; the next call sets it up afresh. */
    void release() noexcept { status = Status::released; }

    Status getStatus() const noexcept { return status; }

    /** Filters numFrames frames given channel-major (all of the first channel, then all of the
        second) into output of the same shape; output may be the input. outSize, when given,
        receives (numFrames, 2). Sets the filter up first when it is not set up. Any frame count
        works: the filter keeps no scratch area that could be overrun. */
    void process (const double* input, int numFrames, double* output, int* outSize = nullptr) noexcept;

    /** The same on two separate channel arrays; outputs may be the inputs. */
    void processChannels (const double* inLeft, const double* inRight, double* outLeft, double* outRight,
        int numFrames) noexcept;

    /** Filters numFrames frames of float input (a non-finite sample counts as 0) and sums each
        channel's squared output divided by divisor, from 0 and in frame order: exactly what
        filtering the doubles and summing y * y / divisor frame by frame gives, in one pass
        with both channels in one vector. Sets the filter up first when it is not set up. */
    void filterAndSumSquares (const float* inLeft, const float* inRight, int numFrames, double divisor, double& sumLeft,
        double& sumRight) noexcept;

    /** a.filterAndSumSquares (aLeft, aRight, …, divisorA, …) and b's over the same frame count, the
        sums in sums (a left, a right, b left, b right): the same sums and states bit for bit, with
        the four channels in one vector, so each filter's recursion runs in the other's latency. */
    static void filterAndSumSquaresPair (KWeightingFilter& a, const float* aLeft, const float* aRight, double divisorA,
        KWeightingFilter& b, const float* bLeft, const float* bRight, double divisorB, int numFrames,
        std::array<double, 4>& sums) noexcept;

    /** Four filters over the same frame count in one pass, the eight channels in one vector:
        filters[k] over left[k] and right[k], each channel's y * y / divisors[k] added to
        sums[2k] (left) and sums[2k + 1] (right) frame by frame in frame order, so a run of
        frames cut in two gives the sums of the whole run when the second part carries on from
        the first part's sums. The states and sums are bit for bit those of filterAndSumSquares
        (non-finite samples count as 0). Filters that are not set up are set up first; one
        filter given twice runs once per appearance, in order. */
    static void filterAndAddSquaresFour (KWeightingFilter* const (&filters)[4], const float* const (&left)[4],
        const float* const (&right)[4], const double (&divisors)[4], int numFrames, std::array<double, 8>& sums) noexcept;

    /** Whether the four-filter pass is quicker here than two two-filter passes (where AVX-512
        is used); its sums are the same either way. */
    static bool fourFilterPassPays() noexcept;

    /** Whether the two-filter pass may use the processor's wider vectors (by default where it
        has them); the sums are the same either way. For tests that cover both forms; not while
        audio runs. Returns whether they are used. */
    static bool useWideVectors (bool wanted) noexcept;

    /** Whether the two-filter pass, where the wider vectors are on, takes AVX-512's registers
        where the processor has them (by default), else AVX2's; the sums are the same either
        way. For tests; not while audio runs. Returns whether they are used. */
    static bool useAvx512 (bool wanted) noexcept;

    const Coefficients& getShelf() const noexcept { return shelf; }
    const Coefficients& getHighPass() const noexcept { return highPass; }

private:
    double designRateHz = 48000.0;
    Status status = Status::notSetUp;
    Coefficients shelf = shelfAt48k;
    Coefficients highPass = highPassAt48k;
    std::array<double, 3> scale { 1.0, 1.0, 1.0 };
    // Per channel: shelf s1, s2, then high-pass t1, t2.
    std::array<double, 8> state {};
};
