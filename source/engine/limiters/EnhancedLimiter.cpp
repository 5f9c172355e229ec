#include "engine/limiters/EnhancedLimiter.h"
#include "core/ProcessorFeatures.h"
#include "engine/limiters/EnhancedLimiterBlock.h"
#include "engine/limiters/BandFrames.h"

#include "engine/limiters/DetectorRingOps.h"
#include "engine/limiters/InterleavedGains.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
    #include <immintrin.h>
#endif

// Vectorising the short per-channel loops here makes the compiler hand values between steps
// through memory in mixed widths, and such stores do not forward to the loads that follow:
// measured on the build machine, the full-band pass ran about 40 % slower with it.
#if defined(__GNUC__) && ! defined(__clang__)
    #pragma GCC optimize("no-tree-vectorize")
#endif

namespace
{
constexpr int warmupFrames = 16;

forcedinline SlidingMaxFilter* channelFilter (SlidingMaxFilterPool& pool, SlidingMaxFilter* first, const void* owner, int k) noexcept
{
    return first != nullptr ? first + k : pool.findFilter (owner, k);
}

/** The ring position every channel shares, or -1 when they differ or it lies outside
    [0, length). The passes move all channels together, so they share it unless state was
    damaged; the shared position lets the bookkeeping run once per call. */
template <int N>
forcedinline int sharedPosition (const std::array<int, 8>& positions, int length) noexcept
{
    int differs = 0;
    for (int k = 1; k < N; ++k)
        differs |= positions[(size_t) k] ^ positions[0];
    const auto p = positions[0];
    return (differs == 0 && p >= 0 && p < length) ? p : -1;
}

/** The window of some channels' filters changed after this sample was written at wp: the
    shared step writes it at the same place again and refills each from the ring. Rare, so
    kept out of the per-sample path. */
template <int N>
[[gnu::noinline]] void refillDetectors (LimiterEngine::DetectorRing& ring, SlidingMaxFilter* first, unsigned channels, int wp,
    const float (&a)[N], float (&m)[N], int lookahead) noexcept
{
    for (int k = 0; k < N; ++k)
    {
        if ((channels & (1u << k)) == 0)
            continue;
        ring.writePos[(size_t) k] = wp;
        m[k] = DetectorRingOps::writeAndWindowMax (ring, first + k, k, a[k], lookahead);
    }
}

/** Detector ring step of every channel: the read position L behind the write position is
    recorded before the write; when `write` is set, |x| is written and m gets the lookahead
    maximum. */
template <int N>
forcedinline void detectorRingStep (const EnhancedLimiter::Pass& p, const EnhancedLimiter::Settings& s, const float (&a)[N],
    bool write, float (&m)[N]) noexcept
{
    auto& ring = p.ring;
    const auto w = DetectorRingOps::ringLength (ring);
    const auto channels = w < 1 ? 0 : std::min (N, ring.buffer.getNumChannels());
    if (channels < 1)
        return;

    const auto window = std::max (1, std::min (w, s.lookahead));
    auto* first = write ? p.state.detectorFilters.first (p.pool, ring.owner(), channels) : nullptr;

    if (channels == N)
    {
        const auto wp = sharedPosition<N> (ring.writePos, w);
        if (wp >= 0 && (first != nullptr || ! write))
        {
            const auto i = wp - DetectorRingOps::clampLookahead (s.lookahead, w);
            const auto j = (i < 0 ? i + w : i) + 1;
            const auto readPos = j == w ? 0 : j;
            for (int k = 0; k < N; ++k)
                ring.readPos[(size_t) k] = readPos;
            if (! write)
                return;

            auto* const* data = ring.buffer.getArrayOfWritePointers();
            for (int k = 0; k < N; ++k)
                data[k][wp] = a[k];
            const auto next = wp + 1 == w ? 0 : wp + 1;
            for (int k = 0; k < N; ++k)
                ring.writePos[(size_t) k] = next;
            unsigned refill = 0;
            for (int k = 0; k < N; ++k)
            {
                auto& filter = first[k];
                if (filter.getWindow() == window && filter.getMaxLength() >= window)
                    m[k] = filter.process (a[k]);
                else
                    refill |= 1u << k;
            }
            if (refill != 0)
                refillDetectors (ring, first, refill, wp, a, m, s.lookahead);
            return;
        }
    }

    // Channel by channel, as the shared detector steps do it.
    for (int k = 0; k < channels; ++k)
    {
        DetectorRingOps::delayedIndex (ring, k, s.lookahead);
        if (write)
            m[k] = DetectorRingOps::writeAndWindowMax (ring, channelFilter (p.pool, first, ring.owner(), k), k, a[k], s.lookahead);
    }
}

/** Hold-maximum window of the channels in `channels` whose filter is missing or has another
    window: the filter takes the window (clearing its history), or without a filter able to
    hold it the ring is scanned. Rare, so kept out of the per-sample path. */
template <int N>
[[gnu::noinline]] void holdMaximaSlow (SlidingMaxFilterPool& pool, SlidingMaxFilter* first, const void* owner, float* const* data,
    unsigned channels, int n, const float (&a)[N], float (&m)[N]) noexcept
{
    for (int k = 0; k < N; ++k)
    {
        if ((channels & (1u << k)) == 0)
            continue;
        auto* filter = channelFilter (pool, first, owner, k);
        if (filter != nullptr && filter->getMaxLength() >= n)
        {
            if (filter->getWindow() != n)
                filter->setLength (n);
            m[k] = filter->process (a[k]);
        }
        else
        {
            const auto* d = data[k];
            m[k] = 0.0f;
            for (int j = 0; j < n; ++j)
                m[k] = std::max (m[k], std::isnan (d[j]) ? 0.0f : std::abs (d[j]));
        }
    }
}

/** Hold maximum of every channel: the window maximum of the last values, each new peak held
    for holdSamples. Replaces a[k] for the channels the hold ring has. */
template <int N>
[[gnu::noinline]] void holdStep (const EnhancedLimiter::Pass& p, const EnhancedLimiter::Settings& s, float (&a)[N]) noexcept
{
    auto& holdRing = p.rings.holdMax;
    const auto channels = (s.maxLength > 0 && holdRing.getNumSamples() > 0) ? std::min (N, holdRing.getNumChannels()) : 0;
    if (channels < 1)
        return;

    auto& st = p.state;
    const auto n = std::min (holdRing.getNumSamples(), s.maxLength);
    auto* first = st.holdFilters.first (p.pool, &holdRing, channels);
    auto* const* data = holdRing.getArrayOfWritePointers();

    // All channels move together: one write position.
    auto pos = st.holdPos;
    if (pos < 0 || pos >= n)
        pos = 0;
    st.holdPos = pos + 1 == n ? 0 : pos + 1;

    float m[N];
    unsigned slow = first == nullptr ? (1u << channels) - 1 : 0;
    for (int k = 0; k < channels; ++k)
    {
        data[k][pos] = a[k];
        if (first != nullptr && first[k].getWindow() == n && first[k].getMaxLength() >= n)
            m[k] = first[k].process (a[k]);
        else
            slow |= 1u << k;
    }
    if (slow != 0)
        holdMaximaSlow (p.pool, first, &holdRing, data, slow, n, a, m);

    // A new peak restarts the hold; otherwise the count runs down and the held value
    // follows the window maximum once it is below 1.
    for (int k = 0; k < channels; ++k)
    {
        const auto rising = m[k] > st.heldPeak[(size_t) k];
        const auto count = rising ? s.holdSamples : st.holdCount[(size_t) k] - 1;
        st.holdCount[(size_t) k] = count;
        if (rising || count < 1)
            st.heldPeak[(size_t) k] = m[k];
        a[k] = st.heldPeak[(size_t) k];
    }
}

/** Running average of every channel: a level below the recent average is pulled toward it.
    The sum of the window runs on, in double precision. */
template <int N>
forcedinline void averageStep (const EnhancedLimiter::Pass& p, const EnhancedLimiter::Settings& s, float (&levels)[N]) noexcept
{
    auto& averageRing = p.rings.runningAverage;
    const auto channels = (s.averageSize > 0 && averageRing.getNumSamples() > 0) ? std::min (N, averageRing.getNumChannels()) : 0;
    if (channels < 1)
        return;

    auto& st = p.state;
    const auto n = std::min (averageRing.getNumSamples(), s.averageSize);
    const auto weight = std::clamp (s.averageWeight, 0.0f, 1.0f);
    const auto keep = 1.0f - weight;
    auto* const* data = averageRing.getArrayOfWritePointers();

    // All channels move together: one position.
    auto pos = st.averagePos;
    if (pos < 0 || pos >= n)
        pos = 0;
    st.averagePos = pos + 1 == n ? 0 : pos + 1;

    for (int k = 0; k < channels; ++k)
    {
        auto* d = data[k];
        const auto sum = st.runningSum[(size_t) k] - d[pos] + levels[k];
        st.runningSum[(size_t) k] = sum;
        d[pos] = levels[k];
        levels[k] = std::max (levels[k], keep * levels[k] + weight * (float) (sum / n));
    }
}

/** Plain mode in the usual state (every channel in the detector and average rings, the
    detector ring positions shared and in range, the filters found): each channel's write,
    lookahead maximum, level and running average in one pass, so its values stay in
    registers. Returns false, having changed nothing, when the state is not the usual one. */
template <int N>
forcedinline bool plainLevels (const EnhancedLimiter::Pass& p, const EnhancedLimiter::Settings& s, const float* x,
    const float* threshold, float (&levels)[N]) noexcept
{
    auto& ring = p.ring;
    const auto w = DetectorRingOps::ringLength (ring);
    if (w < 1 || ring.buffer.getNumChannels() < N)
        return false;
    const auto wp = sharedPosition<N> (ring.writePos, w);
    auto* first = wp >= 0 ? p.state.detectorFilters.first (p.pool, ring.owner(), N) : nullptr;
    if (first == nullptr)
        return false;

    auto& averageRing = p.rings.runningAverage;
    const auto averaging = s.averageSize > 0 && averageRing.getNumSamples() > 0;
    if (averaging && averageRing.getNumChannels() < N)
        return false;

    // Read positions are recorded before the write.
    const auto i = wp - DetectorRingOps::clampLookahead (s.lookahead, w);
    const auto j = (i < 0 ? i + w : i) + 1;
    const auto readPos = j == w ? 0 : j;
    const auto next = wp + 1 == w ? 0 : wp + 1;
    for (int k = 0; k < N; ++k)
    {
        ring.readPos[(size_t) k] = readPos;
        ring.writePos[(size_t) k] = next;
    }

    const auto window = std::max (1, std::min (w, s.lookahead));
    auto* const* data = ring.buffer.getArrayOfWritePointers();
    float a[N], m[N];
    unsigned refill = 0;
    for (int k = 0; k < N; ++k)
    {
        a[k] = std::abs (x[k]);
        data[k][wp] = a[k];
        if (first[k].getWindow() != window || first[k].getMaxLength() < window)
            refill |= 1u << k;
    }
    if (refill != 0)
        refillDetectors (ring, first, refill, wp, a, m, s.lookahead);

    auto& st = p.state;
    const auto n = averaging ? std::min (averageRing.getNumSamples(), s.averageSize) : 1;
    const auto weight = std::clamp (s.averageWeight, 0.0f, 1.0f);
    const auto keep = 1.0f - weight;
    auto pos = st.averagePos;
    if (pos < 0 || pos >= n)
        pos = 0;
    auto* const* averageData = averaging ? averageRing.getArrayOfWritePointers() : nullptr;

    for (int k = 0; k < N; ++k)
    {
        const auto peak = (refill & (1u << k)) != 0 ? m[k] : first[k].process (a[k]);
        auto level = peak / threshold[k];
        if (averaging)
        {
            auto* d = averageData[k];
            const auto sum = st.runningSum[(size_t) k] - d[pos] + level;
            st.runningSum[(size_t) k] = sum;
            d[pos] = level;
            level = std::max (level, keep * level + weight * (float) (sum / n));
        }
        levels[k] = level;
    }
    if (averaging)
        st.averagePos = pos + 1 == n ? 0 : pos + 1;
    return true;
}

/** Detector level of every channel (lookahead maximum in plain mode, hold maximum in hold
    mode, over the channel's threshold), then the running average. Channel state is
    independent, so each step runs over all channels before the next. */
template <int N>
forcedinline void detectLevels (const EnhancedLimiter::Pass& p, const EnhancedLimiter::Settings& s, const float* x,
    const float* threshold, bool writeInHoldMode, float (&levels)[N]) noexcept
{
    const auto hold = s.holdMode || p.warmupCount < warmupFrames;
    if (! hold && plainLevels (p, s, x, threshold, levels))
        return;

    float a[N], m[N];
    for (int k = 0; k < N; ++k)
        m[k] = a[k] = std::abs (x[k]);

    detectorRingStep (p, s, a, ! hold || writeInHoldMode, m);

    // A channel a step does not reach keeps its magnitude.
    if (hold)
        holdStep (p, s, a);
    const auto& level = hold ? a : m;
    for (int k = 0; k < N; ++k)
        levels[k] = level[k] / threshold[k];

    averageStep (p, s, levels);
}

/** Rise-time coefficient e^(-ln 9 / n), n = fs·ms/1000; 0 for a time of 0 or less. */
float riseCoefficient (CoefficientCache& cache, float ms, double fs) noexcept
{
    float c = 0.0f;
    cache.get (ms, fs, (float) std::log (9.0), c);
    return c;
}

void updateRiseTimes (EnhancedLimiter::State::RiseTimes& t, float attackMs, float releaseMs, double fs) noexcept
{
    t.attackMs = attackMs;
    t.releaseMs = releaseMs;
    t.sampleRate = fs;
    t.attack = riseCoefficient (t.attackCache, attackMs, fs);
    t.release = riseCoefficient (t.releaseCache, releaseMs, fs);
}

/** The attack and release coefficients of a pair of times. */
forcedinline void riseCoefficients (EnhancedLimiter::State::RiseTimes& t, float attackMs, float releaseMs, double fs,
    float& attack, float& release) noexcept
{
    if (attackMs != t.attackMs || releaseMs != t.releaseMs || fs != t.sampleRate)
        updateRiseTimes (t, attackMs, releaseMs, fs);
    attack = t.attack;
    release = t.release;
}

/** One envelope step and its gain. A NaN envelope would pass gain 1 until the next reset,
    so it starts again from silence. */
forcedinline float envelopeGain (float& envelope, float level, float attack, float release) noexcept
{
    const auto c = envelope < level ? attack : release;
    const auto next = (1.0f - c) * level + c * envelope;
    const auto finite = std::isfinite (next);
    envelope = finite ? next : 0.0f;
    return (finite && next > 1.0f) ? 1.0f / next : 1.0f;
}

/** out[i] = gain · in[i], and |out[i]| into the ring from `at` on, wrapping at its end. */
void scaledMagnitudesToRing (const float* in, float gain, float* out, float* ring, int at, int length, int count) noexcept
{
    auto i = 0;
#if defined(__SSE2__)
    const auto g = _mm_set1_ps (gain);
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (out + i, _mm_mul_ps (g, _mm_loadu_ps (in + i)));
#endif
    for (; i < count; ++i)
        out[i] = gain * in[i];

    for (int done = 0; done < count;)
    {
        const auto run = std::min (count - done, length - at);
        auto j = 0;
#if defined(__SSE2__)
        const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        for (; j + 4 <= run; j += 4)
            _mm_storeu_ps (ring + at + j, _mm_and_ps (magnitudeBits, _mm_loadu_ps (out + done + j)));
#endif
        for (; j < run; ++j)
            ring[at + j] = std::abs (out[done + j]);
        done += run;
        at = at + run == length ? 0 : at + run;
    }
}

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
    #define KORVANE_ENHANCED_AVX2 1

// Whether this processor runs AVX2: the band frames' eight lanes in one register instead of two.
const bool bandsHaveAvx2 = processorRunsAvx2();
bool bandsWideVectors = bandsHaveAvx2;
// Whether it runs AVX-512's masked forms: the full-band envelope's choice merges into its sum,
// and the band window maxima take their last few values in one masked group.
const bool fullBandHasMasks = processorRunsAvx512Vl();
bool fullBandMasked = fullBandHasMasks;
#endif

#if defined(__SSE2__)
/** The constants of raisedPair, set up once per run. */
struct LevelRaise
{
    __m128d length;
    __m128 weight, keep, amount, rest;
};

/** sumsAndEnvelopes's level step for frames i and i + 1 (their pairs in `level`, the pairs the
    average ring gives up at `out`): the average pull and the link, as the per-frame pass forms
    them. Shared by both envelope forms; inlined, it takes each caller's target and flags. */
template <bool averaging, bool linked>
inline __attribute__ ((always_inline)) __m128 raisedPair (__m128 level, const float* out, bool second, __m128d& sum,
    const LevelRaise& c) noexcept
{
    if constexpr (averaging)
    {
        // (sum − oldest) + newest in double, frame by frame; the average of each, the level
        // pulled toward it when that raises it (std::max (l, pulled) as pulled > l ? pulled : l).
        const auto oldest = _mm_load_ps (out);
        sum = _mm_add_pd (_mm_sub_pd (sum, _mm_cvtps_pd (oldest)), _mm_cvtps_pd (level));
        const auto first = _mm_cvtpd_ps (_mm_div_pd (sum, c.length));
        auto average = first;
        if (second)
        {
            sum = _mm_add_pd (_mm_sub_pd (sum, _mm_cvtps_pd (_mm_movehl_ps (oldest, oldest))),
                _mm_cvtps_pd (_mm_movehl_ps (level, level)));
            average = _mm_movelh_ps (first, _mm_cvtpd_ps (_mm_div_pd (sum, c.length)));
        }
        const auto pulled = _mm_add_ps (_mm_mul_ps (c.keep, level), _mm_mul_ps (c.weight, average));
        level = _mm_max_ps (pulled, level);
    }
    if constexpr (linked)
    {
        // m = std::max (std::max (l, 0), r) of each frame (std::max (x, y) as y > x ? y : x),
        // then each side moved toward it.
        const auto nonNegative = _mm_max_ps (_mm_setzero_ps(), level);
        auto m = _mm_max_ps (_mm_shuffle_ps (level, level, _MM_SHUFFLE (2, 3, 0, 1)), nonNegative);
        m = _mm_shuffle_ps (m, m, _MM_SHUFFLE (2, 2, 0, 0));
        level = _mm_add_ps (_mm_mul_ps (level, c.rest), _mm_mul_ps (m, c.amount));
    }
    return level;
}

/** The frame-to-frame part of plainFrames over interleaved level pairs (and, when averaging,
    the pairs the average ring gives up): the running sums and the envelopes advance in one
    loop, two frames to an iteration, so their two chains overlap instead of running one after
    the other. Each lane takes the per-frame pass's operations in its order. The raised and
    linked levels replace the pairs in `levels`; the envelopes go to `envelopes`. Returns
    whether every envelope stayed finite. */
template <bool averaging, bool linked>
bool sumsAndEnvelopes (float* levels, const float* oldest, float* envelopes, int count, int averageLength, float weight,
    float keep, std::array<double, 8>& runningSum, float link, float attack, float release, __m128& envelope) noexcept
{
    auto sum = _mm_setr_pd (runningSum[0], runningSum[1]);
    const LevelRaise raise { _mm_set1_pd ((double) averageLength), _mm_set1_ps (weight), _mm_set1_ps (keep),
        _mm_set1_ps (std::min (link, 1.0f)), _mm_set1_ps (1.0f - std::min (link, 1.0f)) };
    const auto a = _mm_set1_ps (attack), r = _mm_set1_ps (release);
    const auto keepA = _mm_set1_ps (1.0f - attack), keepR = _mm_set1_ps (1.0f - release);
    const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto largest = _mm_set1_ps (std::numeric_limits<float>::max());
    auto finite = _mm_castsi128_ps (_mm_set1_epi32 (-1));
    auto e = envelope;

    // The pairs of frames i and i + 1 in one register; a last odd frame reads one pair past the
    // end (the arrays have room) and keeps only its own results.
    for (int i = 0; i < count; i += 2)
    {
        const auto level = raisedPair<averaging, linked> (_mm_load_ps (levels + 2 * i), oldest + 2 * i, i + 1 < count, sum, raise);
        _mm_store_ps (levels + 2 * i, level);

        // Both products before the choice: the comparison stays off the chain. Lanes 2 and 3
        // run along on the next frame's levels and are never read.
        const auto step = [&] (__m128 l) noexcept
        {
            const auto rising = _mm_cmplt_ps (e, l);
            const auto attacked = _mm_add_ps (_mm_mul_ps (keepA, l), _mm_mul_ps (a, e));
            const auto released = _mm_add_ps (_mm_mul_ps (keepR, l), _mm_mul_ps (r, e));
            e = _mm_or_ps (_mm_and_ps (rising, attacked), _mm_andnot_ps (rising, released));
            // |next| <= largest is false for NaN and infinities alike.
            finite = _mm_and_ps (finite, _mm_cmple_ps (_mm_and_ps (e, magnitudeBits), largest));
        };
        step (level);
        const auto firstEnvelope = e;
        if (i + 1 < count)
        {
            step (_mm_movehl_ps (level, level));
            _mm_store_ps (envelopes + 2 * i, _mm_movelh_ps (firstEnvelope, e));
        }
        else
            _mm_storel_pi (reinterpret_cast<__m64*> (envelopes + 2 * i), firstEnvelope);
    }

    if constexpr (averaging)
    {
        runningSum[0] = _mm_cvtsd_f64 (sum);
        runningSum[1] = _mm_cvtsd_f64 (_mm_unpackhi_pd (sum, sum));
    }
    envelope = e;
    return (_mm_movemask_ps (finite) & 3) == 3;
}

