#pragma once

#include <juce_graphics/juce_graphics.h>

/** The stack blur: one horizontal pass over every row, then one vertical pass over every
    column, all four channels of the (premultiplied) pixels alike, edge pixels repeated beyond
    the image. Radius clamped to 0..254; 0 leaves the image as it is. Any thread, on an image
    no other thread touches. */
void applyStackBlur (juce::Image& image, int radius);

/** The blur's multiplier and shift of a radius (0..254): sums of (r + 1)^2 weights are divided
    by multiplying by the first and shifting right by the second. */
juce::uint32 stackBlurMultiplier (int radius) noexcept;
int stackBlurShift (int radius) noexcept;
