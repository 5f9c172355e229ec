/*
 * Checks the cubic easing curve and the choice of a readable text colour with its alpha byte. The
 * curve is compared with fixed values and with a slow reference that solves the same curve by
 * bisection, and its ends, a straight line and a nearly flat start are tested separately. The
 * colour tests pin the brightness at which the text turns from light to dark.
 */
#include "ui/foundation/EasingAndContrast.h"

#include <gtest/gtest.h>

namespace
{
/** Plain reference: bisection on X(t) in double precision. */
double referenceEase (double x, double x1, double y1, double x2, double y2)
{
    // The outer control values are fixed at 0 and 1, which is why the first term is missing and
    // the last has no factor.
    auto bez = [] (double t, double p1, double p2)
    { return 3 * (1 - t) * (1 - t) * t * p1 + 3 * (1 - t) * t * t * p2 + t * t * t; };
    double lo = 0, hi = 1;
    // Halving works because X(t) never falls while x1 and x2 are within 0 to 1. Sixty rounds
    // narrow t to about 1e-18, far below the tolerances used here.
    for (int i = 0; i < 60; ++i)
    {
        const auto mid = 0.5 * (lo + hi);
        (bez (mid, x1, x2) < x ? lo : hi) = mid;
    }
    return bez (0.5 * (lo + hi), y1, y2);
}
} // namespace

TEST (CubicBezierEase, EndsAreExactWhateverTheCurve)
{
    // Handles at -2 and 3 take the curve outside 0 to 1, so a result that is merely close to the
    // end would be noticed by the exact comparison.
    for (auto x : { -5.0f, -0.001f, 0.0f })
        EXPECT_EQ (cubicBezierEase (x, 0.9f, -2.0f, 0.1f, 3.0f), 0.0f);

    for (auto x : { 1.0f, 1.001f, 40.0f })
        EXPECT_EQ (cubicBezierEase (x, 0.9f, -2.0f, 0.1f, 3.0f), 1.0f);
}

TEST (CubicBezierEase, EditorCurveValues)
{
    struct Case
    {
        float x, expected;
    };

    for (auto c : { Case { 0.25f, 0.237f }, Case { 0.5f, 0.776f }, Case { 0.75f, 0.959f } })
    {
        SCOPED_TRACE (c.x);
        const auto y = cubicBezierEase (c.x, 0.4f, 0.0f, 0.2f, 1.0f);
        EXPECT_NEAR (y, c.expected, 0.002);
        EXPECT_NEAR (y, referenceEase (c.x, 0.4, 0.0, 0.2, 1.0), 0.002);
    }

    // Slow start and settle: monotonic across the range.
    float previous = 0.0f;
    for (int i = 1; i <= 100; ++i)
    {
        const auto y = cubicBezierEase ((float) i / 100.0f, 0.4f, 0.0f, 0.2f, 1.0f);
        EXPECT_GE (y, previous);
        previous = y;
    }
}

TEST (CubicBezierEase, StraightCurveIsIdentity)
{
    // With both handles on the diagonal X(t) and Y(t) are the same polynomial, so the output
    // equals the input.
    for (int i = 1; i < 20; ++i)
    {
        const auto x = (float) i / 20.0f;
        EXPECT_NEAR (cubicBezierEase (x, 0.25f, 0.25f, 0.75f, 0.75f), x, 1.0e-5);
    }
}

TEST (CubicBezierEase, FlatStartSlopeSkipsNewton)
{
    // X'(x) is about 6e-9 here, below the threshold: the result is Y at t = x.
    const float x = 1.0e-9f, y1 = 0.5f, y2 = 0.9f;
    const auto u = 1.0f - x;
    const auto expected = 3.0f * u * u * x * y1 + 3.0f * u * x * x * y2 + x * x * x;
    // The expected value is about 1.5e-9, so the comparison has to be relative; a fixed tolerance
    // like the ones above would accept 0.
    EXPECT_FLOAT_EQ (cubicBezierEase (x, 0.0f, y1, 0.7f, y2), expected);
}

TEST (ContrastingTextColour, PicksByPerceivedBrightness)
{
    struct Case
    {
        juce::uint32 background;
        juce::uint32 expectedRgb;
    };

    // The two greys enclose the switch: 140 / 255 = 0.549 still gets light text and 141 / 255 =
    // 0.553 gets dark.
    const Case cases[] = {
        { 0xff000000, 0xffffff }, // brightness 0
        { 0xffffffff, 0x060010 }, // 1
        { 0xffff0000, 0xffffff }, // pure red, about 0.491
        { 0xff00ff00, 0x060010 }, // pure green, about 0.831
        { 0xff8c8c8c, 0xffffff }, // grey 140, about 0.549: still below
        { 0xff8d8d8d, 0x060010 }, // grey 141, about 0.553
        { 0x00ffffff, 0x060010 }, // the background's alpha plays no part
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.background).toStdString());
        EXPECT_EQ (contrastingTextColour (juce::Colour (c.background), 1.0f).getARGB(), 0xff000000u | c.expectedRgb);
    }
}

TEST (ContrastingTextColour, OpacityBecomesTheAlphaByte)
{
    struct Case
    {
        float opacity;
        int alpha;
    };

    // Values outside 0 to 1 are clamped. Halves do not simply round up: 0.5 * 255 = 127.5 gives
    // 128, but 0.3 * 255 = 76.5 gives 0x4C, which is 76.
    for (auto c : { Case { 0.5f, 128 }, Case { 1.2f, 255 }, Case { -0.1f, 0 }, Case { 0.0f, 0 }, Case { 1.0f, 255 },
             Case { 0.3f, 0x4C }, Case { 0.8f, 0xCC }, Case { 0.25f, 64 } })
    {
        SCOPED_TRACE (c.opacity);
        EXPECT_EQ (contrastingTextColour (juce::Colours::black, c.opacity).getAlpha(), c.alpha);
        EXPECT_EQ (alphaByteFromFraction (c.opacity), c.alpha);
    }

    // NaN compares false with everything and has no defined conversion to an integer, so its
    // result of 0 is pinned separately.
    EXPECT_EQ (alphaByteFromFraction (std::numeric_limits<float>::quiet_NaN()), 0);
}
