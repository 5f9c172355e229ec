#include "engine/LimiterChain.h"
#include "engine/LimiterChainBlockOps.h"
#include "core/ProcessorFeatures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
    #include <immintrin.h>
#endif

#if defined(__GNUC__) && defined(__x86_64__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
    // A wider-vector copy of the block pass, chosen at run time by a flag so tests can hold
    // either copy to the other; no fused multiply-add, so both give bit-identical results.
    #define KORVANE_FULLBAND_AVX2 1
#endif

namespace
{
// Shorter blocks keep the narrow copy: their vector loops barely start, and the call into the
// wide copy and back would cost more than they save.
constexpr int wideFromFrames = 32;
#if defined(KORVANE_FULLBAND_AVX2)
const bool fullBandHasAvx2 = processorRunsAvx2();
bool fullBandWide = fullBandHasAvx2;
#endif
} // namespace

// The block-at-a-time forms of the full-band passes: the YSRA PASS1 pass when nothing follows
// limiter 1, and the SIMPLE lookahead maxima.

namespace
{
// Windows up to this long take their maxima from the ring by doubling spans: a few vector
// passes per frame instead of the filter's segment runs, which at such windows are short; the
// filter only takes each block's last window frames.
constexpr int doublingWindowLimit = 64;
constexpr int doublingChunk = 256;
// A block shorter than twice the window and this many frames keeps the filter's segment runs:
// the passes' set-up and the filter's catching up cost it more than they save.
constexpr int doublingFromFrames = 16;

// |x| with NaN as 0, as the filter reads a sample.
void magnitudesOf (const float* x, float* out, int count) noexcept
{
    auto i = 0;
    #if defined(__SSE2__)
    const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    for (; i + 4 <= count; i += 4)
    {
        const auto raw = _mm_loadu_ps (x + i);
        _mm_storeu_ps (out + i, _mm_and_ps (_mm_and_ps (raw, magnitudeBits), _mm_cmpord_ps (raw, raw)));
    }
    #endif
    for (; i < count; ++i)
        out[i] = std::isnan (x[i]) ? 0.0f : std::abs (x[i]);
}

// Room windowMaxima needs past the values it takes: the spans' passes run in whole vectors.
constexpr int windowMaximaSlack = 8;

// out[i] = the largest of a[i … i + window - 1] for i < count, where a holds magnitudes (+0 or
// more, no NaN): maxima over spans of 1, 2, 4, … within `span`, then the two spans that cover
// the window. A maximum is exact whatever the grouping. `a` (count + window - 1 values, and
// room for windowMaximaSlack more) is overwritten. The spans' passes run on in whole vectors
// over zeros and values no kept maximum reads: a pass's first `valid` values read only the
// previous pass's.
void windowMaxima (float* a, float* out, int count, int window) noexcept
{
    auto span = 1;
    std::fill (a + count + window - 1, a + count + window - 1 + windowMaximaSlack, 0.0f);
    for (auto valid = count + window - 1; 2 * span <= window; span *= 2)
    {
        valid -= span;
        auto i = 0;
    #if defined(__SSE2__)
        for (; i < valid; i += 4)
            _mm_storeu_ps (a + i, _mm_max_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (a + i + span)));
    #endif
        for (; i < valid; ++i)
            a[i] = std::max (a[i], a[i + span]);
    }
    const auto rest = window - span;
    auto i = 0;
    #if defined(__SSE2__)
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (out + i, _mm_max_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (a + i + rest)));
    #endif
    for (; i < count; ++i)
        out[i] = std::max (a[i], a[i + rest]);
}

#if defined(KORVANE_FULLBAND_AVX2)
// magnitudesOf and windowMaxima eight values to a register: the same maxima (of magnitudes, so
// no NaN and no −0 where the two forms could pick differently).
__attribute__ ((target ("avx2"))) void magnitudesOfWide (const float* x, float* out, int count) noexcept
{
    auto i = 0;
    const auto magnitudeBits = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    for (; i + 8 <= count; i += 8)
    {
        const auto raw = _mm256_loadu_ps (x + i);
        _mm256_storeu_ps (out + i, _mm256_and_ps (_mm256_and_ps (raw, magnitudeBits), _mm256_cmp_ps (raw, raw, _CMP_ORD_Q)));
    }
    for (; i < count; ++i)
        out[i] = std::isnan (x[i]) ? 0.0f : std::abs (x[i]);
}

__attribute__ ((target ("avx2"))) void windowMaximaWide (float* a, float* out, int count, int window) noexcept
{
    auto span = 1;
    _mm256_storeu_ps (a + count + window - 1, _mm256_setzero_ps());
    for (auto valid = count + window - 1; 2 * span <= window; span *= 2)
    {
        valid -= span;
        for (int i = 0; i < valid; i += 8)
            _mm256_storeu_ps (a + i, _mm256_max_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (a + i + span)));
    }
    const auto rest = window - span;
    auto i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps (out + i, _mm256_max_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (a + i + rest)));
    for (; i < count; ++i)
        out[i] = std::max (a[i], a[i + rest]);
}
#endif
#if defined(__SSE2__)
// The envelopes of a block in place, both sides in one register (lane 0 left, lane 1 right):
// e = l + (e − l) · (l > e ? attack : release) for each frame's levels, the envelopes after the
// last frame returned. The coefficient is chosen first and then multiplied, the product the
// choice of two products would keep: the choice hangs off the comparison, which runs beside the
// subtraction, so it leaves the path from one frame's envelope to the next but for one step.
inline __m128 envelopes (float* gainL, float* gainR, int n, __m128 e, __m128 attack, __m128 release) noexcept
{
    for (int frame = 0; frame < n; ++frame)
    {
        const auto level = _mm_unpacklo_ps (_mm_load_ss (gainL + frame), _mm_load_ss (gainR + frame));
        const auto rising = _mm_cmplt_ps (e, level);
        const auto coefficient = _mm_or_ps (_mm_and_ps (rising, attack), _mm_andnot_ps (rising, release));
        e = _mm_add_ps (level, _mm_mul_ps (_mm_sub_ps (e, level), coefficient));
        _mm_store_ss (gainL + frame, e);
        _mm_store_ss (gainR + frame, _mm_shuffle_ps (e, e, _MM_SHUFFLE (1, 1, 1, 1)));
    }
    return e;
}

    #if defined(KORVANE_FULLBAND_AVX2)
