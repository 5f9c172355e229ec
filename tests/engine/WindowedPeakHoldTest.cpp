#include "engine/WindowedPeakHold.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
std::vector<float> pushAll (WindowedPeakHold& h, std::initializer_list<float> xs)
{
    std::vector<float> out;
    for (auto x : xs)
        out.push_back (h.push (x));
    return out;
}
} // namespace

TEST (WindowedPeakHold, HoldsANewPeakForHoldMinusOnePushes)
{
    WindowedPeakHold h;
    h.configure (1, 3);
    // Peak of 1.0 then zeros: held for the two following pushes, falls on the third.
    EXPECT_EQ (pushAll (h, { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f }), (std::vector<float> { 1, 1, 1, 0, 0 }));
}

TEST (WindowedPeakHold, AfterTheHoldTheOutputFollowsTheWindowMaximum)
{
    WindowedPeakHold h;
    h.configure (4, 2);
    // The window keeps 0.9 for four samples; the hold ends first and the window takes over.
    EXPECT_EQ (pushAll (h, { 0.9f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f }), (std::vector<float> { 0.9f, 0.9f, 0.9f, 0.9f, 0.1f, 0.1f }));
}

TEST (WindowedPeakHold, LargerPeakRestartsTheHoldEqualPeakCountsDown)
{
    WindowedPeakHold h;
    h.configure (1, 3);
    EXPECT_EQ (pushAll (h, { 0.5f, 0.5f, 0.5f, 0.2f }), (std::vector<float> { 0.5f, 0.5f, 0.5f, 0.2f }));

    h.reset();
    EXPECT_EQ (pushAll (h, { 0.5f, 0.2f, 0.8f, 0.2f, 0.2f, 0.2f }), (std::vector<float> { 0.5f, 0.5f, 0.8f, 0.8f, 0.8f, 0.2f }));
}

TEST (WindowedPeakHold, ConfigureClampsToOneAndResets)
{
    WindowedPeakHold h;
    h.configure (0, -4);
    EXPECT_EQ (h.getWindowSamples(), 1);
    EXPECT_EQ (h.getHoldSamples(), 1);
    EXPECT_EQ (pushAll (h, { 1.0f, 0.0f }), (std::vector<float> { 1, 0 }));

    h.push (1.0f);
    h.reserve (512);
    h.configure (300, 5);
    EXPECT_EQ (h.getHeldValue(), 0.0f);
    EXPECT_EQ (h.push (0.25f), 0.25f);
}

// Guards against configuring the stages again (any parameter change does) dropping the peak
// every hold carries, which let peaks through the limiters mid-stream.
TEST (WindowedPeakHold, ConfiguringTheSameShapeAgainKeepsTheHistory)
{
    WindowedPeakHold h;
    h.configure (4, 3);
    pushAll (h, { 0.9f, 0.1f });
    h.configure (4, 3);
    EXPECT_EQ (h.getHeldValue(), 0.9f);
    EXPECT_EQ (pushAll (h, { 0.1f, 0.1f, 0.1f }), (std::vector<float> { 0.9f, 0.9f, 0.1f }));

    h.configure (8, 3); // a new window starts empty
    EXPECT_EQ (h.getHeldValue(), 0.0f);
}

// The pair form and the single block form against push() on each hold alone: peaks that rise,
// repeat and fall back, NaN, infinities, signed zeros and denormals in, equal holds (one
// register) and unequal ones, holds of 1 (which follow the window) beside longer windows, runs of
// 1 up to longer than the hold, and the state carried from one run to the next.
TEST (WindowedPeakHold, ThePairFormIsPushOnEachHold)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    uint32_t seed = 5;
    auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto sample = [&next, nan, inf] (int i)
    {
        const auto r = next();
        if (i % 97 == 13 || i % 11 == 4)
            return nan;
        if (i % 131 == 7)
            return inf;
        if (i % 53 == 3 || i % 7 == 2)
            return (r & 1) != 0 ? 0.0f : -0.0f;
        if (i % 61 < 4)
            return 1.0e-40f;
        return (float) (r % 1000) / 1000.0f;
    };

    for (const auto& shape : { std::array<int, 4> { 5, 9, 5, 9 }, std::array<int, 4> { 1, 1, 1, 1 },
             std::array<int, 4> { 8, 30, 8, 3 }, std::array<int, 4> { 3, 2, 4, 2 }, std::array<int, 4> { 1, 6, 1, 6 },
             std::array<int, 4> { 30, 1, 30, 1 }, std::array<int, 4> { 6, 1, 4, 1 }, std::array<int, 4> { 5, 1, 5, 2 } })
    {
        WindowedPeakHold a, b, c, refA, refB;
        a.configure (shape[0], shape[1]);
        c.configure (shape[0], shape[1]);
        refA.configure (shape[0], shape[1]);
        b.configure (shape[2], shape[3]);
        refB.configure (shape[2], shape[3]);
        int frame = 0;
        for (const int n : { 1, 2, 7, 64, 3, 200, 31, 1 })
        {
            std::vector<float> x ((size_t) n), y ((size_t) n);
            for (int i = 0; i < n; ++i, ++frame)
            {
                x[(size_t) i] = sample (frame);
                y[(size_t) i] = frame % 3 == 0 ? x[(size_t) i] : sample (frame + 1);
            }
            std::vector<float> outA ((size_t) n), outB = y, outC = x;
            WindowedPeakHold::pushBlockPair (a, x.data(), outA.data(), b, outB.data(), outB.data(), n);
            c.pushBlock (outC.data(), outC.data(), n);
            for (int i = 0; i < n; ++i)
            {
                const auto wantA = refA.push (x[(size_t) i]), wantB = refB.push (y[(size_t) i]);
                ASSERT_TRUE (std::memcmp (&wantA, &outA[(size_t) i], sizeof (float)) == 0)
                    << "a, shape " << shape[0] << "/" << shape[1] << ", frame " << frame - n + i << ": " << outA[(size_t) i] << " against " << wantA;
                ASSERT_TRUE (std::memcmp (&wantB, &outB[(size_t) i], sizeof (float)) == 0)
                    << "b, shape " << shape[2] << "/" << shape[3] << ", frame " << frame - n + i << ": " << outB[(size_t) i] << " against " << wantB;
                ASSERT_TRUE (std::memcmp (&wantA, &outC[(size_t) i], sizeof (float)) == 0)
                    << "single, shape " << shape[0] << "/" << shape[1] << ", frame " << frame - n + i << ": " << outC[(size_t) i] << " against " << wantA;
            }
            const auto heldA = a.getHeldValue(), heldB = b.getHeldValue(), heldC = c.getHeldValue();
            const auto wantHeldA = refA.getHeldValue(), wantHeldB = refB.getHeldValue();
            ASSERT_TRUE (std::memcmp (&heldA, &wantHeldA, sizeof (float)) == 0);
            ASSERT_TRUE (std::memcmp (&heldB, &wantHeldB, sizeof (float)) == 0);
            ASSERT_TRUE (std::memcmp (&heldC, &wantHeldA, sizeof (float)) == 0);
        }
    }
}
