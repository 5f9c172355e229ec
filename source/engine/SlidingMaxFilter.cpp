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
    for (int i = window - 1; i >= 0; --i)
    {
        m = std::max (m, seg[i]);
        suffix[i] = m;
    }
    position = 0;
    runningMax = 0.0f;
}
