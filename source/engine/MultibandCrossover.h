#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
    #include <immintrin.h>
    #define KORVANE_CROSSOVER_AVX2 1
#endif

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

    /** processFrame over `count` frames whose pairs are gain × in[c][i]: out[i] holds frame i's
        bands as band 0 left, band 0 right, band 1 left, … The flags are taken once, then the
        filter memory stays in registers over the frames; the same results bit for bit. */
    void processFrames (const float* inL, const float* inR, float gain, int count, float (*out)[8]) noexcept;

#if defined(KORVANE_CROSSOVER_AVX2)
    /** processFrames with AVX2 (call only where widerVectors() says so): both channels' first
        stage in one register. After every four frames stored, `afterFour (first)` runs on
        out[first] … out[first + 3], beside the filters' frame-to-frame chain; it is a callable
        whose call operator is compiled for AVX2 too. Returns how many leading frames it handed
        to `afterFour` (a multiple of four; 0 without coefficients). The same results bit for
        bit as processFrames. */
    template <typename AfterFour>
    __attribute__ ((target ("avx2,no-fma"))) int processFramesWide (const float* inL, const float* inR, float gain, int count,
        float (*out)[8], const AfterFour& afterFour) noexcept;
#endif

#if defined(KORVANE_CROSSOVER_AVX2)
    /** processFrames with AVX-512's masked forms on 256-bit registers (call only where
        maskedVectors() says so): stage A's two sections in a register each, stage B's two in one
        (its first-order lanes a frame behind, their additions of the missing memory masked off),
        each frame stored once its stage B is through. After each of the four frames of every
        group of four but the first, `measure` takes a quarter of the group stored before it:
        measure.phase0 (first), phase1(), phase2(), phase3 (first) on out[first] … out[first + 3],
        callables compiled for this target too. Returns how many leading frames it handed to
        `measure` (a multiple of four; 0 where it fell back to processFrames: no coefficients,
        or sections whose b2 differs from b0). The same results bit for bit as processFrames. */
    template <typename Measure>
    __attribute__ ((target ("avx2,avx512f,avx512vl"), optimize ("fp-contract=off"))) int processFramesMasked (const float* inL,
        const float* inR, float gain, int count, float (*out)[8], Measure& measure) noexcept;