// The same with one blend for the choice, a step shorter.
[[gnu::noinline]] __attribute__ ((target ("avx2"))) __m128 envelopesWide (float* gainL, float* gainR, int n, __m128 e,
    __m128 attack, __m128 release) noexcept
{
    for (int frame = 0; frame < n; ++frame)
    {
        const auto level = _mm_unpacklo_ps (_mm_load_ss (gainL + frame), _mm_load_ss (gainR + frame));
        const auto coefficient = _mm_blendv_ps (release, attack, _mm_cmplt_ps (e, level));
        e = _mm_add_ps (level, _mm_mul_ps (_mm_sub_ps (e, level), coefficient));
        _mm_store_ss (gainL + frame, e);
        _mm_store_ss (gainR + frame, _mm_shuffle_ps (e, e, _MM_SHUFFLE (1, 1, 1, 1)));
    }
    return e;
}

__attribute__ ((target ("avx2"), always_inline)) inline __m128 envelopeStepWide (__m128& e, __m128 level, __m128 attack,
    __m128 release) noexcept
{
    e = _mm_add_ps (level, _mm_mul_ps (_mm_sub_ps (e, level), _mm_blendv_ps (release, attack, _mm_cmplt_ps (e, level))));
    return e;
}

// framesInStep with envelopesWide's blend, four frames a step: the frames' levels are read and
// their envelopes written four at a time, turned between frames and planes around the
// frame-to-frame steps, which stay those of one frame at a time.
template <int blocks>
[[gnu::noinline]] __attribute__ ((target ("avx2"))) void framesInStepWide (float* const (&planes)[8], int n, __m128 (&e)[2],
    const __m128 (&attack)[2], const __m128 (&release)[2]) noexcept
{
    static_assert (blocks >= 2 && blocks <= 4);
    auto e0 = e[0], e1 = e[1];
    const auto attack0 = attack[0], release0 = release[0], attack1 = attack[1], release1 = release[1];
    auto frame = 0;
    for (; frame + 4 <= n; frame += 4)
    {
        // Rows: the four planes of one frame each.
        auto r0 = _mm_loadu_ps (planes[0] + frame), r1 = _mm_loadu_ps (planes[1] + frame);
        auto r2 = _mm_loadu_ps (planes[2] + frame), r3 = _mm_loadu_ps (planes[3] + frame);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        if constexpr (blocks == 4)
        {
            auto q0 = _mm_loadu_ps (planes[4] + frame), q1 = _mm_loadu_ps (planes[5] + frame);
            auto q2 = _mm_loadu_ps (planes[6] + frame), q3 = _mm_loadu_ps (planes[7] + frame);
            _MM_TRANSPOSE4_PS (q0, q1, q2, q3);
            r0 = envelopeStepWide (e0, r0, attack0, release0);
            q0 = envelopeStepWide (e1, q0, attack1, release1);
            r1 = envelopeStepWide (e0, r1, attack0, release0);
            q1 = envelopeStepWide (e1, q1, attack1, release1);
            r2 = envelopeStepWide (e0, r2, attack0, release0);
            q2 = envelopeStepWide (e1, q2, attack1, release1);
            r3 = envelopeStepWide (e0, r3, attack0, release0);
            q3 = envelopeStepWide (e1, q3, attack1, release1);
            _MM_TRANSPOSE4_PS (q0, q1, q2, q3);
            _mm_storeu_ps (planes[4] + frame, q0);
            _mm_storeu_ps (planes[5] + frame, q1);
            _mm_storeu_ps (planes[6] + frame, q2);
            _mm_storeu_ps (planes[7] + frame, q3);
        }
        else if constexpr (blocks == 3)
        {
            const auto cL = _mm_loadu_ps (planes[4] + frame), cR = _mm_loadu_ps (planes[5] + frame);
            const auto first = _mm_unpacklo_ps (cL, cR), second = _mm_unpackhi_ps (cL, cR); // frames 0, 1 and 2, 3
            r0 = envelopeStepWide (e0, r0, attack0, release0);
            const auto c0 = envelopeStepWide (e1, first, attack1, release1);
            r1 = envelopeStepWide (e0, r1, attack0, release0);
            const auto c1 = envelopeStepWide (e1, _mm_movehl_ps (first, first), attack1, release1);
            r2 = envelopeStepWide (e0, r2, attack0, release0);
            const auto c2 = envelopeStepWide (e1, second, attack1, release1);
            r3 = envelopeStepWide (e0, r3, attack0, release0);
            const auto c3 = envelopeStepWide (e1, _mm_movehl_ps (second, second), attack1, release1);
            const auto lowFrames = _mm_movelh_ps (c0, c1), highFrames = _mm_movelh_ps (c2, c3);
            _mm_storeu_ps (planes[4] + frame, _mm_shuffle_ps (lowFrames, highFrames, _MM_SHUFFLE (2, 0, 2, 0)));
            _mm_storeu_ps (planes[5] + frame, _mm_shuffle_ps (lowFrames, highFrames, _MM_SHUFFLE (3, 1, 3, 1)));
        }
        else
        {
            r0 = envelopeStepWide (e0, r0, attack0, release0);
            r1 = envelopeStepWide (e0, r1, attack0, release0);
            r2 = envelopeStepWide (e0, r2, attack0, release0);
            r3 = envelopeStepWide (e0, r3, attack0, release0);
        }
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        _mm_storeu_ps (planes[0] + frame, r0);
        _mm_storeu_ps (planes[1] + frame, r1);
        _mm_storeu_ps (planes[2] + frame, r2);
        _mm_storeu_ps (planes[3] + frame, r3);
    }
    for (; frame < n; ++frame)
    {
        const auto level = _mm_movelh_ps (_mm_unpacklo_ps (_mm_load_ss (planes[0] + frame), _mm_load_ss (planes[1] + frame)),
            _mm_unpacklo_ps (_mm_load_ss (planes[2] + frame), _mm_load_ss (planes[3] + frame)));
        envelopeStepWide (e0, level, attack0, release0);
        _mm_store_ss (planes[0] + frame, e0);
        _mm_store_ss (planes[1] + frame, _mm_shuffle_ps (e0, e0, _MM_SHUFFLE (1, 1, 1, 1)));
        _mm_store_ss (planes[2] + frame, _mm_movehl_ps (e0, e0));
        _mm_store_ss (planes[3] + frame, _mm_shuffle_ps (e0, e0, _MM_SHUFFLE (3, 3, 3, 3)));
        if constexpr (blocks >= 3)
        {
            auto other = _mm_unpacklo_ps (_mm_load_ss (planes[4] + frame), _mm_load_ss (planes[5] + frame));
            if constexpr (blocks == 4)
                other = _mm_movelh_ps (other, _mm_unpacklo_ps (_mm_load_ss (planes[6] + frame), _mm_load_ss (planes[7] + frame)));
            envelopeStepWide (e1, other, attack1, release1);
            _mm_store_ss (planes[4] + frame, e1);
            _mm_store_ss (planes[5] + frame, _mm_shuffle_ps (e1, e1, _MM_SHUFFLE (1, 1, 1, 1)));
            if constexpr (blocks == 4)
            {
                _mm_store_ss (planes[6] + frame, _mm_movehl_ps (e1, e1));
                _mm_store_ss (planes[7] + frame, _mm_shuffle_ps (e1, e1, _MM_SHUFFLE (3, 3, 3, 3)));
            }
        }
    }
    e[0] = e0;
    e[1] = e1;
}

