#include "engine/limiters/SimpleLimiter.h"
#include "core/ProcessorFeatures.h"
#include "engine/limiters/SimpleLimiterBlock.h"
#include "engine/limiters/SimpleLogarithms.h"
#include "engine/limiters/SimplePowersOfTwo.h"

#include "engine/GainMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
    #include <immintrin.h>
#endif

namespace
{
double smooth (double& s, double r, double attackCoef, double releaseCoef) noexcept
{
    const auto alpha = s < r ? releaseCoef : attackCoef;
    s = (1.0 - alpha) * r + alpha * s;
    if (! std::isfinite (s))
        s = 0.0;
    return s;
}

#if defined(__SSE2__)
/** smooth()'s step for both sides at once, in one register, without its reset of a state that is
    not finite: `finite` keeps whether every state so far was, for the caller to fall back. */
struct PairSmoother
{
    PairSmoother (double attackCoef, double releaseCoef) noexcept
        : a (_mm_set1_pd (attackCoef))
        , r (_mm_set1_pd (releaseCoef))
        , keepA (_mm_set1_pd (1.0 - attackCoef))
        , keepR (_mm_set1_pd (1.0 - releaseCoef))
    {
    }

    __m128d step (__m128d state, __m128d wanted, __m128d& finite) const noexcept
    {
        const auto releasing = _mm_cmplt_pd (state, wanted);
        const auto attacked = _mm_add_pd (_mm_mul_pd (keepA, wanted), _mm_mul_pd (a, state));
        const auto released = _mm_add_pd (_mm_mul_pd (keepR, wanted), _mm_mul_pd (r, state));
        state = _mm_or_pd (_mm_and_pd (releasing, released), _mm_andnot_pd (releasing, attacked));
        finite = _mm_and_pd (finite, _mm_cmple_pd (_mm_and_pd (state, magnitudeBits), largest));
        return state;
    }

    __m128d step (__m128d state, __m128d wanted) const noexcept
    {
        const auto releasing = _mm_cmplt_pd (state, wanted);
        const auto attacked = _mm_add_pd (_mm_mul_pd (keepA, wanted), _mm_mul_pd (a, state));
        const auto released = _mm_add_pd (_mm_mul_pd (keepR, wanted), _mm_mul_pd (r, state));
        return _mm_or_pd (_mm_and_pd (releasing, released), _mm_andnot_pd (releasing, attacked));
    }

    __m128d a, r, keepA, keepR;
    __m128d magnitudeBits = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffll));
    __m128d largest = _mm_set1_pd (std::numeric_limits<double>::max());
};
#endif

void linkGains (float& l, float& r, float s) noexcept
{
    if (s > 0.0f)
    {
        const auto m = std::min (l, r);
        l = l * (1.0f - s) + s * m;
        r = r * (1.0f - s) + s * m;
    }
}

#if defined(__SSE2__)
// For each mask of four frames' level changes (bit f for frame f): the run number each frame
// ends in, counted from the run before, the frames that start a run, and how many do.
struct RunMaskTable
{
    struct Entry
    {
        __m128i runs, positions;
        int count;
    };
    Entry entries[16];

    RunMaskTable() noexcept
    {
        for (int m = 0; m < 16; ++m)
        {
            int runs[4] {}, positions[4] {}, n = 0;
            for (int f = 0; f < 4; ++f)
            {
                if ((m >> f & 1) != 0)
                    positions[n++] = f;
                runs[f] = n;
            }
            entries[m] = { _mm_setr_epi32 (runs[0], runs[1], runs[2], runs[3]),
                _mm_setr_epi32 (positions[0], positions[1], positions[2], positions[3]), n };
        }
    }
};
const RunMaskTable runMasks;
#endif

// The smoother of both sides over a stretch: s = (1 − α)·r + α·s, α the release coefficient
// while s < r, else the attack one, a value that is not finite becoming 0. Both sides run in
// one register, both products formed before the choice so the comparison stays off the chain
// from one frame to the next, and unguarded: only where some value was not finite does the
// stretch run again through the guarded step.
void smoothReductions (double& sL, double& sR, const double* wantedL, const double* wantedR, double* outL, double* outR,
    int count, double attackCoef, double releaseCoef) noexcept
{
#if defined(__SSE2__)
    {
        const PairSmoother smoother (attackCoef, releaseCoef);
        auto state = _mm_setr_pd (sL, sR);
        auto finite = _mm_castsi128_pd (_mm_set1_epi32 (-1));
        for (int i = 0; i < count; ++i)
        {
            state = smoother.step (state, _mm_setr_pd (wantedL[i], wantedR[i]), finite);
            _mm_storel_pd (outL + i, state);
            _mm_storeh_pd (outR + i, state);
        }
        if (_mm_movemask_pd (finite) == 3)
        {
            sL = _mm_cvtsd_f64 (state);
            sR = _mm_cvtsd_f64 (_mm_unpackhi_pd (state, state));
            return;
        }
    }
#endif
    for (int i = 0; i < count; ++i)
    {
        outL[i] = smooth (sL, wantedL[i], attackCoef, releaseCoef);
        outR[i] = smooth (sR, wantedR[i], attackCoef, releaseCoef);
    }
}

} // namespace

#if defined(__SSE2__)
namespace
{
// The gains of two reductions in one register (frames i and i + 1 of a side, or both sides of
// a frame), as floats in the two low lanes of the result: (float) 10^(s/20), the float the
// power gives, wherever `undecided` (bit 0 for lane 0, bit 2 for lane 1) stays clear. A set bit
// leaves the lane to SimpleLimiter::reductionGain: s not in [-599, 0] dB (or not finite), or a
// value near a float rounding boundary (one lane in about four thousand).
//
// e^x, x = s·(ln 10/20) in [-69, 0], is 2^m · 2^(j/1024) · e^r with |r| ≤ ln 2/2048 and e^r by
// 1 + r + r²/2. Its relative error stays under 6.51e-12: the series 6.47e-12, the rounded x and
// the power's own rounded s/20 2.3e-14, the reduction of x 1.3e-14 (n·ln 2/1024 in one product:
// |n| ≤ 102,000), the table, series and products a few ulps. That is under 58,700 ulps of the
// double, so with the power's half ulp the float nearest y is the one nearest the power unless
// the 29 bits the float leaves off lie within 65,536 of 2^28, the point halfway between floats.
// Below 2.5e-7 dB, where the one-value form gives exactly 1, y lies within 2.9e-8 of 1, far
// outside that band from the boundary under 1: it rounds to 1 here too.
inline __m128 gainsOfTwo (__m128d s, int& undecided) noexcept
{
    const auto x = _mm_mul_pd (s, _mm_set1_pd (0.11512925464970228420));
    const auto clamped = _mm_min_pd (_mm_max_pd (x, _mm_set1_pd (-69.0)), _mm_setzero_pd());
    const auto outside = _mm_castpd_si128 (_mm_cmpneq_pd (clamped, x)); // a NaN too

    // n = round(x·1024/ln 2) lands in the low bits of t.
    const auto shifter = _mm_set1_pd (0x1.8p52);
    const auto t = _mm_add_pd (_mm_mul_pd (clamped, _mm_set1_pd (1477.3197218702985)), shifter);
    const auto r = _mm_sub_pd (clamped, _mm_mul_pd (_mm_sub_pd (t, shifter), _mm_set1_pd (0x1.62e42fefa39efp-11)));
    const auto p = _mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (r, _mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (r, _mm_set1_pd (0.5)))));

    // j = n mod 1024 picks the table entry; (n - j)·2^42 in 64 bits is m in the exponent field.
    const auto bits = _mm_castpd_si128 (t);
    const auto j0 = _mm_cvtsi128_si32 (bits) & 1023;
    const auto j1 = _mm_cvtsi128_si32 (_mm_unpackhi_epi64 (bits, bits)) & 1023;
    const auto entries = _mm_setr_pd (SimpleLimiterTables::powersOfTwo1024[j0], SimpleLimiterTables::powersOfTwo1024[j1]);
    const auto scale = _mm_slli_epi64 (_mm_andnot_si128 (_mm_set1_epi64x (1023), bits), 42);
    const auto y = _mm_add_epi64 (_mm_castpd_si128 (_mm_mul_pd (entries, p)), scale);

    // Near a boundary: the low 29 bits within 65,536 of 2^28, an unsigned range test by an
    // offset that moves its start to the lowest signed value.
    const auto low = _mm_and_si128 (y, _mm_set1_epi64x (0x1fffffff));
    const auto offset = _mm_add_epi32 (low, _mm_set1_epi32 ((int) (0x80000000u - 0x10000000u + 65536u)));
    const auto near = _mm_cmpgt_epi32 (_mm_set1_epi32 ((int) (0x80000000u + 131073u)), offset);
    undecided = _mm_movemask_ps (_mm_castsi128_ps (_mm_or_si128 (near, outside))) & 5;
    return _mm_cvtpd_ps (_mm_castsi128_pd (y));
}

// gainsOfTwo into out0 and out1, an undecided lane by the one-value form.
inline void storeGainsOfTwo (__m128d s, float* out0, float* out1) noexcept
{
    int undecided;
    const auto g = gainsOfTwo (s, undecided);
    _mm_store_ss (out0, g);
    _mm_store_ss (out1, _mm_shuffle_ps (g, g, _MM_SHUFFLE (1, 1, 1, 1)));
    if (undecided != 0)
    {
        double v[2];
        _mm_storeu_pd (v, s);
        if ((undecided & 1) != 0)
            *out0 = SimpleLimiter::reductionGain (v[0]);
        if ((undecided & 4) != 0)
            *out1 = SimpleLimiter::reductionGain (v[1]);
    }
}

// The lanes of a frame the exponential left open (bit 0 left, bit 2 right), by the one-value
// form; false for a state that is not finite.
inline bool settleGains (__m128d state, int undecided, float* gainL, float* gainR) noexcept
{
    double v[2];
    _mm_storeu_pd (v, state);
    if (! std::isfinite (v[0]) || ! std::isfinite (v[1]))
        return false;
    if ((undecided & 1) != 0)
        *gainL = SimpleLimiter::reductionGain (v[0]);
    if ((undecided & 4) != 0)
        *gainR = SimpleLimiter::reductionGain (v[1]);
    return true;
}

// The gains of eight reductions into gains[0 … 7], two at a time; returns the channels (bit k
// for channel k) left to the one-value form.
inline int gainsOfEight (const double* s, float* gains) noexcept
{
    auto open = 0;
    for (int k = 0; k < 8; k += 2)
    {
        int undecided;
        _mm_storel_pi (reinterpret_cast<__m64*> (gains + k), gainsOfTwo (_mm_loadu_pd (s + k), undecided));
        open |= ((undecided & 1) | (undecided >> 1 & 2)) << k;
    }
    return open;
}

