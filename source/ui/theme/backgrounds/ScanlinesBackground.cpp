#include "ui/theme/backgrounds/ScanlinesBackground.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundPainting.h"

using namespace BackgroundPainting;

ScanlinesBackground::Palette ScanlinesBackground::getPalette() const
{
    namespace C = Theme::Colours;
    return { C::surfaceDeepIndigoV2, C::secondaryPurple, C::secondaryVioletV3, { C::secondaryViolet, C::primaryPurpleV2, C::secondaryIndigoV2 },
        C::primaryPurpleV3 };
}

ScanlinesBackground::Palette ScanlinesBackgroundQuarn::getPalette() const
{
    using namespace Slate;
    return { juce::Colour (black), juce::Colour (grey900), juce::Colour (grey600), { juce::Colour (grey600), juce::Colour (grey500), juce::Colour (grey400) },
        juce::Colour (violet900) };
}

void ScanlinesBackground::paint (juce::Graphics& g)
{
    const auto p = getPalette();
    // Base, glows and veil are smooth and drawn small; lines and sweep, drawn full size after
    // them, take the colour the veil above them would give.
    const auto frame = beginSoftFrame (g, p.base);
    const auto w = frame.w, h = frame.h, T = frame.T;
    {
        const auto gy = (wave01 (0.2f * T) * 0.4f + 0.3f) * h;
        soft.fillGradient (juce::ColourGradient (alpha (p.glow1, 0.12f * std::sin (0.5f * T) + 0.18f), w / 2.0f, gy, p.glow1.withAlpha (0.0f),
            w / 2.0f, gy + 0.4f * h, false));
        glow (soft, p.glow2, 0.1f * std::sin (0.4f * T) + 0.12f, ((0.5f * std::cos (0.15f * T) + 0.5f) * 0.6f + 0.2f) * w, h / 2.0f,
            0.3f * w);
        soft.veil();
        soft.finish (g);
    }

    // The brighter line steps on every half cycle; remainders keep the dividend's sign, so the
    // line of index -1 is never the bright one.
    const auto offset = std::fmod (20.0f * T, 6.0f);
    const auto brightStep = ((int) (2.0f * T)) % 8;
    const auto lastLine = (int) (h / 6.0f) + 1;
    for (int i = -1; i <= lastLine; ++i)
    {
        const auto y = 6.0f * (float) i + offset;
        if (y < -2.0f || y > h)
            continue;

        const auto q = h > 0.0f ? y / h : 0.0f;
        auto a = wave01 (10.0f * q + 0.8f * T) * 0.07f + 0.05f;
        if (brightStep == i % 8)
            a += 0.1f;

        const auto t = std::fmod (q + 0.3f * T, 1.0f);
        const auto& colour = t < 0.33f ? p.lines[0] : (t < 0.66f ? p.lines[1] : p.lines[2]);
        g.setColour (veiled (alpha (colour, a)));
        g.fillRect (juce::Rectangle<float> (0.0f, y, w, 2.0f));
    }

    // The sweep's gradient holds its last stop past y1, so only the upper half of the band shows.
    const auto y1 = std::fmod (50.0f * T, h + 40.0f) - 20.0f;
    const auto y0 = y1 - 20.0f;
    const auto sweepColour = veiled (p.sweep);
    juce::ColourGradient sweep (sweepColour.withAlpha (0.0f), 0.0f, y0, alphaByte (sweepColour, 38), 0.0f, y1, false);
    sweep.addColour (0.5, alphaByte (sweepColour, 38));
    sweep.addColour (1.0, sweepColour.withAlpha (0.0f));
    g.setGradientFill (sweep);
    g.fillRect (juce::Rectangle<float> (0.0f, y0, w, 40.0f));
}
