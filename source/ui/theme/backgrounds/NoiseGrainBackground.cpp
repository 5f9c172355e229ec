/*
 * Draws moving glows into a small soft layer, blends two pre-rendered grain images over it and
 * finishes with a scan band. Paint derives a frame number from animationTime, keeps the grain of
 * that frame and the next, and fades from one to the other. renderGrain depends only on size, seed
 * and theme colours, so an image can be kept until its frame number has passed.
 */
#include "ui/theme/backgrounds/NoiseGrainBackground.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundPainting.h"

using namespace BackgroundPainting;

namespace
{
/** The C standard's sample rand: one draw in 0..1. */
float nextDraw (juce::uint32& x) noexcept
{
    x = x * 1103515245u + 12345u;
    // At most 32767 / 32768, so the result stays below 1 and five times it below 5.
    return (float) ((x >> 16) & 0x7fff) / 32768.0f;
}
} // namespace

void NoiseGrainBackground::resized()
{
    grainA = {};
    grainB = {};
    sparseA = {};
    sparseB = {};
    // With -1 in both, the next paint renders both images at the new size.
    frameA = frameB = -1;
    repaint();
}

void NoiseGrainBackground::renderGrain (juce::Image& image, int width, int height, juce::uint32 seed)
{
    if (image.isValid() && image.getWidth() == width && image.getHeight() == height)
        image.clear (image.getBounds());
    else
        image = juce::Image (juce::Image::ARGB, width, height, true);

    namespace C = Theme::Colours;
    // The grain lies under the veil: its colours are taken as the veil shows them.
    const juce::Colour palette[5] = { veiled (C::secondaryViolet), veiled (C::primaryPurpleV2), veiled (C::secondaryIndigoV2),
        veiled (C::secondaryVioletV4), veiled (C::textPrimary) };

    juce::Graphics g (image);
    auto x = seed;
    // The inclusive loops cover the remainder of the division: a width of 100 gives columns 0 to
    // 33, the last starting at 99.
    const auto rows = height / 3, columns = width / 3;
    for (int i = 0; i <= rows; ++i)
    {
        for (int j = 0; j <= columns; ++j)
        {
            // About 8 % of the cells are drawn. A blank cell uses one draw and a filled one four,
            // so changing the number or order of draws alters the rest of the grain.
            if (nextDraw (x) > 0.08f)
                continue;

            const auto r2 = nextDraw (x), r3 = nextDraw (x), r4 = nextDraw (x);
            // Alpha lies in 0.03..0.11; about one grain in ten is 2.5 times stronger.
            auto a = r2 * 0.08f + 0.03f;
            if (r3 > 0.9f)
                a *= 2.5f;
            g.setColour (alpha (palette[(int) (r4 * 5.0f) % 5], a));
            g.fillRect (3 * j, 3 * i, 3, 3);
        }
    }

    // A restart from its own seed makes the sparkles independent of how many draws the grain used.
    x = seed + 42000u;
    // One sparkle per 8000 pixels: 1920 x 1080 gives 259.
    const auto sparkles = (width * height) / 8000;
    for (int k = 0; k < sparkles; ++k)
    {
        const auto d1 = nextDraw (x), d2 = nextDraw (x), d3 = nextDraw (x), d4 = nextDraw (x), d5 = nextDraw (x);
        const auto size = d3 * 4.0f + 2.0f;
        g.setColour (alpha (palette[(int) (d5 * 5.0f) % 5], d4 * 0.06f + 0.02f));
        g.fillEllipse (d1 * (float) width, d2 * (float) height, size, size);
    }
}