// The frame a stretch of pairs leaves over: one smoother step and both sides' gains; false
// when a gain could not be settled.
inline bool lastFrameGains (const PairSmoother& smoother, __m128d& state, __m128d wanted, float* gainL, float* gainR) noexcept
{
    const auto last = smoother.step (state, wanted);
    int undecided;
    const auto g = gainsOfTwo (last, undecided);
    _mm_store_ss (gainL, g);
    _mm_store_ss (gainR, _mm_shuffle_ps (g, g, _MM_SHUFFLE (1, 1, 1, 1)));
    if (undecided != 0 && ! settleGains (last, undecided, gainL, gainR))
        return false;
    state = last;
    return true;
}

// The smoother over the wanted reductions of a stretch (frame i of a side takes the one of its
// run, wanted[run[i]]) and the gains of its results in one loop, two frames at a time: the
// exponentials of a pair are worked out while the smoother's chain from frame to frame waits on
// its latency. False, the states untouched, when some state was not finite: the caller runs the
// guarded steps. Every such state leaves the range the gains are formed in, so only an
// undecided pair looks.
bool smoothGains (double& sL, double& sR, const double* wantedL, const int* runL, const double* wantedR, const int* runR,
    float* gainsL, float* gainsR, int count, double attackCoef, double releaseCoef) noexcept
{
    const PairSmoother smoother (attackCoef, releaseCoef);
    const auto wanted = [&] (int i) noexcept { return _mm_setr_pd (wantedL[runL[i]], wantedR[runR[i]]); };
    auto state = _mm_setr_pd (sL, sR);
    auto i = 0;
    for (; i + 2 <= count; i += 2)
    {
        const auto first = smoother.step (state, wanted (i));
        state = smoother.step (first, wanted (i + 1));
        int undecidedFirst, undecidedSecond;
        const auto g0 = gainsOfTwo (first, undecidedFirst);
        const auto g1 = gainsOfTwo (state, undecidedSecond);
        const auto sides = _mm_unpacklo_ps (g0, g1); // L0 L1 R0 R1
        _mm_storel_pi (reinterpret_cast<__m64*> (gainsL + i), sides);
        _mm_storeh_pi (reinterpret_cast<__m64*> (gainsR + i), sides);
        if ((undecidedFirst | undecidedSecond) != 0
            && ! (settleGains (first, undecidedFirst, gainsL + i, gainsR + i)
                  && settleGains (state, undecidedSecond, gainsL + i + 1, gainsR + i + 1)))
            return false;
    }
    if (i < count && ! lastFrameGains (smoother, state, wanted (i), gainsL + i, gainsR + i))
        return false;
    sL = _mm_cvtsd_f64 (state);
    sR = _mm_cvtsd_f64 (_mm_unpackhi_pd (state, state));
    return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
    #define KORVANE_SIMPLE_AVX2 1

// Whether this processor runs AVX2: the same gains four lanes at a time (the results do not
// depend on it: every gain is the power's float either way).
const bool haveAvx2 = processorRunsAvx2();
bool wideVectors = haveAvx2;

// e^x over four lanes, x = s·(ln 10/20): the doubles y, `outside` the lanes whose x lies outside
// [-69, 0] (a NaN too).
__attribute__ ((target ("avx2"))) inline __m256d exponentialsOfFour (__m256d x, __m256d& outside) noexcept
{
    const auto clamped = _mm256_min_pd (_mm256_max_pd (x, _mm256_set1_pd (-69.0)), _mm256_setzero_pd());
    outside = _mm256_cmp_pd (clamped, x, _CMP_NEQ_UQ);
    const auto shifter = _mm256_set1_pd (0x1.8p52);
    const auto t = _mm256_add_pd (_mm256_mul_pd (clamped, _mm256_set1_pd (1477.3197218702985)), shifter);
    const auto r = _mm256_sub_pd (clamped, _mm256_mul_pd (_mm256_sub_pd (t, shifter), _mm256_set1_pd (0x1.62e42fefa39efp-11)));
    const auto one = _mm256_set1_pd (1.0);
    const auto p = _mm256_add_pd (one, _mm256_mul_pd (r, _mm256_add_pd (one, _mm256_mul_pd (r, _mm256_set1_pd (0.5)))));
    const auto bits = _mm256_castpd_si256 (t);
    const auto lowWords = _mm256_castsi256_si128 (_mm256_permutevar8x32_epi32 (bits, _mm256_setr_epi32 (0, 2, 4, 6, 0, 2, 4, 6)));
    // Four loads: a gather costs more here than the loads it stands for.
    alignas (16) int j[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (j), _mm_and_si128 (lowWords, _mm_set1_epi32 (1023)));
    const auto* table = SimpleLimiterTables::powersOfTwo1024;
    const auto entries = _mm256_set_m128d (_mm_loadh_pd (_mm_load_sd (table + j[2]), table + j[3]),
        _mm_loadh_pd (_mm_load_sd (table + j[0]), table + j[1]));
    const auto scale = _mm256_slli_epi64 (_mm256_andnot_si256 (_mm256_set1_epi64x (1023), bits), 42);
    return _mm256_castsi256_pd (_mm256_add_epi64 (_mm256_castpd_si256 (_mm256_mul_pd (entries, p)), scale));
}

// The floats of y, `undecided` (bits 0, 2, 4 and 6) where y lies near
// a float rounding boundary or its lane outside.
__attribute__ ((target ("avx2"))) inline __m128 floatsOfFour (__m256d y, __m256d outside, int& undecided) noexcept
{
    const auto low = _mm256_and_si256 (_mm256_castpd_si256 (y), _mm256_set1_epi64x (0x1fffffff));
    const auto offset = _mm256_add_epi32 (low, _mm256_set1_epi32 ((int) (0x80000000u - 0x10000000u + 65536u)));
    const auto near = _mm256_cmpgt_epi32 (_mm256_set1_epi32 ((int) (0x80000000u + 131073u)), offset);
    undecided = _mm256_movemask_ps (_mm256_or_ps (_mm256_castsi256_ps (near), _mm256_castpd_ps (outside))) & 0x55;
    return _mm256_cvtpd_ps (y);
}

// gainsOfTwo over four lanes: both sides of two frames. `undecided` has bits 0, 2, 4 and 6.
__attribute__ ((target ("avx2"))) inline __m128 gainsOfFour (__m256d s, int& undecided) noexcept
{
    __m256d outside;
    const auto y = exponentialsOfFour (_mm256_mul_pd (s, _mm256_set1_pd (0.11512925464970228420)), outside);
    return floatsOfFour (y, outside, undecided);
}

// gainsOfEight four at a time.
__attribute__ ((target ("avx2"))) inline int gainsOfEightWide (const double* s, float* gains) noexcept
{
    int low, high;
    _mm_storeu_ps (gains, gainsOfFour (_mm256_loadu_pd (s), low));
    _mm_storeu_ps (gains + 4, gainsOfFour (_mm256_loadu_pd (s + 4), high));
    const auto both = low | high << 8;
    if (both == 0)
        return 0;
    auto open = 0;
    for (int k = 0; k < 8; ++k)
        open |= (both >> (2 * k) & 1) << k;
    return open;
}

// PairSmoother::step with the choice in one blend, a step shorter on the chain from frame to
// frame: the same value.
__attribute__ ((target ("avx2"))) inline __m128d blendedStep (const PairSmoother& smoother, __m128d state, __m128d wanted) noexcept
{
    const auto releasing = _mm_cmplt_pd (state, wanted);
    const auto attacked = _mm_add_pd (_mm_mul_pd (smoother.keepA, wanted), _mm_mul_pd (smoother.a, state));
    const auto released = _mm_add_pd (_mm_mul_pd (smoother.keepR, wanted), _mm_mul_pd (smoother.r, state));
    return _mm_blendv_pd (attacked, released, releasing);
}

// smoothGains with the exponentials of a pair of frames in one register.
__attribute__ ((target ("avx2"))) bool smoothGainsAvx2 (double& sL, double& sR, const double* wantedL, const int* runL,
    const double* wantedR, const int* runR, float* gainsL, float* gainsR, int count, double attackCoef,
    double releaseCoef) noexcept
{
    const PairSmoother smoother (attackCoef, releaseCoef);
    auto state = _mm_setr_pd (sL, sR);
    auto i = 0;
    for (; i + 2 <= count; i += 2)
    {
        const auto first = blendedStep (smoother, state, _mm_setr_pd (wantedL[runL[i]], wantedR[runR[i]]));
        state = blendedStep (smoother, first, _mm_setr_pd (wantedL[runL[i + 1]], wantedR[runR[i + 1]]));
        int undecided;
        const auto g = gainsOfFour (_mm256_set_m128d (state, first), undecided);
        const auto sides = _mm_shuffle_ps (g, g, _MM_SHUFFLE (3, 1, 2, 0)); // L0 L1 R0 R1
        _mm_storel_pi (reinterpret_cast<__m64*> (gainsL + i), sides);
        _mm_storeh_pi (reinterpret_cast<__m64*> (gainsR + i), sides);
        if (undecided != 0
            && ! (settleGains (first, undecided & 5, gainsL + i, gainsR + i)
                  && settleGains (state, (undecided >> 4) & 5, gainsL + i + 1, gainsR + i + 1)))
            return false;
    }
    if (i < count && ! lastFrameGains (smoother, state, _mm_setr_pd (wantedL[runL[i]], wantedR[runR[i]]), gainsL + i, gainsR + i))
        return false;
    sL = _mm_cvtsd_f64 (state);
    sR = _mm_cvtsd_f64 (_mm_unpackhi_pd (state, state));
    return true;
}

// The compiler's AVX-512 headers fill their unused sources from an uninitialised value on purpose.
    #pragma GCC diagnostic push
    #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// gainsOfFour's steps on eight lanes: the gains of v's reductions, `undecided` bit k for lane k.
__attribute__ ((target ("avx2,avx512f,avx512dq"), optimize ("fp-contract=off"), always_inline)) inline __m256 gainsOfEight512 (
    __m512d v, unsigned& undecided) noexcept
{
    const auto* table = SimpleLimiterTables::powersOfTwo1024;
    const auto shifter = _mm512_set1_pd (0x1.8p52);
    const auto one = _mm512_set1_pd (1.0);
    const auto x = _mm512_mul_pd (v, _mm512_set1_pd (0.11512925464970228420));
    const auto clamped = _mm512_min_pd (_mm512_max_pd (x, _mm512_set1_pd (-69.0)), _mm512_setzero_pd());
    const auto outside = _mm512_cmp_pd_mask (clamped, x, _CMP_NEQ_UQ);
    const auto t = _mm512_add_pd (_mm512_mul_pd (clamped, _mm512_set1_pd (1477.3197218702985)), shifter);
    const auto rest = _mm512_sub_pd (clamped, _mm512_mul_pd (_mm512_sub_pd (t, shifter), _mm512_set1_pd (0x1.62e42fefa39efp-11)));
    const auto p = _mm512_add_pd (one, _mm512_mul_pd (rest, _mm512_add_pd (one, _mm512_mul_pd (rest, _mm512_set1_pd (0.5)))));
    const auto bits = _mm512_castpd_si512 (t);
    alignas (32) int j[8];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (j), _mm256_and_si256 (_mm512_cvtepi64_epi32 (bits), _mm256_set1_epi32 (1023)));
    const auto low = _mm256_set_m128d (_mm_loadh_pd (_mm_load_sd (table + j[2]), table + j[3]),
        _mm_loadh_pd (_mm_load_sd (table + j[0]), table + j[1]));
    const auto high = _mm256_set_m128d (_mm_loadh_pd (_mm_load_sd (table + j[6]), table + j[7]),
        _mm_loadh_pd (_mm_load_sd (table + j[4]), table + j[5]));
    const auto entries = _mm512_insertf64x4 (_mm512_castpd256_pd512 (low), high, 1);
    const auto scale = _mm512_slli_epi64 (_mm512_andnot_si512 (_mm512_set1_epi64 (1023), bits), 42);
    const auto y = _mm512_add_epi64 (_mm512_castpd_si512 (_mm512_mul_pd (entries, p)), scale);
    // gainsOfFour's test near a float's rounding boundary: the low 29 bits within 2^16 of
    // its midpoint (its signed comparison of the offset low word, as a range).
    const auto near = _mm512_cmple_epu64_mask (
        _mm512_sub_epi64 (_mm512_and_si512 (y, _mm512_set1_epi64 (0x1fffffff)), _mm512_set1_epi64 (0x0fff0000)),
        _mm512_set1_epi64 (0x20000));
    undecided = (unsigned) (near | outside);
    return _mm512_cvtpd_ps (_mm512_castsi512_pd (y));
}

