#include "analysis/KWeightingFilter.h"
#include "core/FourFrames.h"
#include "core/ProcessorFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__GNUC__) && defined(__x86_64__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
    #include <immintrin.h>
#endif

void KWeightingFilter::design (Coefficients& c, double fs) noexcept
{
    if (fs == 48000.0)
        return;

    const double b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[4], a2 = c[5];

    // Recover the analogue prototype (warped frequency, Q and the three gains) from the 48 kHz
    // stage, then warp the same prototype for the new rate.
    const double den = (a2 + 1.0) * (a1 - 2.0) - (a2 - 1.0) * a1;
    const double kSquared = ((-a1 - 2.0) * (a2 + 1.0) - (1.0 - a2) * a1) / den;
    const double kOverQ = ((1.0 - a2) * (a1 - 2.0) - (-a1 - 2.0) * (a2 - 1.0)) / den;
    const double norm = 1.0 + kOverQ + kSquared;
    const double k = std::sqrt (kSquared);

    const double vh = (b0 - b1 + b2) * norm / 4.0;
    const double vb = (b0 - b2) * (norm / 2.0) / kOverQ;
    const double vl = (b0 + b1 + b2) * (norm / 4.0) / kSquared;

    const double kw = std::tan (std::atan (k) * 48000.0 / fs);
    const double kwOverQ = kw * kOverQ / k;
    const double kwSquared = kw * kw;
    const double normW = 1.0 + kwOverQ + kwSquared;

    c[0] = (vh + vb * kwOverQ + vl * kwSquared) / normW;
    c[1] = 2.0 * (vl * kwSquared - vh) / normW;
    c[2] = (vh - vb * kwOverQ + vl * kwSquared) / normW;
    c[3] = 1.0;
    c[4] = 2.0 * (kwSquared - 1.0) / normW;
    c[5] = (1.0 - kwOverQ + kwSquared) / normW;
}

void KWeightingFilter::setUp() noexcept
{
    redesign();
    resetStates();
    scale = { 1.0, 1.0, 1.0 };
    status = Status::setUp;
}

void KWeightingFilter::redesign() noexcept
{
    shelf = shelfAt48k;
    highPass = highPassAt48k;
    design (shelf, designRateHz);
    design (highPass, designRateHz);
}

void KWeightingFilter::resetStates() noexcept
{
    state.fill (0.0);
}

void KWeightingFilter::process (const double* input, int numFrames, double* output, int* outSize) noexcept
{
    const int n = numFrames > 0 ? numFrames : 0;
    if (outSize != nullptr)
    {
        outSize[0] = n;
        outSize[1] = 2;
    }
    processChannels (input, input + n, output, output + n, n);
}

void KWeightingFilter::processChannels (const double* inLeft, const double* inRight, double* outLeft,
    double* outRight, int numFrames) noexcept
{
    if (status != Status::setUp)
        setUp();

    if (numFrames <= 0)
        return;

    const double sb0 = shelf[0], sb1 = shelf[1], sb2 = shelf[2], sa1 = shelf[4], sa2 = shelf[5];
    const double hb0 = highPass[0], hb1 = highPass[1], hb2 = highPass[2], ha1 = highPass[4], ha2 = highPass[5];
    const double g1 = scale[0], g2 = scale[1], g3 = scale[2];

    double ls1 = state[0], ls2 = state[1], lt1 = state[2], lt2 = state[3];
    double rs1 = state[4], rs2 = state[5], rt1 = state[6], rt2 = state[7];

    // The channels are independent, so running both in one loop gives exactly the results of
    // filtering one after the other while hiding each recursion's latency behind the other's.
    for (int i = 0; i < numFrames; ++i)
    {
        const double ul = g1 * inLeft[i];
        const double ur = g1 * inRight[i];

        const double yl1 = sb0 * ul + ls1;
        const double yr1 = sb0 * ur + rs1;
        ls1 = sb1 * ul + ls2 - sa1 * yl1;
        rs1 = sb1 * ur + rs2 - sa1 * yr1;
        ls2 = sb2 * ul - sa2 * yl1;
        rs2 = sb2 * ur - sa2 * yr1;

        const double vl = g2 * yl1;
        const double vr = g2 * yr1;
        const double yl2 = hb0 * vl + lt1;
        const double yr2 = hb0 * vr + rt1;
        lt1 = hb1 * vl + lt2 - ha1 * yl2;
        rt1 = hb1 * vr + rt2 - ha1 * yr2;
        lt2 = hb2 * vl - ha2 * yl2;
        rt2 = hb2 * vr - ha2 * yr2;

        outLeft[i] = g3 * yl2;
        outRight[i] = g3 * yr2;
    }

    state = { ls1, ls2, lt1, lt2, rs1, rs2, rt1, rt2 };
}

