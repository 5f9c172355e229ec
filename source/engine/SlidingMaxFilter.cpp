#include "engine/SlidingMaxFilter.h"

#include <algorithm>
#include <cmath>

SlidingMaxFilter::SlidingMaxFilter (const SlidingMaxFilter& other)
    : values (other.values)
    , sampleNumbers (other.sampleNumbers)
    , maxLength (other.maxLength)
    , capacity (other.capacity)
    , window (other.window)
    , head (other.head)
    , size (other.size.load())
    , sampleCounter (other.sampleCounter)
{
}

SlidingMaxFilter& SlidingMaxFilter::operator= (const SlidingMaxFilter& other)
{
    values = other.values;
    sampleNumbers = other.sampleNumbers;
    maxLength = other.maxLength;
    capacity = other.capacity;
    window = other.window;
    head = other.head;
    size.store (other.size.load());
    sampleCounter = other.sampleCounter;
    return *this;
}

void SlidingMaxFilter::prepare (int length)
{
    maxLength = std::max (1, length);
    window = maxLength;
    capacity = maxLength + 1;
    values.assign ((size_t) capacity, 0.0f);
    sampleNumbers.assign ((size_t) capacity, 0);
    head = 0;
    size.store (0, std::memory_order_release);
    sampleCounter = 0;
}

void SlidingMaxFilter::setLength (int length)
{
    if (! isPrepared())
    {
        prepare (length);
        return;
    }

    window = length <= 0 ? 1 : std::min (length, maxLength);
    head = 0;
    size.store (0, std::memory_order_release);
    sampleCounter = 0;
}

void SlidingMaxFilter::clear() noexcept
{
    std::fill (values.begin(), values.end(), 0.0f);
    std::fill (sampleNumbers.begin(), sampleNumbers.end(), 0);
    head = 0;
    size.store (0, std::memory_order_release);
    sampleCounter = 0;
}

float SlidingMaxFilter::process (float x) noexcept
{
    if (capacity <= 0)
        return std::isnan (x) ? 0.0f : std::abs (x);

    const auto v = std::isnan (x) ? 0.0f : std::abs (x);
    const auto n = sampleCounter++;
    auto count = size.load (std::memory_order_relaxed);

    // Older candidates that are not larger can never be the maximum again.
    while (count > 0)
    {
        auto tail = head + count - 1;
        if (tail >= capacity)
            tail -= capacity;
        if (values[(size_t) tail] > v)
            break;
        --count;
    }

    auto slot = head + count;
    if (slot >= capacity)
        slot -= capacity;
    values[(size_t) slot] = v;
    sampleNumbers[(size_t) slot] = n;
    ++count;

    while (count > 0 && sampleNumbers[(size_t) head] <= n - window)
    {
        if (++head == capacity)
            head = 0;
        --count;
    }

    size.store (count, std::memory_order_release);
    return values[(size_t) head];
}