// smoothGainsAvx2 four frames to an iteration, the exponentials of all eight values in one
// AVX-512 register: the same operations lane by lane (contraction off: no fused multiply-add),
// so the same gains and states, and half the exponential's instructions per frame. Without
// AVX-512's narrow forms: with them the compiler turns the smoother's blend into a masked add
// after the attack's add, a step longer on the chain from frame to frame.
__attribute__ ((target ("avx2,avx512f,avx512dq"), optimize ("fp-contract=off"))) bool smoothGainsAvx512 (double& sL,
    double& sR, const double* wantedL, const int* runL, const double* wantedR, const int* runR, float* gainsL, float* gainsR,
    int count, double attackCoef, double releaseCoef) noexcept
{
    const PairSmoother smoother (attackCoef, releaseCoef);
    // (A lambda here would not take the function's target.)
    #define KORVANE_SMOOTHER_STEP(state, wanted) \
        _mm_blendv_pd (_mm_add_pd (_mm_mul_pd (smoother.keepA, wanted), _mm_mul_pd (smoother.a, state)), \
            _mm_add_pd (_mm_mul_pd (smoother.keepR, wanted), _mm_mul_pd (smoother.r, state)), _mm_cmplt_pd (state, wanted))
    const auto sides = _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7);
    auto state = _mm_setr_pd (sL, sR);
    auto i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const auto w0 = _mm_setr_pd (wantedL[runL[i]], wantedR[runR[i]]);
        const auto w1 = _mm_setr_pd (wantedL[runL[i + 1]], wantedR[runR[i + 1]]);
        const auto w2 = _mm_setr_pd (wantedL[runL[i + 2]], wantedR[runR[i + 2]]);
        const auto w3 = _mm_setr_pd (wantedL[runL[i + 3]], wantedR[runR[i + 3]]);
        const auto s0 = KORVANE_SMOOTHER_STEP (state, w0);
        const auto s1 = KORVANE_SMOOTHER_STEP (s0, w1);
        const auto s2 = KORVANE_SMOOTHER_STEP (s1, w2);
        state = KORVANE_SMOOTHER_STEP (s2, w3);
        // L0 R0 L1 R1 L2 R2 L3 R3.
        const auto v = _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_set_m128d (s1, s0)), _mm256_set_m128d (state, s2), 1);
        unsigned undecided;
        const auto g = _mm256_permutevar8x32_ps (gainsOfEight512 (v, undecided), sides);
        _mm_storeu_ps (gainsL + i, _mm256_castps256_ps128 (g));
        _mm_storeu_ps (gainsR + i, _mm256_extractf128_ps (g, 1));
        if (undecided != 0)
        {
            const __m128d frames[4] = { s0, s1, s2, state };
            for (int f = 0; f < 4; ++f)
            {
                const auto lanes = (int) ((undecided >> (2 * f) & 1) | (undecided >> (2 * f + 1) & 1) << 2);
                if (lanes != 0 && ! settleGains (frames[f], lanes, gainsL + i + f, gainsR + i + f))
                    return false;
            }
        }
    }
    #undef KORVANE_SMOOTHER_STEP
    for (; i < count; ++i)
        if (! lastFrameGains (smoother, state, _mm_setr_pd (wantedL[runL[i]], wantedR[runR[i]]), gainsL + i, gainsR + i))
            return false;
    sL = _mm_cvtsd_f64 (state);
    sR = _mm_cvtsd_f64 (_mm_unpackhi_pd (state, state));
    return true;
}

    #pragma GCC diagnostic pop

const bool haveAvx512 = processorRunsAvx2() && __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512dq") != 0;
bool widestVectors = haveAvx512;
#endif
} // namespace
#endif

#if defined(__SSE2__)
namespace
{
// The natural logarithms of two x in [0.5, 2) with 24 significant bits, each with its stretch's
// entry: −ln(invc) + ln(1 + r), r = x·invc − 1 exact, |r| ≤ 2^-7, ln(1 + r) = r + p, p = r²·q(r)
// by its series to r^9 (what is left off lies under 2^-66 of the result). The sum is carried as
// s + t, s the rounded −ln(invc) + r (its rounding error in t), so the double it rounds to comes
// with delta, how far the sum lies from it. The sum lies within 2^-49·|p| (p's rounding) and
// 2^-60 of the result (the table, t's additions: 0.008 ulp) of the logarithm, the library's
// logarithm within 0.52 ulp of it: when delta and p's part stay under 0.47 ulp, the double is
// the one nearest the logarithm and so the library's. Otherwise (and at a power of two, whose
// ulp below is half the one above, and at x = 1) the lane's bit in `undecided` (bit 0, bit 1)
// is set.
inline __m128d naturalLogsOfTwo (__m128d x, const SimpleLimiterTables::LogStretch& e0, const SimpleLimiterTables::LogStretch& e1,
    int& undecided) noexcept
{
    const auto high = _mm_setr_pd (e0.logHigh, e1.logHigh);
    const auto r = _mm_sub_pd (_mm_mul_pd (x, _mm_setr_pd (e0.invc, e1.invc)), _mm_set1_pd (1.0));
    // q in pairs of terms (a shorter chain than one term after another).
    const auto r2 = _mm_mul_pd (r, r);
    const auto r4 = _mm_mul_pd (r2, r2);
    const auto pair = [r] (double c0, double c1) { return _mm_add_pd (_mm_set1_pd (c0), _mm_mul_pd (r, _mm_set1_pd (c1))); };
    const auto low4 = _mm_add_pd (pair (-1.0 / 2.0, 1.0 / 3.0), _mm_mul_pd (r2, pair (-1.0 / 4.0, 1.0 / 5.0)));
    const auto high4 = _mm_add_pd (pair (-1.0 / 6.0, 1.0 / 7.0), _mm_mul_pd (r2, pair (-1.0 / 8.0, 1.0 / 9.0)));
    const auto p = _mm_mul_pd (r2, _mm_add_pd (low4, _mm_mul_pd (r4, high4)));

    // s + e = high + r exactly.
    const auto s = _mm_add_pd (high, r);
    const auto b = _mm_sub_pd (s, high);
    const auto e = _mm_add_pd (_mm_sub_pd (high, _mm_sub_pd (s, b)), _mm_sub_pd (r, b));
    const auto t = _mm_add_pd (e, _mm_add_pd (_mm_setr_pd (e0.logLow, e1.logLow), p));
    const auto result = _mm_add_pd (s, t);
    const auto delta = _mm_add_pd (_mm_sub_pd (s, result), t); // s − result is exact: |t| ≤ |s|/256

    const auto magnitude = _mm_and_si128 (_mm_castpd_si128 (result), _mm_set1_epi64x (0x7fffffffffffffffll));
    const auto exponent = _mm_and_si128 (magnitude, _mm_set1_epi64x (0x7ff0000000000000ll));
    // The ulp from the exponent; for result 0 a negative number, which no |delta| is under.
    const auto ulp = _mm_castsi128_pd (_mm_sub_epi64 (exponent, _mm_set1_epi64x (52ll << 52)));
    const auto magnitudeBits = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffll));
    const auto bound = _mm_add_pd (_mm_and_pd (delta, magnitudeBits), _mm_mul_pd (_mm_and_pd (p, magnitudeBits), _mm_set1_pd (0x1p-49)));
    const auto settled = _mm_cmplt_pd (bound, _mm_mul_pd (ulp, _mm_set1_pd (0.47)));
    const auto halves = _mm_cmpeq_epi32 (magnitude, exponent);
    const auto powerOfTwo = _mm_and_si128 (halves, _mm_shuffle_epi32 (halves, _MM_SHUFFLE (2, 3, 0, 1)));
    undecided = _mm_movemask_pd (_mm_or_pd (_mm_andnot_pd (settled, _mm_castsi128_pd (_mm_set1_epi32 (-1))),
        _mm_castsi128_pd (powerOfTwo)));
    return result;
}

// A finite float level's part of the library's log10: max(|v|, 2^-52) = x·2^y with x in [1, 2)
// for y ≥ 0 and in [0.5, 1) below (as the library splits it), x's stretch and y. False for a
// level that is not finite.
struct LevelParts
{
    float x;
    int y;
    const SimpleLimiterTables::LogStretch* stretch;
};