namespace
{
using Pair = double __attribute__ ((vector_size (16))); // left, right
using Quad = float __attribute__ ((vector_size (16)));
using Four = double __attribute__ ((vector_size (32))); // a left, a right, b left, b right

/** Whether a stage's numerator is 1, -2, 1, as the high-pass is designed at 48 kHz: its
    products are then the input itself and the input doubled and negated, both exact. */
bool isUnitHighPass (const KWeightingFilter::Coefficients& c) noexcept
{
    return c[0] == 1.0 && c[1] == -2.0 && c[2] == 1.0;
}

/** Whether the three scale values are 1: their products are then left out. */
bool isUnitScale (const std::array<double, 3>& g) noexcept
{
    return g[0] == 1.0 && g[1] == 1.0 && g[2] == 1.0;
}

/** Both stages and the running sum of squares over the divisor, one channel a lane: every
    lane the same operations in the same order as processChannels and the sum, so every
    result is bit for bit the scalar one. With unitScales the three scale values are 1, with
    unitHighPass the high-pass numerator is 1, -2, 1; the products that would change nothing
    are left out, which also frees the multipliers for the recursion. */
template <typename V>
struct Weighting
{
    V sb0, sb1, sb2, sa1, sa2, hb0, hb1, hb2, ha1, ha2, g1, g2, g3, d;
    V s1, s2, t1, t2;
    V sum {};