    #if defined(KORVANE_ENHANCED_AVX2)
        // The masked form below forms its sums and products as written: no fused multiply-adds
        // (AVX-512 brings FMA along, so the target alone does not keep them out).
        #pragma GCC push_options
        #pragma GCC optimize("fp-contract=off")

/** sumsAndEnvelopes with AVX-512's masked add: the released value is formed, and where the
    envelope rises the attacked sum is written over it in the same step, so the choice adds
    nothing to the chain from one frame's envelope to the next. Lane by lane the same
    operations (the attacked sum is formed only where it is the one chosen). */
template <bool averaging, bool linked>
__attribute__ ((target ("avx512f,avx512vl"))) bool sumsAndEnvelopesMasked (float* levels, const float* oldest,
    float* envelopes, int count, int averageLength, float weight, float keep, std::array<double, 8>& runningSum, float link,
    float attack, float release, __m128& envelope) noexcept
{
    auto sum = _mm_setr_pd (runningSum[0], runningSum[1]);
    const LevelRaise raise { _mm_set1_pd ((double) averageLength), _mm_set1_ps (weight), _mm_set1_ps (keep),
        _mm_set1_ps (std::min (link, 1.0f)), _mm_set1_ps (1.0f - std::min (link, 1.0f)) };
    const auto a = _mm_set1_ps (attack), r = _mm_set1_ps (release);
    const auto keepA = _mm_set1_ps (1.0f - attack), keepR = _mm_set1_ps (1.0f - release);
    const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto largest = _mm_set1_ps (std::numeric_limits<float>::max());
    auto finite = _mm_castsi128_ps (_mm_set1_epi32 (-1));
    auto e = envelope;

    for (int i = 0; i < count; i += 2)
    {
        const auto level = raisedPair<averaging, linked> (_mm_load_ps (levels + 2 * i), oldest + 2 * i, i + 1 < count, sum, raise);
        _mm_store_ps (levels + 2 * i, level);

        auto rising = _mm_cmp_ps_mask (e, level, _CMP_LT_OS);
        e = _mm_mask_add_ps (_mm_add_ps (_mm_mul_ps (keepR, level), _mm_mul_ps (r, e)), rising, _mm_mul_ps (keepA, level),
            _mm_mul_ps (a, e));
        finite = _mm_and_ps (finite, _mm_cmple_ps (_mm_and_ps (e, magnitudeBits), largest));
        if (i + 1 < count)
        {
            const auto firstEnvelope = e;
            const auto next = _mm_movehl_ps (level, level);
            rising = _mm_cmp_ps_mask (e, next, _CMP_LT_OS);
            e = _mm_mask_add_ps (_mm_add_ps (_mm_mul_ps (keepR, next), _mm_mul_ps (r, e)), rising, _mm_mul_ps (keepA, next),
                _mm_mul_ps (a, e));
            finite = _mm_and_ps (finite, _mm_cmple_ps (_mm_and_ps (e, magnitudeBits), largest));
            _mm_store_ps (envelopes + 2 * i, _mm_movelh_ps (firstEnvelope, e));
        }
        else
            _mm_storel_pi (reinterpret_cast<__m64*> (envelopes + 2 * i), e);
    }

    if constexpr (averaging)
    {
        runningSum[0] = _mm_cvtsd_f64 (sum);
        runningSum[1] = _mm_cvtsd_f64 (_mm_unpackhi_pd (sum, sum));
    }
    envelope = e;
    return (_mm_movemask_ps (finite) & 3) == 3;
}