inline bool levelParts (float v, LevelParts& parts) noexcept
{
    uint32_t u;
    std::memcpy (&u, &v, sizeof (u));
    u &= 0x7fffffffu;
    if (u >= 0x7f800000u)
        return false;
    u = std::max (u, 0x25800000u); // 2^-52: magnitudes of floats order as their bits
    const auto biased = (int) (u >> 23);
    const auto below = biased < 127 ? 1 : 0;
    const auto xBits = (u & 0x7fffffu) | ((uint32_t) (127 - below) << 23);
    std::memcpy (&parts.x, &xBits, sizeof (parts.x));
    parts.y = biased - 127 + below;
    parts.stretch = SimpleLimiterTables::logStretches + (below << 7 | (int) (u >> 16 & 127u));
    return true;
}

// The library's log10 of x·2^y from ln x, in its own order of operations.
inline __m128d log10FromParts (__m128d naturalLog, __m128d y) noexcept
{
    const auto z = _mm_add_pd (_mm_mul_pd (y, _mm_set1_pd (3.69423907715893078616e-13)),
        _mm_mul_pd (_mm_set1_pd (4.34294481903251816668e-01), naturalLog));
    return _mm_add_pd (z, _mm_mul_pd (y, _mm_set1_pd (3.01029995663611771306e-01)));
}

    #if defined(KORVANE_SIMPLE_AVX2)
// naturalLogsOfTwo four lanes at a time; `undecided` has bits 0 … 3.
__attribute__ ((target ("avx2"))) inline __m256d naturalLogsOfFour (__m256d x, const SimpleLimiterTables::LogStretch& e0,
    const SimpleLimiterTables::LogStretch& e1, const SimpleLimiterTables::LogStretch& e2, const SimpleLimiterTables::LogStretch& e3,
    int& undecided) noexcept
{
    const auto high = _mm256_setr_pd (e0.logHigh, e1.logHigh, e2.logHigh, e3.logHigh);
    const auto r = _mm256_sub_pd (_mm256_mul_pd (x, _mm256_setr_pd (e0.invc, e1.invc, e2.invc, e3.invc)), _mm256_set1_pd (1.0));
    const auto r2 = _mm256_mul_pd (r, r);
    const auto r4 = _mm256_mul_pd (r2, r2);
    // (A lambda here would not take the function's target.)
    #define KORVANE_LOG_PAIR(c0, c1) _mm256_add_pd (_mm256_set1_pd (c0), _mm256_mul_pd (r, _mm256_set1_pd (c1)))
    const auto low4 = _mm256_add_pd (KORVANE_LOG_PAIR (-1.0 / 2.0, 1.0 / 3.0), _mm256_mul_pd (r2, KORVANE_LOG_PAIR (-1.0 / 4.0, 1.0 / 5.0)));
    const auto high4 = _mm256_add_pd (KORVANE_LOG_PAIR (-1.0 / 6.0, 1.0 / 7.0), _mm256_mul_pd (r2, KORVANE_LOG_PAIR (-1.0 / 8.0, 1.0 / 9.0)));
    #undef KORVANE_LOG_PAIR
    const auto p = _mm256_mul_pd (r2, _mm256_add_pd (low4, _mm256_mul_pd (r4, high4)));

    const auto s = _mm256_add_pd (high, r);
    const auto b = _mm256_sub_pd (s, high);
    const auto e = _mm256_add_pd (_mm256_sub_pd (high, _mm256_sub_pd (s, b)), _mm256_sub_pd (r, b));
    const auto t = _mm256_add_pd (e, _mm256_add_pd (_mm256_setr_pd (e0.logLow, e1.logLow, e2.logLow, e3.logLow), p));
    const auto result = _mm256_add_pd (s, t);
    const auto delta = _mm256_add_pd (_mm256_sub_pd (s, result), t);

    const auto magnitude = _mm256_and_si256 (_mm256_castpd_si256 (result), _mm256_set1_epi64x (0x7fffffffffffffffll));
    const auto exponent = _mm256_and_si256 (magnitude, _mm256_set1_epi64x (0x7ff0000000000000ll));
    const auto ulp = _mm256_castsi256_pd (_mm256_sub_epi64 (exponent, _mm256_set1_epi64x (52ll << 52)));
    const auto magnitudeBits = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffll));
    const auto bound = _mm256_add_pd (_mm256_and_pd (delta, magnitudeBits),
        _mm256_mul_pd (_mm256_and_pd (p, magnitudeBits), _mm256_set1_pd (0x1p-49)));
    const auto settled = _mm256_cmp_pd (bound, _mm256_mul_pd (ulp, _mm256_set1_pd (0.47)), _CMP_LT_OQ);
    const auto powerOfTwo = _mm256_cmpeq_epi64 (magnitude, exponent);

    const auto open = _mm256_or_pd (_mm256_andnot_pd (settled, _mm256_castsi256_pd (_mm256_set1_epi32 (-1))),
        _mm256_castsi256_pd (powerOfTwo));
    undecided = _mm256_movemask_pd (open);
    return result;
}

// naturalLogsOfFour of four levels' parts into out[0 … 3].
__attribute__ ((target ("avx2"))) void naturalLogsOfFour4 (const LevelParts* p, double* out, int& undecided) noexcept
{
    const auto x = _mm256_setr_pd (p[0].x, p[1].x, p[2].x, p[3].x);
    _mm256_storeu_pd (out, naturalLogsOfFour (x, *p[0].stretch, *p[1].stretch, *p[2].stretch, *p[3].stretch, undecided));
}

// levelParts, naturalLogsOfTwo and log10FromParts four levels at a time, the same operations
// lane by lane: 20·log10 of each into db[0 … 3]. Returns the lanes (bit k for lane k) left to
// the library: those undecided and those not finite.
__attribute__ ((target ("avx2"))) int levelsDbOfFour (const float* levels, double* db) noexcept
{
    auto u = _mm_and_si128 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (levels)), _mm_set1_epi32 (0x7fffffff));
    const auto notFinite = _mm_cmpgt_epi32 (u, _mm_set1_epi32 (0x7f7fffff));
    u = _mm_max_epi32 (u, _mm_set1_epi32 (0x25800000));
    const auto biased = _mm_srli_epi32 (u, 23);
    const auto below = _mm_cmplt_epi32 (biased, _mm_set1_epi32 (127)); // all ones below 1
    const auto xBits = _mm_or_si128 (_mm_and_si128 (u, _mm_set1_epi32 (0x7fffff)),
        _mm_add_epi32 (_mm_set1_epi32 (127 << 23), _mm_slli_epi32 (below, 23)));
    const auto x = _mm256_cvtps_pd (_mm_castsi128_ps (xBits));
    const auto y = _mm256_cvtepi32_pd (_mm_sub_epi32 (_mm_sub_epi32 (biased, _mm_set1_epi32 (127)), below));
    alignas (16) int j[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (j),
        _mm_or_si128 (_mm_and_si128 (below, _mm_set1_epi32 (128)), _mm_and_si128 (_mm_srli_epi32 (u, 16), _mm_set1_epi32 (127))));
    const auto& e0 = SimpleLimiterTables::logStretches[j[0]];
    const auto& e1 = SimpleLimiterTables::logStretches[j[1]];
    const auto& e2 = SimpleLimiterTables::logStretches[j[2]];
    const auto& e3 = SimpleLimiterTables::logStretches[j[3]];

    int undecided;
    const auto result = naturalLogsOfFour (x, e0, e1, e2, e3, undecided);
    const auto z = _mm256_add_pd (_mm256_mul_pd (y, _mm256_set1_pd (3.69423907715893078616e-13)),
        _mm256_mul_pd (_mm256_set1_pd (4.34294481903251816668e-01), result));
    const auto tens = _mm256_add_pd (z, _mm256_mul_pd (y, _mm256_set1_pd (3.01029995663611771306e-01)));
    _mm256_storeu_pd (db, _mm256_mul_pd (_mm256_set1_pd (20.0), tens));
    return undecided | _mm_movemask_ps (_mm_castsi128_ps (notFinite));
}
    #endif
} // namespace
#endif

void SimpleLimiterBlock::naturalLogs (const float* x, double* out, int count) noexcept
{
    auto i = 0;
#if defined(KORVANE_SIMPLE_AVX2)
    const auto inRange = [] (float v) { return v >= 0.5f && v < 2.0f; };
    for (; wideVectors && i + 4 <= count; i += 4)
    {
        LevelParts p[4];
        if (! (inRange (x[i]) && inRange (x[i + 1]) && inRange (x[i + 2]) && inRange (x[i + 3]) && levelParts (x[i], p[0])
                && levelParts (x[i + 1], p[1]) && levelParts (x[i + 2], p[2]) && levelParts (x[i + 3], p[3])))
        {
            for (int k = 0; k < 4; ++k)
                out[i + k] = std::log ((double) x[i + k]);
            continue;
        }
        int undecided;
        naturalLogsOfFour4 (p, out + i, undecided);
        for (int k = 0; k < 4; ++k)
            if ((undecided >> k & 1) != 0)
                out[i + k] = std::log ((double) x[i + k]);
    }
#endif
#if defined(__SSE2__)
    for (; i + 2 <= count; i += 2)
    {
        LevelParts p0, p1;
        if (! (x[i] >= 0.5f && x[i] < 2.0f && x[i + 1] >= 0.5f && x[i + 1] < 2.0f && levelParts (x[i], p0) && levelParts (x[i + 1], p1)))
        {
            out[i] = std::log ((double) x[i]);
            out[i + 1] = std::log ((double) x[i + 1]);
            continue;
        }
        int undecided;
        _mm_storeu_pd (out + i, naturalLogsOfTwo (_mm_setr_pd (p0.x, p1.x), *p0.stretch, *p1.stretch, undecided));
        if ((undecided & 1) != 0)
            out[i] = std::log ((double) x[i]);
        if ((undecided & 2) != 0)
            out[i + 1] = std::log ((double) x[i + 1]);
    }
#endif
    for (; i < count; ++i)
        out[i] = std::log ((double) x[i]);
}