    template <bool unitScales, bool unitHighPass>
    __attribute__ ((always_inline)) void step (const V& x) noexcept
    {
        const V u = unitScales ? x : g1 * x;
        const V y1 = sb0 * u + s1;
        s1 = sb1 * u + s2 - sa1 * y1;
        s2 = sb2 * u - sa2 * y1;
        const V v = unitScales ? y1 : g2 * y1;
        V y2;
        if constexpr (unitHighPass)
        {
            // -2 * v + t2 is t2 - (v + v): the same exact sum, rounded once.
            y2 = v + t1;
            t1 = (t2 - (v + v)) - ha1 * y2;
            t2 = v - ha2 * y2;
        }
        else
        {
            y2 = hb0 * v + t1;
            t1 = hb1 * v + t2 - ha1 * y2;
            t2 = hb2 * v - ha2 * y2;
        }
        const V y = unitScales ? y2 : g3 * y2;
        sum += y * y / d;
    }
};

using Mask = int __attribute__ ((vector_size (16)));

/** Four samples with each non-finite one as 0. */
__attribute__ ((always_inline)) inline Quad finiteOf (Quad samples) noexcept
{
    constexpr auto largest = std::numeric_limits<float>::max();
    const Quad magnitude = (Quad) ((Mask) samples & Mask { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff });
    return (Quad) ((Mask) samples & (magnitude <= Quad { largest, largest, largest, largest }));
}

/** The filter over float frames with the running sum of squares over divisor. */
template <bool unitScales, bool unitHighPass>
Pair filterFrames (const float* inLeft, const float* inRight, int numFrames, const KWeightingFilter::Coefficients& shelf,
    const KWeightingFilter::Coefficients& highPass, const std::array<double, 3>& scale, std::array<double, 8>& state,
    double divisor, Pair sum = {}) noexcept
{
    const auto splat = [] (double x) { return Pair { x, x }; };
    Weighting<Pair> w { splat (shelf[0]), splat (shelf[1]), splat (shelf[2]), splat (shelf[4]), splat (shelf[5]),
        splat (highPass[0]), splat (highPass[1]), splat (highPass[2]), splat (highPass[4]), splat (highPass[5]),
        splat (scale[0]), splat (scale[1]), splat (scale[2]), splat (divisor), Pair { state[0], state[4] },
        Pair { state[1], state[5] }, Pair { state[2], state[6] }, Pair { state[3], state[7] }, sum };

    const auto twoFrames = [&] (Quad samples)
    {
        const Quad finite = finiteOf (samples);
        w.template step<unitScales, unitHighPass> (Pair { (double) finite[0], (double) finite[1] });
        return Pair { (double) finite[2], (double) finite[3] };
    };
    int i = 0;
    for (; i + 2 <= numFrames; i += 2)
        w.template step<unitScales, unitHighPass> (twoFrames (Quad { inLeft[i], inRight[i], inLeft[i + 1], inRight[i + 1] }));
    if (i < numFrames)
        twoFrames (Quad { inLeft[i], inRight[i], 0.0f, 0.0f });

    state = { w.s1[0], w.s2[0], w.t1[0], w.t2[0], w.s1[1], w.s2[1], w.t1[1], w.t2[1] };
    return w.sum;
}

/** filterFrames in the form the coefficients allow. */
Pair filterFramesOf (const KWeightingFilter::Coefficients& shelf, const KWeightingFilter::Coefficients& highPass,
    const std::array<double, 3>& scale, std::array<double, 8>& state, const float* inLeft, const float* inRight,
    int numFrames, double divisor, Pair sum) noexcept
{
    const auto run = isUnitScale (scale) ? (isUnitHighPass (highPass) ? filterFrames<true, true> : filterFrames<true, false>)
                                         : (isUnitHighPass (highPass) ? filterFrames<false, true> : filterFrames<false, false>);
    return run (inLeft, inRight, numFrames, shelf, highPass, scale, state, divisor, sum);
}

#if defined(__GNUC__) && defined(__x86_64__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
    // A wider-vector copy for processors that have one, chosen at run time by a flag rather
    // than by the loader, so tests can hold either copy to the other; no fused multiply-add, so
    // both give bit-identical results.
    #define KORVANE_KWEIGHTING_AVX2 1
#endif

struct PairFilters
{
    const KWeightingFilter::Coefficients* shelf[2];
    const KWeightingFilter::Coefficients* highPass[2];
    const std::array<double, 3>* scale[2];
    std::array<double, 8>* state[2];
    double divisor[2];
};

/** The four channels' filter: filter a's two channels in the low lanes, b's in the high ones.
    (Filled in place: a wide vector returned by value would pass differently in the copies.) */
__attribute__ ((always_inline)) inline void setUpFour (Weighting<Four>& w, const PairFilters& f) noexcept
{
    const auto& sa = *f.shelf[0];
    const auto& sb = *f.shelf[1];
    const auto& ha = *f.highPass[0];
    const auto& hb = *f.highPass[1];
    const auto& ga = *f.scale[0];
    const auto& gb = *f.scale[1];
    const auto& stA = *f.state[0];
    const auto& stB = *f.state[1];
#define KORVANE_LANES(a, b) \
    Four { (a), (a), (b), (b) }
#define KORVANE_STATES(k) \
    Four { stA[k], stA[k + 4], stB[k], stB[k + 4] }
    w = { KORVANE_LANES (sa[0], sb[0]), KORVANE_LANES (sa[1], sb[1]), KORVANE_LANES (sa[2], sb[2]),
        KORVANE_LANES (sa[4], sb[4]), KORVANE_LANES (sa[5], sb[5]), KORVANE_LANES (ha[0], hb[0]),
        KORVANE_LANES (ha[1], hb[1]), KORVANE_LANES (ha[2], hb[2]), KORVANE_LANES (ha[4], hb[4]),
        KORVANE_LANES (ha[5], hb[5]), KORVANE_LANES (ga[0], gb[0]), KORVANE_LANES (ga[1], gb[1]),
        KORVANE_LANES (ga[2], gb[2]), KORVANE_LANES (f.divisor[0], f.divisor[1]), KORVANE_STATES (0),
        KORVANE_STATES (1), KORVANE_STATES (2), KORVANE_STATES (3) };
#undef KORVANE_STATES
#undef KORVANE_LANES
}

__attribute__ ((always_inline)) inline void finish (const Weighting<Four>& w, const PairFilters& f,
    std::array<double, 4>& sums) noexcept
{
    *f.state[0] = { w.s1[0], w.s2[0], w.t1[0], w.t2[0], w.s1[1], w.s2[1], w.t1[1], w.t2[1] };
    *f.state[1] = { w.s1[2], w.s2[2], w.t1[2], w.t2[2], w.s1[3], w.s2[3], w.t1[3], w.t2[3] };
    sums = { w.sum[0], w.sum[1], w.sum[2], w.sum[3] };
}

/** What a run of frames starts from, to go back to. */
template <typename V>
struct RunStart
{
    V s1, s2, t1, t2, sum;

    __attribute__ ((always_inline)) void take (const Weighting<V>& w) noexcept
    {
        s1 = w.s1;
        s2 = w.s2;
        t1 = w.t1;
        t2 = w.t2;
        sum = w.sum;
    }