        #pragma GCC pop_options
    #endif

/** Interleaves two runs of `count` floats: out[2i] = l[i], out[2i + 1] = r[i]. */
void interleave (const float* l, const float* r, float* out, int count) noexcept
{
    auto i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const auto left = _mm_loadu_ps (l + i), right = _mm_loadu_ps (r + i);
        _mm_storeu_ps (out + 2 * i, _mm_unpacklo_ps (left, right));
        _mm_storeu_ps (out + 2 * i + 4, _mm_unpackhi_ps (left, right));
    }
    for (; i < count; ++i)
    {
        out[2 * i] = l[i];
        out[2 * i + 1] = r[i];
    }
}
/** dst[0..count) = src[0..count), four at a time: the runs here are short, and the library's
    copy spends more on choosing its method than on copying them. */
void copyFloats (const float* src, float* dst, int count) noexcept
{
    auto i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (dst + i, _mm_loadu_ps (src + i));
    for (; i < count; ++i)
        dst[i] = src[i];
}

/** DetectorRingOps::writeRun with copyFloats: a run of at most two pieces, the one up to the
    ring's end and the rest from its start. */
void writeRing (float* ring, int length, int at, const float* values, int count) noexcept
{
    // Of more values than the ring holds only the last `length` stay.
    auto done = 0;
    if (count > length)
    {
        done = count - length;
        at = (int) (((int64_t) at + done) % length);
    }
    const auto first = std::min (count - done, length - at);
    copyFloats (values + done, ring + at, first);
    copyFloats (values + done + first, ring, count - done - first);
}
#endif

