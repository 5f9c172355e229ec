/*
 * Each frame is made at two resolutions: base, core disc, wash and veil go into the quarter-size
 * soft layer, then 36 strokes are blended over the scaled-up picture before drawTo puts it on the
 * context. Positions, widths and alphas follow from the frame time T and the frame size. The
 * second class replaces the palette and shares this paint.
 */
#include "ui/theme/backgrounds/StarburstRaysBackground.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundPainting.h"

using namespace BackgroundPainting;

StarburstRaysBackground::Palette StarburstRaysBackground::getPalette() const
{
    namespace C = Theme::Colours;
    return { C::surfaceDeepIndigoV2, C::secondaryVioletV3, { C::secondaryViolet, C::primaryPurpleV2, C::secondaryIndigoV2, C::secondaryVioletV4 },
        C::primaryPurpleV3, C::secondaryPurpleV2, C::secondaryDeepPurple };
}

StarburstRaysBackground::Palette StarburstRaysBackgroundQuarn::getPalette() const
{
    using namespace Slate;
    return { juce::Colour (black), juce::Colour (grey600), { juce::Colour (grey600), juce::Colour (grey500), juce::Colour (grey400), juce::Colour (violet900) },
        juce::Colour (violet900), juce::Colour (ink), juce::Colour (grey800) };
}

void StarburstRaysBackground::paint (juce::Graphics& g)
{
    const auto p = getPalette();
    // Base, core, wash and veil are smooth and drawn small; the rays, blended full size after
    // them, take the colour the wash and the veil above them would give.
    const auto frame = beginSoftFrame (g, p.base);
    const auto w = frame.w, h = frame.h, T = frame.T;
    const WashSpec washSpec { p.washTopLeft, 26, { 0.0f, 0.0f }, p.washBottomRight, 13, { w, h } };

    const juce::Point<float> c ((0.2f * std::sin (0.25f * T) + 0.5f) * w, (0.15f * std::cos (0.2f * T) + 0.5f) * h);
    {
        disc (soft, p.core, 0.2f * std::sin (0.8f * T) + 0.35f, c.x, c.y, (0.12f * std::sin (0.6f * T) + 0.2f) * w);
        wash (soft, washSpec);
        soft.veil();
        // Strokes blend into the full-size picture, so scaling up has to follow the last soft
        // fill; anything drawn small after it would be left out.
        soft.scaleUpOnly();
    }
    // A ray's colour is taken at its middle inside the frame.
    const auto rayColour = [&] (juce::Colour colour, float angle, float length)
    {
        // The reach is capped at half the diagonal, as a ray runs far past the edges. At 800 by
        // 600 the length is 1200 and the reach 500, so the colour is taken 250 pixels from the
        // centre.
        const auto reach = juce::jmin (length, 0.5f * std::sqrt (w * w + h * h));
        return underWashAndVeil (colour, &washSpec, { c.x + 0.5f * reach * std::cos (angle), c.y + 0.5f * reach * std::sin (angle) });
    };

    const auto length = 1.5f * juce::jmax (w, h);
    const auto twoPi = juce::MathConstants<float>::twoPi;
    for (int i = 0; i < 24; ++i)
    {
        const auto angle = (float) i / 24.0f * twoPi + 0.1f * T;
        const auto A = 0.2f * (float) i + 0.5f * T;
        soft.blendLine ({ c.x, c.y, c.x + length * std::cos (angle), c.y + length * std::sin (angle) }, wave01 (0.7f * A) * 2.0f + 1.0f,
            rayColour (alpha (p.rays[i % 4], wave01 (A) * 0.18f + 0.12f), angle, length));
    }

    for (int j = 0; j < 12; ++j)
    {
        // The offset is 7.5 degrees, half the 15 degrees between main rays, so at T = 0 these
        // start midway between two of them.
        const auto angle = (float) j / 12.0f * twoPi + 0.05f * T + 0.1308997f;
        soft.blendLine ({ c.x, c.y, c.x + 0.8f * length * std::cos (angle), c.y + 0.8f * length * std::sin (angle) }, 1.5f,
            rayColour (alpha (p.fineRays, (0.5f * std::cos (0.3f * (float) j + 0.3f * T) + 0.5f) * 0.12f + 0.08f), angle, 0.8f * length));
    }
    soft.drawTo (g);
}
