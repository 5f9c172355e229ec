/*
 * Paints ten drifting discs over a diagonal gradient, then a vignette and the veil, and at the end
 * thin outlines around the first five discs. The disc loop records each outline while it has the
 * disc's place, radius and alpha; the outlines are blended once the soft layers have been scaled
 * up. Because they miss the vignette and veil that way, their colours are worked out as if both
 * lay over them. drawTo() has to follow the last outline.
 */
#include "ui/theme/backgrounds/BokehBlurBackground.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundPainting.h"

using namespace BackgroundPainting;

BokehBlurBackground::Palette BokehBlurBackground::getPalette() const
{
    namespace C = Theme::Colours;
    // The vignette's centre is its edge colour at alpha 0, so towards the edge the tint grows
    // stronger without changing hue.
    return { C::surfaceDeepIndigoV2, C::secondaryDeepPurple,
        { C::secondaryPurple, C::secondaryPurpleV4, C::secondaryVioletV3, C::secondaryPurpleV2, C::secondaryVioletV4, C::primaryPurpleV2,
            C::secondaryVioletV5, C::primaryPurpleV3, C::secondaryViolet, C::secondaryIndigoV2 },
        C::surfaceDeepIndigoV2.withAlpha (0.0f), alphaByte (C::surfaceDeepIndigoV2, 76) };
}

BokehBlurBackground::Palette BokehBlurBackgroundQuarn::getPalette() const
{
    using namespace Slate;
    return { juce::Colour (black), juce::Colour (grey800),
        { juce::Colour (grey900), juce::Colour (slate800), juce::Colour (grey700), juce::Colour (grey600), juce::Colour (grey500), juce::Colour (grey400),
            juce::Colour (violet900), juce::Colour (grey600), juce::Colour (grey500), juce::Colour (violet900) },
        juce::Colour (0x00000000), alphaByte (juce::Colour (ink), 76) };
}

void BokehBlurBackground::paint (juce::Graphics& g)
{
    const auto p = getPalette();
    // Base, discs, vignette and veil are soft and drawn small; the disc outlines, blended full
    // size after them, take the colour the vignette (at the outline) and the veil would give.
    const auto frame = beginSoftFrame (g, std::nullopt);
    const auto w = frame.w, h = frame.h, T = frame.T;
    soft.fillGradient (juce::ColourGradient (p.baseTop.withAlpha ((juce::uint8) 255), 0.0f, 0.0f, alphaByte (p.baseBottom, 76), w, h, false));
    struct Outline
    {
        juce::Colour colour;
        float x, y, r;
    };
    // The loop below fills all five entries with its k < 5 test; the two numbers must change
    // together.
    Outline outlines[5];

    struct Disc
    {
        float xBase, yBase, xSwing, ySwing, xPhase, yPhase, xSpeed, ySpeed, share, alpha;
    };
    static constexpr Disc discs[10] = {
        { 0.2f, 0.3f, 0.15f, 0.12f, 0.0f, 0.3f, 0.15f, 0.18f, 0.25f, 0.12f },
        { 0.75f, 0.6f, 0.12f, 0.15f, 1.2f, 0.8f, 0.12f, 0.14f, 0.22f, 0.10f },
        { 0.5f, 0.2f, 0.2f, 0.1f, 2.1f, 1.5f, 0.1f, 0.12f, 0.18f, 0.14f },
        { 0.15f, 0.7f, 0.18f, 0.15f, 0.5f, 2.0f, 0.18f, 0.2f, 0.15f, 0.10f },
        { 0.85f, 0.25f, 0.1f, 0.18f, 1.8f, 0.4f, 0.14f, 0.16f, 0.14f, 0.12f },
        { 0.4f, 0.8f, 0.15f, 0.1f, 2.5f, 1.2f, 0.16f, 0.14f, 0.12f, 0.08f },
        { 0.65f, 0.15f, 0.12f, 0.08f, 0.8f, 1.8f, 0.2f, 0.22f, 0.10f, 0.10f },
        { 0.3f, 0.55f, 0.1f, 0.12f, 1.5f, 0.6f, 0.22f, 0.18f, 0.08f, 0.06f },
        { 0.9f, 0.8f, 0.08f, 0.1f, 2.2f, 1.0f, 0.12f, 0.15f, 0.09f, 0.08f },
        { 0.1f, 0.1f, 0.1f, 0.08f, 0.3f, 2.3f, 0.18f, 0.16f, 0.07f, 0.07f },
    };

    for (int k = 0; k < 10; ++k)
    {
        const auto& d = discs[k];
        const auto fk = (float) k;
        // Each centre swings around its base as a fraction of the size: the first disc moves
        // between 0.05 w and 0.35 w.
        const auto x = (d.xSwing * std::sin (d.xSpeed * T + d.xPhase) + d.xBase) * w;
        const auto y = (d.ySwing * std::cos (d.ySpeed * T + d.yPhase) + d.yBase) * h;
        // The radius is 0.7 to 1.1 times the share of the width, whatever the height: a share of
        // 0.25 with w = 1000 gives 175 to 275. The 0.5 k term keeps the discs from swelling
        // together.
        const auto r = (0.2f * std::sin (0.5f * fk + 0.4f * T) + 0.9f) * d.share * w;
        // This is 0.7 to 1.3 times the table's alpha, so 0.12 becomes 0.084 to 0.156.
        const auto a = (wave01 (0.7f * fk + 0.3f * T) * 0.6f + 0.7f) * d.alpha;
        disc (soft, p.discs[k], a, x, y, r);
        if (k < 5)
            outlines[k] = { alpha (p.discs[k], 0.3f * a), x, y, 0.8f * r };
    }

    const juce::ColourGradient vignette (p.vignetteCentre, w / 2.0f, h / 2.0f, p.vignetteEdge, w / 2.0f + 0.7f * juce::jmax (w, h), h / 2.0f, true);
    soft.fillGradient (vignette);
    soft.veil();
    soft.scaleUpOnly();

    // An outline sits under the discs drawn after it; those are faint and soft, so it is drawn
    // over them here, under the vignette's colour at its centre.
    const auto reach = 0.7f * juce::jmax (w, h);
    for (const auto& o : outlines)
    {
        // This is the outline centre's place along the vignette's radius, so reach must equal the
        // radius given to the gradient above. With w = 1000 and h = 600 the reach is 700, and a
        // centre 350 away gives t = 0.5. A component without size has no reach and takes the
        // centre colour instead of dividing by zero.
        const auto t = reach > 0.0f ? clamp01 (juce::Point<float> (o.x, o.y).getDistanceFrom ({ w / 2.0f, h / 2.0f }) / reach) : 0.0f;
        const auto over = vignette.getColourAtPosition ((double) t);
        // The colour is made opaque for the mixing, and the outline's own faint alpha is put back
        // at the end.
        auto c = o.colour.withAlpha ((juce::uint8) 255).overlaidWith (over);
        soft.blendRing ({ o.x, o.y }, o.r, 1.5f, veiled (c).withAlpha (o.colour.getAlpha()));
    }
    soft.drawTo (g);
}