// Gain 1/envelope above 1, else 1, in place, eight at a time: the divisor chosen, then divided in
// the same pass. A group with no envelope above 1 takes its ones without the division.
[[gnu::noinline]] __attribute__ ((target ("avx2"))) void gainsWide (float* gain, int n) noexcept
{
    const auto one = _mm256_set1_ps (1.0f), limit = _mm256_set1_ps (std::numeric_limits<float>::max());
    const auto magnitudeBits = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    auto i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const auto g = _mm256_loadu_ps (gain + i);
        const auto over = _mm256_and_ps (_mm256_cmp_ps (_mm256_and_ps (g, magnitudeBits), limit, _CMP_LE_OQ),
            _mm256_cmp_ps (g, one, _CMP_GT_OQ));
        _mm256_storeu_ps (gain + i, _mm256_movemask_ps (over) == 0 ? one : _mm256_div_ps (one, _mm256_blendv_ps (one, g, over)));
    }
    for (; i < n; ++i)
        gain[i] = 1.0f / (((std::abs (gain[i]) <= std::numeric_limits<float>::max()) & (gain[i] > 1.0f)) ? gain[i] : 1.0f);
}
    #endif
#endif
} // namespace

bool LimiterChain::formSimpleFullBandPeaks (int n, int lookahead) noexcept
{
    // The block is in the ring already and the write index sits at its first frame. A block of
    // a few short windows takes every frame's maximum from the ring; otherwise frame 0 runs the
    // per-frame rule (which refills a changed window) and the rest of the block is one
    // sliding-maximum run over the ring when the filter took the window.
    auto& ring = engine.inputCopyRings[1];
    const auto len = ring.buffer.getNumSamples();
    const auto m = std::min (lookahead, std::max (1, len - 1));
    if (len < 1 || m <= 1 || ring.buffer.getNumChannels() < 4 || simpleFullBandPeaks.getNumSamples() < n
        || simpleFullBandPeaks.getNumChannels() < 2 || ring.writeIndex < 0 || ring.writeIndex >= len)
        return false;

    const auto start = ring.writeIndex;
    const auto window = std::min (m + 1, len);
    if (window <= doublingWindowLimit && n >= 2 * window + doublingFromFrames)
    {
        // Frames 0 … n - 1 read the ring from window - 1 frames before frame 0 on (the block
        // and its lookahead fit in the ring, so nothing read is overwritten), as magnitudes
        // with NaN as 0, the filter's own reading. The filter then takes the block's last
        // window magnitudes, all its maximum depends on, whatever it held before.
        for (int c = 0; c < 2; ++c)
        {
            auto* peaks = simpleFullBandPeaks.getWritePointer (c);
            auto& filter = simpleFullBandMax[(size_t) c];
            const auto* data = ring.buffer.getReadPointer (c);
            float magnitudes[doublingChunk + doublingWindowLimit + windowMaximaSlack], newest[doublingWindowLimit];
            for (int done = 0; done < n; done += doublingChunk)
            {
                const auto count = std::min (doublingChunk, n - done);
                auto pos = (start + done - (window - 1)) % len;
                if (pos < 0)
                    pos += len;
                for (int j = 0, total = count + window - 1; j < total;)
                {
                    const auto piece = std::min (total - j, len - pos);
#if defined(KORVANE_FULLBAND_AVX2)
                    if (fullBandWide)
                        magnitudesOfWide (data + pos, magnitudes + j, piece);
                    else
#endif
                        magnitudesOf (data + pos, magnitudes + j, piece);
                    j += piece;
                    pos = pos + piece == len ? 0 : pos + piece;
                }
                // The block's last window magnitudes, before the passes overwrite them.
                if (done + count == n)
                    std::copy (magnitudes + count - 1, magnitudes + count - 1 + window, newest);
#if defined(KORVANE_FULLBAND_AVX2)
                if (fullBandWide)
                    windowMaximaWide (magnitudes, peaks + done, count, window);
                else
#endif
                    windowMaxima (magnitudes, peaks + done, count, window);
            }
            if (filter.getMaxLength() < window)
            {
                simpleFullBandWindow[(size_t) c] = 0;
                continue;
            }
            if (filter.getWindow() != window)
                filter.setLength (window);
            simpleFullBandWindow[(size_t) c] = window;
            filter.takeWindow (newest);
        }
        return true;
    }

    for (int c = 0; c < 2; ++c)
    {
        auto* peaks = simpleFullBandPeaks.getWritePointer (c);
        auto& filter = simpleFullBandMax[(size_t) c];
        peaks[0] = simpleLookaheadPeak (c, lookahead);

        if (simpleFullBandWindow[(size_t) c] == window && filter.getWindow() == window)
        {
            const auto* data = ring.buffer.getReadPointer (c);
            for (int done = 1, pos = start + 1 == len ? 0 : start + 1; done < n;)
            {
                const auto count = std::min (n - done, len - pos);
                filter.processBlock (data + pos, peaks + done, count);
                done += count;
                pos = pos + count == len ? 0 : pos + count;
            }
            continue;
        }

        for (int i = 1; i < n; ++i)
        {
            ring.writeIndex = (start + i) % len;
            peaks[i] = simpleLookaheadPeak (c, lookahead);
        }
        ring.writeIndex = start;
    }
    return true;
}