#endif

    /** Whether processFramesWide may be used: where the processor runs AVX2, unless a test
        asked for the narrow form. */
    static bool widerVectors() noexcept;
    /** For tests that cover both forms; not while audio runs. Returns whether they are used. */
    static bool useWideVectors (bool wanted) noexcept;
    /** Whether processFramesMasked may be used: the wider vectors, a processor with AVX-512 F
        and VL, and no test that turned the masked form off. */
    static bool maskedVectors() noexcept;
    /** For tests that cover the masked form and the AVX2 one; not while audio runs. Returns
        whether the masked form is used. */
    static bool useMaskedVectors (bool wanted) noexcept;

    /** Zeroes the memory of all 24 filters. */
    void resetFilterStates() noexcept;

    /** The memory of every filter times a factor: what follows sounds as if everything the
        filters took so far had come in that much louder (the filters are linear). */
    void scaleFilterStates (float factor) noexcept;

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
    /** Four float lanes with plain element-wise IEEE arithmetic, so each lane computes what the
        scalar filter would. */
    using Lanes = float __attribute__ ((vector_size (16)));

    /** b0, b1, b2, a1, a2 (normalised) of four second-order sections side by side. */
    struct SecondOrderLanes
    {
        Lanes b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    };

    /** b0, b1, a1 of four first-order sections side by side. */
    struct FirstOrderLanes
    {
        Lanes b0 {}, b1 {}, a1 {};
    };

    /** Transposed direct form II memory, in the framework filter's arithmetic order so every
        lane's result is the framework filter's to the bit. */
    struct SecondOrderMemory
    {
        Lanes s0 {}, s1 {};

        Lanes process (const SecondOrderLanes& c, Lanes x) noexcept
        {
            const auto y = (c.b0 * x) + s0;
            s0 = (c.b1 * x) - (c.a1 * y) + s1;
            s1 = (c.b2 * x) - (c.a2 * y);
            return y;
        }

        float processLane (const SecondOrderLanes& c, int lane, float x) noexcept
        {
            const auto y = (c.b0[lane] * x) + s0[lane];
            s0[lane] = (c.b1[lane] * x) - (c.a1[lane] * y) + s1[lane];
            s1[lane] = (c.b2[lane] * x) - (c.a2[lane] * y);
            return y;
        }
    };

    struct FirstOrderMemory
    {
        Lanes s0 {};

        Lanes process (const FirstOrderLanes& c, Lanes x) noexcept
        {
            const auto y = (c.b0 * x) + s0;
            s0 = (c.b1 * x) - (c.a1 * y);
            return y;
        }

        float processLane (const FirstOrderLanes& c, int lane, float x) noexcept
        {
            const auto y = (c.b0[lane] * x) + s0[lane];
            s0[lane] = (c.b1[lane] * x) - (c.a1[lane] * y);
            return y;
        }
    };

    /** One filter per band and channel, packed for four lanes at a time. Stage A takes the
        input on each channel, lanes {low-pass f1, high-pass f1, high-pass f2, high-pass f3};
        stage B low-passes bands 1 and 2, lanes {left f2, left f3, right f2, right f3}. Every
        filter serves exactly one band, so the lanes never depend on each other. */
    struct Filters
    {
        SecondOrderLanes a2, b2;
        FirstOrderLanes a1, b1;
        std::array<SecondOrderMemory, 2> a2Memory; // [channel]
        std::array<FirstOrderMemory, 2> a1Memory;
        SecondOrderMemory b2Memory;
        FirstOrderMemory b1Memory;
    };

    /** The masked form's coefficients, eight lanes a row: stage A's sections left's four below
        right's; stage B {second order's four | first order's four}. Second-order b2 is not
        kept: the form runs only where it equals b0, whose product it then reuses. */
    struct MaskedRows
    {
        float a2b0[8], a2b1[8], a2a1[8], a2a2[8];
        float a1b0[8], a1b1[8], a1a1[8];
        float bb0[8], bb1[8], ba1[8], ba2[8];
        bool usable = false;
    };

    struct Section
    {
        // [kind] b0, b1, b2, a1, a2 shared by both channels' filters of that kind.
        std::array<std::array<float, 5>, 4> coefficients {};
    };

    void setRow (int section, Kind kind, float b0, float b1, float b2, float a1, float a2) noexcept;
    /** Spreads the section rows over the filters' lanes. */
    void packLanes() noexcept;
    float runBand (int band, int channel, float x) noexcept;
    void takeFlags() noexcept;
    /** processFrames' loop, the flags already taken and the coefficients in place. */
    void runFrames (const float* inL, const float* inR, float gain, int count, float (*out)[8]) noexcept;
    /** What processFrames gives without coefficients: the input on every band. */
    static void passFrames (const float* inL, const float* inR, float gain, int count, float (*out)[8]) noexcept;

    std::array<float, 3> crossoverFrequencies { 160.0f, 800.0f, 4000.0f };
    double sampleRate = 44100.0;
    int blockSize = 0;
    std::atomic<bool> coefficientsDirty { false };
    std::atomic<bool> statesDirty { false };
    bool coefficientsReady = false;
    std::array<Section, 3> sections;
    Filters filters;
    MaskedRows masked;

    JUCE_DECLARE_NON_COPYABLE (MultibandCrossover)
};

// Inline: runs once per frame whenever the multiband detector is on.
inline void MultibandCrossover::takeFlags() noexcept
{
    // A plain load first, the locked exchange only when a flag is up.
    if (coefficientsDirty.load (std::memory_order_relaxed) && coefficientsDirty.exchange (false))
        updateCoefficients();
    if (statesDirty.load (std::memory_order_relaxed) && statesDirty.exchange (false))
        resetFilterStates();
}

inline void MultibandCrossover::processFrame (const float in[2], float out[4][2]) noexcept
{
    takeFlags();

    if (! coefficientsReady)
    {
        for (int band = 0; band < 4; ++band)
            for (int c = 0; c < 2; ++c)
                out[band][c] = in[c];
        return;
    }

    auto& f = filters;
    Lanes a[2];
    for (size_t c = 0; c < 2; ++c)
    {
        const Lanes x = { in[c], in[c], in[c], in[c] };
        a[c] = f.a1Memory[c].process (f.a1, f.a2Memory[c].process (f.a2, x));
    }
    const Lanes highs = { a[0][1], a[0][2], a[1][1], a[1][2] };
    const auto b = f.b1Memory.process (f.b1, f.b2Memory.process (f.b2, highs));

    out[0][0] = a[0][0];
    out[0][1] = a[1][0];
    out[1][0] = b[0];
    out[1][1] = b[2];
    out[2][0] = b[1];
    out[2][1] = b[3];
    out[3][0] = a[0][3];
    out[3][1] = a[1][3];
}

