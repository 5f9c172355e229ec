#include "engine/SlidingMaxFilter.h"

#include <algorithm>
#include <cmath>

SlidingMaxFilter::SlidingMaxFilter (const SlidingMaxFilter& other) = default;
SlidingMaxFilter& SlidingMaxFilter::operator= (const SlidingMaxFilter& other) = default;

void SlidingMaxFilter::prepare (int length)
{
    maxLength = std::max (1, length);
    window = maxLength;
    suffixMax.assign ((size_t) maxLength + 1, 0.0f);
    segment.assign ((size_t) maxLength, 0.0f);
    restart();
}

void SlidingMaxFilter::setLength (int length)
{
    if (! isPrepared())
    {
        prepare (length);
        return;
    }

    window = length <= 0 ? 1 : std::min (length, maxLength);
    restart();
}

void SlidingMaxFilter::clear() noexcept
{
    std::fill (segment.begin(), segment.end(), 0.0f);
    restart();
}

void SlidingMaxFilter::scale (float factor) noexcept
{
    for (auto& v : segment)
        v *= factor;
    for (auto& v : suffixMax)
        v *= factor;
    runningMax *= factor;
}

void SlidingMaxFilter::restart() noexcept
{
    // Only the first window + 1 suffix entries are read; zero means "nothing pushed yet".
    std::fill (suffixMax.begin(), suffixMax.end(), 0.0f);
    position = 0;
    runningMax = 0.0f;
}

void SlidingMaxFilter::completeSegment() noexcept
{
    auto* seg = segment.data();
    auto* suffix = suffixMax.data();
    suffix[window] = 0.0f;
    auto m = 0.0f;
    auto i = window - 1;
#if defined(__SSE2__)
    // From the end down to whole groups of four, then a group at a time: the maxima within a
    // group from its top by two shifted maxima, then against the one carried down. Every
    // magnitude is +0 or more and a maximum is exact whatever the grouping.
    for (; i >= 0 && (i + 1) % 4 != 0; --i)
    {
        m = std::max (m, seg[i]);
        suffix[i] = m;
    }
    auto carried = _mm_set1_ps (m);
    for (; i >= 3; i -= 4)
    {
        const auto v = _mm_loadu_ps (seg + i - 3);
        auto t = _mm_max_ps (v, _mm_castsi128_ps (_mm_srli_si128 (_mm_castps_si128 (v), 4)));
        t = _mm_max_ps (t, _mm_castsi128_ps (_mm_srli_si128 (_mm_castps_si128 (t), 8)));
        t = _mm_max_ps (t, carried);
        _mm_storeu_ps (suffix + i - 3, t);
        carried = _mm_shuffle_ps (t, t, _MM_SHUFFLE (0, 0, 0, 0));
    }
    m = _mm_cvtss_f32 (carried);
#endif
    for (; i >= 0; --i)
    {
        m = std::max (m, seg[i]);
        suffix[i] = m;
    }
    position = 0;
    runningMax = 0.0f;
}