// The YSRA PASS1 full-band gains of a block, frame by frame in the pass's own order: the
// window maxima were formed into the gain trace beforehand, the gains replace them there.
template <bool lowPass>
__attribute__ ((always_inline)) inline void LimiterChain::ysraFullBandGains (juce::AudioBuffer<float>& buffer, int n, const BlockValues& v,
    bool magnitudesInTrace, bool envelopesOnly) noexcept
{
    using namespace YsraPass1Detail;
    auto& st = ysraPass1State1;
    auto& holds = engine.ysraPass1PeakHolds1;
    auto& warmup = engine.ysraPass1Warmup1;
    auto* gainL = engine.blockScratch.getWritePointer (0);
    auto* gainR = engine.blockScratch.getWritePointer (1);
    const auto* xL = buffer.getReadPointer (0);
    const auto* xR = buffer.getReadPointer (1);

    const auto inverseThreshold = 1.0f / v.thresholdGain;
    const auto link = v.link;
    auto envL = st.envelope[0];
    auto envR = st.envelope[1];
    auto& filterL = st.detectorFilters[0];
    auto& filterR = st.detectorFilters[1];
    float levelL = st.levels[0], levelR = st.levels[1];

    const auto step = [&] (int i, float l, float r)
    {
        l = guardLevel (l);
        r = guardLevel (r);
        if constexpr (lowPass)
        {
            l = lowPassLevel (filterL, l);
            r = lowPassLevel (filterR, r);
        }
        levelL = l;
        levelR = r;
        linkPair (l, r, link);
        gainL[i] = envelopeGain (envL, l);
        gainR[i] = envelopeGain (envR, r);
    };

    // Peak-hold frames (while hold mode is on, or for what is left of the warm-up): the held
    // window peaks of the driven magnitudes take the place of the window maxima.
    const auto holdFrames = v.holdMode ? n : (warmup < 16 ? std::min (n, 16 - warmup) : 0);
    constexpr auto largest = std::numeric_limits<float>::max();
    auto envelopesDone = false;
    if (holdFrames > 0)
    {
        if (! magnitudesInTrace)
        {
            for (int i = 0; i < holdFrames; ++i)
            {
                gainL[i] = std::abs (v.inputGain * xL[i]);
                gainR[i] = std::abs (v.inputGain * xR[i]);
            }
        }
#if defined(__SSE2__)
        if constexpr (! lowPass)
        {
            // Held over the whole block, each frame's held peaks go through the level guard,
            // the link and the envelopes in the hold rule's own loop: the two frame-to-frame
            // chains run side by side instead of one after the other. Lane by lane the same
            // operations as the passes below.
            // A hold of 1 holds nothing (each held peak is its window's maximum): the passes
            // below run on the maxima as they do on the lookahead's.
            const auto holdsFollow = holds[0].getHoldSamples() == 1 && holds[1].getHoldSamples() == 1;
            if (holdFrames == n && ! holdsFollow)
            {
                const auto inverse = _mm_set1_ps (inverseThreshold), limit = _mm_set1_ps (largest);
                const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
                const auto linkFactor = _mm_set1_ps (link);
                const auto linked = link > 0.0f;
                const auto attack = _mm_setr_ps (envL.attackCoef, envR.attackCoef, 0.0f, 0.0f);
                const auto release = _mm_setr_ps (envL.releaseCoef, envR.releaseCoef, 0.0f, 0.0f);
                // The envelopes and the last frame's guarded levels, carried from frame to frame.
                struct Carried
                {
                    __m128 envelopes, levels;
                } carried { _mm_setr_ps (envL.value, envR.value, 0.0f, 0.0f), _mm_setzero_ps() };
                const auto perFrame = [=] (int i, __m128 held, Carried c) noexcept
                    {
                        auto level = _mm_mul_ps (held, inverse);
                        const auto usable = _mm_and_ps (_mm_cmple_ps (_mm_and_ps (level, magnitudeBits), limit),
                            _mm_cmpge_ps (level, _mm_setzero_ps()));
                        level = _mm_and_ps (usable, level);
                        c.levels = level;
                        if (linked)
                        {
                            const auto other = _mm_mul_ps (linkFactor, _mm_shuffle_ps (level, level, _MM_SHUFFLE (3, 2, 0, 1)));
                            const auto below = _mm_cmplt_ps (level, other);
                            level = _mm_or_ps (_mm_and_ps (below, other), _mm_andnot_ps (below, level));
                        }
                        // The coefficient is chosen, then multiplied: the product the two-product
                        // form would choose, one multiplication less on the envelope's path.
                        const auto e = c.envelopes;
                        const auto rising = _mm_cmplt_ps (e, level);
                        const auto coefficient = _mm_or_ps (_mm_and_ps (rising, attack), _mm_andnot_ps (rising, release));
                        c.envelopes = _mm_add_ps (level, _mm_mul_ps (_mm_sub_ps (e, level), coefficient));
                        _mm_store_ss (gainL + i, c.envelopes);
                        _mm_store_ss (gainR + i, _mm_shuffle_ps (c.envelopes, c.envelopes, _MM_SHUFFLE (1, 1, 1, 1)));
                        return c;
                    };
                // perFrame writes the gain trace itself, over the held values.
                envelopesDone = WindowedPeakHold::pushBlockPairEach<Carried, decltype (perFrame), false> (holds[0], gainL, gainL,
                    holds[1], gainR, gainR, n, carried, perFrame);
                if (envelopesDone)
                {
                    const auto e = carried.envelopes, l = carried.levels;
                    envL.value = _mm_cvtss_f32 (e);
                    envR.value = _mm_cvtss_f32 (_mm_shuffle_ps (e, e, _MM_SHUFFLE (1, 1, 1, 1)));
                    levelL = _mm_cvtss_f32 (l);
                    levelR = _mm_cvtss_f32 (_mm_shuffle_ps (l, l, _MM_SHUFFLE (1, 1, 1, 1)));
                }
            }
        }
#endif
        if (! envelopesDone)
            WindowedPeakHold::pushBlockPair (holds[0], gainL, gainL, holds[1], gainR, gainR, holdFrames);
    }

    if constexpr (lowPass)
    {
        for (int i = 0; i < n; ++i)
            step (i, gainL[i] * inverseThreshold, gainR[i] * inverseThreshold);
    }
    else if (n > 0 && ! envelopesDone)
    {
        // Without the detector low-pass only the envelopes carry from frame to frame: the
        // level guard, the link and the gains run a vector at a time around them. A magnitude
        // compare stands for the finiteness test (false for NaN and infinity alike).
        for (int i = 0; i < n; ++i)
        {
            const auto l = gainL[i] * inverseThreshold;
            const auto r = gainR[i] * inverseThreshold;
            gainL[i] = ((std::abs (l) <= largest) & (l >= 0.0f)) ? l : 0.0f;
            gainR[i] = ((std::abs (r) <= largest) & (r >= 0.0f)) ? r : 0.0f;
        }
        levelL = gainL[n - 1];
        levelR = gainR[n - 1];

        if (link > 0.0f)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto l = gainL[i], r = gainR[i];
                const auto linkedL = link * r, linkedR = link * l;
                gainL[i] = l < linkedL ? linkedL : l; // std::max (l, link · r)
                gainR[i] = r < linkedR ? linkedR : r;
            }
        }

        // The envelopes: e = l + (e − l) · (l > e ? attack : release), the only step that
        // carries from frame to frame. Attack and release alternate unpredictably on noise, so
        // nothing branches on them.
        auto eL = envL.value, eR = envR.value;
        auto frame = 0;
        // The owner may run them beside another chain's.
        if (envelopeHook.call != nullptr)
        {
            EnvelopeRun run { gainL, gainR, n, { eL, eR }, { envL.attackCoef, envR.attackCoef }, { envL.releaseCoef, envR.releaseCoef }, false };
            if (envelopeHook.call (envelopeHook.context, run))
            {
                eL = run.value[0];
                eR = run.value[1];
                frame = n;
            }
        }