inline void MultibandCrossover::processFrames (const float* inL, const float* inR, float gain, int count, float (*out)[8]) noexcept
{
    takeFlags();
    if (coefficientsReady)
        runFrames (inL, inR, gain, count, out);
    else
        passFrames (inL, inR, gain, count, out);
}

inline void MultibandCrossover::passFrames (const float* inL, const float* inR, float gain, int count, float (*out)[8]) noexcept
{
    for (int i = 0; i < count; ++i)
        for (int band = 0; band < 4; ++band)
        {
            out[i][2 * band] = gain * inL[i];
            out[i][2 * band + 1] = gain * inR[i];
        }
}

inline void MultibandCrossover::runFrames (const float* inL, const float* inR, float gain, int count, float (*out)[8]) noexcept
{
    // Locals the compiler can keep in registers: the members would be stored every frame.
    const auto ca2 = filters.a2, cb2 = filters.b2;
    const auto ca1 = filters.a1, cb1 = filters.b1;
    auto a2L = filters.a2Memory[0], a2R = filters.a2Memory[1];
    auto a1L = filters.a1Memory[0], a1R = filters.a1Memory[1];
    auto b2 = filters.b2Memory;
    auto b1 = filters.b1Memory;

    for (int i = 0; i < count; ++i)
    {
        const auto l = gain * inL[i], r = gain * inR[i];
        const auto aL = a1L.process (ca1, a2L.process (ca2, Lanes { l, l, l, l }));
        const auto aR = a1R.process (ca1, a2R.process (ca2, Lanes { r, r, r, r }));
#if defined(__GNUC__) && ! defined(__clang__)
        // The lanes moved by shuffles and the frame stored as two vectors.
        using Order = int32_t __attribute__ ((vector_size (16)));
        const auto highs = __builtin_shuffle (aL, aR, Order { 1, 2, 5, 6 });
        const auto b = b1.process (cb1, b2.process (cb2, highs));
        const auto first = __builtin_shuffle (__builtin_shuffle (aL, aR, Order { 0, 4, 0, 4 }), b, Order { 0, 1, 4, 6 });
        const auto second = __builtin_shuffle (b, __builtin_shuffle (aL, aR, Order { 3, 7, 3, 7 }), Order { 1, 3, 4, 5 });
        std::memcpy (out[i], &first, sizeof (first));
        std::memcpy (out[i] + 4, &second, sizeof (second));
#else
        const Lanes highs = { aL[1], aL[2], aR[1], aR[2] };
        const auto b = b1.process (cb1, b2.process (cb2, highs));

        auto* o = out[i];
        o[0] = aL[0];
        o[1] = aR[0];
        o[2] = b[0];
        o[3] = b[2];
        o[4] = b[1];
        o[5] = b[3];
        o[6] = aL[3];
        o[7] = aR[3];
#endif
    }

    filters.a2Memory[0] = a2L;
    filters.a2Memory[1] = a2R;
    filters.a1Memory[0] = a1L;
    filters.a1Memory[1] = a1R;
    filters.b2Memory = b2;
    filters.b1Memory = b1;
}

#if defined(KORVANE_CROSSOVER_AVX2)
namespace CrossoverWide
{
using Lanes = float __attribute__ ((vector_size (16)));

__attribute__ ((target ("avx2,no-fma"), always_inline)) inline __m256 pair (Lanes low, Lanes high) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 ((__m128) low), (__m128) high, 1);
}

__attribute__ ((target ("avx2,no-fma"), always_inline)) inline __m256 both (Lanes v) noexcept
{
    return pair (v, v);
}
} // namespace CrossoverWide