void SimpleLimiterBlock::levelsDb (const float* levels, double* db, int count) noexcept
{
    auto i = 0;
#if defined(__SSE2__)
    // The library's lanes after the pass, from a list kept without a branch: one level in
    // some tens goes there, at no place a branch could foresee.
    constexpr int chunk = 128;
    int open[chunk];
    #if defined(KORVANE_SIMPLE_AVX2)
    if (wideVectors)
    {
        while (i + 4 <= count)
        {
            const auto end = i + std::min (chunk, count - i) / 4 * 4;
            auto opened = 0;
            for (; i < end; i += 4)
            {
                const auto undecided = levelsDbOfFour (levels + i, db + i);
                for (int k = 0; k < 4; ++k)
                {
                    open[opened] = i + k;
                    opened += undecided >> k & 1;
                }
            }
            for (int k = 0; k < opened; ++k)
                db[open[k]] = SimpleLimiter::levelDb (levels[open[k]]);
        }
    }
    #endif
    while (i + 2 <= count)
    {
        const auto end = i + std::min (chunk, count - i) / 2 * 2;
        auto opened = 0;
        for (; i < end; i += 2)
        {
            LevelParts p0, p1;
            if (! (levelParts (levels[i], p0) && levelParts (levels[i + 1], p1)))
            {
                db[i] = SimpleLimiter::levelDb (levels[i]);
                db[i + 1] = SimpleLimiter::levelDb (levels[i + 1]);
                continue;
            }
            int undecided;
            const auto logs = naturalLogsOfTwo (_mm_setr_pd (p0.x, p1.x), *p0.stretch, *p1.stretch, undecided);
            _mm_storeu_pd (db + i, _mm_mul_pd (_mm_set1_pd (20.0), log10FromParts (logs, _mm_setr_pd (p0.y, p1.y))));
            open[opened] = i;
            opened += undecided & 1;
            open[opened] = i + 1;
            opened += undecided >> 1 & 1;
        }
        for (int k = 0; k < opened; ++k)
            db[open[k]] = SimpleLimiter::levelDb (levels[open[k]]);
    }
    // The last one to three levels beside levels of 1.5, whose results are not kept: short
    // blocks leave a few levels over at every call.
    if (i < count)
    {
        float padded[4] = { 1.5f, 1.5f, 1.5f, 1.5f };
        double paddedDb[4];
        std::copy (levels + i, levels + count, padded);
        levelsDb (padded, paddedDb, 4);
        std::copy (paddedDb, paddedDb + (count - i), db + i);
        i = count;
    }
#endif
    for (; i < count; ++i)
        db[i] = SimpleLimiter::levelDb (levels[i]);
}

bool SimpleLimiterBlock::useWideVectors (bool wanted) noexcept
{
#if defined(KORVANE_SIMPLE_AVX2)
    wideVectors = wanted && haveAvx2;
    return wideVectors;
#else
    (void) wanted;
    return false;
#endif
}

bool SimpleLimiterBlock::useAvx512 (bool wanted) noexcept
{
#if defined(KORVANE_SIMPLE_AVX2)
    widestVectors = wanted && haveAvx512;
    return widestVectors;
#else
    (void) wanted;
    return false;
#endif
}

bool SimpleLimiterBlock::wideVectorsInUse() noexcept
{
#if defined(KORVANE_SIMPLE_AVX2)
    return wideVectors;
#else
    return false;
#endif
}

void SimpleLimiterBlock::reductionGains (const double* sL, const double* sR, float* gainsL, float* gainsR, int count) noexcept
{
    auto i = 0;
#if defined(__SSE2__)
    // Two frames of a side per register, straight from the arrays; a lane near a float
    // rounding boundary (rare) goes to the one-value form.
    for (; i + 2 <= count; i += 2)
    {
        storeGainsOfTwo (_mm_loadu_pd (sL + i), gainsL + i, gainsL + i + 1);
        storeGainsOfTwo (_mm_loadu_pd (sR + i), gainsR + i, gainsR + i + 1);
    }
    if (i < count)
    {
        storeGainsOfTwo (_mm_setr_pd (sL[i], sR[i]), gainsL + i, gainsR + i);
        ++i;
    }
#endif
    for (; i < count; ++i)
    {
        gainsL[i] = SimpleLimiter::reductionGain (sL[i]);
        gainsR[i] = SimpleLimiter::reductionGain (sR[i]);
    }
}

float SimpleLimiter::quietPeakBound (float lowestThresholdGain, float kneeWidthDb) noexcept
{
    // Below the knee the curve gives y = x, a reduction of x - x = 0. The threshold in dB is
    // never below that of the lowest gain (the logarithm and its floor rise with the gain).
    const auto boundDb = (double) GainMath::gainToDb (lowestThresholdGain) - 0.01 - std::abs ((double) kneeWidthDb) / 2.0 - 0.01;
    return boundDb > -300.0 ? (float) std::pow (10.0, boundDb / 20.0) : 0.0f;
}

float SimpleLimiter::reductionGain (double s) noexcept
{
    // For |s| below 2.5e-7 dB, 10^(s/20) lies within 2.9e-8 of 1: nearer to 1 than to either
    // neighbouring float, so it rounds to exactly 1 (a release tail spends many frames there).
    if (std::abs (s) < 2.5e-7)
        return 1.0f;

    const auto q = s / 20.0;
    if (q >= -30.0 && q <= 0.0)
    {
        // e^(q·ln 10) costs far less than the power. It lies within 1.7e-14 of 10^q (the rounded
        // product adds at most |q·ln 10|·2.3e-16, the exponential one ulp), the power within
        // 0.52 ulp. So when no float rounding boundary lies within 1e-13 of it, both round to
        // the same float; near a boundary the power decides, as it always did.
        const auto y = std::exp (q * 2.302585092994045684);
        const auto f = (float) y;
        uint32_t bits;
        std::memcpy (&bits, &f, sizeof (bits));
        const auto neighbour = [] (uint32_t b)
        {
            float x;
            std::memcpy (&x, &b, sizeof (x));
            return (double) x;
        };
        const auto lowBoundary = 0.5 * ((double) f + neighbour (bits - 1));
        const auto highBoundary = 0.5 * ((double) f + neighbour (bits + 1));
        const auto margin = 1e-13 * y;
        if (y - lowBoundary > margin && highBoundary - y > margin)
            return f;
    }
    return (float) std::pow (10.0, q);
}

double SimpleLimiter::staticCurveReduction (double x, double t, double k) noexcept
{
    const auto over = x - t;
    auto y = 2.0 * over > k ? t : x;
    if (k != 0.0 && 2.0 * std::abs (over) <= k)
        y = x - (over + k / 2.0) * (over + k / 2.0) / (2.0 * k);
    return y - x;
}

double SimpleLimiter::levelDb (float v) noexcept
{
    if (! std::isfinite (v))
        return 20.0 * std::log10 (std::ldexp (1.0, -52));
    return 20.0 * std::log10 (std::max ((double) std::abs (v), std::ldexp (1.0, -52)));
}

void SimpleLimiter::updateStageCoefficients (DetectorState& st, const StageTimings& timings, double fs) noexcept
{
    for (size_t i = 0; i < 4; ++i)
    {
        st.attackCoef[i] = GainMath::riseTimeCoefficient (timings.attackMs[i] / 1000.0, fs);
        st.releaseCoef[i] = GainMath::riseTimeCoefficient (timings.releaseMs[i] / 1000.0, fs);
    }
    st.reductionDb.fill (0.0);
    st.initialised = false;
    st.coefficientsDirty = true;
}

namespace
{
// The band detector's coefficients as its first frame after they were marked dirty sets them.
void settleDetector (SimpleLimiter::DetectorState& st, const StageTimings& timings, bool scaledTimes, double fs) noexcept
{
    if (! st.initialised)
    {
        st.initialised = true;
        st.coefficientsDirty = true;
    }

    if (st.coefficientsDirty)
    {
        st.coefficientsDirty = false;
        for (size_t i = 0; i < 4; ++i)
        {
            const auto band = scaledTimes ? i : 0;
            st.attackCoef[i] = GainMath::riseTimeCoefficient (timings.attackMs[band] / 1000.0, fs);
            st.releaseCoef[i] = GainMath::riseTimeCoefficient (timings.releaseMs[band] / 1000.0, fs);
        }
    }
}
} // namespace

void SimpleLimiter::processLimiter1Type1Detector (LimiterStageResult& result, const float peaks[8], const float thresholdsDb[4],
    float kneeWidthDb, float link, const StageTimings& timings, bool scaledTimes, DetectorState& st, double fs) noexcept
{
    const bool noQuietBands[4] = {};
    processLimiter1Type1Detector (result, peaks, thresholdsDb, noQuietBands, kneeWidthDb, link, timings, scaledTimes, st, fs);
}

void SimpleLimiter::processLimiter1Type1Detector (LimiterStageResult& result, const float peaks[8], const float thresholdsDb[4],
    const bool quietBands[4], float kneeWidthDb, float link, const StageTimings& timings, bool scaledTimes, DetectorState& st,
    double fs) noexcept
{
    settleDetector (st, timings, scaledTimes, fs);

    // Both channels of a band side by side: the smoother's arithmetic lane by lane.
    using Doubles = double __attribute__ ((vector_size (16)));
    for (size_t i = 0; i < 4; ++i)
    {
        const auto k = 2 * i;
        // A quiet band's curve gives y = x, so the wanted reduction is x - x = +0.
        Doubles r { 0.0, 0.0 };
        if (! quietBands[i])
            r = Doubles { staticCurveReduction (st.levelMemo[k].get (peaks[k]), thresholdsDb[i], kneeWidthDb),
                staticCurveReduction (st.levelMemo[k + 1].get (peaks[k + 1]), thresholdsDb[i], kneeWidthDb) };

        Doubles s;
        std::memcpy (&s, st.reductionDb.data() + k, sizeof (s));
        const Doubles attack { st.attackCoef[i], st.attackCoef[i] }, release { st.releaseCoef[i], st.releaseCoef[i] };
        const auto alpha = s < r ? release : attack;
        s = (1.0 - alpha) * r + alpha * s;
        s = (s == s) & (s - s == 0.0) ? s : Doubles { 0.0, 0.0 }; // not finite: 0
        std::memcpy (st.reductionDb.data() + k, &s, sizeof (s));
    }

    // The eight gains after the eight smoother steps, so their exponentials overlap.
    const auto* reductions = st.reductionDb.data();
    auto* gains = result.gains.data();
#if defined(__SSE2__)
    #if defined(KORVANE_SIMPLE_AVX2)
    const auto undecided = wideVectors ? gainsOfEightWide (reductions, gains) : gainsOfEight (reductions, gains);
    #else
    const auto undecided = gainsOfEight (reductions, gains);
    #endif
    if (undecided != 0)
        for (size_t k = 0; k < 8; ++k)
            if ((undecided >> k & 1) != 0)
                gains[k] = reductionGain (reductions[k]);
#else
    for (size_t k = 0; k < 8; ++k)
        gains[k] = reductionGain (reductions[k]);
#endif

    for (size_t b = 0; b < 4; ++b)
        linkGains (result.gains[2 * b], result.gains[2 * b + 1], link);
}

