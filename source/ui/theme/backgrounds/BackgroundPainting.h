#pragma once

#include "ui/theme/backgrounds/SoftLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

/*  The shapes and small maths the background styles share. w and h are the component's size
    as floats, T the phase in radians, alphas 0..1 unless named as bytes. */
namespace BackgroundPainting
{
inline float clamp01 (float x) noexcept { return juce::jlimit (0.0f, 1.0f, x); }

/** The colour with a float alpha, clamped to 0..1 first. */
inline juce::Colour alpha (juce::Colour c, float a) noexcept { return c.withAlpha (clamp01 (a)); }

/** The colour with an alpha byte. */
inline juce::Colour alphaByte (juce::Colour c, int a) noexcept { return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, a)); }

/** 0.5 sin(x) + 0.5. */
inline float wave01 (float x) noexcept { return 0.5f * std::sin (x) + 0.5f; }

/** A radial gradient from c at alpha a in (x, y) to alpha 0 at radius r, over the whole layer. */
inline void glow (SoftLayer& layer, juce::Colour c, float a, float x, float y, float r)
{
    layer.fillGradient (juce::ColourGradient (alpha (c, a), x, y, c.withAlpha (0.0f), x + r, y, true));
}

/** The same gradient, only inside the disc of radius r. */
inline void disc (SoftLayer& layer, juce::Colour c, float a, float x, float y, float r)
{
    layer.fillGradientInDisc (juce::ColourGradient (alpha (c, a), x, y, c.withAlpha (0.0f), x + r, y, true), { x, y }, r);
}

/** A linear gradient between two colours given with alpha bytes, over the whole layer. */
inline void wash (SoftLayer& layer, juce::Colour c1, int b1, juce::Point<float> p1, juce::Colour c2, int b2, juce::Point<float> p2)
{
    layer.fillGradient (juce::ColourGradient (alphaByte (c1, b1), p1, alphaByte (c2, b2), p2, false));
}

/** A wash's two ends, so that shapes drawn after it can take its colour at their place. */
struct WashSpec
{
    juce::Colour c1;
    int b1;
    juce::Point<float> p1;
    juce::Colour c2;
    int b2;
    juce::Point<float> p2;

    /** The wash's colour (with its alpha) at a point, as the linear gradient has it. */
    juce::Colour at (juce::Point<float> p) const noexcept
    {
        const auto axis = p2 - p1;
        const auto length2 = axis.x * axis.x + axis.y * axis.y;
        const auto t = length2 > 0.0f ? clamp01 (((p.x - p1.x) * axis.x + (p.y - p1.y) * axis.y) / length2) : 0.0f;
        return alphaByte (c1, b1).interpolatedWith (alphaByte (c2, b2), t);
    }
};

inline void wash (SoftLayer& layer, const WashSpec& w)
{
    wash (layer, w.c1, w.b1, w.p1, w.c2, w.b2, w.p2);
}

/** A colour as the veil above it shows it: red, green and blue times 1 - 64/255, alpha kept.
    Layers over any background and the veil are both "over" blends, so drawing the shape in
    this colour after the veil gives what drawing it before the veil would. */
inline juce::Colour veiled (juce::Colour c) noexcept
{
    const auto keep = [] (juce::uint8 v)
    { return (juce::uint8) ((v * 191 + 127) / 255); };
    return juce::Colour (keep (c.getRed()), keep (c.getGreen()), keep (c.getBlue()), c.getAlpha());
}

/** A shape's colour as the wash (if any) and the veil drawn over it turn it at point p, alpha
    kept: both are affine in the colour beneath, so this is exact at p. */
inline juce::Colour underWashAndVeil (juce::Colour c, const WashSpec* w, juce::Point<float> p) noexcept
{
    auto opaque = c.withAlpha ((juce::uint8) 255);
    if (w != nullptr)
        opaque = opaque.overlaidWith (w->at (p));
    return veiled (opaque).withAlpha (c.getAlpha());
}

/** The twins' constant greys and slates. */
namespace Slate
{
    inline constexpr juce::uint32 black = 0xff000000, ink = 0xff020617, grey900 = 0xff111827, grey800 = 0xff1f2937, slate800 = 0xff1e293b,
                                  grey700 = 0xff374151, grey600 = 0xff4b5563, grey500 = 0xff6b7280, grey400 = 0xff9ca3af, violet900 = 0xff4c1d95;
} // namespace Slate
} // namespace BackgroundPainting
