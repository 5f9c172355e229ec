#include "ReferenceTheme.h"

#include "ExpectedColourTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace ReferenceTheme
{
namespace
{
    struct Hsb
    {
        double h, s, b;
    };

    int channel (juce::uint32 c, int shift) { return (int) ((c >> shift) & 0xFF); }
    int alphaOf (juce::uint32 c) { return channel (c, 24); }

    juce::uint32 pack (int a, int r, int g, int b)
    {
        const auto clampByte = [] (int v)
        { return (juce::uint32) std::clamp (v, 0, 255); };
        return (clampByte (a) << 24) | (clampByte (r) << 16) | (clampByte (g) << 8) | clampByte (b);
    }

    int alphaByte (double a) { return (int) std::lround (std::clamp (a, 0.0, 1.0) * 255.0); }
    juce::uint32 withAlpha (juce::uint32 c, int a) { return (c & 0x00FFFFFFu) | ((juce::uint32) a << 24); }

    Hsb toHsb (juce::uint32 c)
    {
        const double r = channel (c, 16), g = channel (c, 8), b = channel (c, 0);
        const auto hi = std::max ({ r, g, b }), lo = std::min ({ r, g, b });
        Hsb out { 0.0, hi > 0 ? (hi - lo) / hi : 0.0, hi / 255.0 };
        if (hi > lo)
        {
            double h;
            if (hi == r)
                h = (g - b) / (hi - lo);
            else if (hi == g)
                h = 2.0 + (b - r) / (hi - lo);
            else
                h = 4.0 + (r - g) / (hi - lo);
            h /= 6.0;
            out.h = h < 0 ? h + 1.0 : h;
        }
        return out;
    }

    juce::uint32 fromHsb (double h, double s, double v, int alpha)
    {
        s = std::clamp (s, 0.0, 1.0);
        v = std::clamp (v, 0.0, 1.0) * 255.0;
        h = (h - std::floor (h)) * 6.0;
        const auto sector = (int) std::floor (h);
        const auto f = h - sector;
        const auto p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        double r, g, b;
        switch (sector % 6)
        {
            case 0:
                r = v, g = t, b = p;
                break;
            case 1:
                r = q, g = v, b = p;
                break;
            case 2:
                r = p, g = v, b = t;
                break;
            case 3:
                r = p, g = q, b = v;
                break;
            case 4:
                r = t, g = p, b = v;
                break;
            default:
                r = v, g = p, b = q;
                break;
        }
        return pack (alpha, (int) std::lround (r), (int) std::lround (g), (int) std::lround (b));
    }

    juce::uint32 interpolate (juce::uint32 a, juce::uint32 b, double p)
    {
        const auto mix = [p] (int x, int y)
        { return (int) std::lround (x + (y - x) * p); };
        return pack (mix (alphaOf (a), alphaOf (b)), mix (channel (a, 16), channel (b, 16)),
            mix (channel (a, 8), channel (b, 8)), mix (channel (a, 0), channel (b, 0)));
    }

    // Source-over compositing of a translucent colour onto a base.
    juce::uint32 overlay (juce::uint32 base, juce::uint32 top)
    {
        const auto sa = alphaOf (top) / 255.0, da = alphaOf (base) / 255.0;
        const auto outA = sa + da * (1.0 - sa);
        if (outA <= 0.0)
            return base;
        const auto mix = [&] (int shift)
        { return (int) std::lround ((channel (top, shift) * sa + channel (base, shift) * da * (1.0 - sa)) / outA); };
        return pack (alphaByte (outA), mix (16), mix (8), mix (0));
    }

    juce::uint32 anchorSeed (const Seeds& s, int anchor)
    {
        switch (anchor)
        {
            case 1:
                return s.tint;
            case 2:
                return s.primary;
            case 3:
                return s.secondary;
            default:
                return s.background;
        }
    }

    const Seeds defaults { 0xFF0A0A0A, 0xFF4E198E, 0xFFC315FF, 0xFF511CE3, 0, 0, 0, false };

    bool isDefault (const Seeds& s)
    {
        return s.background == defaults.background && s.tint == defaults.tint && s.primary == defaults.primary
               && s.secondary == defaults.secondary && std::abs (s.pastel) < 1e-4 && std::abs (s.basePastel) < 1e-4
               && std::abs (s.stackedPastel) < 1e-4 && ! s.backing;
    }

    //==============================================================================
    // The sunlight builders, against the seeds as stored.
    juce::uint32 surface (const Seeds& s, double o, double p, double alpha = 1.0)
    {
        const auto bg = toHsb (s.background), tint = toHsb (s.tint);
        const auto c1 = fromHsb (bg.h, std::clamp (0.08 * bg.s, 0.0, 0.22), std::clamp (bg.b + o, 0.0, 1.0), 255);
        const auto c2 = fromHsb (tint.h, std::clamp (0.18 * tint.s, 0.0, 0.2), std::clamp (bg.b + o + 0.01, 0.0, 1.0), 255);
        return withAlpha (interpolate (c1, c2, p), alphaByte (alpha));
    }

    juce::uint32 accentSurface (const Seeds& s, juce::uint32 accent, double beta, double p)
    {
        return withAlpha (interpolate (surface (s, -0.035, 0.12), mutedTextColour (accent, beta, 1.0), p), 255);
    }

    juce::uint32 deepShade (const Seeds& s, double k, double d)
    {
        const auto bg = toHsb (s.background);
        return fromHsb (bg.h, std::clamp (k * bg.s, 0.0, 0.18), std::clamp (bg.b - d, 0.18, 1.0), 255);
    }

    juce::uint32 softShade (const Seeds& s, double k, double d)
    {
        const auto bg = toHsb (s.background);
        return fromHsb (bg.h, std::clamp (k * bg.s, 0.0, 1.0), std::clamp (bg.b - d, 0.0, 1.0), 255);
    }

    //==============================================================================
    // Active states stay visible: the palette's primary accent and its bright form keep 3.5:1
    // (relative sRGB luminance) against the palette's background and deep background. A colour
    // that falls short takes the least brightness above its own, in its hue and saturation, that
    // keeps it; failing that, full brightness and the least loss of saturation. Bright
    // backgrounds leave it alone. Scanned finely here rather than solved.
    double luminance (juce::uint32 c)
    {
        const auto linear = [] (int byte)
        {
            const auto v = byte / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (channel (c, 16)) + 0.7152 * linear (channel (c, 8)) + 0.0722 * linear (channel (c, 0));
    }

    double contrast (juce::uint32 a, juce::uint32 b)
    {
        const auto la = luminance (a), lb = luminance (b);
        return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
    }

    juce::uint32 keepAccentContrast (juce::uint32 c, juce::uint32 background, juce::uint32 deep)
    {
        if (toHsb (background).b > 0.5 || toHsb (deep).b > 0.5)
            return c;
        const auto keeps = [&] (juce::uint32 x)
        { return contrast (x, background) >= 3.5 && contrast (x, deep) >= 3.5; };
        if (keeps (c))
            return c;
        const auto x = toHsb (c);
        constexpr int steps = 4096;
        for (int i = 1; i <= steps; ++i)
            if (const auto candidate = fromHsb (x.h, x.s, x.b + (1.0 - x.b) * i / steps, alphaOf (c)); keeps (candidate))
                return candidate;
        for (int i = 1; i <= steps; ++i)
            if (const auto candidate = fromHsb (x.h, x.s * (1.0 - (double) i / steps), 1.0, alphaOf (c)); keeps (candidate))
                return candidate;
        return fromHsb (x.h, 0.0, 1.0, alphaOf (c));
    }

    struct Palette
    {
        std::map<std::string, juce::uint32> entries;
    };

    Palette buildPalette (const Seeds& seeds)
    {
        const auto p = applyPastel (seeds);
        static const struct
        {
            const char* name;
            int anchor;
            juce::uint32 design;
        } table[] = {
            { "background", 0, 0xFF0A0A0A },
            { "backgroundRaised", 0, 0xFF1A1A1A },
            { "backgroundDeep", 0, 0xFF0C0213 },
            { "panelTint", 1, 0xFF4E198E },
            { "panelTintDeep", 1, 0xFF1A1A2E },
            { "secondaryLilac", 3, 0xFF7F39D0 },
            { "accentPrimary", 2, 0xFFC315FF },
            { "accentPrimaryBright", 2, 0xFFE519FF },
            { "accentSecondary", 3, 0xFF511CE3 },
            { "accentSecondaryBright", 3, 0xFF7030E8 },
            { "accentViolet", 2, 0xFFAA14F0 },
            { "statusGreen", 3, 0xFF008000 },
            { "accentIndigo", 2, 0xFF5518FF },
            { "accentMagenta", 3, 0xFFFF00F4 },
            { "accentPurple", 3, 0xFF6A0BF2 },
            { "accentFuchsia", 2, 0xFFD00FF2 },
        };
        Palette palette;
        for (const auto& e : table)
            palette.entries[e.name] = remapDesignColour (p, e.anchor, e.design);
        for (const auto* accent : { "accentPrimary", "accentPrimaryBright" })
            palette.entries[accent] = keepAccentContrast (palette.entries[accent], palette.entries["background"], palette.entries["backgroundDeep"]);
        return palette;
    }

    /** Evaluates one rule of the notation. */
    struct Interpreter
    {
        const Seeds& seeds; // pasteled for dark rules, as stored for bright rules
        const Seeds& stored;
        const Palette& palette;
        const std::map<std::string, juce::uint32>& darkValues;

        static std::string trim (std::string s)
        {
            while (! s.empty() && s.front() == ' ')
                s.erase (s.begin());
            while (! s.empty() && s.back() == ' ')
                s.pop_back();
            return s;
        }

        static std::vector<std::string> arguments (const std::string& inner)
        {
            std::vector<std::string> out (1);
            int depth = 0;
            for (auto ch : inner)
            {
                depth += ch == '(' ? 1 : ch == ')' ? -1
                                                   : 0;
                if (ch == ',' && depth == 0)
                    out.emplace_back();
                else
                    out.back() += ch;
            }
            for (auto& a : out)
                a = trim (a);
            return out;
        }

        static juce::uint32 hex (const std::string& s) { return (juce::uint32) std::stoul (s, nullptr, 16); }

        juce::uint32 accent (const std::string& which) const { return which == "primary" ? seeds.primary : seeds.secondary; }

        juce::uint32 eval (std::string rule) const
        {
            rule = trim (rule);
            // "X at NN", unless the " at " sits inside parentheses.
            const auto at = rule.rfind (" at ");
            if (at != std::string::npos && rule.size() == at + 6
                && std::count (rule.begin(), rule.begin() + (long) at, '(') == std::count (rule.begin(), rule.begin() + (long) at, ')'))
                return withAlpha (eval (rule.substr (0, at)), (int) hex (rule.substr (at + 4)));

            if (rule.size() == 8 && rule.find_first_not_of ("0123456789ABCDEF") == std::string::npos)
                return hex (rule);
            if (rule.rfind ("palette ", 0) == 0)
                return palette.entries.at (rule.substr (8));
            if (rule.rfind ("slot ", 0) == 0)
                return darkValues.at (rule.substr (5));
            if (rule == "backgroundBase (opaque)")
                return withAlpha (stored.background, 255);

            const auto open = rule.find ('(');
            if (open == std::string::npos || rule.back() != ')')
                throw std::runtime_error ("unknown rule " + rule);
            const auto name = rule.substr (0, open);
            const auto args = arguments (rule.substr (open + 1, rule.size() - open - 2));
            const auto num = [&args] (size_t i)
            { return std::stod (args[i]); };

            if (name == "remap")
            {
                const std::map<std::string, int> anchors { { "background", 0 }, { "tint", 1 }, { "primary", 2 }, { "secondary", 3 } };
                return remapDesignColour (seeds, anchors.at (args[0]), hex (args[1]));
            }
            if (name == "shadeColour")
                return shadeColour (eval (args[0]), args[1] == "basePastel" ? seeds.basePastel : seeds.stackedPastel, num (2));
            if (name == "readableText")
                return readableTextColour (eval (args[0]));
            if (name == "overlay")
                return overlay (eval (args[0]), eval (args[1]));
            if (name == "surface")
                return surface (stored, num (0), num (1));
            if (name == "accentSurface")
                return accentSurface (stored, accent (args[0]), num (1), num (2));
            if (name == "deepShade")
                return deepShade (stored, num (0), num (1));
            if (name == "softShade")
                return softShade (stored, num (0), num (1));
            if (name == "mutedText")
                return mutedTextColour (accent (args[0]), num (1), 1.0);
            throw std::runtime_error ("unknown rule " + rule);
        }
    };

    void applyRamps (std::map<std::string, juce::uint32>& table, bool bright)
    {
        for (const auto& slot : ExpectedTheme::slots)
        {
            const std::string rule = slot.darkRule;
            if (rule.rfind ("ramp", 0) != 0)
                continue;
            if (rule == "ramp: FF000000 after the dark pass")
            {
                table[slot.name] = bright ? table.at ("backgroundDeep") : 0xFF000000u;
                continue;
            }
            auto source = rule.substr (std::string ("ramp: slot ").size());
            const auto at = source.find (" at ");
            if (at == std::string::npos)
                table[slot.name] = table.at (source);
            else
                table[slot.name] = withAlpha (table.at (source.substr (0, at)), (int) std::stoul (source.substr (at + 4), nullptr, 16));
        }
    }
} // namespace

Seeds fromProduct (const Theme::ThemeSeeds& s)
{
    return { s.backgroundBase.getARGB(), s.panelTint.getARGB(), s.accentPrimary.getARGB(), s.accentSecondary.getARGB(),
        s.pastelAmount, s.sunlightBasePastel, s.sunlightStackedPastel, s.sunlightPanelBacking };
}

juce::uint32 liftTowardsPastel (juce::uint32 c, double t, double maxSat, double minBright)
{
    const auto a = std::clamp (t, 0.0, 1.0);
    const auto x = toHsb (c);
    return fromHsb (x.h, x.s + (std::min (maxSat, x.s) - x.s) * a, x.b + (std::max (minBright, x.b) - x.b) * a, alphaOf (c));
}

Seeds applyPastel (const Seeds& s)
{
    if (s.pastel <= 0.0 || toHsb (s.background).b > 0.5)
        return s;
    const auto x = std::min (s.pastel, 1.0);
    auto out = s;
    out.background = liftTowardsPastel (s.background, x, 0.38, 0.23);
    out.tint = liftTowardsPastel (s.tint, 0.35 * x, 0.42, 0.30);
    out.primary = liftTowardsPastel (s.primary, 0.15 * x, 0.70, 0.88);
    out.secondary = liftTowardsPastel (s.secondary, 0.20 * x, 0.64, 0.68);
    return out;
}

juce::uint32 remapDesignColour (const Seeds& s, int anchor, juce::uint32 design)
{
    if (isDefault (s))
        return design;
    const auto a0 = toHsb (anchorSeed (defaults, anchor)), d = toHsb (design), a = toHsb (anchorSeed (s, anchor));
    double hue = a.h, sat = a.s;
    if (a0.s >= 0.05)
    {
        auto dh = d.h - a0.h;
        dh = dh > 0.5 ? dh - 1.0 : dh < -0.5 ? dh + 1.0
                                             : dh;
        hue = a.h + 0.4 * dh;
        hue = hue < 0 ? hue + 1.0 : hue >= 1.0 ? hue - 1.0
                                               : hue;
        sat = std::clamp (d.s / a0.s * a.s, 0.0, 1.0);
    }
    return fromHsb (hue, sat, std::clamp (d.b - a0.b + a.b, 0.0, 1.0), alphaOf (design));
}

juce::uint32 shadeColour (juce::uint32 c, double t, double alpha)
{
    const auto d = std::clamp (t, -1.0, 1.0);
    const auto x = toHsb (c);
    const auto b = d >= 0 ? x.b + (1 - x.b) * 0.18 * d : x.b * (1 - 0.18 * -d);
    const auto s = d >= 0 ? x.s * (1 - 0.65 * d) : x.s + (1 - x.s) * 0.35 * -d;
    return fromHsb (x.h, s, std::clamp (b, 0.0, 1.0), alphaByte (alpha));
}

juce::uint32 mutedTextColour (juce::uint32 c, double brightness, double alpha)
{
    const auto x = toHsb (c);
    if (x.s < 0.08)
        return withAlpha (0xFF4B5563, alphaByte (alpha));
    return fromHsb (x.h, std::clamp (0.94 * x.s, 0.46, 0.92), std::clamp (brightness, 0.38, 0.86), alphaByte (alpha));
}

juce::uint32 readableTextColour (juce::uint32 c)
{
    const auto r = channel (c, 16) / 255.0, g = channel (c, 8) / 255.0, b = channel (c, 0) / 255.0;
    return std::sqrt (0.241 * r * r + 0.691 * g * g + 0.068 * b * b) >= 0.55 ? 0xFF111827u : 0xFFFFFFFFu;
}

std::map<std::string, juce::uint32> deriveTable (const Seeds& seeds)
{
    const auto pasteled = applyPastel (seeds);
    const auto palette = buildPalette (seeds);
    std::map<std::string, juce::uint32> table;

    const Interpreter dark { pasteled, seeds, palette, table };
    for (const auto& slot : ExpectedTheme::slots)
    {
        const std::string rule = slot.darkRule;
        if (rule == "fixed")
            table[slot.name] = slot.defaultArgb;
        else if (rule.rfind ("ramp", 0) != 0)
            table[slot.name] = dark.eval (rule);
    }
    applyRamps (table, false);

    if (toHsb (seeds.background).b > 0.5)
    {
        const auto darkValues = table;
        const Interpreter bright { seeds, seeds, palette, darkValues };
        for (const auto& slot : ExpectedTheme::slots)
            if (*slot.brightRule != 0 && std::string (slot.brightRule).rfind ("ramp", 0) != 0)
                table[slot.name] = bright.eval (slot.brightRule);
        applyRamps (table, true);
    }
    return table;
}

bool closeColours (juce::uint32 a, juce::uint32 b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs (channel (a, shift) - channel (b, shift)) > tolerance)
            return false;
    return true;
}
} // namespace ReferenceTheme