    __attribute__ ((always_inline)) void restore (Weighting<V>& w) const noexcept
    {
        w.s1 = s1;
        w.s2 = s2;
        w.t1 = t1;
        w.t2 = t2;
        w.sum = sum;
    }
};

/** Whether the states and the sums are all finite: x - x is 0 for those, NaN for the rest. */
template <typename V>
__attribute__ ((always_inline)) inline bool isFinite (const Weighting<V>& w) noexcept
{
    const V z = (w.s1 - w.s1) + (w.s2 - w.s2) + (w.t1 - w.t1) + (w.t2 - w.t2) + (w.sum - w.sum);
    auto all = true;
    for (size_t j = 0; j < sizeof (V) / sizeof (double); ++j)
        all = all && z[j] == 0.0;
    return all;
}

// The wide copies take runs of this many frames unmasked first: clearing the non-finite samples
// changes nothing when every sample is finite, as they nearly always are, and a non-finite one
// leaves a state non-finite for good (sums and products never make NaN or infinity finite). So
// a run that ends with its states finite stands; one that does not is done again from its
// start with the samples cleared, as is the rest of the call (a host sending NaN costs one
// run twice a call, not the whole call). States that start non-finite clear from the start.
constexpr int unmaskedRun = 64;

/** The groups of `step` frames up to `whole`, in the runs above: returns the frames done. The
    wide copies flatten it, so `group` (their own target) is inlined into each. */
template <typename V, typename Group>
inline int groupsInRuns (Weighting<V>& w, int whole, int step, Group&& group) noexcept
{
    bool clear = ! isFinite (w);
    int i = 0;
    while (i < whole && ! clear)
    {
        const int end = std::min (i + unmaskedRun, whole);
        RunStart<V> start;
        start.take (w);
        for (int at = i; at < end; at += step)
            group (at, false);
        if (isFinite (w))
            i = end;
        else
        {
            start.restore (w);
            clear = true;
        }
    }
    for (; i < whole; i += step)
        group (i, true);
    return i;
}

using Eight = double __attribute__ ((vector_size (64))); // a left, a right, b left, … d right
using Oct = float __attribute__ ((vector_size (32)));

struct FourFilters
{
    const KWeightingFilter::Coefficients* shelf[4];
    const KWeightingFilter::Coefficients* highPass[4];
    const std::array<double, 3>* scale[4];
    std::array<double, 8>* state[4];
    double divisor[4];
};

/** The eight channels' filter, filter k in lanes 2k and 2k + 1, the sums carried on from sums. */
__attribute__ ((always_inline)) inline void setUpEight (Weighting<Eight>& w, const FourFilters& f,
    const std::array<double, 8>& sums) noexcept
{
    // (Filled in place: an Eight returned by value would pass differently in the copies.)
    const auto lanes = [&] (Eight& v, auto of) __attribute__ ((always_inline))
    {
        for (int k = 0; k < 4; ++k)
            v[2 * k] = v[2 * k + 1] = of (k);
    };
    const auto states = [&] (Eight& v, int j) __attribute__ ((always_inline))
    {
        for (int k = 0; k < 4; ++k)
        {
            v[2 * k] = (*f.state[k])[(size_t) j];
            v[2 * k + 1] = (*f.state[k])[(size_t) j + 4];
        }
    };
    lanes (w.sb0, [&] (int k) { return (*f.shelf[k])[0]; });
    lanes (w.sb1, [&] (int k) { return (*f.shelf[k])[1]; });
    lanes (w.sb2, [&] (int k) { return (*f.shelf[k])[2]; });
    lanes (w.sa1, [&] (int k) { return (*f.shelf[k])[4]; });
    lanes (w.sa2, [&] (int k) { return (*f.shelf[k])[5]; });
    lanes (w.hb0, [&] (int k) { return (*f.highPass[k])[0]; });
    lanes (w.hb1, [&] (int k) { return (*f.highPass[k])[1]; });
    lanes (w.hb2, [&] (int k) { return (*f.highPass[k])[2]; });
    lanes (w.ha1, [&] (int k) { return (*f.highPass[k])[4]; });
    lanes (w.ha2, [&] (int k) { return (*f.highPass[k])[5]; });
    lanes (w.g1, [&] (int k) { return (*f.scale[k])[0]; });
    lanes (w.g2, [&] (int k) { return (*f.scale[k])[1]; });
    lanes (w.g3, [&] (int k) { return (*f.scale[k])[2]; });
    lanes (w.d, [&] (int k) { return f.divisor[k]; });
    states (w.s1, 0);
    states (w.s2, 1);
    states (w.t1, 2);
    states (w.t2, 3);
    for (int j = 0; j < 8; ++j)
        w.sum[j] = sums[(size_t) j];
}

__attribute__ ((always_inline)) inline void finishEight (const Weighting<Eight>& w, const FourFilters& f,
    std::array<double, 8>& sums) noexcept
{
    for (int k = 0; k < 4; ++k)
        *f.state[k] = { w.s1[2 * k], w.s2[2 * k], w.t1[2 * k], w.t2[2 * k], w.s1[2 * k + 1], w.s2[2 * k + 1],
            w.t1[2 * k + 1], w.t2[2 * k + 1] };
    for (int j = 0; j < 8; ++j)
        sums[(size_t) j] = w.sum[j];
}


/** The eight-channel pass frame by frame, each sample cleared, as every copy's reference. */
template <bool unitScales, bool unitHighPass>
[[gnu::noinline]] void filterEightFramesPlain (const float* const (&ch)[8], int numFrames, const FourFilters& f,
    std::array<double, 8>& sums) noexcept
{
    Weighting<Eight> w;
    setUpEight (w, f, sums);
    for (int i = 0; i < numFrames; ++i)
    {
        const Quad lo = finiteOf (Quad { ch[0][i], ch[1][i], ch[2][i], ch[3][i] });
        const Quad hi = finiteOf (Quad { ch[4][i], ch[5][i], ch[6][i], ch[7][i] });
        w.step<unitScales, unitHighPass> (Eight { lo[0], lo[1], lo[2], lo[3], hi[0], hi[1], hi[2], hi[3] });
    }
    finishEight (w, f, sums);
}

/** filterFrames for two filters at once, lane by lane the same operations in the same order. */
template <bool unitScales, bool unitHighPass>
__attribute__ ((always_inline)) inline void filterFourFrames (const float* aLeft, const float* aRight,
    const float* bLeft, const float* bRight, int numFrames, const PairFilters& f, std::array<double, 4>& sums) noexcept
{
    Weighting<Four> w;
    setUpFour (w, f);
    int i = 0;
    for (; i + 4 <= numFrames; i += 4)
    {
        Quad frames[4];
        FourFrames::toFrames (finiteOf (FourFrames::load (aLeft + i)), finiteOf (FourFrames::load (aRight + i)),
            finiteOf (FourFrames::load (bLeft + i)), finiteOf (FourFrames::load (bRight + i)), frames);
        for (const auto& frame : frames)
            w.step<unitScales, unitHighPass> (__builtin_convertvector (frame, Four));
    }
    for (; i < numFrames; ++i)
        w.step<unitScales, unitHighPass> (__builtin_convertvector (finiteOf (Quad { aLeft[i], aRight[i], bLeft[i], bRight[i] }), Four));
    finish (w, f, sums);
}

// The sums leave through memory: a wide vector returned by value would pass differently in
// the two copies.
template <bool unitScales, bool unitHighPass>
[[gnu::noinline]] void filterFourFramesPlain (const float* aLeft, const float* aRight, const float* bLeft,
    const float* bRight, int numFrames, const PairFilters& f, std::array<double, 4>& sums) noexcept
{
    filterFourFrames<unitScales, unitHighPass> (aLeft, aRight, bLeft, bRight, numFrames, f, sums);
}

#if defined(KORVANE_KWEIGHTING_AVX2)
// The wide copies spell their loops out themselves: their conversions and fix-ups are the
// copy's own instructions, which a template shared with the narrow copy could not inline.
// (The compiler splits a vector conversion into two narrow ones; the instruction is one.)
__attribute__ ((target ("avx2"), always_inline)) inline Four toDoublesAvx2 (Quad q) noexcept
{
    return (Four) _mm256_cvtps_pd ((__m128) q);
}

template <bool unitScales, bool unitHighPass>
[[gnu::noinline]] __attribute__ ((target ("avx2"), flatten)) void filterFourFramesAvx2 (const float* aLeft, const float* aRight,
    const float* bLeft, const float* bRight, int numFrames, const PairFilters& f, std::array<double, 4>& sums) noexcept
{
    Weighting<Four> w;
    setUpFour (w, f);
    const auto fourFrames = [&] (int at, bool clear) __attribute__ ((target ("avx2")))
    {
        Quad frames[4];
        const Quad q[4] { FourFrames::load (aLeft + at), FourFrames::load (aRight + at), FourFrames::load (bLeft + at),
            FourFrames::load (bRight + at) };
        if (clear)
            FourFrames::toFrames (finiteOf (q[0]), finiteOf (q[1]), finiteOf (q[2]), finiteOf (q[3]), frames);
        else
            FourFrames::toFrames (q[0], q[1], q[2], q[3], frames);
        for (const auto& frame : frames)
            w.step<unitScales, unitHighPass> (toDoublesAvx2 (frame));
    };
    int i = groupsInRuns (w, numFrames & ~3, 4, fourFrames);
    for (; i < numFrames; ++i)
        w.step<unitScales, unitHighPass> (toDoublesAvx2 (finiteOf (Quad { aLeft[i], aRight[i], bLeft[i], bRight[i] })));
    finish (w, f, sums);
}

/** AVX-512's fix-up turns each non-finite sample into +0 and leaves every other one as it is,
    in one operation instead of three. */
__attribute__ ((target ("avx2,avx512f,avx512vl"), always_inline)) inline Quad finiteOfAvx512 (Quad samples) noexcept
{
    // Four bits per class (quiet NaN, signalling NaN, zero, one, -inf, +inf, negative,
    // positive): 8 gives +0, 0 the sample itself.
    const __m128i nonFiniteToZero = _mm_set1_epi32 (0x00880088);
    return (Quad) _mm_fixupimm_ps ((__m128) samples, (__m128) samples, nonFiniteToZero, 0);
}

/** The same for eight samples of a channel, loaded from p. */
__attribute__ ((target ("avx2,avx512f,avx512vl"), always_inline)) inline __m256 finiteOfEightAvx512 (const float* p) noexcept
{
    const __m256 samples = _mm256_loadu_ps (p);
    return _mm256_fixupimm_ps (samples, samples, _mm256_set1_epi32 (0x00880088), 0);
}

/** Channels a, b, c and d, eight frames each, as frames of (a, b, c, d): pairs[k] holds frame k
    in its low half and frame k + 4 in its high one, from in-lane shuffles alone. */
__attribute__ ((target ("avx2"), always_inline)) inline void toPairsOfFrames (__m256 a, __m256 b, __m256 c, __m256 d,
    __m256 (&pairs)[4]) noexcept
{
    const __m256 ab0 = _mm256_unpacklo_ps (a, b), ab1 = _mm256_unpackhi_ps (a, b);
    const __m256 cd0 = _mm256_unpacklo_ps (c, d), cd1 = _mm256_unpackhi_ps (c, d);
    pairs[0] = _mm256_shuffle_ps (ab0, cd0, 0x44);
    pairs[1] = _mm256_shuffle_ps (ab0, cd0, 0xee);
    pairs[2] = _mm256_shuffle_ps (ab1, cd1, 0x44);
    pairs[3] = _mm256_shuffle_ps (ab1, cd1, 0xee);
}

/** Eight frames through w, each widened just before its step. */
template <bool unitScales, bool unitHighPass>
__attribute__ ((target ("avx2"), always_inline)) inline void stepEight (Weighting<Four>& w, const __m256 (&pairs)[4]) noexcept
{
    for (const auto& pair : pairs)
        w.step<unitScales, unitHighPass> ((Four) _mm256_cvtps_pd (_mm256_castps256_ps128 (pair)));
    for (const auto& pair : pairs)
        w.step<unitScales, unitHighPass> ((Four) _mm256_cvtps_pd (_mm256_extractf128_ps (pair, 1)));
}

// With AVX-512's 256-bit forms the same copy has twice the registers, so the coefficients and
// the states stay in them across the loop instead of being reloaded on every frame. AVX-512
// brings fused multiply-adds with it, so contraction is switched off by name. Eight frames a
// pass halve the fix-ups and shuffles; the AVX2 copy, with half the registers, would spill.
template <bool unitScales, bool unitHighPass>
[[gnu::noinline]] __attribute__ ((target ("avx2,avx512f,avx512vl"), optimize ("fp-contract=off"), flatten)) void filterFourFramesAvx512 (const float* aLeft,
    const float* aRight, const float* bLeft, const float* bRight, int numFrames, const PairFilters& f,
    std::array<double, 4>& sums) noexcept
{
    Weighting<Four> w;
    setUpFour (w, f);
    const auto eightFrames = [&] (int at, bool clear) __attribute__ ((target ("avx2,avx512f,avx512vl")))
    {
        __m256 pairs[4];
        if (clear)
            toPairsOfFrames (finiteOfEightAvx512 (aLeft + at), finiteOfEightAvx512 (aRight + at),
                finiteOfEightAvx512 (bLeft + at), finiteOfEightAvx512 (bRight + at), pairs);
        else
            toPairsOfFrames (_mm256_loadu_ps (aLeft + at), _mm256_loadu_ps (aRight + at), _mm256_loadu_ps (bLeft + at),
                _mm256_loadu_ps (bRight + at), pairs);
        stepEight<unitScales, unitHighPass> (w, pairs);
    };
    int i = groupsInRuns (w, numFrames & ~7, 8, eightFrames);
    for (; i + 4 <= numFrames; i += 4)
    {
        Quad frames[4];
        FourFrames::toFrames (finiteOfAvx512 (FourFrames::load (aLeft + i)), finiteOfAvx512 (FourFrames::load (aRight + i)),
            finiteOfAvx512 (FourFrames::load (bLeft + i)), finiteOfAvx512 (FourFrames::load (bRight + i)), frames);
        for (const auto& frame : frames)
            w.step<unitScales, unitHighPass> (toDoublesAvx2 (frame));
    }
    for (; i < numFrames; ++i)
        w.step<unitScales, unitHighPass> (toDoublesAvx2 (finiteOfAvx512 (Quad { aLeft[i], aRight[i], bLeft[i], bRight[i] })));
    finish (w, f, sums);
}

/** Eight channels, eight frames each, as eight frames of the eight channels. */
__attribute__ ((target ("avx2"), always_inline)) inline void toFramesOfEight (const __m256 (&c)[8], __m256 (&frames)[8]) noexcept
{
    __m256 t[8], u[8];
    for (int k = 0; k < 8; k += 2)
    {
        t[k] = _mm256_unpacklo_ps (c[k], c[k + 1]);
        t[k + 1] = _mm256_unpackhi_ps (c[k], c[k + 1]);
    }
    // u[k] for k < 4: frames k and k + 4 of channels 0..3; u[k + 4] the same of channels 4..7.
    for (int h = 0; h < 8; h += 4)
    {
        u[h] = _mm256_shuffle_ps (t[h], t[h + 2], 0x44);
        u[h + 1] = _mm256_shuffle_ps (t[h], t[h + 2], 0xee);
        u[h + 2] = _mm256_shuffle_ps (t[h + 1], t[h + 3], 0x44);
        u[h + 3] = _mm256_shuffle_ps (t[h + 1], t[h + 3], 0xee);
    }
    for (int k = 0; k < 4; ++k)
    {
        frames[k] = _mm256_permute2f128_ps (u[k], u[k + 4], 0x20);
        frames[k + 4] = _mm256_permute2f128_ps (u[k], u[k + 4], 0x31);
    }
}

// All eight channels in one register of eight doubles: each recursion's latency hides behind
// the other seven, which the four-channel pass leaves half used.
template <bool unitScales, bool unitHighPass>
[[gnu::noinline]] __attribute__ ((target ("avx2,avx512f,avx512vl"), optimize ("fp-contract=off"), flatten)) void filterEightFramesAvx512 (
    const float* const (&ch)[8], int numFrames, const FourFilters& f, std::array<double, 8>& sums) noexcept
{
    Weighting<Eight> w;
    setUpEight (w, f, sums);
    const auto eightFrames = [&] (int at, bool clear) __attribute__ ((target ("avx2,avx512f,avx512vl")))
    {
        __m256 c[8], frames[8];
        for (int k = 0; k < 8; ++k)
            c[k] = clear ? finiteOfEightAvx512 (ch[k] + at) : _mm256_loadu_ps (ch[k] + at);
        toFramesOfEight (c, frames);
        for (const auto& frame : frames)
            w.step<unitScales, unitHighPass> (__builtin_convertvector ((Oct) frame, Eight));
    };
    int i = groupsInRuns (w, numFrames & ~7, 8, eightFrames);
    for (; i < numFrames; ++i)
    {
        const __m256 frame = _mm256_setr_ps (ch[0][i], ch[1][i], ch[2][i], ch[3][i], ch[4][i], ch[5][i], ch[6][i], ch[7][i]);
        w.step<unitScales, unitHighPass> (
            __builtin_convertvector ((Oct) _mm256_fixupimm_ps (frame, frame, _mm256_set1_epi32 (0x00880088), 0), Eight));
    }
    finishEight (w, f, sums);
}

const bool weightingHasAvx2 = processorRunsAvx2();
const bool weightingHasAvx512 = weightingHasAvx2 && processorRunsAvx512Vl();
bool weightingWide = weightingHasAvx2;
bool weightingWidest = weightingHasAvx512;
#endif

template <bool unitScales, bool unitHighPass>
void filterFourFramesEither (const float* aLeft, const float* aRight, const float* bLeft, const float* bRight,
    int numFrames, const PairFilters& f, std::array<double, 4>& sums) noexcept
{
#if defined(KORVANE_KWEIGHTING_AVX2)
    if (weightingWide)
    {
        if (weightingWidest)
            filterFourFramesAvx512<unitScales, unitHighPass> (aLeft, aRight, bLeft, bRight, numFrames, f, sums);
        else
            filterFourFramesAvx2<unitScales, unitHighPass> (aLeft, aRight, bLeft, bRight, numFrames, f, sums);
        return;
    }
#endif
    filterFourFramesPlain<unitScales, unitHighPass> (aLeft, aRight, bLeft, bRight, numFrames, f, sums);
}

template <bool unitScales>
void filterFourFramesOfHighPass (bool unitHighPass, const float* aLeft, const float* aRight, const float* bLeft,
    const float* bRight, int numFrames, const PairFilters& f, std::array<double, 4>& sums) noexcept
{
    if (unitHighPass)
        filterFourFramesEither<unitScales, true> (aLeft, aRight, bLeft, bRight, numFrames, f, sums);
    else
        filterFourFramesEither<unitScales, false> (aLeft, aRight, bLeft, bRight, numFrames, f, sums);
}
} // namespace