#if defined(__SSE2__)
        if (frame < n)
        {
            auto e = _mm_setr_ps (eL, eR, 0.0f, 0.0f);
            const auto attack = _mm_setr_ps (envL.attackCoef, envR.attackCoef, 0.0f, 0.0f);
            const auto release = _mm_setr_ps (envL.releaseCoef, envR.releaseCoef, 0.0f, 0.0f);
    #if defined(KORVANE_FULLBAND_AVX2)
            if (fullBandWide && n >= wideFromFrames)
                e = envelopesWide (gainL, gainR, n, e, attack, release);
            else
    #endif
                e = envelopes (gainL, gainR, n, e, attack, release);
            frame = n;
            eL = _mm_cvtss_f32 (e);
            eR = _mm_cvtss_f32 (_mm_shuffle_ps (e, e, _MM_SHUFFLE (1, 1, 1, 1)));
        }
#endif
        const float coefficientsL[2] = { envL.releaseCoef, envL.attackCoef };
        const float coefficientsR[2] = { envR.releaseCoef, envR.attackCoef };
        for (; frame < n; ++frame)
        {
            const auto l = gainL[frame], r = gainR[frame];
            eL = l + (eL - l) * coefficientsL[l > eL ? 1 : 0];
            eR = r + (eR - r) * coefficientsR[r > eR ? 1 : 0];
            gainL[frame] = eL;
            gainR[frame] = eR;
        }
        envL.value = eL;
        envR.value = eR;
    }

    if (! lowPass && ! envelopesOnly)
    {
        // Gain 1/envelope above 1, else 1 (= 1/1): the divisor is chosen first and divided
        // in a pass of its own, since a division under a condition does not vectorise.
        for (auto* gain : { gainL, gainR })
        {
#if defined(KORVANE_FULLBAND_AVX2)
            if (fullBandWide && n >= wideFromFrames)
            {
                gainsWide (gain, n);
                continue;
            }
#endif
            for (int i = 0; i < n; ++i)
                gain[i] = ((std::abs (gain[i]) <= largest) & (gain[i] > 1.0f)) ? gain[i] : 1.0f;
            for (int i = 0; i < n; ++i)
                gain[i] = 1.0f / gain[i];
        }
    }

    st.envelope[0] = envL;
    st.envelope[1] = envR;
    st.levels[0] = levelL;
    st.levels[1] = levelR;
    if (! v.holdMode && warmup < 16)
        warmup = std::min (16, warmup + n);
}


