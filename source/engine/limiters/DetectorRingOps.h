#pragma once

#include "engine/LimiterEngine.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
    #include <emmintrin.h>
#elif defined(__SSE__)
    #include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
    #include <immintrin.h>
#endif

/** The detector steps every typed pass shares: the delayed read, the ring write and the
    lookahead maximum over the last written magnitudes. Audio thread; allocate nothing. */
namespace DetectorRingOps
{
inline int ringLength (const LimiterEngine::DetectorRing& ring) noexcept { return ring.buffer.getNumSamples(); }

/** Lookahead held to [1, W] (1 for an empty ring). */
inline int clampLookahead (int lookahead, int w) noexcept { return w < 1 ? 1 : std::clamp (lookahead, 1, w); }

/** The position L samples behind the write position; records the read position. Returns -1
    for a channel the ring does not have. */
inline int delayedIndex (LimiterEngine::DetectorRing& ring, int k, int lookahead) noexcept
{
    const auto w = ringLength (ring);
    if (k >= ring.buffer.getNumChannels() || w < 1)
        return -1;

    // Positions stay below the length in normal operation; the division only runs when not.
    auto p = std::max (0, ring.writePos[(size_t) k]);
    if (p >= w)
        p %= w;
    auto i = p - clampLookahead (lookahead, w);
    if (i < 0)
        i += w;
    ring.readPos[(size_t) k] = i + 1 == w ? 0 : i + 1;
    return i;
}

/** Writes |x| and returns the maximum of the last N = min(W, L) written magnitudes, from the
    channel's sliding maximum (refilled from the ring when the window changed). A position at
    or past the length restarts at 0 before the write, whatever the defence switch says: an
    out-of-range write is never the sound choice. */
inline float writeAndWindowMax (LimiterEngine::DetectorRing& ring, SlidingMaxFilter* filter, int k, float a, int lookahead) noexcept
{
    const auto w = ringLength (ring);
    if (k >= ring.buffer.getNumChannels() || w < 1)
        return a;

    auto* data = ring.buffer.getWritePointer (k);
    auto& wp = ring.writePos[(size_t) k];
    if (wp < 0 || wp >= w)
        wp = 0;
    const auto written = wp;
    data[written] = a;
    wp = written + 1 == w ? 0 : written + 1;

    const auto n = std::max (1, std::min (w, lookahead));

    if (filter != nullptr && filter->getWindow() == n && filter->getMaxLength() >= n)
        return filter->process (a);

    const auto refill = [&] (auto&& push)
    {
        auto start = written - n + 1;
        if (start < 0)
            start += w;
        float m = 0.0f;
        for (int j = 0; j < n; ++j)
        {
            auto idx = start + j;
            if (idx >= w)
                idx -= w;
            m = push (data[idx]);
        }
        return m;
    };

    if (filter != nullptr && filter->getMaxLength() >= n)
    {
        filter->setLength (n);
        return refill ([filter] (float v)
            { return filter->process (v); });
    }

    // No prepared filter for this window: scan the ring (rare, and never allocates).
    float m = 0.0f;
    refill ([&m] (float v)
        {
        const auto mag = std::isnan (v) ? 0.0f : std::abs (v);
        m = std::max (m, mag);
        return m; });
    return m;
}

/** The steps above for eight channels at once: per channel k, `delayedIndex` (ring, k, lookahead)
    and then out[k] = `writeAndWindowMax` (ring, filters[k], k, magnitudes[k], window), with the
    same results. The positions are worked out once when all eight channels stand at one valid
    write position, as they do unless a ring was reshaped under them; otherwise it returns false
    and does nothing. */
inline bool writeAndWindowMax8 (LimiterEngine::DetectorRing& ring, SlidingMaxFilter* const* filters, const float magnitudes[8],
    int lookahead, int window, float out[8]) noexcept
{
    const auto w = ringLength (ring);
    if (w < 1 || ring.buffer.getNumChannels() < 8)
        return false;
    const auto p = ring.writePos[0];
    if (p < 0 || p >= w)
        return false;
    for (size_t k = 1; k < 8; ++k)
        if (ring.writePos[k] != p)
            return false;

    auto i = p - clampLookahead (lookahead, w);
    if (i < 0)
        i += w;
    const auto readPos = i + 1 == w ? 0 : i + 1;
    const auto nextPos = p + 1 == w ? 0 : p + 1;
    const auto n = std::max (1, std::min (w, window));
    auto* const* data = ring.buffer.getArrayOfWritePointers();

    for (int k = 0; k < 8; ++k)
    {
        const auto a = magnitudes[k];
        auto* filter = filters[k];
        if (filter != nullptr && filter->getWindow() == n && filter->getMaxLength() >= n)
        {
            data[k][p] = a;
            out[k] = filter->process (a);
        }
        else
            out[k] = writeAndWindowMax (ring, filter, k, a, window); // refills; moves this channel's position
    }
    ring.readPos.fill (readPos);
    ring.writePos.fill (nextPos);
    return true;
}

/** The band samples of `count` frames (frame i's eight in bandSamples[i]) as one run per
    channel: columns[k][i] = bandSamples[i][k], four frames by four channels turned at once. */
template <int maxFrames>
inline void bandColumns (const float (*bandSamples)[8], int count, float (*columns)[maxFrames]) noexcept
{
    int i = 0;
#if defined(__SSE__)
    for (; i + 4 <= count; i += 4)
        for (int half = 0; half < 8; half += 4)
        {
            auto r0 = _mm_loadu_ps (bandSamples[i] + half), r1 = _mm_loadu_ps (bandSamples[i + 1] + half);
            auto r2 = _mm_loadu_ps (bandSamples[i + 2] + half), r3 = _mm_loadu_ps (bandSamples[i + 3] + half);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            _mm_storeu_ps (columns[half] + i, r0);
            _mm_storeu_ps (columns[half + 1] + i, r1);
            _mm_storeu_ps (columns[half + 2] + i, r2);
            _mm_storeu_ps (columns[half + 3] + i, r3);
        }
#endif
    for (; i < count; ++i)
        for (int k = 0; k < 8; ++k)
            columns[k][i] = bandSamples[i][k];
}

/** The magnitudes of `count` frames' band samples as one run per channel, into eight runs of
    any alignment: out[k][at + i] = |bandSamples[i][k]|, as std::abs forms them. */
inline void bandMagnitudeRuns (const float (*bandSamples)[8], int count, float* const* out, int at = 0) noexcept
{
    // The runs in locals: the stores below would otherwise make the compiler load every pointer
    // again for each group of frames.
    float* o[8];
    for (int k = 0; k < 8; ++k)
        o[k] = out[k] + at;
    int i = 0;
#if defined(__SSE2__)
    const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    for (; i + 4 <= count; i += 4)
        for (int half = 0; half < 8; half += 4)
        {
            auto r0 = _mm_loadu_ps (bandSamples[i] + half), r1 = _mm_loadu_ps (bandSamples[i + 1] + half);
            auto r2 = _mm_loadu_ps (bandSamples[i + 2] + half), r3 = _mm_loadu_ps (bandSamples[i + 3] + half);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            _mm_storeu_ps (o[half] + i, _mm_and_ps (r0, magnitudeBits));
            _mm_storeu_ps (o[half + 1] + i, _mm_and_ps (r1, magnitudeBits));
            _mm_storeu_ps (o[half + 2] + i, _mm_and_ps (r2, magnitudeBits));
            _mm_storeu_ps (o[half + 3] + i, _mm_and_ps (r3, magnitudeBits));
        }
#endif
    for (; i < count; ++i)
        for (int k = 0; k < 8; ++k)
            o[k][i] = std::abs (bandSamples[i][k]);
}

/** bandColumns of the magnitudes: columns[k][i] = |bandSamples[i][k]|. */
template <int maxFrames>
inline void bandMagnitudeColumns (const float (*bandSamples)[8], int count, float (*columns)[maxFrames]) noexcept
{
    float* const runs[8] = { columns[0], columns[1], columns[2], columns[3], columns[4], columns[5], columns[6], columns[7] };
    bandMagnitudeRuns (bandSamples, count, runs);
}

/** Frames back from eight channel runs of any alignment: rows[i][k] = runs[k][at + i], four
    frames by four channels turned at once. */
inline void rowsOfRuns (const float* const* runs, int at, int count, float (*rows)[8]) noexcept
{
    int i = 0;
#if defined(__SSE__)
    for (; i + 4 <= count; i += 4)
        for (int half = 0; half < 8; half += 4)
        {
            auto r0 = _mm_loadu_ps (runs[half] + at + i), r1 = _mm_loadu_ps (runs[half + 1] + at + i);
            auto r2 = _mm_loadu_ps (runs[half + 2] + at + i), r3 = _mm_loadu_ps (runs[half + 3] + at + i);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            _mm_storeu_ps (rows[i] + half, r0);
            _mm_storeu_ps (rows[i + 1] + half, r1);
            _mm_storeu_ps (rows[i + 2] + half, r2);
            _mm_storeu_ps (rows[i + 3] + half, r3);
        }
#endif
    for (; i < count; ++i)
        for (int k = 0; k < 8; ++k)
            rows[i][k] = runs[k][at + i];
}

/** Writes values[0..count) into a ring of `length` from position `at` on, wrapping at its end,
    as one write after another would leave it. Returns the position after the last. */
inline int writeRun (float* ring, int length, int at, const float* values, int count) noexcept
{
    // Of more values than the ring holds only the last `length` stay.
    auto done = 0;
    if (count > length)
    {
        done = count - length;
        at = (int) (((int64_t) at + done) % length);
    }
    while (done < count)
    {
        const auto run = std::min (count - done, length - at);
        std::copy (values + done, values + done + run, ring + at);
        done += run;
        at = at + run == length ? 0 : at + run;
    }
    return at;
}

/** bandColumns the other way: rows[i][k] = columns[k][i], the columns 16-byte aligned. */
template <int maxFrames>
inline void bandRows (const float (*columns)[maxFrames], int count, float (*rows)[8]) noexcept
{
    int i = 0;
#if defined(__SSE__)
    for (; i + 4 <= count; i += 4)
        for (int half = 0; half < 8; half += 4)
        {
            auto r0 = _mm_load_ps (columns[half] + i), r1 = _mm_load_ps (columns[half + 1] + i);
            auto r2 = _mm_load_ps (columns[half + 2] + i), r3 = _mm_load_ps (columns[half + 3] + i);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            _mm_storeu_ps (rows[i] + half, r0);
            _mm_storeu_ps (rows[i + 1] + half, r1);
            _mm_storeu_ps (rows[i + 2] + half, r2);
            _mm_storeu_ps (rows[i + 3] + half, r3);
        }
#endif
    for (; i < count; ++i)
        for (int k = 0; k < 8; ++k)
            rows[i][k] = columns[k][i];
}

/** writeAndWindowMax8 over a run of `count` frames (frame i's band samples in bandSamples[i]),
    a channel at a time: maxima[k][i] is frame i's window maximum of channel k. Only where
    every channel stands at one valid write position and its sliding maximum runs at the
    window, so that no frame would refill one; otherwise it returns false and does nothing. */
template <int maxFrames>
inline bool writeAndWindowMaxRun8 (LimiterEngine::DetectorRing& ring, SlidingMaxFilter* const* filters,
    const float (*bandSamples)[8], int count, int lookahead, int window, float (*maxima)[maxFrames]) noexcept
{
    const auto w = ringLength (ring);
    if (count < 1 || count > maxFrames || filters == nullptr || w < 1 || ring.buffer.getNumChannels() < 8)
        return false;
    const auto p = ring.writePos[0];
    if (p < 0 || p >= w)
        return false;
    const auto n = std::max (1, std::min (w, window));
    for (size_t k = 0; k < 8; ++k)
    {
        const auto* f = filters[k];
        if (ring.writePos[k] != p || f == nullptr || f->getWindow() != n || f->getMaxLength() < n)
            return false;
    }

    alignas (16) float columns[8][maxFrames];
    bandMagnitudeColumns<maxFrames> (bandSamples, count, columns);
    auto* const* data = ring.buffer.getArrayOfWritePointers();
    for (size_t k = 0; k < 8; ++k)
    {
        writeRun (data[k], w, p, columns[k], count);
        filters[k]->processBlock (columns[k], maxima[k], count);
    }
    // The positions the run's last frame leaves, as writeAndWindowMax8 would.
    const auto last = (int) (((int64_t) p + count - 1) % w);
    auto readFrom = last - clampLookahead (lookahead, w);
    if (readFrom < 0)
        readFrom += w;
    ring.readPos.fill (readFrom + 1 == w ? 0 : readFrom + 1);
    ring.writePos.fill (last + 1 == w ? 0 : last + 1);
    return true;
}

/** As above, with the channel's filter looked up in the pool. */
inline float writeAndWindowMax (LimiterEngine::DetectorRing& ring, SlidingMaxFilterPool& pool, int k, float a, int lookahead) noexcept
{
    return writeAndWindowMax (ring, pool.findFilter (ring.owner(), k), k, a, lookahead);
}

#if defined(__x86_64__) && defined(__GNUC__)
/** Eight registers of eight floats turned: lane j of r[k] goes to lane k of r[j]. Channel pairs
    interleaved, then fours per frame (frames j and j + 4 in the two halves), then the halves
    sorted. The same values moved, so either way round (runs to rows or rows to runs). */
__attribute__ ((target ("avx2"), always_inline)) inline void turnEight (__m256 (&r)[8]) noexcept
{
    const auto t0 = _mm256_unpacklo_ps (r[0], r[1]), t1 = _mm256_unpackhi_ps (r[0], r[1]);
    const auto t2 = _mm256_unpacklo_ps (r[2], r[3]), t3 = _mm256_unpackhi_ps (r[2], r[3]);
    const auto t4 = _mm256_unpacklo_ps (r[4], r[5]), t5 = _mm256_unpackhi_ps (r[4], r[5]);
    const auto t6 = _mm256_unpacklo_ps (r[6], r[7]), t7 = _mm256_unpackhi_ps (r[6], r[7]);
    const __m256 low[4] = { _mm256_shuffle_ps (t0, t2, 0x44), _mm256_shuffle_ps (t0, t2, 0xee), _mm256_shuffle_ps (t1, t3, 0x44),
        _mm256_shuffle_ps (t1, t3, 0xee) };
    const __m256 high[4] = { _mm256_shuffle_ps (t4, t6, 0x44), _mm256_shuffle_ps (t4, t6, 0xee), _mm256_shuffle_ps (t5, t7, 0x44),
        _mm256_shuffle_ps (t5, t7, 0xee) };
    for (int j = 0; j < 4; ++j)
    {
        r[j] = _mm256_permute2f128_ps (low[j], high[j], 0x20);
        r[j + 4] = _mm256_permute2f128_ps (low[j], high[j], 0x31);
    }
}

/** rowsOfRuns eight frames by eight channels at once where the processor runs AVX2 (the caller
    asks); the four-frame turn for what is left. */
__attribute__ ((target ("avx2"))) inline void rowsOfRunsWide (const float* const* runs, int at, int count, float (*rows)[8]) noexcept
{
    const float* x[8];
    for (int k = 0; k < 8; ++k)
        x[k] = runs[k] + at;
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        __m256 r[8];
        for (int k = 0; k < 8; ++k)
            r[k] = _mm256_loadu_ps (x[k] + i);
        turnEight (r);
        for (int j = 0; j < 8; ++j)
            _mm256_storeu_ps (rows[i + j], r[j]);
    }
    if (i < count)
        rowsOfRuns (x, i, count - i, rows + i);
}

