/*
 * Paints a grid of small dots over two soft glows, and both glows double as ripple sources: s1 and
 * s2 place the glows and also feed the distances behind dot size, alpha and colour. The smooth
 * layers are scaled up first, then the dots are blended into that picture from ready-made sprites,
 * and drawTo hands the result to g last. The twin changes just the colours, through getPalette.
 */
#include "ui/theme/backgrounds/DotMatrixBackground.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundPainting.h"

#include <vector>

using namespace BackgroundPainting;

DotMatrixBackground::Palette DotMatrixBackground::getPalette() const
{
    namespace C = Theme::Colours;
    return { C::surfaceDeepIndigoV2, C::secondaryPurple, C::primaryPurpleV2, C::secondaryViolet, C::primaryPurpleV2, C::secondaryIndigoV2 };
}

DotMatrixBackground::Palette DotMatrixBackgroundQuarn::getPalette() const
{
    using namespace Slate;
    return { juce::Colour (black), juce::Colour (grey900), juce::Colour (grey600), juce::Colour (grey600), juce::Colour (grey500), juce::Colour (grey400) };
}

void DotMatrixBackground::paint (juce::Graphics& g)
{
    const auto p = getPalette();
    // Base, glows and veil are smooth and drawn small; the dots, drawn full size after them,
    // take the colour the veil above them would give.
    const auto frame = beginSoftFrame (g, p.base);
    const auto w = frame.w, h = frame.h, T = frame.T;

    const juce::Point<float> s1 ((wave01 (0.2f * T) * 0.4f + 0.3f) * w, ((0.5f * std::cos (0.15f * T) + 0.5f) * 0.2f + 0.4f) * h);
    const juce::Point<float> s2 (((0.5f * std::cos (0.25f * T) + 0.5f) * 0.2f + 0.7f) * w, (wave01 (0.18f * T) * 0.3f + 0.6f) * h);

    {
        glow (soft, p.glow1, 64.0f / 255.0f, s1.x, s1.y, 0.35f * w);
        glow (soft, p.glow2, 51.0f / 255.0f, s2.x, s2.y, 0.25f * w);
        soft.veil();
    }
    soft.scaleUpOnly();

    // The dots are blended from sprites drawn once, one per step of 0.1 px of diameter.
    static constexpr float smallest = 2.5f, stepSize = 0.1f;
    static constexpr int steps = 14; // up to 3.8 px, past the largest 3.75
    // Built at the first paint and shared by later paints of both classes, so nothing here may
    // depend on the palette or the component's size.
    static const auto sprites = []
    {
        std::vector<SoftLayer::Sprite> made;
        made.reserve ((size_t) steps);
        for (int k = 0; k < steps; ++k)
        {
            const auto d = smallest + stepSize * (float) k;
            juce::Path dot;
            // Centred on the origin, so that blendSprite can be given the dot's centre.
            dot.addEllipse (-d / 2.0f, -d / 2.0f, d, d);
            made.emplace_back (dot);
        }
        return made;
    }();

    // An octagonal distance: cheap and close enough to round for the ripples.
    const auto octagonal = [] (float dx, float dy)
    {
        dx = std::abs (dx);
        dy = std::abs (dy);
        // For offsets 3 and 4 this gives 1.2 + 3.84 = 5.04, against a true distance of 5.
        return 0.4f * juce::jmin (dx, dy) + 0.96f * juce::jmax (dx, dy);
    };

    // The extra one covers a partial last cell: a width of 100 gives 5 columns, the last centred
    // at 108.
    const auto columns = 1 + (int) (w / 24.0f), rows = 1 + (int) (h / 24.0f);
    const auto diagonal = std::sqrt (w * w + h * h);
    for (int i = 0; i < rows; ++i)
    {
        const auto y = 24.0f * (float) i + 12.0f;
        for (int j = 0; j < columns; ++j)
        {
            const auto x = 24.0f * (float) j + 12.0f;
            const auto d1 = octagonal (x - s1.x, y - s1.y), d2 = octagonal (x - s2.x, y - s2.y);
            // The phase grows with distance and falls with T, so the ripples travel outwards.
            const auto I = (wave01 (0.025f * d1 - 0.15f * T) + wave01 (0.03f * d2 - 0.2f * T)) * 0.5f;
            const auto N = (0.4f * I + 0.85f) * 3.0f;

            // The fallbacks here and below avoid dividing by a zero size.
            const auto mixAB = w > 0.0f && h > 0.0f ? wave01 (x / w * 3.14159f + 2.0f * y / h + 0.1f * T) : 0.5f;
            const auto mixC = diagonal > 0.0f ? (0.5f * std::cos ((d1 + d2) * 0.5f / diagonal * 6.28f + 0.08f * T) + 0.5f) * 0.4f : 0.0f;
            const auto colour = p.dotA.interpolatedWith (p.dotB, mixAB).interpolatedWith (p.dotC, mixC);

            // I = 0.2 gives N = 2.79, which rounds to step 3, the 2.8 px sprite.
            const auto k = juce::jlimit (0, steps - 1, juce::roundToInt ((N - smallest) / stepSize));
            soft.blendSprite (sprites[(size_t) k], x, y, veiled (alpha (colour, 0.35f * I + 0.25f)));
        }
    }
    soft.drawTo (g);
}
