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

    /** Adds frames of one channel of each block. */
    void add (const float* a, const float* b, int frames) noexcept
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
        float lanes[3][4];
        _mm_storeu_ps (lanes[0], mostDifferent);
        _mm_storeu_ps (lanes[1], mostFirst);
        _mm_storeu_ps (lanes[2], mostSecond);
        for (int k = 0; k < 4; ++k)
        {
            maxDifference = std::max (maxDifference, lanes[0][k]);
            firstPeak = std::max (firstPeak, lanes[1][k]);
            secondPeak = std::max (secondPeak, lanes[2][k]);
        }
#endif
        for (; i < frames; ++i)
        {
            const auto d = a[i] - b[i];
            maxDifference = std::max (maxDifference, std::abs (d));
            firstPeak = std::max (firstPeak, std::abs (a[i]));
            secondPeak = std::max (secondPeak, std::abs (b[i]));
            squares += (double) d * d;
        }
    }
};