bool KWeightingFilter::useWideVectors (bool wanted) noexcept
{
#if defined(KORVANE_KWEIGHTING_AVX2)
    weightingWide = wanted && weightingHasAvx2;
    return weightingWide;
#else
    (void) wanted;
    return false;
#endif
}

bool KWeightingFilter::useAvx512 (bool wanted) noexcept
{
#if defined(KORVANE_KWEIGHTING_AVX2)
    weightingWidest = wanted && weightingHasAvx512;
    return weightingWidest;
#else
    (void) wanted;
    return false;
#endif
}

void KWeightingFilter::filterAndSumSquaresPair (KWeightingFilter& a, const float* aLeft, const float* aRight,
    double divisorA, KWeightingFilter& b, const float* bLeft, const float* bRight, double divisorB, int numFrames,
    std::array<double, 4>& sums) noexcept
{
    if (&a == &b)
    {
        // One filter twice is one after the other.
        a.filterAndSumSquares (aLeft, aRight, numFrames, divisorA, sums[0], sums[1]);
        b.filterAndSumSquares (bLeft, bRight, numFrames, divisorB, sums[2], sums[3]);
        return;
    }

    if (a.status != Status::setUp)
        a.setUp();
    if (b.status != Status::setUp)
        b.setUp();

    sums = { 0.0, 0.0, 0.0, 0.0 };
    if (numFrames > 0)
    {
        const PairFilters f { { &a.shelf, &b.shelf }, { &a.highPass, &b.highPass }, { &a.scale, &b.scale },
            { &a.state, &b.state }, { divisorA, divisorB } };
        const auto unitHighPass = isUnitHighPass (a.highPass) && isUnitHighPass (b.highPass);
        if (isUnitScale (a.scale) && isUnitScale (b.scale))
            filterFourFramesOfHighPass<true> (unitHighPass, aLeft, aRight, bLeft, bRight, numFrames, f, sums);
        else
            filterFourFramesOfHighPass<false> (unitHighPass, aLeft, aRight, bLeft, bRight, numFrames, f, sums);
    }
}

