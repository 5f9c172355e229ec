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
