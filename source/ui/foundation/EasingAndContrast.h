#pragma once

#include <juce_graphics/juce_graphics.h>

/** Eases a linear progress x along the cubic Bezier timing curve from (0, 0) through (x1, y1)
    and (x2, y2) to (1, 1), as a style-sheet timing function does. 0 for x <= 0, 1 for x >= 1.
    At most five Newton steps, single precision. Any thread. */
float cubicBezierEase (float x, float x1, float y1, float x2, float y2) noexcept;

/** White, or the near-black 0x060010 on bright backgrounds (perceived brightness
    sqrt (0.241 r^2 + 0.691 g^2 + 0.068 b^2) of 0.55 or more), with the alpha byte taken from
    the opacity (0 to 1, halves rounding to even). The background's alpha plays no part. */
juce::Colour contrastingTextColour (juce::Colour background, float opacity) noexcept;

/** The alpha byte of a fraction: 0 at or below 0, 255 at or above 1, else round (a * 255) with
    halves to even, so that decimal fractions such as 0.3 (0x4C) and 0.5 (128) land as written. */
juce::uint8 alphaByteFromFraction (float alpha) noexcept;