/** The full-band levels and envelopes of `count` (at most 128) frames, as the per-frame pass
    forms them. The average ring is read and written a channel at a time ahead of the frames
    (each frame takes out what the ring held, or from the ring's length on what a frame of this
    run put in); the running sums and the envelopes then advance side by side in registers. The
    envelope step takes both products before the choice, so the comparison stays off the
    frame-to-frame chain, and runs unguarded: where a frame's envelope would not be finite the
    frames' levels (already final) go through the guarded step from the envelopes they started
    with instead. Returns false, having changed nothing, only for a count it does not take. */
bool plainFrames (const float* peaksL, const float* peaksR, int count, float threshold, float* const* averageData,
    int averageLength, float weight, float keep, int& position, std::array<double, 8>& runningSum, float link, float attack,
    float release, float& envelopeL, float& envelopeR, float* gainsL, float* gainsR, std::array<float, 8>& lastLevels) noexcept
{
    constexpr int most = 128;
    if (count < 1 || count > most)
        return false;

    float levelL[most], levelR[most];
#if defined(__SSE2__)
    // The quotients as the ring takes them (a channel at a time) and as the frames take them
    // (interleaved pairs).
    alignas (16) float levels[2 * most + 4], oldest[2 * most + 4], envelopes[2 * most + 4];
    auto i0 = 0;
    {
        const auto t = _mm_set1_ps (threshold);
        for (; i0 + 4 <= count; i0 += 4)
        {
            const auto l = _mm_div_ps (_mm_loadu_ps (peaksL + i0), t), r = _mm_div_ps (_mm_loadu_ps (peaksR + i0), t);
            _mm_storeu_ps (levelL + i0, l);
            _mm_storeu_ps (levelR + i0, r);
            _mm_store_ps (levels + 2 * i0, _mm_unpacklo_ps (l, r));
            _mm_store_ps (levels + 2 * i0 + 4, _mm_unpackhi_ps (l, r));
        }
    }
    for (; i0 < count; ++i0)
    {
        levels[2 * i0] = levelL[i0] = peaksL[i0] / threshold;
        levels[2 * i0 + 1] = levelR[i0] = peaksR[i0] / threshold;
    }
    levels[2 * count] = levels[2 * count + 1] = 0.0f;

    const auto averaging = averageData != nullptr;
    if (averaging)
    {
        // Frame j takes out what the ring held, or from the ring's length on what frame
        // j − length put in; then every frame's level goes in.
        const auto fromRing = std::min (count, averageLength);
        const auto* dL = averageData[0];
        const auto* dR = averageData[1];
        const auto first = std::min (fromRing, averageLength - position);
        interleave (dL + position, dR + position, oldest, first);
        interleave (dL, dR, oldest + 2 * first, fromRing - first);
        copyFloats (levels, oldest + 2 * fromRing, 2 * (count - fromRing));
        oldest[2 * count] = oldest[2 * count + 1] = 0.0f;
        writeRing (averageData[0], averageLength, position, levelL, count);
        writeRing (averageData[1], averageLength, position, levelR, count);
        position = (int) (((int64_t) position + count) % averageLength);
    }

    auto envelope = _mm_setr_ps (envelopeL, envelopeR, 0.0f, 0.0f);
    const auto linked = link > 0.0f;
    const auto run = [&] (auto averaged, auto linkedLevels) noexcept
    {
        constexpr auto withAverage = decltype (averaged)::value, withLink = decltype (linkedLevels)::value;
    #if defined(KORVANE_ENHANCED_AVX2)
        if (bandsWideVectors && fullBandMasked)
            return sumsAndEnvelopesMasked<withAverage, withLink> (levels, oldest, envelopes, count, averageLength, weight, keep,
                runningSum, link, attack, release, envelope);
    #endif
        return sumsAndEnvelopes<withAverage, withLink> (levels, oldest, envelopes, count, averageLength, weight, keep, runningSum,
            link, attack, release, envelope);
    };
    using Yes = std::true_type;
    using No = std::false_type;
    const auto finite = averaging ? (linked ? run (Yes {}, Yes {}) : run (Yes {}, No {}))
                                  : (linked ? run (No {}, Yes {}) : run (No {}, No {}));
    lastLevels[0] = levels[2 * count - 2];
    lastLevels[1] = levels[2 * count - 1];
    if (finite)
    {
        gainsFromInterleavedLevels (envelopes, gainsL, gainsR, count);
        envelopeL = _mm_cvtss_f32 (envelope);
        envelopeR = _mm_cvtss_f32 (_mm_shuffle_ps (envelope, envelope, _MM_SHUFFLE (1, 1, 1, 1)));
        return true;
    }
    for (int i = 0; i < count; ++i)
    {
        gainsL[i] = envelopeGain (envelopeL, levels[2 * i], attack, release);
        gainsR[i] = envelopeGain (envelopeR, levels[2 * i + 1], attack, release);
    }
    return true;
#else
    for (int i = 0; i < count; ++i)
    {
        levelL[i] = peaksL[i] / threshold;
        levelR[i] = peaksR[i] / threshold;
    }

    if (averageData != nullptr)
    {
        // The sums in double, as they run on; each level is pulled toward its average.
        auto* dL = averageData[0];
        auto* dR = averageData[1];
        auto pos = position;
        auto sumL = runningSum[0], sumR = runningSum[1];
        const auto length = (double) averageLength;
        for (int i = 0; i < count; ++i)
        {
            const auto l = levelL[i], r = levelR[i];
            sumL = sumL - dL[pos] + l;
            sumR = sumR - dR[pos] + r;
            dL[pos] = l;
            dR[pos] = r;
            levelL[i] = std::max (l, keep * l + weight * (float) (sumL / length));
            levelR[i] = std::max (r, keep * r + weight * (float) (sumR / length));
            pos = pos + 1 == averageLength ? 0 : pos + 1;
        }
        runningSum[0] = sumL;
        runningSum[1] = sumR;
        position = pos;
    }

    if (link > 0.0f)
    {
        const auto amount = std::min (link, 1.0f);
        for (int i = 0; i < count; ++i)
        {
            const auto l = levelL[i], r = levelR[i];
            const auto m = std::max (std::max (l, 0.0f), r);
            levelL[i] = l * (1.0f - amount) + m * amount;
            levelR[i] = r * (1.0f - amount) + m * amount;
        }
    }
    lastLevels[0] = levelL[count - 1];
    lastLevels[1] = levelR[count - 1];

    for (int i = 0; i < count; ++i)
    {
        gainsL[i] = envelopeGain (envelopeL, levelL[i], attack, release);
        gainsR[i] = envelopeGain (envelopeR, levelR[i], attack, release);
    }
    return true;
#endif
}

#if defined(__SSE2__)
using Quad = float __attribute__ ((vector_size (16)));
using QuadMask = int32_t __attribute__ ((vector_size (16)));