template <typename AfterFour>
__attribute__ ((target ("avx2,no-fma"))) int MultibandCrossover::processFramesWide (const float* inL, const float* inR,
    float gain, int count, float (*out)[8], const AfterFour& afterFour) noexcept
{
    takeFlags();

    if (! coefficientsReady)
    {
        passFrames (inL, inR, gain, count, out);
        return 0;
    }

    // Stage A as eight lanes, left's four below right's; each lane takes the narrow form's
    // operations in its order, and without FMA nothing is contracted.
    using CrossoverWide::both;
    using CrossoverWide::pair;
    const auto& f = filters;
    const __m256 a2b0 = both (f.a2.b0), a2b1 = both (f.a2.b1), a2b2 = both (f.a2.b2), a2a1 = both (f.a2.a1), a2a2 = both (f.a2.a2);
    const __m256 a1b0 = both (f.a1.b0), a1b1 = both (f.a1.b1), a1a1 = both (f.a1.a1);
    const auto b2b0 = (__m128) f.b2.b0, b2b1 = (__m128) f.b2.b1, b2b2 = (__m128) f.b2.b2, b2a1 = (__m128) f.b2.a1,
               b2a2 = (__m128) f.b2.a2;
    const auto b1b0 = (__m128) f.b1.b0, b1b1 = (__m128) f.b1.b1, b1a1 = (__m128) f.b1.a1;

    auto a2s0 = pair (f.a2Memory[0].s0, f.a2Memory[1].s0), a2s1 = pair (f.a2Memory[0].s1, f.a2Memory[1].s1);
    auto a1s0 = pair (f.a1Memory[0].s0, f.a1Memory[1].s0);
    auto b2s0 = (__m128) f.b2Memory.s0, b2s1 = (__m128) f.b2Memory.s1, b1s0 = (__m128) f.b1Memory.s0;

    const auto g = _mm_set1_ps (gain);
    const __m256i frameLanes[4] = { _mm256_setr_epi32 (0, 0, 0, 0, 4, 4, 4, 4), _mm256_setr_epi32 (1, 1, 1, 1, 5, 5, 5, 5),
        _mm256_setr_epi32 (2, 2, 2, 2, 6, 6, 6, 6), _mm256_setr_epi32 (3, 3, 3, 3, 7, 7, 7, 7) };
    const auto highLanes = _mm256_setr_epi32 (1, 2, 5, 6, 1, 2, 5, 6);
    const auto stageALanes = _mm256_setr_epi32 (0, 4, 0, 0, 0, 0, 3, 7);
    const auto stageBLanes = _mm256_setr_epi32 (0, 0, 0, 2, 1, 3, 0, 0);

    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        // The four frames' inputs times the gain, left's below right's.
        const auto inputs = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_mul_ps (g, _mm_loadu_ps (inL + i))),
            _mm_mul_ps (g, _mm_loadu_ps (inR + i)), 1);
        for (int j = 0; j < 4; ++j)
        {
            const auto x = _mm256_permutevar8x32_ps (inputs, frameLanes[j]);
            const auto y = (a2b0 * x) + a2s0;
            a2s0 = (a2b1 * x) - (a2a1 * y) + a2s1;
            a2s1 = (a2b2 * x) - (a2a2 * y);
            const auto a = (a1b0 * y) + a1s0;
            a1s0 = (a1b1 * y) - (a1a1 * a);

            const auto highs = _mm256_castps256_ps128 (_mm256_permutevar8x32_ps (a, highLanes));
            const auto yb = (b2b0 * highs) + b2s0;
            b2s0 = (b2b1 * highs) - (b2a1 * yb) + b2s1;
            b2s1 = (b2b2 * highs) - (b2a2 * yb);
            const auto b = (b1b0 * yb) + b1s0;
            b1s0 = (b1b1 * yb) - (b1a1 * b);

            // band 0 left, right; band 1 left, right (stage B's lanes 0 and 2); band 2 (lanes
            // 1 and 3); band 3 left, right.
            const auto row = _mm256_blend_ps (_mm256_permutevar8x32_ps (a, stageALanes),
                _mm256_permutevar8x32_ps (_mm256_castps128_ps256 (b), stageBLanes), 0x3c);
            _mm256_storeu_ps (out[i + j], row);
        }
        afterFour (i);
    }

    filters.a2Memory[0].s0 = (Lanes) _mm256_castps256_ps128 (a2s0);
    filters.a2Memory[1].s0 = (Lanes) _mm256_extractf128_ps (a2s0, 1);
    filters.a2Memory[0].s1 = (Lanes) _mm256_castps256_ps128 (a2s1);
    filters.a2Memory[1].s1 = (Lanes) _mm256_extractf128_ps (a2s1, 1);
    filters.a1Memory[0].s0 = (Lanes) _mm256_castps256_ps128 (a1s0);
    filters.a1Memory[1].s0 = (Lanes) _mm256_extractf128_ps (a1s0, 1);
    filters.b2Memory.s0 = (Lanes) b2s0;
    filters.b2Memory.s1 = (Lanes) b2s1;
    filters.b1Memory.s0 = (Lanes) b1s0;

    if (i < count)
        runFrames (inL + i, inR + i, gain, count - i, out + i);
    return i;
}
#endif

