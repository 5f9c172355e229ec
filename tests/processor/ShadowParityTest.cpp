#include "processor/ShadowParity.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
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

namespace
{
/** What the report shows for the frame-order squares. */
float rmsInFrameOrder (const std::vector<float>* a, const std::vector<float>* b, int channels, int frames)
{
    return (float) std::sqrt (parityFrameByFrame (a, b, channels, frames).squares / (channels * frames));
}
} // namespace

// The squares summed in lanes stand in for the frame-order sum only where they give its float
// figure bit for bit, with the same maxima; blocks whose two sums differ in their last bits
// (many tiny squares after a large one, which the two orders round differently) must still
// give the frame-order figure or none.
TEST (ShadowParity, LaneSquaresGiveTheFrameOrderFigureOrNone)
{
    juce::Random random (4701);
    const int sizes[] = { 1, 3, 4, 5, 8, 64, 129, 512 };
    auto fromLanes = 0;
    for (int round = 0; round < 300; ++round)
        for (const int frames : sizes)
            for (int channels = 1; channels <= 2; ++channels)
            {
                std::vector<float> a[2], b[2];
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < frames; ++i)
                    {
                        // One large difference, then tiny ones: each order rounds them its own way.
                        const auto tiny = (round % 2 == 0) && i > 0;
                        const auto x = tiny ? 1.0e-9f * random.nextFloat() : random.nextFloat() * 2.0f - 1.0f;
                        a[c].push_back (x);
                        b[c].push_back (tiny ? 0.0f : x - 0.01f * (random.nextFloat() - 0.5f));
                    }
                if (round % 7 == 3)
                    a[random.nextInt (channels)][(size_t) random.nextInt (frames)] = std::numeric_limits<float>::quiet_NaN();

                const auto expected = parityFrameByFrame (a, b, channels, frames);
                ShadowParity p;
                p.laneSquares = true;
                for (int c = 0; c < channels; ++c)
                    p.add (a[c].data(), b[c].data(), frames);
                ASSERT_TRUE (sameBits (p.maxDifference, expected.maxDifference)) << round << ", " << frames;
                ASSERT_TRUE (sameBits (p.firstPeak, expected.firstPeak)) << round << ", " << frames;
                ASSERT_TRUE (sameBits (p.secondPeak, expected.secondPeak)) << round << ", " << frames;
                auto rms = -1.0f;
                if (p.rmsFromLanes (channels * frames, rms))
                {
                    ++fromLanes;
                    ASSERT_TRUE (sameBits (rms, rmsInFrameOrder (a, b, channels, frames))) << round << ", " << frames;
                }
            }
    EXPECT_GT (fromLanes, 0) << "plain noise gives a figure from the lanes";
}

// A lane sum just below where the float figure steps up: a frame-order sum a few units of
// rounding above it would show the next float, so the lanes give no figure there.
TEST (ShadowParity, LaneSquaresGiveNoFigureAtAFloatStep)
{
    for (const int count : { 4, 512, 1024 })
        for (const float level : { 1.0e-3f, 0.0173f, 0.5f, 3.0f })
        {
            const auto next = std::nextafter (level, 2.0f * level);
            const auto step = ((double) level + (double) next) / 2.0;
            auto x = step * step * count;
            const auto figure = [count] (double s) { return (float) std::sqrt (s / count); };
            while (figure (x) != level)
                x = std::nextafter (x, 0.0);
            while (figure (std::nextafter (x, 2.0 * x)) == level)
                x = std::nextafter (x, 2.0 * x);
            ASSERT_EQ (figure (x), level);
            ASSERT_EQ (figure (x * (1.0 + 0x1p-50)), next) << "the step lies within the rounding of a long sum";

            ShadowParity p;
            p.laneSquares = true;
            p.lanes[0] = x;
            p.squaresAdded = count;
            auto rms = -1.0f;
            EXPECT_FALSE (p.rmsFromLanes (count, rms)) << count << " squares at " << level;

            p.lanes[0] = x * (1.0 - 0x1p-30); // well inside one float's span
            ASSERT_TRUE (p.rmsFromLanes (count, rms));
            EXPECT_EQ (rms, figure (p.lanes[0]));
        }
}
