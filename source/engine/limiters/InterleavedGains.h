#pragma once

#if defined(__SSE2__)
    #include <emmintrin.h>

/** The gains 1/y for levels y above 1, else 1, of `count` frames whose two channels' levels
    stand interleaved in `levels` (16-byte aligned, readable four floats past the last frame),
    two frames to a register. Audio thread. */
inline void gainsFromInterleavedLevels (const float* levels, float* gainsL, float* gainsR, int count) noexcept
{
    const auto one = _mm_set1_ps (1.0f);
    auto i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const auto first = _mm_load_ps (levels + 2 * i), second = _mm_load_ps (levels + 2 * i + 4);
        const auto aboveFirst = _mm_cmpgt_ps (first, one), aboveSecond = _mm_cmpgt_ps (second, one);
        const auto g0 = _mm_or_ps (_mm_and_ps (aboveFirst, _mm_div_ps (one, first)), _mm_andnot_ps (aboveFirst, one));
        const auto g1 = _mm_or_ps (_mm_and_ps (aboveSecond, _mm_div_ps (one, second)), _mm_andnot_ps (aboveSecond, one));
        _mm_storeu_ps (gainsL + i, _mm_shuffle_ps (g0, g1, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (gainsR + i, _mm_shuffle_ps (g0, g1, _MM_SHUFFLE (3, 1, 3, 1)));
    }
    for (; i < count; ++i)
    {
        gainsL[i] = levels[2 * i] > 1.0f ? 1.0f / levels[2 * i] : 1.0f;
        gainsR[i] = levels[2 * i + 1] > 1.0f ? 1.0f / levels[2 * i + 1] : 1.0f;
    }
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
    #include <immintrin.h>

/** 1/y for the lanes of y above 1, else 1. */
__attribute__ ((target ("avx2,no-fma"), always_inline)) inline __m256 gainOfRow (__m256 y) noexcept
{
    const auto one = _mm256_set1_ps (1.0f);
    return _mm256_blendv_ps (one, _mm256_div_ps (one, y), _mm256_cmp_ps (y, one, _CMP_GT_OQ));
}

/** In place, rows of eight channels' levels y become their gains: 1/y above 1, else 1. Four
    rows with no level above 1 take 1 without the quotients (bands at rest seldom have one), so
    the divider is left to the chains around it. Returns `least` lowered by every level, in row
    order (std::min's operand order: a NaN level passes on). Audio thread. */
__attribute__ ((target ("avx2,no-fma"), always_inline)) inline __m256 gainRowsInPlace (float (*rows)[8], int count,
    __m256 least) noexcept
{
    const auto one = _mm256_set1_ps (1.0f);
    auto i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const auto y0 = _mm256_loadu_ps (rows[i]), y1 = _mm256_loadu_ps (rows[i + 1]);
        const auto y2 = _mm256_loadu_ps (rows[i + 2]), y3 = _mm256_loadu_ps (rows[i + 3]);
        least = _mm256_min_ps (_mm256_min_ps (_mm256_min_ps (_mm256_min_ps (least, y0), y1), y2), y3);
        const auto above = _mm256_or_ps (_mm256_or_ps (_mm256_cmp_ps (y0, one, _CMP_GT_OQ), _mm256_cmp_ps (y1, one, _CMP_GT_OQ)),
            _mm256_or_ps (_mm256_cmp_ps (y2, one, _CMP_GT_OQ), _mm256_cmp_ps (y3, one, _CMP_GT_OQ)));
        if (_mm256_testz_ps (above, above) != 0)
        {
            for (int j = 0; j < 4; ++j)
                _mm256_storeu_ps (rows[i + j], one);
            continue;
        }
        _mm256_storeu_ps (rows[i], gainOfRow (y0));
        _mm256_storeu_ps (rows[i + 1], gainOfRow (y1));
        _mm256_storeu_ps (rows[i + 2], gainOfRow (y2));
        _mm256_storeu_ps (rows[i + 3], gainOfRow (y3));
    }
    for (; i < count; ++i)
    {
        const auto y = _mm256_loadu_ps (rows[i]);
        least = _mm256_min_ps (least, y);
        _mm256_storeu_ps (rows[i], gainOfRow (y));
    }
    return least;
}
#endif
