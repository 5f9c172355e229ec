#include "processor/ShadowParity.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
/** The parity figures frame by frame, as the report was first written. */
ShadowParity parityFrameByFrame (const std::vector<float>* a, const std::vector<float>* b, int channels, int frames)
{
    ShadowParity p;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
        {
            const auto x = a[c][(size_t) i], y = b[c][(size_t) i];
            const auto d = x - y;
            p.maxDifference = std::max (p.maxDifference, std::abs (d));
            p.firstPeak = std::max (p.firstPeak, std::abs (x));
            p.secondPeak = std::max (p.secondPeak, std::abs (y));
            p.squares += (double) d * d;
        }
    return p;
}

bool sameBits (double x, double y)
{
    return std::memcmp (&x, &y, sizeof (x)) == 0;
}

bool sameBits (float x, float y)
{
    return std::memcmp (&x, &y, sizeof (x)) == 0;
}
} // namespace

// Guards the four-frames-at-a-time parity figures against the frame-by-frame ones, bit for
// bit: blocks of 0 to 130 frames and odd ones, one and two channels, the largest values in
// any lane or the tail, NaN, infinities, huge and subnormal samples, and negative zeros.
TEST (ShadowParity, FourFramesAtATimeGiveTheFrameByFrameFiguresBitForBit)
{
    juce::Random random (47);
    const int sizes[] = { 0, 1, 2, 3, 4, 5, 7, 8, 31, 64, 127, 128, 129, 130, 511, 512, 1023 };
    for (int round = 0; round < 200; ++round)
        for (const int frames : sizes)
            for (int channels = 1; channels <= 2; ++channels)
            {
                std::vector<float> a[2], b[2];
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < frames; ++i)
                    {
                        const auto x = (random.nextFloat() * 2.0f - 1.0f) * (round % 3 == 0 ? 1.0e-39f : 1.0f);
                        a[c].push_back (x);
                        b[c].push_back (round % 5 == 1 ? x : x + 0.01f * (random.nextFloat() - 0.5f));
                    }
                if (frames > 0)
                {
                    auto pick = [&] { return (size_t) random.nextInt (frames); };
                    const auto kind = round % 8;
                    auto& side = (round & 1) != 0 ? a[random.nextInt (channels)] : b[random.nextInt (channels)];
                    if (kind == 2)
                        side[pick()] = std::numeric_limits<float>::quiet_NaN();
                    if (kind == 3)
                        side[pick()] = -std::numeric_limits<float>::infinity();
                    if (kind == 4)
                        side[pick()] = 3.0e38f;
                    if (kind == 5)
                        side[pick()] = -0.0f;
                    if (kind == 6)
                        side[(size_t) frames - 1] = 2.0f; // in the tail or the last lane
                    if (kind == 7)
                    {
                        a[0][pick()] = std::numeric_limits<float>::infinity();
                        b[0][pick()] = std::numeric_limits<float>::infinity();
                    }
                }

                const auto expected = parityFrameByFrame (a, b, channels, frames);
                ShadowParity p;
                for (int c = 0; c < channels; ++c)
                    p.add (a[c].data(), b[c].data(), frames);
                ASSERT_TRUE (sameBits (p.maxDifference, expected.maxDifference)) << round << ", " << frames << " frames";
                ASSERT_TRUE (sameBits (p.firstPeak, expected.firstPeak)) << round << ", " << frames << " frames";
                ASSERT_TRUE (sameBits (p.secondPeak, expected.secondPeak)) << round << ", " << frames << " frames";
                ASSERT_TRUE (sameBits (p.squares, expected.squares)) << round << ", " << frames << " frames";
            }
}