void KWeightingFilter::filterAndSumSquares (const float* inLeft, const float* inRight, int numFrames, double divisor,
    double& sumLeft, double& sumRight) noexcept
{
    if (status != Status::setUp)
        setUp();

    Pair sum {};
    if (numFrames > 0)
        sum = filterFramesOf (shelf, highPass, scale, state, inLeft, inRight, numFrames, divisor, Pair {});
    sumLeft = sum[0];
    sumRight = sum[1];
}

namespace
{
template <bool unitScales, bool unitHighPass>
void filterEightFramesEither (const float* const (&ch)[8], int numFrames, const FourFilters& f,
    std::array<double, 8>& sums) noexcept
{
#if defined(KORVANE_KWEIGHTING_AVX2)
    if (weightingWide && weightingWidest)
    {
        filterEightFramesAvx512<unitScales, unitHighPass> (ch, numFrames, f, sums);
        return;
    }
#endif
    filterEightFramesPlain<unitScales, unitHighPass> (ch, numFrames, f, sums);
}
} // namespace

bool KWeightingFilter::fourFilterPassPays() noexcept
{
#if defined(KORVANE_KWEIGHTING_AVX2)
    return weightingWide && weightingWidest;
#else
    return false;
#endif
}

void KWeightingFilter::filterAndAddSquaresFour (KWeightingFilter* const (&filters)[4], const float* const (&left)[4],
    const float* const (&right)[4], const double (&divisors)[4], int numFrames, std::array<double, 8>& sums) noexcept
{
    for (auto* filter : filters)
        if (filter->status != Status::setUp)
            filter->setUp();
    if (numFrames <= 0)
        return;

    auto distinct = true;
    for (int j = 0; j < 4; ++j)
        for (int k = j + 1; k < 4; ++k)
            distinct = distinct && filters[j] != filters[k];
    if (! distinct)
    {
        // One filter twice is one after the other.
        for (size_t k = 0; k < 4; ++k)
        {
            auto& g = *filters[k];
            const Pair sum = filterFramesOf (g.shelf, g.highPass, g.scale, g.state, left[k], right[k], numFrames,
                divisors[k], Pair { sums[2 * k], sums[2 * k + 1] });
            sums[2 * k] = sum[0];
            sums[2 * k + 1] = sum[1];
        }
        return;
    }

    FourFilters f;
    auto unitScales = true, unitHighPass = true;
    for (size_t k = 0; k < 4; ++k)
    {
        auto& g = *filters[k];
        f.shelf[k] = &g.shelf;
        f.highPass[k] = &g.highPass;
        f.scale[k] = &g.scale;
        f.state[k] = &g.state;
        f.divisor[k] = divisors[k];
        unitScales = unitScales && isUnitScale (g.scale);
        unitHighPass = unitHighPass && isUnitHighPass (g.highPass);
    }
    const float* const ch[8] { left[0], right[0], left[1], right[1], left[2], right[2], left[3], right[3] };
    if (unitScales)
        unitHighPass ? filterEightFramesEither<true, true> (ch, numFrames, f, sums)
                     : filterEightFramesEither<true, false> (ch, numFrames, f, sums);
    else
        unitHighPass ? filterEightFramesEither<false, true> (ch, numFrames, f, sums)
                     : filterEightFramesEither<false, false> (ch, numFrames, f, sums);
}