Quad loadQuad (const float* p) noexcept
{
    Quad v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

void storeQuad (float* p, Quad v) noexcept { std::memcpy (p, &v, sizeof (v)); }

    #if defined(KORVANE_ENHANCED_AVX2)

/** The register part of bandFramesInRegisters with the eight channels in one register (the sums
    in two), lane by lane the same operations: no fused multiply-adds, and the envelope's two
    candidates (1 − c)·level + c·envelope formed before the choice picks one. Unguarded, the envelope runs without its finiteness guard: a value that is not
    finite stays so from frame to frame, so the last envelope tells whether any was, and the
    run returns false (the state as it was, the gains not to be used). The frames below the
    average ring's length take their oldest values from oldestRows, the rest from the level
    rows that length back. */
template <bool guarded, bool averaging, bool linkedLevels>
__attribute__ ((target ("avx2,no-fma"))) bool bandRowsWideRun (const float (*levelRows)[8], const float (*oldestRows)[8],
    int count, int averageLength, float weight, float keep, EnhancedLimiter::State& st, float link, const float (&attack)[4],
    const float (&release)[4], float (*gains)[8]) noexcept
{
    auto sumLow = _mm256_loadu_pd (st.runningSum.data()), sumHigh = _mm256_loadu_pd (st.runningSum.data() + 4);
    const auto length = _mm256_set1_pd ((double) averageLength);
    const auto a = _mm256_setr_ps (attack[0], attack[0], attack[1], attack[1], attack[2], attack[2], attack[3], attack[3]);
    const auto r = _mm256_setr_ps (release[0], release[0], release[1], release[1], release[2], release[2], release[3], release[3]);
    const auto one = _mm256_set1_ps (1.0f);
    const auto keepA = _mm256_sub_ps (one, a), keepR = _mm256_sub_ps (one, r);
    const auto w = _mm256_set1_ps (weight), k = _mm256_set1_ps (keep), amount = _mm256_set1_ps (link);
    const auto magnitudeBits = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const auto largest = _mm256_set1_ps (std::numeric_limits<float>::max());
    auto envelope = _mm256_loadu_ps (st.envelope.data());
    auto linked = _mm256_setzero_ps();

    for (int f = 0; f < count; ++f)
    {
        auto level = _mm256_loadu_ps (levelRows[f]);
        if constexpr (averaging)
        {
            // From the ring's length on, what frame f − length put in (read where it is).
            const auto out = _mm256_loadu_ps (f < averageLength ? oldestRows[f] : levelRows[f - averageLength]);
            sumLow = _mm256_add_pd (_mm256_sub_pd (sumLow, _mm256_cvtps_pd (_mm256_castps256_ps128 (out))),
                _mm256_cvtps_pd (_mm256_castps256_ps128 (level)));
            sumHigh = _mm256_add_pd (_mm256_sub_pd (sumHigh, _mm256_cvtps_pd (_mm256_extractf128_ps (out, 1))),
                _mm256_cvtps_pd (_mm256_extractf128_ps (level, 1)));
            const auto average = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_div_pd (sumHigh, length)),
                _mm256_cvtpd_ps (_mm256_div_pd (sumLow, length)));
            const auto pulled = _mm256_add_ps (_mm256_mul_ps (k, level), _mm256_mul_ps (w, average));
            level = _mm256_blendv_ps (level, pulled, _mm256_cmp_ps (level, pulled, _CMP_LT_OQ));
        }
        if constexpr (linkedLevels)
        {
            const auto scaled = _mm256_mul_ps (amount, _mm256_permute_ps (level, 0xb1));
            level = _mm256_blendv_ps (level, scaled, _mm256_cmp_ps (level, scaled, _CMP_LT_OQ));
        }
        linked = level;

        const auto rising = _mm256_cmp_ps (envelope, level, _CMP_LT_OQ);
        const auto attacked = _mm256_add_ps (_mm256_mul_ps (keepA, level), _mm256_mul_ps (a, envelope));
        const auto released = _mm256_add_ps (_mm256_mul_ps (keepR, level), _mm256_mul_ps (r, envelope));
        const auto next = _mm256_blendv_ps (released, attacked, rising);
        if constexpr (guarded)
        {
            // |next| <= largest is false for NaN and infinities alike.
            const auto finite = _mm256_cmp_ps (_mm256_and_ps (next, magnitudeBits), largest, _CMP_LE_OQ);
            envelope = _mm256_and_ps (next, finite);
            const auto limiting = _mm256_and_ps (finite, _mm256_cmp_ps (next, one, _CMP_GT_OQ));
            _mm256_storeu_ps (gains[f], _mm256_blendv_ps (one, _mm256_div_ps (one, next), limiting));
        }
        else
        {
            // Until an envelope is not finite (and then the run is not used) the guard changes nothing.
            // The envelopes become gains after the loop, off the chains.
            envelope = next;
            _mm256_storeu_ps (gains[f], next);
        }
    }

    if constexpr (! guarded)
    {
        // The envelope moves by c·envelope + (1 − c)·level with 0 ≤ c ≤ 1: one that is not
        // finite never becomes finite again.
        const auto finite = _mm256_cmp_ps (_mm256_and_ps (envelope, magnitudeBits), largest, _CMP_LE_OQ);
        if (_mm256_movemask_ps (finite) != 0xff)
            return false;
        gainRowsInPlace (gains, count, one);
    }
    if constexpr (averaging)
    {
        _mm256_storeu_pd (st.runningSum.data(), sumLow);
        _mm256_storeu_pd (st.runningSum.data() + 4, sumHigh);
    }
    _mm256_storeu_ps (st.envelope.data(), envelope);
    _mm256_storeu_ps (st.levels.data(), linked);
    return true;
}

/** bandRowsWideRun unguarded, and guarded again from the same state when an envelope was not finite. */
template <bool averaging, bool linkedLevels>
void bandRowsWideAs (const float (*levelRows)[8], const float (*oldestRows)[8], int count, int averageLength, float weight,
    float keep, EnhancedLimiter::State& st, float link, const float (&attack)[4], const float (&release)[4],
    float (*gains)[8]) noexcept
{
    if (! bandRowsWideRun<false, averaging, linkedLevels> (levelRows, oldestRows, count, averageLength, weight, keep, st, link,
            attack, release, gains))
        bandRowsWideRun<true, averaging, linkedLevels> (levelRows, oldestRows, count, averageLength, weight, keep, st, link,
            attack, release, gains);
}

void bandRowsWide (const float (*levelRows)[8], const float (*oldestRows)[8], int count, bool averaging, int averageLength,
    float weight, float keep, EnhancedLimiter::State& st, float link, const float (&attack)[4], const float (&release)[4],
    float (*gains)[8]) noexcept
{
    const auto linked = link > 0.0f;
    if (averaging)
        (linked ? bandRowsWideAs<true, true> : bandRowsWideAs<true, false>) (levelRows, oldestRows, count, averageLength, weight,
            keep, st, link, attack, release, gains);
    else
        (linked ? bandRowsWideAs<false, true> : bandRowsWideAs<false, false>) (levelRows, oldestRows, count, averageLength, weight,
            keep, st, link, attack, release, gains);
}
#endif


#if defined(KORVANE_ENHANCED_AVX2)
/** levels[k][i] = peaks[k][i] / bandThresholds[i][k / 2] for the frames of whole groups of
    eight; returns how many frames it took. */
__attribute__ ((target ("avx2,no-fma"))) int bandLevelsWide (const float (*peaks)[EnhancedLimiterBlock::maxBandFrames],
    const float (*bandThresholds)[4], int count, float (*levels)[EnhancedLimiterBlock::maxBandFrames]) noexcept
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        auto t0 = _mm_loadu_ps (bandThresholds[i]), t1 = _mm_loadu_ps (bandThresholds[i + 1]);
        auto t2 = _mm_loadu_ps (bandThresholds[i + 2]), t3 = _mm_loadu_ps (bandThresholds[i + 3]);
        auto t4 = _mm_loadu_ps (bandThresholds[i + 4]), t5 = _mm_loadu_ps (bandThresholds[i + 5]);
        auto t6 = _mm_loadu_ps (bandThresholds[i + 6]), t7 = _mm_loadu_ps (bandThresholds[i + 7]);
        _MM_TRANSPOSE4_PS (t0, t1, t2, t3);
        _MM_TRANSPOSE4_PS (t4, t5, t6, t7);
        const __m256 band[4] = { _mm256_set_m128 (t4, t0), _mm256_set_m128 (t5, t1), _mm256_set_m128 (t6, t2),
            _mm256_set_m128 (t7, t3) };
        for (int k = 0; k < 8; ++k)
            _mm256_storeu_ps (levels[k] + i, _mm256_div_ps (_mm256_loadu_ps (peaks[k] + i), band[k / 2]));
    }
    return i;
}
#endif


/** The band frames' steps after the window maxima, peaks[k][i] being frame i's maximum of
    channel k: the levels and the average ring's writes a channel at a time, then the running
    sums, the link and the envelopes of all eight channels in registers from the first frame to
    the last. Each lane takes the per-frame pass's operations in its order, so the gains and
    the state are its own. */