#if defined(KORVANE_CROSSOVER_AVX2)
namespace CrossoverMasked
{
#define KORVANE_CROSSOVER_MASKED __attribute__ ((target ("avx2,avx512f,avx512vl"), optimize ("fp-contract=off"), always_inline)) inline

struct Coefficients
{
    __m256 a2b0, a2b1, a2a1, a2a2, a1b0, a1b1, a1a1, bb0, bb1, ba1, ba2;
};

/** The filters' memory in registers, with what the next frame's stage B and row take from
    this one: stage A's output and stage B's. */
struct Memory
{
    __m256 a2s0, a2s1, a1s0, bs0, bs1, stageA, stageB;
};

/** One frame through stage A and stage B's second order, and the frame before it through
    stage B's first order; returns the frame before's row. Every lane takes the narrow form's
    operations in its order (b2·x is b0·x where b2 equals b0); without contraction nothing is fused. */
KORVANE_CROSSOVER_MASKED __m256 step (const Coefficients& c, Memory& m, __m256 x, __m256i toStageB, __m256i toRow) noexcept
{
    const auto bx = c.a2b0 * x;
    const auto y = bx + m.a2s0;
    m.a2s0 = (c.a2b1 * x) - (c.a2a1 * y) + m.a2s1;
    m.a2s1 = bx - (c.a2a2 * y);
    const auto a = (c.a1b0 * y) + m.a1s0;
    m.a1s0 = (c.a1b1 * y) - (c.a1a1 * a);

    // Stage B: this frame's highs below, the second order's last output above.
    const auto xb = _mm256_permutex2var_ps (a, toStageB, m.stageB);
    const auto bxb = c.bb0 * xb;
    const auto yb = bxb + m.bs0;
    const auto t = (c.bb1 * xb) - (c.ba1 * yb);
    m.bs0 = _mm256_mask_add_ps (t, 0x0f, t, m.bs1);
    m.bs1 = bxb - (c.ba2 * yb);

    const auto row = _mm256_permutex2var_ps (m.stageA, toRow, yb);
    m.stageA = a;
    m.stageB = yb;
    return row;
}

KORVANE_CROSSOVER_MASKED __m256 pairOf (const float* left, const float* right) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (left)), _mm_loadu_ps (right), 1);
}

KORVANE_CROSSOVER_MASKED __m256 frameOf (float l, float r) noexcept
{
    return _mm256_setr_ps (l, l, l, l, r, r, r, r);
}
} // namespace CrossoverMasked