namespace
{
// A full-band pass's coefficients (set again when marked dirty) and threshold in dB (worked out
// again when the threshold changed), as its first frame of a block finds them.
void settleSmoother (SimpleLimiter::SmootherState& st, float thresholdGain, float attackSeconds, float releaseSeconds,
    double fs) noexcept
{
    if (! st.initialised)
    {
        st.initialised = true;
        st.coefficientsDirty = true;
    }

    if (st.coefficientsDirty)
    {
        st.coefficientsDirty = false;
        st.attackCoef = GainMath::riseTimeCoefficient (attackSeconds, fs);
        st.releaseCoef = GainMath::riseTimeCoefficient (releaseSeconds, fs);
    }

    // The threshold only changes between blocks.
    if (! (thresholdGain == st.thresholdGain))
    {
        st.thresholdGain = thresholdGain;
        st.thresholdDb = 20.0 * std::log10 ((double) thresholdGain);
    }
}
} // namespace

void SimpleLimiter::processFullBandType1 (LimiterStageResult& result, const float levels[2], float thresholdGain,
    float kneeWidthDb, float attackSeconds, float releaseSeconds, float link, SmootherState& st, double fs) noexcept
{
    settleSmoother (st, thresholdGain, attackSeconds, releaseSeconds, fs);
    const auto t = st.thresholdDb;
    for (int side = 0; side < 2; ++side)
    {
        const auto r = staticCurveReduction (st.levelMemo[(size_t) side].get (levels[side]), t, kneeWidthDb);
        const auto s = smooth (st.reductionDb[(size_t) side], r, st.attackCoef, st.releaseCoef);
        result.gains[(size_t) side] = reductionGain (s);
    }

    linkGains (result.gains[0], result.gains[1], link);
}

void SimpleLimiter::processFullBandType1Block (float* gainsL, float* gainsR, const float* levelsL, const float* levelsR,
    int n, float thresholdGain, float kneeWidthDb, float attackSeconds, float releaseSeconds, float link, SmootherState& st,
    double fs) noexcept
{
    if (n < 1)
        return;

    // The coefficients and the threshold hold for the block, as the per-frame pass settles them
    // at its first frame; the frames run a stretch at a time in steps: the levels in dB (the
    // logarithm only where a level changed), the wanted reductions, the smoother, the gains, the
    // link.
    settleSmoother (st, thresholdGain, attackSeconds, releaseSeconds, fs);

    const auto t = st.thresholdDb;
    const auto k = (double) kneeWidthDb;
    // Levels at most this far under the threshold gain lie under t in dB by far more than the
    // logarithms' rounding (8e-6 dB), the floor of 2^-52 included; none without a knee or a
    // finite threshold of at least the floor.
    const auto floorGain = std::ldexp (1.0, -52), bound = (double) thresholdGain * (1.0 - std::ldexp (1.0, -20));
    const auto quietBelow = k == 0.0 && std::isfinite (t) && bound >= floorGain ? bound : -1.0;
    const auto attack = st.attackCoef, release = st.releaseCoef;
    auto sL = st.reductionDb[0], sR = st.reductionDb[1];
    auto memoL = st.levelMemo[0], memoR = st.levelMemo[1];
    constexpr int stretch = 128;
    double wantedL[stretch], wantedR[stretch], smoothL[stretch], smoothR[stretch];
    double runWantedL[stretch + 1], runWantedR[stretch + 1];
    int runL[stretch], runR[stretch], firstL[stretch + 4], firstR[stretch + 4];
    float runLevels[2 * stretch];
    double runDb[2 * stretch];

    for (int start = 0; start < n; start += stretch)
    {
        const auto count = std::min (stretch, n - start);
        // What the memo gives, without a branch on each level: a pass marks where a level
        // differs from the one before (run numbers, and the first frame of each run), the
        // logarithm runs once per run, and a last pass reads each frame's run.
        // The memo's test in the bits: equal with the same sign is the same bits, and a NaN
        // never counts as equal.
        const auto bitsOf = [] (float v)
        {
            uint32_t b;
            std::memcpy (&b, &v, sizeof (b));
            return b;
        };
        const auto changes = [] (uint32_t b, uint32_t before)
        { return (int) ((b != before) | ((b & 0x7fffffffu) > 0x7f800000u)); };
        auto runsL = 0, runsR = 0;
#if defined(__SSE2__)
        // Four frames of a side at a time: a mask of the frames whose level changed, then the
        // run numbers and the first frames of new runs from tables of the sixteen masks.
        const auto markSide = [&] (const float* levels, float memo, int* run, int* first)
        {
            auto runs = 0;
            auto prev = _mm_cvtsi32_si128 ((int) bitsOf (memo));
            auto i = 0;
            for (; i + 4 <= count; i += 4)
            {
                const auto cur = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (levels + i));
                const auto before = i == 0 ? _mm_or_si128 (_mm_slli_si128 (cur, 4), prev)
                                           : _mm_loadu_si128 (reinterpret_cast<const __m128i*> (levels + i - 1));
                const auto same = _mm_cmpeq_epi32 (cur, before);
                const auto nan = _mm_cmpgt_epi32 (_mm_and_si128 (cur, _mm_set1_epi32 (0x7fffffff)), _mm_set1_epi32 (0x7f800000));
                const auto mask = _mm_movemask_ps (_mm_castsi128_ps (_mm_or_si128 (_mm_andnot_si128 (same, _mm_set1_epi32 (-1)), nan)));
                const auto& m = runMasks.entries[mask];
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (run + i), _mm_add_epi32 (_mm_set1_epi32 (runs), m.runs));
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (first + runs), _mm_add_epi32 (_mm_set1_epi32 (i), m.positions));
                runs += m.count;
            }
            auto last = i == 0 ? bitsOf (memo) : bitsOf (levels[i - 1]);
            for (; i < count; ++i)
            {
                const auto b = bitsOf (levels[i]);
                first[runs] = i;
                runs += changes (b, last);
                last = b;
                run[i] = runs;
            }
            return runs;
        };
        runsL = markSide (levelsL + start, memoL.value, runL, firstL);
        runsR = markSide (levelsR + start, memoR.value, runR, firstR);
#else
        auto lastL = bitsOf (memoL.value), lastR = bitsOf (memoR.value);
        for (int i = 0; i < count; ++i)
        {
            const auto bL = bitsOf (levelsL[start + i]), bR = bitsOf (levelsR[start + i]);
            firstL[runsL] = i;
            firstR[runsR] = i;
            runsL += changes (bL, lastL);
            runsR += changes (bR, lastR);
            lastL = bL;
            lastR = bR;
            runL[i] = runsL;
            runR[i] = runsR;
        }
#endif
        memoL.value = levelsL[start + count - 1];
        memoR.value = levelsR[start + count - 1];
        // The wanted reduction of each run (run 0 goes on from before the stretch). A run under
        // the threshold gets 0 from the curve whatever its level: without a knee it skips the
        // logarithm, and the memo forgets a level it holds no logarithm for.
        // The levels of both sides' runs first, so their logarithms go four at a time (a
        // skipped run's is worked out too, and not read).
        for (int r = 0; r < runsL; ++r)
            runLevels[r] = levelsL[start + firstL[r]];
        for (int r = 0; r < runsR; ++r)
            runLevels[runsL + r] = levelsR[start + firstR[r]];
        SimpleLimiterBlock::levelsDb (runLevels, runDb, runsL + runsR);
        const auto wantedOfRuns = [&] (const float* runLevels, const double* runDb, int runs, double* wanted,
                                      SimpleLimiter::LevelDbMemo& memo)
        {
            wanted[0] = staticCurveReduction (memo.db, t, k);
            auto skipped = false;
            for (int r = 0; r < runs; ++r)
            {
                skipped = std::abs ((double) runLevels[r]) <= quietBelow;
                wanted[r + 1] = skipped ? 0.0 : staticCurveReduction (runDb[r], t, k);
            }
            if (runs > 0 && skipped)
                memo.value = std::numeric_limits<float>::quiet_NaN();
            else if (runs > 0)
                memo.db = runDb[runs - 1];
        };
        wantedOfRuns (runLevels, runDb, runsL, runWantedL, memoL);
        wantedOfRuns (runLevels + runsL, runDb + runsL, runsR, runWantedR, memoR);
#if defined(__SSE2__)
        auto* formGains = smoothGains;
    #if defined(KORVANE_SIMPLE_AVX2)
        if (wideVectors)
            formGains = widestVectors ? smoothGainsAvx512 : smoothGainsAvx2;
    #endif
        const auto formed = formGains (sL, sR, runWantedL, runL, runWantedR, runR, gainsL + start, gainsR + start, count, attack, release);
        if (! formed)
#endif
        {
            for (int i = 0; i < count; ++i)
            {
                wantedL[i] = runWantedL[runL[i]];
                wantedR[i] = runWantedR[runR[i]];
            }
            smoothReductions (sL, sR, wantedL, wantedR, smoothL, smoothR, count, attack, release);
            SimpleLimiterBlock::reductionGains (smoothL, smoothR, gainsL + start, gainsR + start, count);
        }

        if (link > 0.0f)
            for (int i = start; i < start + count; ++i)
                linkGains (gainsL[i], gainsR[i], link);
    }
    st.reductionDb[0] = sL;
    st.reductionDb[1] = sR;
    st.levelMemo[0] = memoL;
    st.levelMemo[1] = memoR;
}

