#pragma once

#include <juce_graphics/juce_graphics.h>

/*  Pixel work of the frosted glass card, on premultiplied ARGB images. Any thread, on images
    no other thread touches. */
namespace FrostedGlassImaging
{
/** Multiplies every pixel's saturation by the factor (hue, brightness and alpha kept; the
    result clamped to full saturation). */
void scaleSaturation (juce::Image& image, float factor);

/** A copy of the image stretched to the size with bilinear interpolation, edges repeated. */
juce::Image upscaleBilinear (const juce::Image& source, int width, int height);

/** Lays the tiled texture over the image from its top-left corner at the opacity. */
void blendTiled (juce::Image& image, const juce::Image& tile, float opacity);

/** Clears what lies outside a rounded rectangle over the whole image (edges antialiased). */
void clipToRoundedRectangle (juce::Image& image, float radius);
} // namespace FrostedGlassImaging
