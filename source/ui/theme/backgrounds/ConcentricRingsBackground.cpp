/*
 * Paints two drifting glows and three sets of rings that grow outwards from moving centres. Base,
 * glows and veil go through the soft layer first; the rings are then blended into the scaled-up
 * picture, and drawTo() puts the result on screen. Ring radii follow from T at each frame, so no
 * ring state is kept between paints.
 */
#include "ui/theme/backgrounds/ConcentricRingsBackground.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundPainting.h"

using namespace BackgroundPainting;

ConcentricRingsBackground::Palette ConcentricRingsBackground::getPalette() const
{
    namespace C = Theme::Colours;
    return { C::surfaceDeepIndigoV2, C::secondaryVioletV3, C::primaryPurpleV2, { C::secondaryViolet, C::primaryPurpleV2, C::secondaryIndigoV2 } };
}

ConcentricRingsBackground::Palette ConcentricRingsBackgroundQuarn::getPalette() const
{
    using namespace Slate;
    return { juce::Colour (black), juce::Colour (grey600), juce::Colour (grey500), { juce::Colour (grey600), juce::Colour (grey500), juce::Colour (grey400) } };
}

void ConcentricRingsBackground::paint (juce::Graphics& g)
{
    const auto p = getPalette();
    // Base, glows and veil are smooth and drawn small; the rings, blended full size after them
    // (a stroked path of this size costs far more), take the colour the veil above them would give.
    const auto frame = beginSoftFrame (g, p.base);
    const auto w = frame.w, h = frame.h, T = frame.T;

    // This centre follows the same path as that of the first ring set, which has offset 0, so the
    // glow stays behind those rings; a change to one needs the same change in the other.
    glow (soft, p.glow1, 0.12f * std::sin (0.4f * T) + 0.2f, (0.15f * std::sin (0.2f * T) + 0.35f) * w, (0.1f * std::cos (0.15f * T) + 0.45f) * h,
        0.35f * w);
    glow (soft, p.glow2, 0.1f * std::cos (0.35f * T) + 0.15f, (0.1f * std::cos (0.18f * T) + 0.65f) * w, (0.15f * std::sin (0.22f * T) + 0.55f) * h,
        0.3f * w);
    soft.veil();
    soft.scaleUpOnly();

    struct RingSet
    {
        float xBase, yBase, xSwing, ySwing, offset;
        int rings;
        float share;
    };
    static constexpr RingSet sets[3] = { { 0.35f, 0.45f, 0.15f, 0.10f, 0.0f, 12, 0.9f }, { 0.65f, 0.55f, 0.10f, 0.15f, 1.0f, 10, 0.8f },
        { 0.50f, 0.30f, 0.20f, 0.08f, 2.0f, 8, 0.7f } };

    for (int s = 0; s < 3; ++s)
    {
        const auto& set = sets[s];
        const auto x = (set.xSwing * std::sin (0.2f * T + set.offset) + set.xBase) * w;
        const auto y = (set.ySwing * std::cos (0.15f * T + set.offset) + set.yBase) * h;
        const auto M = juce::jmax (w, h) * set.share;
        // A component without size would otherwise lead to a division by M below.
        if (M <= 0.0f)
            continue;

        const auto step = M / (float) set.rings;
        // drift is the part of one step the rings have moved. When it wraps from 1 to 0, ring k +
        // 1 is back where ring k had just arrived, so the row of radii goes on without a gap.
        const auto drift = std::fmod (0.5f * T + set.offset, 1.0f);
        for (int k = 0; k < set.rings; ++k)
        {
            auto r = (float) k * step + step * drift;
            if (r > M)
                r -= M;

            // e runs from 0 at the centre to 1 at the rim, and alpha and thickness both fall with
            // it. With M = 900 and 12 rings a step is 75; ring 3 at drift 0.5 has r = 262.5 and e
            // = 0.29.
            const auto e = r / M;
            const auto a = (wave01 (0.5f * (float) k + 0.8f * T + set.offset) * 0.4f + 0.6f) * ((1.0f - 0.7f * e) * 0.25f);
            if (a <= 0.01f || r <= 5.0f)
                continue;

            soft.blendRing ({ x, y }, r, (1.0f - e) * 2.0f + 1.5f, veiled (alpha (p.sets[s], a)));
        }
    }
    soft.drawTo (g);
}