void bandFramesInRegisters (const float (*peaks)[EnhancedLimiterBlock::maxBandFrames], const float (*bandThresholds)[4],
    int count, float* const* averageData, int averageLength, float weight, float keep, int& position,
    EnhancedLimiter::State& st, float link, const float (&attack)[4], const float (&release)[4], float (*gains)[8]) noexcept
{
    constexpr int most = EnhancedLimiterBlock::maxBandFrames;
    alignas (16) float levels[8][most];
    alignas (16) float levelRows[most][8], oldestRows[most][8];

    // Each channel's quotient as the scalar form divides, eight frames at a time where the
    // processor has AVX2 (the divider takes four or eight lanes in the same time), four otherwise.
    int i = 0;
#if defined(KORVANE_ENHANCED_AVX2)
    if (bandsWideVectors)
        i = bandLevelsWide (peaks, bandThresholds, count, levels);
#endif
    for (; i + 4 <= count; i += 4)
    {
        auto t0 = _mm_loadu_ps (bandThresholds[i]), t1 = _mm_loadu_ps (bandThresholds[i + 1]);
        auto t2 = _mm_loadu_ps (bandThresholds[i + 2]), t3 = _mm_loadu_ps (bandThresholds[i + 3]);
        _MM_TRANSPOSE4_PS (t0, t1, t2, t3);
        const __m128 band[4] = { t0, t1, t2, t3 };
        for (int k = 0; k < 8; ++k)
            _mm_store_ps (levels[k] + i, _mm_div_ps (_mm_load_ps (peaks[k] + i), band[k / 2]));
    }
    for (; i < count; ++i)
        for (int k = 0; k < 8; ++k)
            levels[k][i] = peaks[k][i] / bandThresholds[i][k / 2];

    const auto averaging = averageData != nullptr;
    const auto fromRing = averaging ? std::min (count, averageLength) : 0;
    if (averaging)
    {
        // Frame j takes out what the ring held, turned into rows straight from it (in at most
        // two pieces, either side of its end), or from the ring's length on what frame
        // j − length put in; then every frame's level goes in, a channel at a time.
        const auto first = std::min (fromRing, averageLength - position);
#if defined(KORVANE_ENHANCED_AVX2)
        const auto turn = bandsWideVectors ? DetectorRingOps::rowsOfRunsWide : DetectorRingOps::rowsOfRuns;
#else
        const auto turn = DetectorRingOps::rowsOfRuns;
#endif
        turn (averageData, position, first, oldestRows);
        turn (averageData, 0, fromRing - first, oldestRows + first);
        for (int k = 0; k < 8; ++k)
            writeRing (averageData[k], averageLength, position, levels[k], count);
        position = (int) (((int64_t) position + count) % averageLength);
    }
#if defined(KORVANE_ENHANCED_AVX2)
    if (bandsWideVectors)
        DetectorRingOps::bandRowsWide<most> (levels, count, levelRows);
    else
#endif
        DetectorRingOps::bandRows<most> (levels, count, levelRows);

#if defined(KORVANE_ENHANCED_AVX2)
    if (bandsWideVectors)
    {
        bandRowsWide (levelRows, oldestRows, count, averaging, averageLength, weight, keep, st, link, attack, release, gains);
        return;
    }
#endif
    if (averaging)
        for (int j = fromRing; j < count; ++j)
        {
            _mm_storeu_ps (oldestRows[j], _mm_loadu_ps (levelRows[j - averageLength]));
            _mm_storeu_ps (oldestRows[j] + 4, _mm_loadu_ps (levelRows[j - averageLength] + 4));
        }

    __m128d sum[4];
    for (int p = 0; p < 4; ++p)
        sum[p] = _mm_loadu_pd (st.runningSum.data() + 2 * p);
    const auto length = _mm_set1_pd ((double) averageLength);
    const Quad attackLanes[2] = { { attack[0], attack[0], attack[1], attack[1] }, { attack[2], attack[2], attack[3], attack[3] } };
    const Quad releaseLanes[2] = { { release[0], release[0], release[1], release[1] },
        { release[2], release[2], release[3], release[3] } };
    const Quad keepAttack[2] = { 1.0f - attackLanes[0], 1.0f - attackLanes[1] };
    const Quad keepRelease[2] = { 1.0f - releaseLanes[0], 1.0f - releaseLanes[1] };
    Quad envelope[2] = { loadQuad (st.envelope.data()), loadQuad (st.envelope.data() + 4) };
    Quad linked[2] {};
    const Quad one = Quad {} + 1.0f;

    for (int f = 0; f < count; ++f)
    {
        for (int h = 0; h < 2; ++h)
        {
            auto level = loadQuad (levelRows[f] + 4 * h);
            if (averaging)
            {
                const auto in = _mm_loadu_ps (levelRows[f] + 4 * h), out = _mm_loadu_ps (oldestRows[f] + 4 * h);
                auto& low = sum[2 * h];
                auto& high = sum[2 * h + 1];
                low = _mm_add_pd (_mm_sub_pd (low, _mm_cvtps_pd (out)), _mm_cvtps_pd (in));
                high = _mm_add_pd (_mm_sub_pd (high, _mm_cvtps_pd (_mm_movehl_ps (out, out))), _mm_cvtps_pd (_mm_movehl_ps (in, in)));
                const auto average4 = _mm_movelh_ps (_mm_cvtpd_ps (_mm_div_pd (low, length)), _mm_cvtpd_ps (_mm_div_pd (high, length)));
                Quad average;
                std::memcpy (&average, &average4, sizeof (average));
                const auto pulled = keep * level + weight * average;
                level = level < pulled ? pulled : level;
            }
            if (link > 0.0f)
            {
#if defined(__clang__)
                const Quad swapped = __builtin_shufflevector (level, level, 1, 0, 3, 2);
#else
                const Quad swapped = __builtin_shuffle (level, QuadMask { 1, 0, 3, 2 });
#endif
                const auto scaled = link * swapped;
                level = level < scaled ? scaled : level;
            }
            linked[h] = level;

            const auto rising = envelope[h] < level;
            const auto c = rising ? attackLanes[h] : releaseLanes[h];
            const auto next = (rising ? keepAttack[h] : keepRelease[h]) * level + c * envelope[h];
            const auto finite = (next - next) == 0.0f;
            envelope[h] = finite ? next : Quad {};
            storeQuad (gains[f] + 4 * h, (finite & (next > 1.0f)) ? 1.0f / next : one);
        }
    }

    if (averaging)
        for (int p = 0; p < 4; ++p)
            _mm_storeu_pd (st.runningSum.data() + 2 * p, sum[p]);
    storeQuad (st.envelope.data(), envelope[0]);
    storeQuad (st.envelope.data() + 4, envelope[1]);
    storeQuad (st.levels.data(), linked[0]);
    storeQuad (st.levels.data() + 4, linked[1]);
}
#endif
} // namespace

void EnhancedLimiter::State::reset() noexcept
{
    envelope.fill (0.0f);
    levels.fill (0.0f);
    resetRingState();
}

void EnhancedLimiter::State::resetRingState() noexcept
{
    averagePos = 0;
    holdPos = 0;
    holdCount.fill (0);
    runningSum.fill (0.0);
    heldPeak.fill (0.0f);
}

void EnhancedLimiter::processLimiter1Type3 (LimiterStageResult& result, const GainComputerFrame& frame,
    const std::array<float, 4>& bandThresholds, const StageTimings& timings, bool scaledTimes, const Pass& p,
    const Settings& s, double fs) noexcept
{
    auto& st = p.state;
    float thresholds[8];
    for (int k = 0; k < 8; ++k)
        thresholds[k] = bandThresholds[(size_t) (k / 2)];

    float levels[8];
    detectLevels<8> (p, s, frame.bandSamples.data(), thresholds, scaledTimes, levels);

    // Per band: the link, then the envelopes with the band's own times when scaled, band 0's
    // otherwise.
    float attack = 0.0f, release = 0.0f;
    for (int b = 0; b < 4; ++b)
    {
        if (b == 0 || scaledTimes)
            riseCoefficients (st.riseTimes[(size_t) b], timings.attackMs[(size_t) b], timings.releaseMs[(size_t) b], fs, attack, release);

        auto l = levels[2 * b], r = levels[2 * b + 1];
        if (s.link > 0.0f)
        {
            const auto nl = std::max (l, s.link * r), nr = std::max (r, s.link * l);
            l = nl;
            r = nr;
        }
        st.levels[(size_t) (2 * b)] = l;
        st.levels[(size_t) (2 * b + 1)] = r;
        result.gains[(size_t) (2 * b)] = envelopeGain (st.envelope[(size_t) (2 * b)], l, attack, release);
        result.gains[(size_t) (2 * b + 1)] = envelopeGain (st.envelope[(size_t) (2 * b + 1)], r, attack, release);
    }

    if (! s.holdMode && p.warmupCount < warmupFrames)
        ++p.warmupCount;
}

void EnhancedLimiter::processFullBandType3 (LimiterStageResult& result, const float pair[2], float threshold, float attackMs,
    float releaseMs, const Pass& p, const Settings& s, double fs) noexcept
{
    auto& st = p.state;
    const float thresholds[2] = { threshold, threshold };
    float levels[2];
    detectLevels<2> (p, s, pair, thresholds, true, levels);

    if (s.link > 0.0f)
    {
        const auto link = std::min (s.link, 1.0f);
        auto& l = levels[0];
        auto& r = levels[1];
        const auto m = std::max (std::max (l, 0.0f), r);
        l = l * (1.0f - link) + m * link;
        r = r * (1.0f - link) + m * link;
    }
    st.levels[0] = levels[0];
    st.levels[1] = levels[1];

    float attack, release;
    riseCoefficients (st.riseTimes[0], attackMs, releaseMs, fs, attack, release);
    result.gains[0] = envelopeGain (st.envelope[0], levels[0], attack, release);
    result.gains[1] = envelopeGain (st.envelope[1], levels[1], attack, release);

    if (! s.holdMode && p.warmupCount < warmupFrames)
        ++p.warmupCount;
}

