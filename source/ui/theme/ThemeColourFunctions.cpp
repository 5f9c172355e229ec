/*
 * Turns the few theme seeds into the colours the interface is drawn with. On the dark path
 * buildBasePalette lifts the seeds with applyPastel, moves fixed design colours onto them with
 * remapDesignColour and finally raises the two primary accents until they stand out. The light
 * path has its own builders, which work on the background's brightness and mix in a little panel
 * tint or muted accent. Most of the arithmetic runs on hue, saturation and brightness through
 * hsbOf, and the overloads without seeds fetch them from the ThemeManager first.
 */
#include "ui/theme/ThemeColourFunctions.h"

#include "ui/theme/ThemeManager.h"

#include <cmath>

namespace Theme
{
namespace
{
    // A NaN amount would poison every colour built from it; it counts as 0 instead.
    float clampFinite (float value, float lower, float upper) noexcept
    {
        // Infinity counts as 0 too, not as the upper limit. The 0 is then clamped, so clampFinite
        // (NaN, 0.38, 0.86) gives 0.38.
        if (! std::isfinite (value))
            value = 0.0f;
        return juce::jlimit (lower, upper, value);
    }

    struct Hsb
    {
        float h, s, b;
    };

    Hsb hsbOf (juce::Colour c) noexcept { return { c.getHue(), c.getSaturation(), c.getBrightness() }; }