void NoiseGrainBackground::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    const auto T = getPhaseRadians();

    namespace C = Theme::Colours;
    // Base, glows and veil are smooth and drawn small; grain and scan band are laid over them
    // in the colours the veil shows.
    beginSoftFrame (g, juce::Colour (C::surfaceDeepIndigoV2));

    struct Glow
    {
        float xBase, yBase, xSwing, ySwing, phase, speed, share, alpha;
    };
    static constexpr Glow glows[5] = { { 0.3f, 0.3f, 0.2f, 0.15f, 0.0f, 0.15f, 0.4f, 0.15f }, { 0.7f, 0.5f, 0.15f, 0.2f, 1.0f, 0.12f, 0.35f, 0.12f },
        { 0.5f, 0.7f, 0.18f, 0.12f, 2.0f, 0.18f, 0.3f, 0.10f }, { 0.2f, 0.6f, 0.12f, 0.18f, 0.5f, 0.14f, 0.25f, 0.08f },
        { 0.8f, 0.2f, 0.1f, 0.15f, 1.5f, 0.16f, 0.28f, 0.10f } };
    const juce::Colour glowColours[5] = { C::secondaryPurple, C::secondaryPurpleV4, C::secondaryVioletV3, C::primaryPurpleV2, C::secondaryIndigoV2 };

    for (int k = 0; k < 5; ++k)
    {
        const auto& gl = glows[k];
        const auto u = gl.speed * T + gl.phase;
        const auto a = (wave01 (0.5f * (float) k + 0.3f * T) * 0.6f + 0.7f) * gl.alpha;
        // Centres swing around their base as shares of the size: the first glow moves between 0.1
        // and 0.5 of the width.
        glow (soft, glowColours[k], a, (gl.xSwing * std::sin (u) + gl.xBase) * w, (gl.ySwing * std::cos (0.8f * u) + gl.yBase) * h, gl.share * w);
    }

    soft.veil();
    soft.scaleUpOnly();

    const auto width = getWidth(), height = getHeight();
    if (width >= 1 && height >= 1)
    {
        const auto d = animationTime * 15.0f;
        // e numbers the current grain frame and f is the fraction of it that has passed.
        const auto e = (int) d;
        const auto f = d - (float) e;
        // Share of the next image: 0 for the first 15 % of the frame, 1 for the last 15 %, a
        // smoothstep between. f = 0.325 gives t = 0.25 and c = 0.156.
        auto c = 0.0f;
        if (f > 0.85f)
            c = 1.0f;
        else if (f >= 0.15f)
        {
            const auto t = (f - 0.15f) / 0.7f;
            c = (3.0f - 2.0f * t) * t * t;
        }

        // The next frame's image is the one this frame needs once it arrives: same seed, same grain.
        if (frameA != e && frameB == e)
        {
            // Image, sparse form and frame number must move together. The outgoing image lands in
            // B, where the check below renders the following frame into its memory.
            std::swap (grainA, grainB);
            std::swap (sparseA, sparseB);
            std::swap (frameA, frameB);
        }
        // Runs on the first paint, after a resize or when the time jumps past the prepared frame.
        if (frameA != e)
        {
            renderGrain (grainA, width, height, seedOfFrame (e));
            sparseA = SoftLayer::SparseImage (grainA);
            frameA = e;
        }
        if (frameB != e + 1)
        {
            renderGrain (grainB, width, height, seedOfFrame (e + 1));
            sparseB = SoftLayer::SparseImage (grainB);
            frameB = e + 1;
        }

        if (c < 1.0f)
            soft.blendOver (sparseA, 1.0f - c);
        if (c > 0.0f)
            soft.blendOver (sparseB, c);
    }
    soft.drawTo (g);

    // yb runs from -10 to h + 10, so the 20-pixel band enters from above the top and leaves below
    // the bottom. It fades in over its upper half and keeps the end colour below.
    const auto yb = std::fmod (100.0f * T, h + 20.0f) - 10.0f;
    const auto band = veiled (C::secondaryViolet);
    g.setGradientFill (juce::ColourGradient (band.withAlpha (0.0f), 0.0f, yb - 10.0f, alphaByte (band, 8), 0.0f, yb, false));
    g.fillRect (0, (int) (yb - 10.0f), width, 20);
}