namespace
{
using BandDoubles = double __attribute__ ((vector_size (16)));

// The band smoother over a block as the per-frame pass steps it, both channels of a band in one
// pair: a state that is not finite becomes 0.
void smoothBandsGuarded (double* state, const double (*wanted)[8], double (*smoothed)[8], int count, const double* attackCoef,
    const double* releaseCoef) noexcept
{
    for (int i = 0; i < count; ++i)
        for (size_t b = 0; b < 4; ++b)
        {
            const auto k = 2 * b;
            BandDoubles s, r;
            std::memcpy (&s, state + k, sizeof (s));
            std::memcpy (&r, wanted[i] + k, sizeof (r));
            const BandDoubles attack { attackCoef[b], attackCoef[b] }, release { releaseCoef[b], releaseCoef[b] };
            const auto alpha = s < r ? release : attack;
            s = (1.0 - alpha) * r + alpha * s;
            s = (s == s) & (s - s == 0.0) ? s : BandDoubles { 0.0, 0.0 };
            std::memcpy (state + k, &s, sizeof (s));
            std::memcpy (smoothed[i] + k, &s, sizeof (s));
        }
}

#if defined(KORVANE_SIMPLE_AVX2)
// smoothBandsGuarded's steps without the reset, all eight channels in two registers whose chains
// run side by side: false, the states untouched, when some state was not finite (the caller
// runs the guarded steps).
__attribute__ ((target ("avx2"))) bool smoothBandsWide (double* state, const double (*wanted)[8], double (*smoothed)[8], int count,
    const double* attackCoef, const double* releaseCoef) noexcept
{
    const auto a0 = _mm256_setr_pd (attackCoef[0], attackCoef[0], attackCoef[1], attackCoef[1]);
    const auto a1 = _mm256_setr_pd (attackCoef[2], attackCoef[2], attackCoef[3], attackCoef[3]);
    const auto r0 = _mm256_setr_pd (releaseCoef[0], releaseCoef[0], releaseCoef[1], releaseCoef[1]);
    const auto r1 = _mm256_setr_pd (releaseCoef[2], releaseCoef[2], releaseCoef[3], releaseCoef[3]);
    const auto one = _mm256_set1_pd (1.0);
    const auto keepA0 = _mm256_sub_pd (one, a0), keepA1 = _mm256_sub_pd (one, a1);
    const auto keepR0 = _mm256_sub_pd (one, r0), keepR1 = _mm256_sub_pd (one, r1);
    const auto magnitudeBits = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffll));
    const auto largest = _mm256_set1_pd (std::numeric_limits<double>::max());
    auto s0 = _mm256_loadu_pd (state), s1 = _mm256_loadu_pd (state + 4);
    auto finite = _mm256_castsi256_pd (_mm256_set1_epi32 (-1));
    for (int i = 0; i < count; ++i)
    {
        const auto w0 = _mm256_loadu_pd (wanted[i]), w1 = _mm256_loadu_pd (wanted[i] + 4);
        const auto releasing0 = _mm256_cmp_pd (s0, w0, _CMP_LT_OQ), releasing1 = _mm256_cmp_pd (s1, w1, _CMP_LT_OQ);
        s0 = _mm256_blendv_pd (_mm256_add_pd (_mm256_mul_pd (keepA0, w0), _mm256_mul_pd (a0, s0)),
            _mm256_add_pd (_mm256_mul_pd (keepR0, w0), _mm256_mul_pd (r0, s0)), releasing0);
        s1 = _mm256_blendv_pd (_mm256_add_pd (_mm256_mul_pd (keepA1, w1), _mm256_mul_pd (a1, s1)),
            _mm256_add_pd (_mm256_mul_pd (keepR1, w1), _mm256_mul_pd (r1, s1)), releasing1);
        finite = _mm256_and_pd (finite, _mm256_and_pd (_mm256_cmp_pd (_mm256_and_pd (s0, magnitudeBits), largest, _CMP_LE_OQ),
                                            _mm256_cmp_pd (_mm256_and_pd (s1, magnitudeBits), largest, _CMP_LE_OQ)));
        _mm256_storeu_pd (smoothed[i], s0);
        _mm256_storeu_pd (smoothed[i] + 4, s1);
    }
    if (_mm256_movemask_pd (finite) != 15)
        return false;
    _mm256_storeu_pd (state, s0);
    _mm256_storeu_pd (state + 4, s1);
    return true;
}

// The smoother over a block that wants no reduction anywhere (every wanted +0). A step is then
// (+0) + c·s, c the release coefficient for s < 0 and the attack one otherwise (0 stays 0, a
// state above 0 stays there), so each channel keeps its c for the block and the chain from frame
// to frame is one product; the +0 added off the chain turns a product of -0 into the step's +0.
// False, the states untouched, for a state that is not finite or a coefficient outside [0, 1]
// (the caller takes the full steps).
__attribute__ ((target ("avx2"))) bool decayBandsWide (double* state, double (*smoothed)[8], int count, const double* attackCoef,
    const double* releaseCoef) noexcept
{
    for (int b = 0; b < 4; ++b)
        if (! (attackCoef[b] >= 0.0 && attackCoef[b] <= 1.0 && releaseCoef[b] >= 0.0 && releaseCoef[b] <= 1.0))
            return false;
    const auto magnitudeBits = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffll));
    const auto largest = _mm256_set1_pd (std::numeric_limits<double>::max());
    auto s0 = _mm256_loadu_pd (state), s1 = _mm256_loadu_pd (state + 4);
    const auto finite = _mm256_and_pd (_mm256_cmp_pd (_mm256_and_pd (s0, magnitudeBits), largest, _CMP_LE_OQ),
        _mm256_cmp_pd (_mm256_and_pd (s1, magnitudeBits), largest, _CMP_LE_OQ));
    if (_mm256_movemask_pd (finite) != 15)
        return false;
    const auto zero = _mm256_setzero_pd();
    const auto c0 = _mm256_blendv_pd (_mm256_setr_pd (attackCoef[0], attackCoef[0], attackCoef[1], attackCoef[1]),
        _mm256_setr_pd (releaseCoef[0], releaseCoef[0], releaseCoef[1], releaseCoef[1]), _mm256_cmp_pd (s0, zero, _CMP_LT_OQ));
    const auto c1 = _mm256_blendv_pd (_mm256_setr_pd (attackCoef[2], attackCoef[2], attackCoef[3], attackCoef[3]),
        _mm256_setr_pd (releaseCoef[2], releaseCoef[2], releaseCoef[3], releaseCoef[3]), _mm256_cmp_pd (s1, zero, _CMP_LT_OQ));
    for (int i = 0; i < count; ++i)
    {
        s0 = _mm256_mul_pd (c0, s0);
        s1 = _mm256_mul_pd (c1, s1);
        _mm256_storeu_pd (smoothed[i], _mm256_add_pd (zero, s0));
        _mm256_storeu_pd (smoothed[i] + 4, _mm256_add_pd (zero, s1));
    }
    _mm256_storeu_pd (state, _mm256_add_pd (zero, s0));
    _mm256_storeu_pd (state + 4, _mm256_add_pd (zero, s1));
    return true;
}

// The smoother over a block some of whose frames want a reduction: each run of frames that want
// none (under[i] 0xff, every wanted +0) by decayBandsWide's products, the others by
// smoothBandsWide's steps. False, the states untouched, where either declines (the caller runs
// the guarded steps over the block).
__attribute__ ((target ("avx2"))) bool smoothBandRunsWide (double* state, const double (*wanted)[8], double (*smoothed)[8], int count,
    const double* attackCoef, const double* releaseCoef, const uint8_t* under) noexcept
{
    double start[8];
    std::memcpy (start, state, sizeof (start));
    for (int i = 0; i < count;)
    {
        const auto resting = under[i] == 0xff;
        auto end = i + 1;
        while (end < count && (under[end] == 0xff) == resting)
            ++end;
        if (! (resting ? decayBandsWide (state, smoothed + i, end - i, attackCoef, releaseCoef)
                       : smoothBandsWide (state, wanted + i, smoothed + i, end - i, attackCoef, releaseCoef)))
        {
            std::memcpy (state, start, sizeof (start));
            return false;
        }
        i = end;
    }
    return true;
}

// processBands' test of which channels lie under their band's bound, eight channels in one
// register (the same products and maxima lane by lane): under[i] bit k for channel k of frame i.
// Returns the bits every frame has.
__attribute__ ((target ("avx2"))) int underBoundsWide (const float (*peaks)[8], const float (*thresholds)[4], int count,
    const float quietBelow[4], float underFactor, uint8_t* under) noexcept
{
    const auto quiet = _mm256_setr_ps (quietBelow[0], quietBelow[0], quietBelow[1], quietBelow[1], quietBelow[2], quietBelow[2],
        quietBelow[3], quietBelow[3]);
    const auto pairs = _mm256_setr_epi32 (0, 0, 1, 1, 2, 2, 3, 3);
    const auto magnitudeBits = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const auto factor = _mm_set1_ps (underFactor);
    auto all = 0xff;
    for (int i = 0; i < count; ++i)
    {
        const auto bounds = _mm256_castps128_ps256 (_mm_mul_ps (_mm_loadu_ps (thresholds[i]), factor));
        // The larger of the two bounds (a NaN bound gives way to the quiet one).
        const auto bound = _mm256_max_ps (_mm256_permutevar8x32_ps (bounds, pairs), quiet);
        const auto bits = _mm256_movemask_ps (_mm256_cmp_ps (_mm256_and_ps (_mm256_loadu_ps (peaks[i]), magnitudeBits), bound, _CMP_LT_OS));
        under[i] = (uint8_t) bits;
        all &= bits;
    }
    return all;
}