void EnhancedLimiterBlock::processFullBand (float* gainsL, float* gainsR, const float* inL, const float* inR, float inputGain,
    int n, float threshold, float attackMs, float releaseMs, const EnhancedLimiter::Pass& p, const EnhancedLimiter::Settings& s,
    double fs) noexcept
{
    if (n < 1)
        return;

    // What the per-frame pass's usual state needs (plain mode, both channels in the rings at one
    // position, their sliding maxima set for this window); anything else runs frame by frame.
    auto& ring = p.ring;
    auto& st = p.state;
    auto& averageRing = p.rings.runningAverage;
    const auto w = DetectorRingOps::ringLength (ring);
    const auto averaging = s.averageSize > 0 && averageRing.getNumSamples() > 0;
    const auto window = std::max (1, std::min (w, s.lookahead));
    const auto wp = w >= 1 ? sharedPosition<2> (ring.writePos, w) : -1;
    // Hold mode runs the block too, its hold maxima a channel at a time, when both channels'
    // hold filters are set for the hold window (or there is no hold ring).
    auto* first = (! (! s.holdMode && p.warmupCount < warmupFrames) && w >= 1 && ring.buffer.getNumChannels() >= 2 && wp >= 0
                   && ! (averaging && averageRing.getNumChannels() < 2))
                      ? st.detectorFilters.first (p.pool, ring.owner(), 2)
                      : nullptr;
    for (int k = 0; first != nullptr && k < 2; ++k)
        if (first[k].getWindow() != window || first[k].getMaxLength() < window)
            first = nullptr;
    auto& holdRing = p.rings.holdMax;
    const auto holding = s.holdMode && s.maxLength > 0 && holdRing.getNumSamples() > 0 && holdRing.getNumChannels() > 0;
    const auto holdLength = holding ? std::min (holdRing.getNumSamples(), s.maxLength) : 0;
    auto* holdFirst = holding && holdRing.getNumChannels() >= 2 ? st.holdFilters.first (p.pool, &holdRing, 2) : nullptr;
    for (int k = 0; holdFirst != nullptr && k < 2; ++k)
        if (holdFirst[k].getWindow() != holdLength || holdFirst[k].getMaxLength() < holdLength)
            holdFirst = nullptr;
    if (holding && holdFirst == nullptr)
        first = nullptr;
    if (first == nullptr)
    {
        for (int i = 0; i < n; ++i)
        {
            const float pair[2] = { inputGain * inL[i], inputGain * inR[i] };
            LimiterStageResult r;
            EnhancedLimiter::processFullBandType3 (r, pair, threshold, attackMs, releaseMs, p, s, fs);
            gainsL[i] = r.gains[0];
            gainsR[i] = r.gains[1];
        }
        return;
    }

    float attack, release;
    riseCoefficients (st.riseTimes[0], attackMs, releaseMs, fs, attack, release);
    const auto averageLength = averaging ? std::min (averageRing.getNumSamples(), s.averageSize) : 1;
    const auto weight = std::clamp (s.averageWeight, 0.0f, 1.0f);
    const auto keep = 1.0f - weight;
    auto* const* averageData = averaging ? averageRing.getArrayOfWritePointers() : nullptr;
    auto position = st.averagePos;
    if (position < 0 || position >= averageLength)
        position = 0;
    const auto link = std::min (s.link, 1.0f);

    constexpr int chunk = 128;
    float peaks[2][chunk], pairs[2][chunk];
    const float* in[2] = { inL, inR };
    auto* const* data = ring.buffer.getArrayOfWritePointers();
    auto writePos = wp;
    auto envelopeL = st.envelope[0], envelopeR = st.envelope[1];

    for (int start = 0; start < n; start += chunk)
    {
        const auto count = std::min (chunk, n - start);
        for (int k = 0; k < 2; ++k)
            scaledMagnitudesToRing (in[k] + start, inputGain, pairs[k], data[k], writePos, w, count);
        SlidingMaxFilter::processBlockPair (first[0], first[1], pairs[0], pairs[1], peaks[0], peaks[1], count);
        if (holding)
        {
            // The hold maxima take the magnitudes in place of the window maxima (which still
            // run): each new peak held for holdSamples, then the hold window's maximum.
            auto* const* holdData = holdRing.getArrayOfWritePointers();
            auto start0 = st.holdPos;
            if (start0 < 0 || start0 >= holdLength)
                start0 = 0;
            auto end = start0;
            for (int k = 0; k < 2; ++k)
            {
                auto* d = holdData[k];
                auto& filter = holdFirst[k];
                auto held = st.heldPeak[(size_t) k];
                auto holdCount = st.holdCount[(size_t) k];
                auto pos = start0;
                for (int i = 0; i < count; ++i)
                {
                    const auto a = std::abs (pairs[k][i]);
                    d[pos] = a;
                    const auto m = filter.process (a);
                    const auto rising = m > held;
                    holdCount = rising ? s.holdSamples : holdCount - 1;
                    if (rising || holdCount < 1)
                        held = m;
                    peaks[k][i] = held;
                    pos = pos + 1 == holdLength ? 0 : pos + 1;
                }
                st.heldPeak[(size_t) k] = held;
                st.holdCount[(size_t) k] = holdCount;
                end = pos;
            }
            st.holdPos = end;
        }
        else if (s.holdMode)
            for (int k = 0; k < 2; ++k)
                for (int i = 0; i < count; ++i)
                    peaks[k][i] = std::abs (pairs[k][i]);
        writePos = (writePos + count) % w;

        if (plainFrames (peaks[0], peaks[1], count, threshold, averaging ? averageData : nullptr, averageLength, weight, keep,
                position, st.runningSum, s.link, attack, release, envelopeL, envelopeR, gainsL + start, gainsR + start, st.levels))
            continue;

        for (int i = 0; i < count; ++i)
        {
            float levels[2];
            for (int k = 0; k < 2; ++k)
            {
                auto level = peaks[k][i] / threshold;
                if (averaging)
                {
                    auto* d = averageData[k];
                    const auto sum = st.runningSum[(size_t) k] - d[position] + level;
                    st.runningSum[(size_t) k] = sum;
                    d[position] = level;
                    level = std::max (level, keep * level + weight * (float) (sum / averageLength));
                }
                levels[k] = level;
            }
            if (averaging)
                position = position + 1 == averageLength ? 0 : position + 1;

            if (s.link > 0.0f)
            {
                auto& l = levels[0];
                auto& r = levels[1];
                const auto m = std::max (std::max (l, 0.0f), r);
                l = l * (1.0f - link) + m * link;
                r = r * (1.0f - link) + m * link;
            }
            gainsL[start + i] = envelopeGain (envelopeL, levels[0], attack, release);
            gainsR[start + i] = envelopeGain (envelopeR, levels[1], attack, release);
            if (start + i == n - 1)
            {
                st.levels[0] = levels[0];
                st.levels[1] = levels[1];
            }
        }
    }

    st.envelope[0] = envelopeL;
    st.envelope[1] = envelopeR;
    if (averaging)
        st.averagePos = position;

    // The positions the last frame's step leaves.
    const auto last = writePos == 0 ? w - 1 : writePos - 1;
    const auto i = last - DetectorRingOps::clampLookahead (s.lookahead, w);
    const auto j = (i < 0 ? i + w : i) + 1;
    const auto readPos = j == w ? 0 : j;
    for (size_t k = 0; k < 2; ++k)
    {
        ring.readPos[k] = readPos;
        ring.writePos[k] = writePos;
    }
}

namespace
{
// The eight band filters' block form, with the wider vectors when the band pass uses them.
void blockEight (SlidingMaxFilter* filters, const float* const* in, float* const* out, int count) noexcept
{
#if defined(KORVANE_ENHANCED_AVX2)
    if (bandsWideVectors)
    {
        (fullBandMasked ? SlidingMaxFilter::processBlockEightMasked : SlidingMaxFilter::processBlockEightWide) (filters, in, out, count);
        return;
    }
#endif
    SlidingMaxFilter::processBlockEight (filters, in, out, count);
}
} // namespace