namespace
{
#if defined(__SSE2__)
// The envelopes of two to four blocks in step: lanes 0 and 1 of e[0] the first's left and
// right, 2 and 3 the second's, those of e[1] the third's and the fourth's. Lane by lane the
// operations of `envelopes`, so each block's are its own.
template <int blocks>
void framesInStep (float* const (&planes)[8], int n, __m128 (&e)[2], const __m128 (&attack)[2], const __m128 (&release)[2]) noexcept
{
    const auto step = [&] (int k, __m128 level) noexcept
    {
        const auto rising = _mm_cmplt_ps (e[k], level);
        const auto coefficient = _mm_or_ps (_mm_and_ps (rising, attack[k]), _mm_andnot_ps (rising, release[k]));
        e[k] = _mm_add_ps (level, _mm_mul_ps (_mm_sub_ps (e[k], level), coefficient));
    };
    const auto levels = [&] (int first, int frame) noexcept
    {
        return _mm_movelh_ps (_mm_unpacklo_ps (_mm_load_ss (planes[first] + frame), _mm_load_ss (planes[first + 1] + frame)),
            first + 2 < 2 * blocks ? _mm_unpacklo_ps (_mm_load_ss (planes[first + 2] + frame), _mm_load_ss (planes[first + 3] + frame))
                                   : _mm_setzero_ps());
    };
    for (int frame = 0; frame < n; ++frame)
    {
        for (int k = 0; 2 * k < blocks; ++k)
            step (k, levels (4 * k, frame));
        for (int plane = 0; plane < 2 * blocks; ++plane)
        {
            const auto& x = e[plane / 4];
            float lanes[4];
            _mm_storeu_ps (lanes, x);
            planes[plane][frame] = lanes[plane % 4];
        }
    }
}
#endif
} // namespace

void LimiterChain::envelopesInStep (EnvelopeRun* const* runs, int count) noexcept
{
    count = std::clamp (count, 0, 4);
    auto n = count > 0 ? runs[0]->frames : 0;
    for (int k = 1; k < count; ++k)
        n = std::min (n, runs[k]->frames);
    n = std::max (0, n);
    auto done = 0;
#if defined(__SSE2__)
    if (count >= 2)
    {
        // Lanes of blocks past `count` take nothing and write nowhere.
        const EnvelopeRun none;
        const EnvelopeRun* r[4] { runs[0], runs[1], count > 2 ? runs[2] : &none, count > 3 ? runs[3] : &none };
        __m128 e[2] { _mm_setr_ps (r[0]->value[0], r[0]->value[1], r[1]->value[0], r[1]->value[1]),
            _mm_setr_ps (r[2]->value[0], r[2]->value[1], r[3]->value[0], r[3]->value[1]) };
        const __m128 attack[2] { _mm_setr_ps (r[0]->attack[0], r[0]->attack[1], r[1]->attack[0], r[1]->attack[1]),
            _mm_setr_ps (r[2]->attack[0], r[2]->attack[1], r[3]->attack[0], r[3]->attack[1]) };
        const __m128 release[2] { _mm_setr_ps (r[0]->release[0], r[0]->release[1], r[1]->release[0], r[1]->release[1]),
            _mm_setr_ps (r[2]->release[0], r[2]->release[1], r[3]->release[0], r[3]->release[1]) };
        float* const planes[8] { r[0]->left, r[0]->right, r[1]->left, r[1]->right, r[2]->left, r[2]->right, r[3]->left, r[3]->right };
        auto wide = false;
    #if defined(KORVANE_FULLBAND_AVX2)
        wide = fullBandWide;
        if (wide)
        {
            if (count == 4)
                framesInStepWide<4> (planes, n, e, attack, release);
            else if (count == 3)
                framesInStepWide<3> (planes, n, e, attack, release);
            else
                framesInStepWide<2> (planes, n, e, attack, release);
        }
    #endif
        if (! wide)
        {
            if (count == 4)
                framesInStep<4> (planes, n, e, attack, release);
            else if (count == 3)
                framesInStep<3> (planes, n, e, attack, release);
            else
                framesInStep<2> (planes, n, e, attack, release);
        }
        float lanes[2][4];
        _mm_storeu_ps (lanes[0], e[0]);
        _mm_storeu_ps (lanes[1], e[1]);
        for (int k = 0; k < count; ++k)
            for (int side = 0; side < 2; ++side)
                runs[k]->value[side] = lanes[k / 2][(k % 2) * 2 + side];
        done = n;
    }
#endif
    // The rest (or all, without the vector unit) as the block pass's own scalar loop.
    for (int k = 0; k < count; ++k)
    {
        auto& run = *runs[k];
        for (int side = 0; side < 2; ++side)
        {
            auto* x = side == 0 ? run.left : run.right;
            auto e = run.value[side];
            const float coefficients[2] = { run.release[side], run.attack[side] };
            for (int frame = done; frame < run.frames; ++frame)
            {
                const auto l = x[frame];
                e = l + (e - l) * coefficients[l > e ? 1 : 0];
                x[frame] = e;
            }
            run.value[side] = e;
        }
        run.formed = true;
    }
}