/** bandMagnitudeRuns eight frames at once where the processor runs AVX2 (the caller asks). */
__attribute__ ((target ("avx2"))) inline void bandMagnitudeRunsWide (const float (*bandSamples)[8], int count, float* const* out,
    int at = 0) noexcept
{
    float* o[8];
    for (int k = 0; k < 8; ++k)
        o[k] = out[k] + at;
    const auto magnitudeBits = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        __m256 r[8];
        for (int j = 0; j < 8; ++j)
            r[j] = _mm256_loadu_ps (bandSamples[i + j]);
        turnEight (r);
        for (int k = 0; k < 8; ++k)
            _mm256_storeu_ps (o[k] + i, _mm256_and_ps (r[k], magnitudeBits));
    }
    if (i < count)
        bandMagnitudeRuns (bandSamples + i, count - i, o, i);
}

/** bandRows of eight columns eight frames at once where the processor runs AVX2 (the caller asks). */
template <int maxFrames>
__attribute__ ((target ("avx2"))) inline void bandRowsWide (const float (*columns)[maxFrames], int count, float (*rows)[8]) noexcept
{
    const float* const runs[8] = { columns[0], columns[1], columns[2], columns[3], columns[4], columns[5], columns[6], columns[7] };
    rowsOfRunsWide (runs, 0, count, rows);
}
#endif
} // namespace DetectorRingOps
