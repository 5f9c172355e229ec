/*
 * Splits a trace into consecutive index ranges and keeps one value of each, chosen by the
 * comparison handed to the template. The maximum forms pass std::greater and the minimum forms
 * std::less; the forms that return a vector wrap those that fill one the caller can reuse.
 */
#include "ui/waveform/WaveformDecimation.h"

#include <algorithm>
#include <functional>

namespace
{
template <typename Keep>
void decimate (const std::vector<float>& input, int target, std::vector<float>& output, Keep keep)
{
    const auto n = (int) input.size();
    if (n == 0)
    {
        output.clear();
        return;
    }

    // A target of zero or less gives one bucket over the whole input.
    const auto k = target <= 0 ? 1 : std::min (n, target);
    if (k == n)
    {
        output = input;
        return;
    }

    output.resize ((size_t) k);
    const auto perBucket = (double) n / (double) k;
    int end = 0;
    for (int i = 0; i < k; ++i)
    {
        // Ten values in four buckets give 2.5 per bucket, so the ranges are [0, 2), [2, 5), [5, 7)
        // and [7, 10): neighbours share their rounded boundary and no value is skipped.
        const auto start = (int) (perBucket * i);
        end = (int) (perBucket * (i + 1));
        if (start >= end)
            end = std::min (n, start + 1);
        // Whatever rounding leaves past the last bucket's end still counts in the last bucket.
        if (i == k - 1)
            end = n;

        auto value = input[(size_t) start];
        for (int j = start + 1; j < end; ++j)
            value = keep (input[(size_t) j], value) ? input[(size_t) j] : value;
        output[(size_t) i] = value;
    }
}
} // namespace

namespace WaveformDecimation
{
void decimateForDisplay (const std::vector<float>& input, int target, std::vector<float>& output)
{
    decimate (input, target, output, std::greater<float>());
}

void decimateMinForDisplay (const std::vector<float>& input, int target, std::vector<float>& output)
{
    decimate (input, target, output, std::less<float>());
}

std::vector<float> decimateForDisplay (const std::vector<float>& input, int target)
{
    std::vector<float> out;
    decimateForDisplay (input, target, out);
    return out;
}

std::vector<float> decimateMinForDisplay (const std::vector<float>& input, int target)
{
    std::vector<float> out;
    decimateMinForDisplay (input, target, out);
    return out;
}
} // namespace WaveformDecimation