bool LimiterChain::useWideVectors (bool wanted) noexcept
{
#if defined(KORVANE_FULLBAND_AVX2)
    fullBandWide = wanted && fullBandHasAvx2;
    return fullBandWide;
#else
    (void) wanted;
    return false;
#endif
}

#if defined(KORVANE_FULLBAND_AVX2)
namespace
{
// The output from the delayed input and the trace's gains, each capped so that no delayed
// sample leaves above the ceiling. From envelopes, the trace still holds them: each group takes
// its gains first (1/envelope above 1, else 1, as gainsWide forms them), so the trace is read
// and written once.
template <bool fromEnvelopes>
__attribute__ ((target ("avx2"))) void capAndWriteAvx2 (float* out, float* gain, const float* delayed, int n, int readStart, int len,
    float scale, float ceiling, float inputGain, float driveGain, float outputGain, float headroom) noexcept
{
    constexpr auto largest = std::numeric_limits<float>::max();
    const auto limit = ceiling * 1.00001f;
    const auto limits = _mm256_set1_ps (limit), ceilings = _mm256_set1_ps (ceiling), scales = _mm256_set1_ps (scale);
    const auto one = _mm256_set1_ps (1.0f), finiteLimit = _mm256_set1_ps (largest);
    const auto magnitudeBits = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const auto inputGains = _mm256_set1_ps (inputGain), driveGains = _mm256_set1_ps (driveGain);
    const auto outputGains = _mm256_set1_ps (outputGain), headrooms = _mm256_set1_ps (headroom);
    for (int done = 0, pos = readStart; done < n;)
    {
        const auto count = std::min (n - done, len - pos);
        auto* g = gain + done;
        auto* o = out + done;
        const auto* d = delayed + pos;
        auto j = 0;
        for (; j + 8 <= count; j += 8)
        {
            auto current = _mm256_loadu_ps (g + j);
            if constexpr (fromEnvelopes)
            {
                const auto above = _mm256_and_ps (_mm256_cmp_ps (_mm256_and_ps (current, magnitudeBits), finiteLimit, _CMP_LE_OQ),
                    _mm256_cmp_ps (current, one, _CMP_GT_OQ));
                current = _mm256_movemask_ps (above) == 0 ? one : _mm256_div_ps (one, _mm256_blendv_ps (one, current, above));
            }
            const auto x = _mm256_loadu_ps (d + j);
            const auto level = _mm256_mul_ps (_mm256_and_ps (x, magnitudeBits), scales);
            const auto over = _mm256_cmp_ps (_mm256_mul_ps (level, current), limits, _CMP_GT_OQ);
            // Overs are rare: a group with none keeps its gains and skips the division.
            if (_mm256_movemask_ps (over) != 0)
            {
                current = _mm256_blendv_ps (current, _mm256_div_ps (ceilings, level), over);
                if constexpr (! fromEnvelopes)
                    _mm256_storeu_ps (g + j, current);
            }
            if constexpr (fromEnvelopes)
                _mm256_storeu_ps (g + j, current);
            const auto y = _mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (x, inputGains), current), driveGains), headrooms);
            _mm256_storeu_ps (o + j, _mm256_mul_ps (outputGains, y));
        }
        for (; j < count; ++j)
        {
            auto current = g[j];
            if constexpr (fromEnvelopes)
                current = 1.0f / (((std::abs (current) <= largest) & (current > 1.0f)) ? current : 1.0f);
            g[j] = LimiterChainBlockOps::ceilingCap (current, std::abs (d[j]) * scale, ceiling);
            o[j] = outputGain * (d[j] * inputGain * g[j] * driveGain * headroom);
        }
        done += count;
        pos = pos + count == len ? 0 : pos + count;
    }
}
} // namespace
#endif

bool LimiterChainBlockOps::capAndWriteDelayedOutputWide (float* out, float* gain, const float* delayed, int n, int readStart, int len,
    float scale, float ceiling, const LimiterChain::BlockValues& v, float headroom) noexcept
{
#if defined(KORVANE_FULLBAND_AVX2)
    if (! fullBandWide)
        return false;
    capAndWriteAvx2<false> (out, gain, delayed, n, readStart, len, scale, ceiling, v.delayedInputGain, v.delayedDriveGain, v.outputGain,
        headroom);
    return true;
#else
    (void) out, (void) gain, (void) delayed, (void) n, (void) readStart, (void) len, (void) scale, (void) ceiling, (void) v,
        (void) headroom;
    return false;
#endif
}