    juce::Colour anchorSeed (const ThemeSeeds& seeds, int anchor) noexcept
    {
        // An anchor outside the enum falls back to the background seed, as anchorBackground itself
        // does.
        switch (anchor)
        {
            case anchorPanelTint:
                return seeds.panelTint;
            case anchorAccentPrimary:
                return seeds.accentPrimary;
            case anchorAccentSecondary:
                return seeds.accentSecondary;
            default:
                return seeds.backgroundBase;
        }
    }
} // namespace

juce::Colour liftTowardsPastel (juce::Colour colour, float amount, float maxSat, float minBright)
{
    const auto a = clampFinite (amount, 0.0f, 1.0f);
    const auto c = hsbOf (colour);
    // The jmin makes the difference zero or negative, so saturation can only fall; the jmax below
    // does the reverse for brightness. Saturation 0.80 with maxSat 0.42 and a = 0.35 gives 0.80 -
    // 0.38 * 0.35 = 0.667.
    const auto s = c.s + (juce::jmin (maxSat, c.s) - c.s) * a;
    const auto b = c.b + (juce::jmax (minBright, c.b) - c.b) * a;
    return juce::Colour (c.h, s, b, colour.getAlpha());
}

ThemeSeeds applyPastel (const ThemeSeeds& seeds)
{
    auto x = seeds.pastelAmount;
    // Written as a negated comparison so that NaN also returns the seeds unchanged; x <= 0 would
    // let it through.
    if (! (x > 0.0f) || seeds.backgroundBase.getBrightness() > 0.5f)
        return seeds;

    x = juce::jmin (x, 1.0f);
    // The copy keeps pastelAmount, so running the result through applyPastel again can lift it a
    // second time.
    auto lifted = seeds;
    lifted.backgroundBase = liftTowardsPastel (seeds.backgroundBase, x, 0.38f, 0.23f);
    lifted.panelTint = liftTowardsPastel (seeds.panelTint, 0.35f * x, 0.42f, 0.30f);
    lifted.accentPrimary = liftTowardsPastel (seeds.accentPrimary, 0.15f * x, 0.70f, 0.88f);
    lifted.accentSecondary = liftTowardsPastel (seeds.accentSecondary, 0.20f * x, 0.64f, 0.68f);
    return lifted;
}

juce::Colour remapDesignColour (const ThemeSeeds& seeds, int anchor, juce::Colour design)
{
    if (seeds.isDefault())
        return design;

    const auto a0 = hsbOf (anchorSeed (ThemeSeeds {}, anchor));
    const auto d = hsbOf (design);
    const auto a = hsbOf (anchorSeed (seeds, anchor));

    float hue, saturation;
    // This test also keeps the division by a0.s below away from zero.
    if (a0.s < 0.05f)
    {
        // A grey anchor carries no hue of its own: the design colour takes the seed's.
        hue = a.h;
        saturation = a.s;
    }
    else
    {
        // Hue is a circle, so the distance is folded into -0.5..0.5 to take the short way round.
        // Design hue 0.95 against anchor 0.05 gives 0.90, folded to -0.10. Four tenths of that is
        // kept: a seed hue of 0.02 gives -0.02, which wraps to 0.98.
        auto dh = d.h - a0.h;
        if (dh > 0.5f)
            dh -= 1.0f;
        else if (dh < -0.5f)
            dh += 1.0f;

        hue = a.h + 0.4f * dh;
        while (hue < 0.0f)
            hue += 1.0f;
        while (hue >= 1.0f)
            hue -= 1.0f;
        // Saturation scales by ratio while brightness shifts by difference. Design 0.4 on anchor
        // 0.8 with a seed of 0.6 gives 0.3.
        saturation = juce::jlimit (0.0f, 1.0f, d.s / a0.s * a.s);
    }

    const auto brightness = juce::jlimit (0.0f, 1.0f, d.b - a0.b + a.b);
    return juce::Colour (hue, saturation, brightness, design.getAlpha());
}

juce::Colour shadeColour (juce::Colour colour, float amount, float alpha)
{
    const auto d = clampFinite (amount, -1.0f, 1.0f);
    const auto c = hsbOf (colour);
    float s, b;
    if (d >= 0.0f)
    {
        // Full amount closes 18 % of the gap to white: brightness 0.5 becomes 0.59 and saturation
        // 0.6 falls to 0.21. At -1 the same colour gets 0.41 and 0.74.
        b = c.b + (1.0f - c.b) * 0.18f * d;
        s = c.s * (1.0f - 0.65f * d);
    }
    else
    {
        const auto e = -d;
        b = c.b * (1.0f - 0.18f * e);
        s = c.s + (1.0f - c.s) * 0.35f * e;
    }
    return juce::Colour (c.h, juce::jlimit (0.0f, 1.0f, s), juce::jlimit (0.0f, 1.0f, b), clampFinite (alpha, 0.0f, 1.0f));
}

juce::Colour mutedTextColour (juce::Colour colour, float brightness, float alpha)
{
    const auto a = clampFinite (alpha, 0.0f, 1.0f);
    const auto c = hsbOf (colour);
    // The hue of a near-grey is meaningless, and the lower saturation limit of 0.46 would turn it
    // into a visible tint. The brightness argument is ignored here.
    if (c.s < 0.08f)
        return juce::Colour (0xFF4B5563).withAlpha (a);

    return juce::Colour (c.h,
        juce::jlimit (0.46f, 0.92f, 0.94f * c.s),
        clampFinite (brightness, 0.38f, 0.86f),
        a);
}

juce::Colour readableTextColour (juce::Colour colour)
{
    const auto r = colour.getFloatRed();
    const auto g = colour.getFloatGreen();
    const auto b = colour.getFloatBlue();
    // The weights add up to 1, so a grey scores its own level: 808080 gives 0.50 and gets white
    // text. Pure green scores 0.83 and gets dark text.
    const auto y = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return y >= 0.55f ? juce::Colour (0xFF111827) : juce::Colour (0xFFFFFFFF);
}

float contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (float v)
        { return v <= 0.03928f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * linear (c.getFloatRed()) + 0.7152f * linear (c.getFloatGreen()) + 0.0722f * linear (c.getFloatBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    // The larger luminance goes on top, so the argument order does not matter. Black against white
    // gives 1.05 / 0.05 = 21.
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}

juce::Colour liftedToContrast (juce::Colour colour, std::initializer_list<juce::Colour> backdrops, float ratio)
{
    for (const auto& backdrop : backdrops)
        if (backdrop.getBrightness() > 0.5f)
            return colour;

    // With an empty list nothing can fail, so the colour comes back unchanged.
    const auto keeps = [&] (juce::Colour c)
    {
        for (const auto& backdrop : backdrops)
            if (contrastRatio (c, backdrop) < ratio)
                return false;
        return true;
    };

    if (keeps (colour))
        return colour;

    // Brighter in its own hue first: the luminance grows with the brightness, so the least
    // brightness that keeps the ratio is found by halving. Only a deep colour that full
    // brightness cannot save gives up saturation, towards white.
    const auto c = hsbOf (colour);
    const auto make = [&] (float s, float b)
    { return juce::Colour (c.h, s, b, colour.getAlpha()); };

    if (keeps (make (c.s, 1.0f)))
    {
        // high has passed the test from the start and only moves to values that pass, so it is the
        // one to return. After 24 halvings the gap is far below one 8-bit step.
        auto low = c.b, high = 1.0f;
        for (int i = 0; i < 24; ++i)
        {
            const auto mid = 0.5f * (low + high);
            (keeps (make (c.s, mid)) ? high : low) = mid;
        }
        return make (c.s, high);
    }

    // The roles are reversed: low is the end that keeps the ratio. If even white falls short, low
    // stays at 0 and white is returned.
    auto low = 0.0f, high = c.s;
    for (int i = 0; i < 24; ++i)
    {
        const auto mid = 0.5f * (low + high);
        (keeps (make (mid, 1.0f)) ? low : high) = mid;
    }
    return make (low, 1.0f);
}

BasePalette buildBasePalette (const ThemeSeeds& seeds)
{
    // From here on only the lifted seeds count. The background entries have to be filled before
    // the accent loop at the end, which measures against them. The default accent C315FF reaches
    // about 4.6 against 0A0A0A and so stays as it is.
    const auto p = applyPastel (seeds);
    const auto remap = [&p] (int anchor, juce::uint32 argb)
    { return remapDesignColour (p, anchor, juce::Colour (argb)); };

    BasePalette palette;
    palette.background = remap (anchorBackground, 0xFF0A0A0A);
    palette.backgroundRaised = remap (anchorBackground, 0xFF1A1A1A);
    palette.backgroundDeep = remap (anchorBackground, 0xFF0C0213);
    palette.panelTint = remap (anchorPanelTint, 0xFF4E198E);
    palette.panelTintDeep = remap (anchorPanelTint, 0xFF1A1A2E);
    palette.secondaryLilac = remap (anchorAccentSecondary, 0xFF7F39D0);
    palette.accentPrimary = remap (anchorAccentPrimary, 0xFFC315FF);
    palette.accentPrimaryBright = remap (anchorAccentPrimary, 0xFFE519FF);
    palette.accentSecondary = remap (anchorAccentSecondary, 0xFF511CE3);
    palette.accentSecondaryBright = remap (anchorAccentSecondary, 0xFF7030E8);
    palette.accentViolet = remap (anchorAccentPrimary, 0xFFAA14F0);
    palette.statusGreen = remap (anchorAccentSecondary, 0xFF008000);
    palette.accentIndigo = remap (anchorAccentPrimary, 0xFF5518FF);
    palette.accentMagenta = remap (anchorAccentSecondary, 0xFFFF00F4);
    palette.accentPurple = remap (anchorAccentSecondary, 0xFF6A0BF2);
    palette.accentFuchsia = remap (anchorAccentPrimary, 0xFFD00FF2);

    // A deep accent on a dark background (dark teal on near-black) would hide which letter,
    // switch or tab is on.
    for (auto* accent : { &palette.accentPrimary, &palette.accentPrimaryBright })
        *accent = liftedToContrast (*accent, { palette.background, palette.backgroundDeep }, accentContrastFloor);
    return palette;
}

//==============================================================================
juce::Colour sunlightSurface (const ThemeSeeds& seeds, float offset, float proportion, float alpha)
{
    const auto bg = hsbOf (seeds.backgroundBase);
    const auto tint = hsbOf (seeds.panelTint);
    // Only 8 % of the background's saturation and 18 % of the tint's survive, so both ends of the
    // blend are nearly grey. The tint end is 0.01 brighter.
    const auto c1 = juce::Colour (bg.h,
        juce::jlimit (0.0f, 0.22f, 0.08f * bg.s),
        clampFinite (bg.b + offset, 0.0f, 1.0f),
        1.0f);
    const auto c2 = juce::Colour (tint.h,
        juce::jlimit (0.0f, 0.2f, 0.18f * tint.s),
        clampFinite (bg.b + offset + 0.01f, 0.0f, 1.0f),
        1.0f);
    return c1.interpolatedWith (c2, proportion).withAlpha (clampFinite (alpha, 0.0f, 1.0f));
}

juce::Colour sunlightAccentSurface (const ThemeSeeds& seeds, juce::Colour accent, float brightness, float proportion)
{
    return sunlightSurface (seeds, -0.035f, 0.12f)
        .interpolatedWith (mutedTextColour (accent, brightness, 1.0f), proportion)
        .withAlpha ((juce::uint8) 0xFF);
}

juce::Colour sunlightDeepShade (const ThemeSeeds& seeds, float saturationFactor, float darken)
{
    const auto bg = hsbOf (seeds.backgroundBase);
    // The floor of 0.18 stops a large darken from ending in black; sunlightSoftShade has no such
    // floor.
    return juce::Colour (bg.h,
        clampFinite (saturationFactor * bg.s, 0.0f, 0.18f),
        clampFinite (bg.b - darken, 0.18f, 1.0f),
        1.0f);
}

juce::Colour sunlightSoftShade (const ThemeSeeds& seeds, float saturationFactor, float darken)
{
    const auto bg = hsbOf (seeds.backgroundBase);
    return juce::Colour (bg.h,
        clampFinite (saturationFactor * bg.s, 0.0f, 1.0f),
        clampFinite (bg.b - darken, 0.0f, 1.0f),
        1.0f);
}

juce::Colour sunlightSurface (float offset, float proportion, float alpha)
{
    return sunlightSurface (ThemeManager::getInstance().getSeeds(), offset, proportion, alpha);
}

juce::Colour sunlightAccentSurface (juce::Colour accent, float brightness, float proportion)
{
    return sunlightAccentSurface (ThemeManager::getInstance().getSeeds(), accent, brightness, proportion);
}
} // namespace Theme
