#pragma once

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

/** What the parity report says of two blocks of the same shape: the largest difference and
    each block's largest magnitude (a NaN never counted), and the sum of the differences'
    squares in double, channel by channel in frame order. */
struct ShadowParity
{
    float maxDifference = 0.0f, firstPeak = 0.0f, secondPeak = 0.0f;
    double squares = 0.0;
    /** With laneSquares, add() keeps the squares in four sums in no set order instead, and
        counts them: the frame-order sum is one long chain of dependent adds. */
    bool laneSquares = false;
    double lanes[4] {};
    int squaresAdded = 0;

    /** Adds frames of one channel of each block. */
    void add (const float* a, const float* b, int frames) noexcept
    {
        if (laneSquares)
            addInLanes (a, b, frames);
        else
            addInOrder (a, b, frames);
    }

    /** With laneSquares: (float) sqrt (s / count) for the frame-order sum s of the squares
        added, into rms, where every sum that order could round to within the lanes' bound
        gives the same float (division, square root and the cast round monotonically).
        False where it might not (or a sum is not finite): sum them in frame order then. */
    bool rmsFromLanes (int count, float& rms) const noexcept
    {
        const auto sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        if (! std::isfinite (sum) || count <= 0)
            return false;
        // Both sums of non-negative terms are within (terms + 3) units of rounding of the exact
        // one, either side; twice that and slack for the bound's own rounding.
        const auto margin = sum * ((2.0 * squaresAdded + 64.0) * 0x1p-53);
        const auto lowest = (float) std::sqrt (std::max (0.0, sum - margin) / count);
        const auto highest = (float) std::sqrt ((sum + margin) / count);
        if (! (lowest == highest))
            return false;
        rms = lowest;
        return true;
    }

private:
#if defined(__SSE2__)
    /** The largest of four lanes of each magnitude, into the figures. */
    void takeLargest (__m128 mostDifferent, __m128 mostFirst, __m128 mostSecond) noexcept
    {
        float most[3][4];
        _mm_storeu_ps (most[0], mostDifferent);
        _mm_storeu_ps (most[1], mostFirst);
        _mm_storeu_ps (most[2], mostSecond);
        for (int k = 0; k < 4; ++k)
        {
            maxDifference = std::max (maxDifference, most[0][k]);
            firstPeak = std::max (firstPeak, most[1][k]);
            secondPeak = std::max (secondPeak, most[2][k]);
        }
    }
#endif

    /** One frame's difference, its magnitudes taken into the figures. */
    float differenceOf (float x, float y) noexcept
    {
        const auto d = x - y;
        maxDifference = std::max (maxDifference, std::abs (d));
        firstPeak = std::max (firstPeak, std::abs (x));
        secondPeak = std::max (secondPeak, std::abs (y));
        return d;
    }

    void addInOrder (const float* a, const float* b, int frames) noexcept
    {
        int i = 0;
#if defined(__SSE2__)
        // Four frames at a time: maxps (x, m) is std::max (m, x) lane by lane, a NaN never
        // taken, and the largest of the lanes is the largest of all; the squares, exact in
        // double, are still summed one after the other in frame order.
        const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        auto mostDifferent = _mm_setzero_ps(), mostFirst = _mm_setzero_ps(), mostSecond = _mm_setzero_ps();
        for (; i + 4 <= frames; i += 4)
        {
            const auto x = _mm_loadu_ps (a + i), y = _mm_loadu_ps (b + i);
            const auto d = _mm_sub_ps (x, y);
            mostDifferent = _mm_max_ps (_mm_and_ps (d, magnitudeBits), mostDifferent);
            mostFirst = _mm_max_ps (_mm_and_ps (x, magnitudeBits), mostFirst);
            mostSecond = _mm_max_ps (_mm_and_ps (y, magnitudeBits), mostSecond);
            const auto low = _mm_cvtps_pd (d), high = _mm_cvtps_pd (_mm_movehl_ps (d, d));
            const auto lowSquares = _mm_mul_pd (low, low), highSquares = _mm_mul_pd (high, high);
            squares += _mm_cvtsd_f64 (lowSquares);
            squares += _mm_cvtsd_f64 (_mm_unpackhi_pd (lowSquares, lowSquares));
            squares += _mm_cvtsd_f64 (highSquares);
            squares += _mm_cvtsd_f64 (_mm_unpackhi_pd (highSquares, highSquares));
        }
        takeLargest (mostDifferent, mostFirst, mostSecond);
#endif
        for (; i < frames; ++i)
        {
            const auto d = differenceOf (a[i], b[i]);
            squares += (double) d * d;
        }
    }

    void addInLanes (const float* a, const float* b, int frames) noexcept
    {
        int i = 0;
        squaresAdded += std::max (0, frames);
#if defined(__SSE2__)
        const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        auto mostDifferent = _mm_setzero_ps(), mostFirst = _mm_setzero_ps(), mostSecond = _mm_setzero_ps();
        auto lowSum = _mm_loadu_pd (lanes), highSum = _mm_loadu_pd (lanes + 2);
        for (; i + 4 <= frames; i += 4)
        {
            const auto x = _mm_loadu_ps (a + i), y = _mm_loadu_ps (b + i);
            const auto d = _mm_sub_ps (x, y);
            mostDifferent = _mm_max_ps (_mm_and_ps (d, magnitudeBits), mostDifferent);
            mostFirst = _mm_max_ps (_mm_and_ps (x, magnitudeBits), mostFirst);
            mostSecond = _mm_max_ps (_mm_and_ps (y, magnitudeBits), mostSecond);
            const auto low = _mm_cvtps_pd (d), high = _mm_cvtps_pd (_mm_movehl_ps (d, d));
            lowSum = _mm_add_pd (lowSum, _mm_mul_pd (low, low));
            highSum = _mm_add_pd (highSum, _mm_mul_pd (high, high));
        }
        _mm_storeu_pd (lanes, lowSum);
        _mm_storeu_pd (lanes + 2, highSum);
        takeLargest (mostDifferent, mostFirst, mostSecond);
#endif
        for (; i < frames; ++i)
        {
            const auto d = differenceOf (a[i], b[i]);
            lanes[i & 3] += (double) d * d;
        }
    }
};
