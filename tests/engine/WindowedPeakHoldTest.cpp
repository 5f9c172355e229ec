#include "engine/WindowedPeakHold.h"

#include <gtest/gtest.h>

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