template <typename Measure>
__attribute__ ((target ("avx2,avx512f,avx512vl"), optimize ("fp-contract=off"))) int MultibandCrossover::processFramesMasked (
    const float* inL, const float* inR, float gain, int count, float (*out)[8], Measure& measure) noexcept
{
    takeFlags();
    if (! coefficientsReady || ! masked.usable)
    {
        processFrames (inL, inR, gain, count, out);
        return 0;
    }
    if (count < 1)
        return 0;

    using namespace CrossoverMasked;
    const auto& r = masked;
    const Coefficients c { _mm256_loadu_ps (r.a2b0), _mm256_loadu_ps (r.a2b1), _mm256_loadu_ps (r.a2a1), _mm256_loadu_ps (r.a2a2),
        _mm256_loadu_ps (r.a1b0), _mm256_loadu_ps (r.a1b1), _mm256_loadu_ps (r.a1a1), _mm256_loadu_ps (r.bb0),
        _mm256_loadu_ps (r.bb1), _mm256_loadu_ps (r.ba1), _mm256_loadu_ps (r.ba2) };
    auto& f = filters;
    const Lanes none {};
    Memory m { CrossoverWide::pair (f.a2Memory[0].s0, f.a2Memory[1].s0), CrossoverWide::pair (f.a2Memory[0].s1, f.a2Memory[1].s1),
        CrossoverWide::pair (f.a1Memory[0].s0, f.a1Memory[1].s0), CrossoverWide::pair (f.b2Memory.s0, f.b1Memory.s0),
        CrossoverWide::pair (f.b2Memory.s1, none), _mm256_setzero_ps(), _mm256_setzero_ps() };
    const auto toStageB = _mm256_setr_epi32 (1, 2, 5, 6, 8, 9, 10, 11);
    const auto toRow = _mm256_setr_epi32 (0, 4, 12, 14, 13, 15, 3, 7);

    // Frame 0: stage B's first order has no frame before it here, so its memory stays.
    {
        const auto kept = m.bs0;
        step (c, m, frameOf (gain * inL[0], gain * inR[0]), toStageB, toRow);
        m.bs0 = _mm256_blend_ps (m.bs0, kept, 0xf0);
    }

    const auto g = _mm_set1_ps (gain);
    const __m256i frameLanes[4] = { _mm256_setr_epi32 (0, 0, 0, 0, 4, 4, 4, 4), _mm256_setr_epi32 (1, 1, 1, 1, 5, 5, 5, 5),
        _mm256_setr_epi32 (2, 2, 2, 2, 6, 6, 6, 6), _mm256_setr_epi32 (3, 3, 3, 3, 7, 7, 7, 7) };
    int n = 1, measured = 0;
    for (; n + 4 <= count; n += 4)
    {
        // Rows n - 1 … n + 2 are stored here; the group before (rows n - 5 …) is measured beside
        // them a quarter per frame, so its roots and quotients wait behind no filter step.
        const auto inputs = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_mul_ps (g, _mm_loadu_ps (inL + n))),
            _mm_mul_ps (g, _mm_loadu_ps (inR + n)), 1);
        const auto first = n - 5;
        _mm256_storeu_ps (out[n - 1], step (c, m, _mm256_permutevar8x32_ps (inputs, frameLanes[0]), toStageB, toRow));
        if (first >= 0)
            measure.phase0 (first);
        _mm256_storeu_ps (out[n], step (c, m, _mm256_permutevar8x32_ps (inputs, frameLanes[1]), toStageB, toRow));
        if (first >= 0)
            measure.phase1();
        _mm256_storeu_ps (out[n + 1], step (c, m, _mm256_permutevar8x32_ps (inputs, frameLanes[2]), toStageB, toRow));
        if (first >= 0)
            measure.phase2();
        _mm256_storeu_ps (out[n + 2], step (c, m, _mm256_permutevar8x32_ps (inputs, frameLanes[3]), toStageB, toRow));
        if (first >= 0)
        {
            measure.phase3 (first);
            measured = first + 4;
        }
    }
    for (; n < count; ++n)
        _mm256_storeu_ps (out[n - 1], step (c, m, frameOf (gain * inL[n], gain * inR[n]), toStageB, toRow));

    // The last frame's stage B first order; everything else stays as that frame left it.
    {
        const auto kept = m;
        _mm256_storeu_ps (out[count - 1], step (c, m, _mm256_setzero_ps(), toStageB, toRow));
        m.bs0 = _mm256_blend_ps (kept.bs0, m.bs0, 0xf0);
        m.a2s0 = kept.a2s0;
        m.a2s1 = kept.a2s1;
        m.a1s0 = kept.a1s0;
        m.bs1 = kept.bs1;
    }

    f.a2Memory[0].s0 = (Lanes) _mm256_castps256_ps128 (m.a2s0);
    f.a2Memory[1].s0 = (Lanes) _mm256_extractf128_ps (m.a2s0, 1);
    f.a2Memory[0].s1 = (Lanes) _mm256_castps256_ps128 (m.a2s1);
    f.a2Memory[1].s1 = (Lanes) _mm256_extractf128_ps (m.a2s1, 1);
    f.a1Memory[0].s0 = (Lanes) _mm256_castps256_ps128 (m.a1s0);
    f.a1Memory[1].s0 = (Lanes) _mm256_extractf128_ps (m.a1s0, 1);
    f.b2Memory.s0 = (Lanes) _mm256_castps256_ps128 (m.bs0);
    f.b2Memory.s1 = (Lanes) _mm256_castps256_ps128 (m.bs1);
    f.b1Memory.s0 = (Lanes) _mm256_extractf128_ps (m.bs0, 1);
    return measured;
}
#undef KORVANE_CROSSOVER_MASKED
#endif
