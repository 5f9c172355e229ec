/*
 * Paints five wavy translucent bands over a vertical gradient, with a glow along the top edge and
 * a dark veil over the whole. paint() takes its colours from the virtual getPalette(), so the twin
 * replaces the colours and shares the drawing. The layers go into the soft layer in their order of
 * stacking, and finish() comes last. Motion depends on T alone: its multipliers give whole numbers
 * of cycles in the 100 minutes after which the phase wraps, so the picture does not jump there.
 */
#include "ui/theme/backgrounds/AuroraBandsBackground.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundPainting.h"

using namespace BackgroundPainting;

// The values fill Palette by position and its fields are all colours, so a changed order would
// still compile and swap colours unnoticed.
AuroraBandsBackground::Palette AuroraBandsBackground::getPalette() const
{
    namespace C = Theme::Colours;
    return { C::surfaceDeepIndigoV2, C::secondaryDeepPurple,
        { C::secondaryPurple, C::secondaryPurpleV4, C::secondaryIndigoV2, C::secondaryPurpleV2, C::secondaryVioletV5 },
        { C::secondaryVioletV3, C::primaryPurpleV2, C::secondaryVioletV4, C::secondaryViolet, C::primaryPurpleV3 }, C::secondaryVioletV3 };
}

AuroraBandsBackground::Palette AuroraBandsBackgroundQuarn::getPalette() const
{
    using namespace Slate;
    return { juce::Colour (black), juce::Colour (grey800),
        { juce::Colour (grey900), juce::Colour (grey800), juce::Colour (slate800), juce::Colour (grey600), juce::Colour (grey500) },
        { juce::Colour (grey800), juce::Colour (grey700), juce::Colour (grey600), juce::Colour (grey500), juce::Colour (violet900) },
        juce::Colour (violet900) };
}

void AuroraBandsBackground::paint (juce::Graphics& g)
{
    const auto p = getPalette();
    // Every layer here is soft (the bands are translucent washes of colour): all drawn small.
    const auto frame = beginSoftFrame (g, std::nullopt);
    const auto w = frame.w, h = frame.h, T = frame.T;
    auto& layer = soft.getContext();
    soft.fillGradient (juce::ColourGradient (p.baseTop.withAlpha ((juce::uint8) 255), 0.0f, 0.0f, alphaByte (p.baseBottom, 79), 0.0f, h, false));

    struct Band
    {
        float y0, share, s, e;
    };
    static constexpr Band bands[5] = { { 0.1f, 0.25f, 0.0f, 1.0f }, { 0.25f, 0.3f, 0.5f, 0.8f }, { 0.4f, 0.25f, 1.0f, 1.2f },
        { 0.55f, 0.3f, 1.5f, 0.9f }, { 0.7f, 0.2f, 2.0f, 1.1f } };

    for (int b = 0; b < 5; ++b)
    {
        const auto& band = bands[b];
        const auto by = 0.08f * h * std::sin (0.3f * band.e * T + band.s) + band.y0 * h;
        // The depth swings between 0.8 and 1.2 times the band's share of the height: a share of
        // 0.25 with h = 400 gives 80 to 120.
        const auto bh = (wave01 (0.4f * band.e * T + 0.7f * band.s) * 0.4f + 0.8f) * band.share * h;
        const auto a = wave01 (band.s + 0.5f * T) * 0.075f + 0.05f;
        const auto colourA = p.bandA[b], colourB = p.bandB[b];
        const auto middle = colourA.interpolatedWith (colourB, 0.5f);

        for (int u = 0; u < 8; ++u)
        {
            const auto x0 = (float) u * w / 8.0f, x1 = (float) (u + 1) * w / 8.0f;
            // The wave advances 0.3 per segment, so the right edge, taken at v + 0.3, meets the
            // next segment's left edge: segment 2 ends at 0.9 and segment 3 starts there, before
            // drift and offset.
            const auto v = 0.3f * (float) u + 0.2f * T + band.s;
            const auto y0 = 0.03f * h * std::sin (v) + by;
            const auto y1 = 0.03f * h * std::sin (v + 0.3f) + by;

            juce::ColourGradient gradient (alpha (colourA, 0.3f * a), x0, y0, alpha (colourB, a), x1, y0 + bh / 2.0f, false);
            gradient.addColour (0.5, alpha (middle, 0.8f * a));
            gradient.addColour (1.0, alpha (colourA, 0.2f * a));
            layer.setGradientFill (gradient);

            juce::Path segment;
            segment.startNewSubPath (x0, y0);
            segment.lineTo (x1, y1);
            segment.lineTo (x1, y1 + bh);
            segment.lineTo (x0, y0 + bh);
            segment.closeSubPath();
            layer.fillPath (segment);
        }
    }

    // Both ends have the same colour, so only the strength fades on the way down to 0.3 h; the
    // peak alpha moves between 0.025 and 0.095.
    soft.fillGradient (juce::ColourGradient (alpha (p.topGlow, 0.035f * std::sin (0.3f * T) + 0.06f), w / 2.0f, 0.0f, p.topGlow.withAlpha (0.0f),
        w / 2.0f, 0.3f * h, false));

    soft.veil();
    soft.finish (g);
}