template <bool wide>
__attribute__ ((always_inline)) inline bool LimiterChain::fullBandType0Block (juce::AudioBuffer<float>& buffer, int n,
    const BlockValues& v, bool lowPass) noexcept
{
    auto& copyRing = engine.inputCopyRings[0];
    auto& det = engine.ysraPass1Ring1;
    const auto len = copyRing.buffer.getNumSamples();
    const auto w = det.buffer.getNumSamples();
    if (buffer.getNumChannels() != 2 || len < 1 || copyRing.buffer.getNumChannels() < 4 || w < 1
        || det.buffer.getNumChannels() < 2)
        return false;

    // The whole block goes into the rings before any frame reads them, so no frame may read
    // a position that a later frame of the block writes.
    const auto delay = std::min (v.lookahead1[0], std::max (1, len - 1));
    const auto window = std::max (1, std::min (w, v.lookahead1[0]));
    if (delay + n > len || window + n > w)
        return false;
    for (int k = 0; k < 2; ++k)
    {
        const auto* filter = ysraFilters1[(size_t) k];
        if (det.writePos[(size_t) k] < 0 || det.writePos[(size_t) k] >= w || filter == nullptr || filter->getMaxLength() < window)
            return false;
    }

    // 1. The input copy.
    const float* in[2] = { buffer.getReadPointer (0), buffer.getReadPointer (1) };
    const std::array<float*, 4> copyChannels { copyRing.buffer.getWritePointer (0), copyRing.buffer.getWritePointer (1), nullptr,
        nullptr };
    if (copyRing.writeIndex >= len || copyRing.writeIndex < 0)
        copyRing.writeIndex = 0;
    const auto copyStart = copyRing.writeIndex;
    LimiterChainBlockOps::writeBlockToRing (copyRing, copyChannels, len, in, 2, n);

    // 2.-4. Detector magnitudes into their ring, and their lookahead maxima into the gain trace.
    // A shadow holds every frame: the held peaks take the magnitudes, which go into the trace
    // as they go into the ring, in place of the maxima. (The short blocks' copy keeps its steps.)
    const auto magnitudesInTrace = wide && shadowCopy && v.holdMode;
    for (int k = 0; k < 2; ++k)
    {
        auto* data = det.buffer.getWritePointer (k);
        auto* maxima = engine.blockScratch.getWritePointer (k);
        auto* filter = ysraFilters1[(size_t) k];
        const auto start = det.writePos[(size_t) k];

        for (int done = 0, pos = start; done < n;)
        {
            const auto count = std::min (n - done, w - pos);
            if (magnitudesInTrace)
            {
                for (int j = 0; j < count; ++j)
                {
                    const auto m = std::abs (v.inputGain * in[k][done + j]);
                    data[pos + j] = m;
                    maxima[done + j] = m;
                }
            }
            else
            {
                for (int j = 0; j < count; ++j)
                    data[pos + j] = std::abs (v.inputGain * in[k][done + j]);
            }
            done += count;
            pos = pos + count == w ? 0 : pos + count;
        }

        // A changed window is refilled from the ring at the first frame, as the pass does.
        auto first = 0;
        if (filter->getWindow() != window)
        {
            filter->setLength (window);
            auto idx = start - window + 1;
            if (idx < 0)
                idx += w;
            float m = 0.0f;
            for (int j = 0; j < window; ++j)
            {
                m = filter->process (data[idx]);
                idx = idx + 1 == w ? 0 : idx + 1;
            }
            if (! magnitudesInTrace)
                maxima[0] = m;
            first = 1;
        }
        // A shadow's detector holds on every frame: its maxima would only be overwritten by
        // the held peaks, and nothing reads its filter.
        for (int done = first, pos = (start + first) % w; done < n && ! shadowCopy;)
        {
            const auto count = std::min (n - done, w - pos);
            filter->processBlock (data + pos, maxima + done, count);
            done += count;
            pos = pos + count == w ? 0 : pos + count;
        }

        const auto end = (start + n) % w;
        det.writePos[(size_t) k] = end;
        auto read = (end == 0 ? w - 1 : end - 1) - window;
        if (read < 0)
            read += w;
        det.readPos[(size_t) k] = read + 1 == w ? 0 : read + 1;
    }

    // Without the low-pass the wide output pass takes the gains from the envelopes itself.
#if defined(KORVANE_FULLBAND_AVX2)
    const auto gainsInOutput = wide && ! lowPass && fullBandWide && n >= wideFromFrames;
#else
    constexpr auto gainsInOutput = false;
#endif
    if (lowPass)
        ysraFullBandGains<true> (buffer, n, v, magnitudesInTrace, false);
    else
        ysraFullBandGains<false> (buffer, n, v, magnitudesInTrace, gainsInOutput);

    // 6. and 10. Output from the delayed input copy, in the per-frame order of the products.
    const auto headroom = outputHeadroomGain();
    auto readStart = copyStart - delay;
    if (readStart < 0)
        readStart += len;
    // No delayed sample leaves above the threshold (the drive cancels out of this product): the
    // envelope can reach it a little late after a sudden peak.
    const auto ceiling = v.thresholdGain * v.driveGain;
    // A block long enough for the wide copy takes the wide pass.
    float* out[2] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
    float* gains[2] = { engine.blockScratch.getWritePointer (0), engine.blockScratch.getWritePointer (1) };
    const float* delayed[2] = { copyChannels[0], copyChannels[1] };
    const auto scale = v.delayedInputGain * v.delayedDriveGain;
#if defined(KORVANE_FULLBAND_AVX2)
    if (gainsInOutput)
    {
        for (int c = 0; c < 2; ++c)
            capAndWriteAvx2<true> (out[c], gains[c], delayed[c], n, readStart, len, scale, ceiling, v.delayedInputGain,
                v.delayedDriveGain, v.outputGain, headroom);
        return true;
    }
#endif
    LimiterChainBlockOps::capAndWriteDelayedOutput (out, gains, delayed, n, readStart, len, scale, ceiling, v, headroom,
        n >= wideFromFrames);
    return true;
}

bool LimiterChain::processFullBandType0Block (juce::AudioBuffer<float>& buffer, int n, const BlockValues& v, bool lowPass) noexcept
{
#if defined(KORVANE_FULLBAND_AVX2)
    if (fullBandWide && n >= wideFromFrames)
        return fullBandType0BlockAvx2 (buffer, n, v, lowPass);
#endif
    return fullBandType0Block<false> (buffer, n, v, lowPass);
}

#if defined(KORVANE_FULLBAND_AVX2)
[[gnu::noinline]] __attribute__ ((target ("avx2"))) bool LimiterChain::fullBandType0BlockAvx2 (juce::AudioBuffer<float>& buffer,
    int n, const BlockValues& v, bool lowPass) noexcept
{
    return fullBandType0Block<true> (buffer, n, v, lowPass);
}
#else
bool LimiterChain::fullBandType0BlockAvx2 (juce::AudioBuffer<float>& buffer, int n, const BlockValues& v, bool lowPass) noexcept
{
    return fullBandType0Block<false> (buffer, n, v, lowPass);
}
#endif
