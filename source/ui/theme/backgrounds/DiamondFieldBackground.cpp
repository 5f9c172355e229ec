/*
 * Paints a grid of diamonds that drift, pulse and change size with the frame time T, over a softly
 * washed base. The smooth layers are finished into g first, and the diamonds are then filled
 * straight onto g, so that order must stay. The twin supplies other colours through getPalette and
 * turns off the brightened look, which also drops the shadows.
 */
#include "ui/theme/backgrounds/DiamondFieldBackground.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundPainting.h"

using namespace BackgroundPainting;

DiamondFieldBackground::Palette DiamondFieldBackground::getPalette() const
{
    namespace C = Theme::Colours;
    // Filled by position, with the bottom-right wash before the top-left one; swapping them still
    // compiles.
    return { C::surfaceDeepIndigoV2, { C::secondaryPurple, C::secondaryPurpleV4, C::secondaryVioletV3, C::secondaryPurpleV2, C::secondaryVioletV4 },
        C::surfaceBlack, C::secondaryViolet, C::primaryPurpleV3, true };
}

DiamondFieldBackground::Palette DiamondFieldBackgroundQuarn::getPalette() const
{
    using namespace Slate;
    // With brightened false, paint does not read the shadow colour given here.
    return { juce::Colour (black), { juce::Colour (grey600), juce::Colour (grey500), juce::Colour (grey400), juce::Colour (grey900), juce::Colour (violet900) },
        juce::Colour (black), juce::Colour (ink), juce::Colour (grey800), false };
}

void DiamondFieldBackground::paint (juce::Graphics& g)
{
    const auto p = getPalette();
    // Base, wash and veil are smooth and drawn small; the diamonds, drawn full size after them,
    // take the colour the wash and the veil above them would give.
    const auto frame = beginSoftFrame (g, p.base);
    const auto w = frame.w, h = frame.h, T = frame.T;
    const WashSpec washSpec { p.washBottomRight, 20, { w, h }, p.washTopLeft, 8, { 0.0f, 0.0f } };
    {
        wash (soft, washSpec);
        soft.veil();
        soft.finish (g);
    }

    const auto cw = w / 12.0f, ch = h * 0.125f;
    const juce::Point<float> focus ((0.4f * std::sin (0.3f * T) + 0.5f) * w, (0.3f * std::cos (0.25f * T) + 0.5f) * h);
    // Half the diagonal: a diamond this far from the focus, or farther, gets d = 1 and the weakest
    // alpha.
    const auto reach = 0.5f * std::sqrt (w * w + h * h);

    // Brighter as juce::Colour::brighter (0.18) makes them: each channel 255 - (255 - c) / 1.18.
    juce::Colour colours[5];
    // Worked out once per paint for the 96 diamonds; a channel of 100 becomes about 123.
    for (int k = 0; k < 5; ++k)
        colours[k] = p.brightened ? p.diamonds[k].brighter (0.18f) : p.diamonds[k];

    for (int r = 0; r < 8; ++r)
    {
        for (int i = 0; i < 12; ++i)
        {
            const auto fi = (float) i, fr = (float) r;
            const auto u = 0.3f * fi + 0.4f * T + 0.5f * fr;
            const auto x = fi * cw + cw / 2.0f + 0.15f * cw * std::sin (u);
            const auto y = fr * ch + ch / 2.0f + 0.15f * ch * std::cos (0.7f * u);
            // An empty component has no reach, so the division is skipped and d counts as far.
            const auto d = reach > 0.0f ? clamp01 (focus.getDistanceFrom ({ x, y }) / reach) : 1.0f;
            // With wave01 between 0 and 1, A runs from 0.025 far away to 0.25 at the focus.
            const auto A = clamp01 ((wave01 (0.4f * fi + 1.5f * T + 0.3f * fr) * 0.5f + 0.5f) * ((1.0f - d) * 0.2f + 0.05f));
            // Half the diamond's width, from 0.12 to 0.3 of the cell width; cells 100 px wide give
            // 12 to 30 px.
            const auto s = (0.3f * std::sin (0.2f * fi + 0.8f * T + 0.25f * fr) + 0.7f) * 0.3f * cw;

            juce::Path diamond;
            diamond.startNewSubPath (x, y - s);
            diamond.lineTo (x + s, y);
            diamond.lineTo (x, y + s);
            diamond.lineTo (x - s, y);
            diamond.closeSubPath();

            const juce::Point<float> centre (x, y);
            const auto& colour = colours[(r + i) % 5];
            if (p.brightened)
            {
                g.setColour (underWashAndVeil (alpha (p.shadow, 0.16f * A), &washSpec, centre));
                // The shadow is filled before its diamond, so just the shifted rim stays
                // uncovered.
                g.fillPath (diamond, juce::AffineTransform::translation (0.08f * s, 0.11f * s));
                g.setColour (underWashAndVeil (alpha (colour, 1.18f * A), &washSpec, centre));
            }
            else
            {
                g.setColour (underWashAndVeil (alpha (colour, A), &washSpec, centre));
            }
            g.fillPath (diamond);
        }
    }
}
