/*
 * Checks that reducing a series to a display width splits it into consecutive, nearly equal
 * buckets and keeps the maximum or minimum of each. A rising series first reveals where the
 * buckets lie, and those spans then serve to work out the extremes of random data independently.
 */
#include "ui/waveform/WaveformDecimation.h"

#include <gtest/gtest.h>

#include <random>

using namespace WaveformDecimation;

TEST (WaveformDecimation, BucketsCoverTheInputInOrderAndKeepEachBucketsExtreme)
{
    struct Case
    {
        int n, target, expectedSize;
    };
    // A fixed seed, so a failing case comes back on the next run.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> value (-60.0f, 2.0f);

    // The size is the smaller of n and the target, with a target of 0 counting as 1. 301 into 300
    // is the tightest split: one bucket of two values, the rest of one.
    for (const auto& c : { Case { 1000, 300, 300 }, Case { 3, 300, 3 }, Case { 300, 300, 300 }, Case { 301, 300, 300 }, Case { 0, 300, 0 },
             Case { 10, 0, 1 }, Case { 7, 3, 3 }, Case { 22500, 925, 925 } })
    {
        // On a rising input a bucket's max is its last index and its min its first: that shows
        // where the buckets lie.
        std::vector<float> rising ((size_t) c.n);
        for (int i = 0; i < c.n; ++i)
            rising[(size_t) i] = (float) i;
        const auto ends = decimateForDisplay (rising, c.target);
        const auto starts = decimateMinForDisplay (rising, c.target);
        ASSERT_EQ ((int) ends.size(), c.expectedSize) << c.n << " -> " << c.target;
        ASSERT_EQ (starts.size(), ends.size());
        // front() and back() below need at least one bucket.
        if (c.n == 0)
            continue;

        EXPECT_EQ (starts.front(), 0.0f);
        EXPECT_EQ (ends.back(), (float) (c.n - 1)) << "the last values fold into the last bucket";
        const auto k = (int) ends.size();
        for (int i = 0; i < k; ++i)
        {
            // Indexes of this size are exact in a float. For 22500 into 925, n / k is 24, so
            // buckets hold 24 or 25 values.
            const auto size = (int) (ends[(size_t) i] - starts[(size_t) i]) + 1;
            EXPECT_GE (size, c.n / k) << i;
            EXPECT_LE (size, c.n / k + 1) << i;
            if (i + 1 < k)
                EXPECT_EQ (starts[(size_t) i + 1], ends[(size_t) i] + 1.0f) << i;
        }

        // Random input: each bucket's value is the plain max (min) over its span.
        std::vector<float> input ((size_t) c.n);
        for (auto& v : input)
            v = value (random);
        const auto maxima = decimateForDisplay (input, c.target);
        const auto minima = decimateMinForDisplay (input, c.target);
        for (int i = 0; i < k; ++i)
        {
            // Both start values lie outside the -60 to 2 range of the input, so the first value
            // replaces them.
            float hi = -1.0e9f, lo = 1.0e9f;
            for (auto j = (int) starts[(size_t) i]; j <= (int) ends[(size_t) i]; ++j)
            {
                hi = std::max (hi, input[(size_t) j]);
                lo = std::min (lo, input[(size_t) j]);
            }
            ASSERT_EQ (maxima[(size_t) i], hi) << c.n << " bucket " << i;
            ASSERT_EQ (minima[(size_t) i], lo) << c.n << " bucket " << i;
        }
    }
}

TEST (WaveformDecimation, ThousandToThreeHundredGivesBucketsOfThreeOrFour)
{
    std::vector<float> rising (1000);
    for (int i = 0; i < 1000; ++i)
        rising[(size_t) i] = (float) i;
    const auto ends = decimateForDisplay (rising, 300);
    // One before the first index, so the first bucket is measured like the others: an end at 2
    // gives a size of 3. With 1000 values in 300 buckets, 200 hold three and 100 hold four.
    float previousEnd = -1.0f;
    for (const auto e : ends)
    {
        const auto size = e - previousEnd;
        EXPECT_TRUE (size == 3.0f || size == 4.0f) << size;
        previousEnd = e;
    }
}
