/*
 * Stateless helpers for animation progress and for readable text over a background, the text
 * colour taking its alpha from the same rounding as other callers get.
 */
#include "ui/foundation/EasingAndContrast.h"

#include <cmath>

float cubicBezierEase (float x, float x1, float y1, float x2, float y2) noexcept
{
    if (x <= 0.0f)
        return 0.0f;

    if (x >= 1.0f)
        return 1.0f;

    auto curve = [] (float t, float p1, float p2)
    {
        const auto u = 1.0f - t;
        return 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t;
    };

    auto t = x;

    // Newton's method seeks the parameter t whose curve x equals the given x; t is then put into
    // the y curve.
    for (int step = 0; step < 5; ++step)
    {
        const auto u = 1.0f - t;
        const auto slope = 3.0f * u * u * x1 + 6.0f * u * t * (x2 - x1) + 3.0f * t * t * (1.0f - x2);

        // A nearly flat curve would make the division explode, so the current t is kept.
        if (std::abs (slope) < 1.0e-8f)
            break;

        t -= (curve (t, x1, x2) - x) / slope;
        t = juce::jmax (0.0f, juce::jmin (1.0f, t));
    }

    return curve (t, y1, y2);
}

juce::uint8 alphaByteFromFraction (float alpha) noexcept
{
    // The negated comparison sends NaN to 0 as well.
    if (! (alpha > 0.0f))
        return 0;

    if (alpha >= 1.0f)
        return 255;

    // Single-precision fractions such as 0.3f sit a hair off the decimal half they stand for.
    const auto scaled = (double) alpha * 255.0;
    const auto whole = std::floor (scaled);

    // 0.3f * 255 is about 76.500003, and 76 is even, so it stays; 0.5f gives 127.5, and the odd
    // 127 goes up to 128.
    if (std::abs (scaled - whole - 0.5) < 1.0e-4)
        return (juce::uint8) (std::fmod (whole, 2.0) == 0.0 ? whole : whole + 1.0);

    return (juce::uint8) std::lround (scaled);
}

juce::Colour contrastingTextColour (juce::Colour background, float opacity) noexcept
{
    const auto r = background.getRed() / 255.0;
    const auto g = background.getGreen() / 255.0;
    const auto b = background.getBlue() / 255.0;
    const auto brightness = std::sqrt (0.241 * r * r + 0.691 * g * g + 0.068 * b * b);

    const auto alpha = alphaByteFromFraction (opacity);

    if (brightness < 0.55)
        return juce::Colour ((juce::uint8) 0xff, (juce::uint8) 0xff, (juce::uint8) 0xff, alpha);

    return juce::Colour ((juce::uint8) 0x06, (juce::uint8) 0x00, (juce::uint8) 0x10, alpha);
}