void EnhancedLimiterBlock::processBands (float (*gains)[8], const float (*bandSamples)[8], const float (*bandThresholds)[4],
    int count, const StageTimings& timings, bool scaledTimes, const EnhancedLimiter::Pass& p, const EnhancedLimiter::Settings& s,
    double fs) noexcept
{
    count = std::min (count, maxBandFrames);
    if (count < 1)
        return;

    auto& ring = p.ring;
    auto& st = p.state;
    auto& averageRing = p.rings.runningAverage;
    const auto w = DetectorRingOps::ringLength (ring);
    const auto averaging = s.averageSize > 0 && averageRing.getNumSamples() > 0;
    const auto window = std::max (1, std::min (w, s.lookahead));
    const auto wp = w >= 1 ? sharedPosition<8> (ring.writePos, w) : -1;
    // Plain mode once warmed up, or hold mode (its detector ring written only with scaled times):
    // what the per-frame pass's usual state needs (every channel in the rings at one position,
    // the sliding maxima set for their windows); anything else, and the warm-up, runs frame by frame.
    const auto plain = ! (s.holdMode || p.warmupCount < warmupFrames);
    const auto usual = w >= 1 && ring.buffer.getNumChannels() >= 8 && wp >= 0 && ! (averaging && averageRing.getNumChannels() < 8);
    const auto writing = plain || scaledTimes;
    auto* first = (plain || s.holdMode) && usual && writing ? st.detectorFilters.first (p.pool, ring.owner(), 8) : nullptr;
    for (int k = 0; first != nullptr && k < 8; ++k)
        if (first[k].getWindow() != window || first[k].getMaxLength() < window)
            first = nullptr;
    auto& holdRing = p.rings.holdMax;
    const auto holdChannels = (s.maxLength > 0 && holdRing.getNumSamples() > 0) ? std::min (8, holdRing.getNumChannels()) : 0;
    const auto holdLength = holdChannels > 0 ? std::min (holdRing.getNumSamples(), s.maxLength) : 0;
    auto* holdFirst = s.holdMode && holdChannels == 8 ? st.holdFilters.first (p.pool, &holdRing, 8) : nullptr;
    for (int k = 0; holdFirst != nullptr && k < 8; ++k)
        if (holdFirst[k].getWindow() != holdLength || holdFirst[k].getMaxLength() < holdLength)
            holdFirst = nullptr;
    const auto blockable = plain ? first != nullptr
                                 : (s.holdMode && usual && (first != nullptr || ! writing) && (holdChannels == 0 || holdFirst != nullptr));
    if (! blockable)
    {
        bandFramesOneByOne (gains, bandSamples, bandThresholds, count, [&] (auto& r, const auto& frame, const auto& thresholds)
            { EnhancedLimiter::processLimiter1Type3 (r, frame, thresholds, timings, scaledTimes, p, s, fs); });
        return;
    }

    // The band times hold for the block.
    float attack[4] {}, release[4] {};
    for (int b = 0; b < 4; ++b)
    {
        if (b == 0 || scaledTimes)
            riseCoefficients (st.riseTimes[(size_t) b], timings.attackMs[(size_t) b], timings.releaseMs[(size_t) b], fs, attack[b],
                release[b]);
        else
        {
            attack[b] = attack[0];
            release[b] = release[0];
        }
    }

    const auto averageLength = averaging ? std::min (averageRing.getNumSamples(), s.averageSize) : 1;
    const auto weight = std::clamp (s.averageWeight, 0.0f, 1.0f);
    const auto keep = 1.0f - weight;
    auto* const* averageData = averaging ? averageRing.getArrayOfWritePointers() : nullptr;
    auto position = st.averagePos;
    if (position < 0 || position >= averageLength)
        position = 0;

    alignas (16) float peaks[8][maxBandFrames];
    float columns[8][maxBandFrames];
    auto* const* data = ring.buffer.getArrayOfWritePointers();
    const float* columnRuns[8];
    float* peakRuns[8];
    for (int k = 0; k < 8; ++k)
        peakRuns[k] = peaks[k];
#if defined(__SSE2__)
    if (writing && wp + count <= w)
    {
        // The run fits before the ring's end: the magnitudes go straight into the ring, and the
        // window maxima read them there.
    #if defined(KORVANE_ENHANCED_AVX2)
        if (bandsWideVectors)
            DetectorRingOps::bandMagnitudeRunsWide (bandSamples, count, data, wp);
        else
    #endif
            DetectorRingOps::bandMagnitudeRuns (bandSamples, count, data, wp);
        for (int k = 0; k < 8; ++k)
            columnRuns[k] = data[k] + wp;
    }
    else
#endif
    {
        DetectorRingOps::bandMagnitudeColumns<maxBandFrames> (bandSamples, count, columns);
        for (int k = 0; k < 8; ++k)
        {
            if (writing)
#if defined(__SSE2__)
                writeRing (data[k], w, wp, columns[k], count);
#else
                DetectorRingOps::writeRun (data[k], w, wp, columns[k], count);
#endif
            columnRuns[k] = columns[k];
        }
    }
    // In hold mode the window maxima still run (when the ring is written), but the hold maxima
    // take their place.
    if (writing)
        blockEight (first, columnRuns, peakRuns, count);
    const auto writePos = writing ? (wp + count) % w : wp;

    if (s.holdMode && holdChannels > 0)
    {
        // The hold ring and maxima, then each new peak held for holdSamples, a channel at a time.
        auto* const* holdData = holdRing.getArrayOfWritePointers();
        auto start0 = st.holdPos;
        if (start0 < 0 || start0 >= holdLength)
            start0 = 0;
        for (int k = 0; k < 8; ++k)
#if defined(__SSE2__)
            writeRing (holdData[k], holdLength, start0, columnRuns[k], count);
#else
            DetectorRingOps::writeRun (holdData[k], holdLength, start0, columnRuns[k], count);
#endif
        blockEight (holdFirst, columnRuns, peakRuns, count);
        for (int k = 0; k < 8; ++k)
        {
            auto held = st.heldPeak[(size_t) k];
            auto holdCount = st.holdCount[(size_t) k];
            for (int i = 0; i < count; ++i)
            {
                const auto m = peaks[k][i];
                const auto rising = m > held;
                holdCount = rising ? s.holdSamples : holdCount - 1;
                if (rising || holdCount < 1)
                    held = m;
                peaks[k][i] = held;
            }
            st.heldPeak[(size_t) k] = held;
            st.holdCount[(size_t) k] = holdCount;
        }
        st.holdPos = (int) (((int64_t) start0 + count) % holdLength);
    }
    else if (s.holdMode)
        for (int k = 0; k < 8; ++k)
            std::copy (columnRuns[k], columnRuns[k] + count, peaks[k]);

#if defined(__SSE2__)
    if (averageLength > 0)
        bandFramesInRegisters (peaks, bandThresholds, count, averageData, averageLength, weight, keep, position, st, s.link, attack,
            release, gains);
    else
#endif
    for (int i = 0; i < count; ++i)
    {
        // The eight quotients four at a time (each lane divides as the scalar form does).
        using Quad = float __attribute__ ((vector_size (16)));
        const auto* t = bandThresholds[i];
        const Quad low = Quad { peaks[0][i], peaks[1][i], peaks[2][i], peaks[3][i] } / Quad { t[0], t[0], t[1], t[1] };
        const Quad high = Quad { peaks[4][i], peaks[5][i], peaks[6][i], peaks[7][i] } / Quad { t[2], t[2], t[3], t[3] };
        float levels[8];
        std::memcpy (levels, &low, sizeof (low));
        std::memcpy (levels + 4, &high, sizeof (high));
        for (int k = 0; averaging && k < 8; ++k)
        {
            auto level = levels[k];
            auto* d = averageData[k];
            const auto sum = st.runningSum[(size_t) k] - d[position] + level;
            st.runningSum[(size_t) k] = sum;
            d[position] = level;
            levels[k] = std::max (level, keep * level + weight * (float) (sum / averageLength));
        }
        if (averaging)
            position = position + 1 == averageLength ? 0 : position + 1;

        for (int b = 0; b < 4; ++b)
        {
            auto l = levels[2 * b], r = levels[2 * b + 1];
            if (s.link > 0.0f)
            {
                const auto nl = std::max (l, s.link * r), nr = std::max (r, s.link * l);
                l = nl;
                r = nr;
            }
            st.levels[(size_t) (2 * b)] = l;
            st.levels[(size_t) (2 * b + 1)] = r;
            gains[i][2 * b] = envelopeGain (st.envelope[(size_t) (2 * b)], l, attack[b], release[b]);
            gains[i][2 * b + 1] = envelopeGain (st.envelope[(size_t) (2 * b + 1)], r, attack[b], release[b]);
        }
    }

    if (averaging)
        st.averagePos = position;
    // The positions the last frame's step leaves (unwritten, the ring stays where it was).
    const auto last = ! writing ? wp : (writePos == 0 ? w - 1 : writePos - 1);
    const auto i = last - DetectorRingOps::clampLookahead (s.lookahead, w);
    const auto j = (i < 0 ? i + w : i) + 1;
    const auto readPos = j == w ? 0 : j;
    for (size_t k = 0; k < 8; ++k)
    {
        ring.readPos[k] = readPos;
        ring.writePos[k] = writePos;
    }
}

bool EnhancedLimiterBlock::useWideVectors (bool wanted) noexcept
{
#if defined(KORVANE_ENHANCED_AVX2)
    bandsWideVectors = wanted && bandsHaveAvx2;
    return bandsWideVectors;
#else
    (void) wanted;
    return false;
#endif
}

bool EnhancedLimiterBlock::useAvx512 (bool wanted) noexcept
{
#if defined(KORVANE_ENHANCED_AVX2)
    fullBandMasked = wanted && fullBandHasMasks;
    return fullBandMasked;
#else
    (void) wanted;
    return false;
#endif
}