// The gains of a band, two frames at a time (both sides of frames i and i + 1 in one register):
// four reductions that all lie under 2.5e-7 dB in magnitude have gains of exactly 1 (as
// reductionGain gives them), so a band that is not reducing costs a comparison; the others by
// gainsOfFour's steps, an undecided lane from reductionGain after the loop (with no call in it,
// the loop keeps its constants in registers).
// Where x moves by at most 2^-9 from the last frame of the pair before (a release), e^x is that
// frame's y times e^d, d the difference, by its series to d^4: each such step adds under 4.8e-16
// to y's relative error (the series 2.4e-16, its sum and the product a rounding each), so after
// the 64 steps a block has at most it stays under 6.6e-12 with the rounded x: under 59,500 ulps,
// inside the 65,536 by which a lane counts as near a boundary (see gainsOfTwo). A step that would
// leave that bound, or a lane outside, takes the full form again.
// A band in `idle` (bit b) stays under that bound for the whole block: its gains are 1 without a
// look at its reductions.
__attribute__ ((target ("avx2"))) void bandGainsWide (const double (*smoothed)[8], float (*gains)[8], int count, int idle) noexcept
{
    const auto magnitudeBits = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffll));
    const auto tiny = _mm256_set1_pd (2.5e-7);
    // The idle bands' gains: every gain of the block set to 1 with one store a frame (the other
    // bands' gains are written over them below; a masked store costs more on some processors).
    if (idle != 0)
    {
        const auto ones = _mm256_set1_ps (1.0f);
        for (int i = 0; i < count; ++i)
            _mm256_storeu_ps (gains[i], ones);
    }
    // The pairs with an undecided lane: the frame, the band's first channel and the lanes.
    struct Open
    {
        int frame, channel, lanes;
    };
    Open open[4 * (SimpleLimiterBlock::maxBandFrames / 2 + 1)];
    auto opened = 0;
    const auto toExponent = _mm256_set1_pd (0.11512925464970228420);
    const auto largestStep = _mm256_set1_pd (0x1p-9);
    const auto lowest = _mm256_set1_pd (-69.0);
    const auto zero = _mm256_setzero_pd(), one = _mm256_set1_pd (1.0);
    const auto half = _mm256_set1_pd (0.5), sixth = _mm256_set1_pd (1.0 / 6.0), twentyFourth = _mm256_set1_pd (1.0 / 24.0);
    for (int k = 0; k < 8; k += 2)
    {
        if ((idle >> (k / 2) & 1) != 0)
            continue;
        auto chained = false;
        auto lastX = zero, lastY = zero;
        for (int i = 0; i < count; i += 2)
        {
            const auto next = i + 1 < count ? i + 1 : i;
            const auto s = _mm256_set_m128d (_mm_loadu_pd (smoothed[next] + k), _mm_loadu_pd (smoothed[i] + k));
            __m128 g;
            if (_mm256_movemask_pd (_mm256_cmp_pd (_mm256_and_pd (s, magnitudeBits), tiny, _CMP_LT_OQ)) == 15)
            {
                g = _mm_set1_ps (1.0f);
                chained = false;
            }
            else
            {
                const auto x = _mm256_mul_pd (s, toExponent);
                auto outside = zero, y = zero;
                if (chained)
                {
                    const auto d = _mm256_sub_pd (x, lastX);
                    const auto fits = _mm256_and_pd (_mm256_cmp_pd (_mm256_and_pd (d, magnitudeBits), largestStep, _CMP_LE_OQ),
                        _mm256_and_pd (_mm256_cmp_pd (x, lowest, _CMP_GE_OQ), _mm256_cmp_pd (x, zero, _CMP_LE_OQ)));
                    chained = _mm256_movemask_pd (fits) == 15;
                    if (chained)
                    {
                        const auto series = _mm256_add_pd (sixth, _mm256_mul_pd (d, twentyFourth));
                        const auto e = _mm256_add_pd (one,
                            _mm256_mul_pd (d, _mm256_add_pd (one, _mm256_mul_pd (d, _mm256_add_pd (half, _mm256_mul_pd (d, series))))));
                        y = _mm256_mul_pd (lastY, e);
                    }
                }
                if (! chained)
                {
                    y = exponentialsOfFour (x, outside);
                    chained = _mm256_movemask_pd (outside) == 0;
                }
                lastX = _mm256_permute4x64_pd (x, 0xee);
                lastY = _mm256_permute4x64_pd (y, 0xee);
                int undecided;
                g = floatsOfFour (y, outside, undecided);
                if (undecided != 0)
                    open[opened++] = { i, k, undecided };
            }
            _mm_storel_pi (reinterpret_cast<__m64*> (gains[i] + k), g);
            _mm_storeh_pi (reinterpret_cast<__m64*> (gains[next] + k), g);
        }
    }
    for (int n = 0; n < opened; ++n)
    {
        const auto [i, k, undecided] = open[n];
        const auto next = i + 1 < count ? i + 1 : i;
        for (int lane = 0; lane < 4; ++lane)
            if ((undecided >> (2 * lane) & 1) != 0)
            {
                const auto frame = lane < 2 ? i : next;
                gains[frame][k + (lane & 1)] = SimpleLimiter::reductionGain (smoothed[frame][k + (lane & 1)]);
            }
    }
}

#endif
} // namespace

void SimpleLimiterBlock::processBands (float (*gains)[8], const float (*peaks)[8], const float (*thresholds)[4], int count,
    const float quietBelow[4], float kneeWidthDb, float link, const StageTimings& timings, bool scaledTimes,
    SimpleLimiter::DetectorState& st, double fs) noexcept
{
    if (count < 1 || count > maxBandFrames)
        return;
    settleDetector (st, timings, scaledTimes, fs);

    // The wanted reductions. A quiet band's curve gives y = x, so x - x = +0; so does that of a
    // band whose two levels lie under its threshold by more than half the knee: without their
    // logarithms, by a bound on the gains with a margin of 2^-16 (1.3e-4 dB) that covers the
    // rounding of both logarithms (under 2e-5 dB) and of the bound. Only the other bands take
    // the logarithms, the threshold's only where it changed since the band's last one.
    alignas (32) double wanted[maxBandFrames][8];
    alignas (32) double smoothed[maxBandFrames][8];
    const auto k = (double) kneeWidthDb;
    const auto underKnee = std::pow (10.0, -std::abs (k) / 40.0) * (1.0 - std::ldexp (1.0, -16));
    // (A knee so wide that the floor of a level's logarithm could lie inside it takes no bound.)
    const auto underFactor = std::abs (k) <= 400.0 && underKnee > 0.0 && underKnee < 1.0 ? (float) underKnee : 0.0f;
    double lastThresholdDb[4] {};
    uint32_t lastThresholdBits[4];
    bool thresholdKnown[4] = {};
    // The bands that wanted a reduction somewhere in the block.
    auto reducing = 0;
    const auto wantedOfBand = [&] (int i, size_t b) noexcept
    {
        reducing |= 1 << b;
        const auto threshold = thresholds[i][b];
        uint32_t bits;
        std::memcpy (&bits, &threshold, sizeof (bits));
        if (! thresholdKnown[b] || bits != lastThresholdBits[b])
        {
            thresholdKnown[b] = true;
            lastThresholdBits[b] = bits;
            lastThresholdDb[b] = (double) GainMath::gainToDb (threshold);
        }
        const auto t = lastThresholdDb[b];
        wanted[i][2 * b] = SimpleLimiter::staticCurveReduction (st.levelMemo[2 * b].get (peaks[i][2 * b]), t, k);
        wanted[i][2 * b + 1] = SimpleLimiter::staticCurveReduction (st.levelMemo[2 * b + 1].get (peaks[i][2 * b + 1]), t, k);
    };
    // (With the wider vectors, which channels lie under their bounds first: a block where all do
    // needs no wanted reductions, its smoother being a product a frame.)
    [[maybe_unused]] auto wantedFilled = true;
#if defined(KORVANE_SIMPLE_AVX2)
    alignas (32) uint8_t under[maxBandFrames];
    if (wideVectors)
    {
        if (underBoundsWide (peaks, thresholds, count, quietBelow, underFactor, under) == 0xff)
            wantedFilled = false;
        else
            for (int i = 0; i < count; ++i)
            {
                _mm_store_pd (wanted[i], _mm_setzero_pd());
                _mm_store_pd (wanted[i] + 2, _mm_setzero_pd());
                _mm_store_pd (wanted[i] + 4, _mm_setzero_pd());
                _mm_store_pd (wanted[i] + 6, _mm_setzero_pd());
                if (under[i] == 0xff)
                    continue;
                for (size_t b = 0; b < 4; ++b)
                    if ((under[i] >> (2 * b) & 3) != 3)
                        wantedOfBand (i, b);
            }
    }
    else
#endif
#if defined(__SSE2__)
    {
        const auto quietLow = _mm_setr_ps (quietBelow[0], quietBelow[0], quietBelow[1], quietBelow[1]);
        const auto quietHigh = _mm_setr_ps (quietBelow[2], quietBelow[2], quietBelow[3], quietBelow[3]);
        const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const auto factor = _mm_set1_ps (underFactor);
        for (int i = 0; i < count; ++i)
        {
            const auto bounds = _mm_mul_ps (_mm_loadu_ps (thresholds[i]), factor);
            // The larger of the two bounds (a NaN bound gives way to the quiet one).
            const auto low = _mm_max_ps (_mm_unpacklo_ps (bounds, bounds), quietLow);
            const auto high = _mm_max_ps (_mm_unpackhi_ps (bounds, bounds), quietHigh);
            const auto under = _mm_movemask_ps (_mm_cmplt_ps (_mm_and_ps (_mm_loadu_ps (peaks[i]), magnitudeBits), low))
                               | _mm_movemask_ps (_mm_cmplt_ps (_mm_and_ps (_mm_loadu_ps (peaks[i] + 4), magnitudeBits), high)) << 4;
            _mm_store_pd (wanted[i], _mm_setzero_pd());
            _mm_store_pd (wanted[i] + 2, _mm_setzero_pd());
            _mm_store_pd (wanted[i] + 4, _mm_setzero_pd());
            _mm_store_pd (wanted[i] + 6, _mm_setzero_pd());
            if (under == 0xff)
                continue;
            for (size_t b = 0; b < 4; ++b)
                if ((under >> (2 * b) & 3) != 3)
                    wantedOfBand (i, b);
        }
    }
#else
    for (int i = 0; i < count; ++i)
        for (size_t b = 0; b < 4; ++b)
        {
            const auto below = std::max (thresholds[i][b] * underFactor, quietBelow[b]);
            if (std::abs (peaks[i][2 * b]) < below && std::abs (peaks[i][2 * b + 1]) < below)
            {
                wanted[i][2 * b] = 0.0;
                wanted[i][2 * b + 1] = 0.0;
            }
            else
                wantedOfBand (i, b);
        }
#endif

    // A band that wants no reduction in the block and starts it under 2.5e-7 dB stays there: each
    // step takes the state times a coefficient of at most 1 (plus a wanted +0).
    auto* state = st.reductionDb.data();
    auto idle = 0;
    for (int b = 0; b < 4; ++b)
        if ((reducing >> b & 1) == 0 && std::abs (state[2 * b]) < 2.5e-7 && std::abs (state[2 * b + 1]) < 2.5e-7)
            idle |= 1 << b;

    // The smoother (the guarded steps where some state was not finite), then the gains.
#if defined(KORVANE_SIMPLE_AVX2)
    if (! wantedFilled && ! decayBandsWide (state, smoothed, count, st.attackCoef.data(), st.releaseCoef.data()))
    {
        std::memset (wanted, 0, sizeof (wanted[0]) * (size_t) count);
        wantedFilled = true;
    }
    if (wantedFilled
        && ! (wideVectors && smoothBandRunsWide (state, wanted, smoothed, count, st.attackCoef.data(), st.releaseCoef.data(), under)))
#endif
        smoothBandsGuarded (state, wanted, smoothed, count, st.attackCoef.data(), st.releaseCoef.data());

#if defined(KORVANE_SIMPLE_AVX2)
    if (wideVectors)
        bandGainsWide (smoothed, gains, count, idle);
    else
#endif
        for (int i = 0; i < count; ++i)
        {
#if defined(__SSE2__)
            const auto undecided = gainsOfEight (smoothed[i], gains[i]);
            if (undecided != 0)
                for (int c = 0; c < 8; ++c)
                    if ((undecided >> c & 1) != 0)
                        gains[i][c] = SimpleLimiter::reductionGain (smoothed[i][c]);
#else
            for (int c = 0; c < 8; ++c)
                gains[i][c] = SimpleLimiter::reductionGain (smoothed[i][c]);
#endif
        }

    if (link > 0.0f)
        for (int i = 0; i < count; ++i)
            for (int b = 0; b < 4; ++b)
                linkGains (gains[i][2 * b], gains[i][2 * b + 1], link);
}
