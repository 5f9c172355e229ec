/*
 * Paints slanted stripes, then a sparser set of hatch lines, with positions, angles and strengths
 * computed afresh from the frame time T. The twin differs just in getPalette, which paint calls
 * first. The smooth layers are drawn and scaled up before the lines are blended into the same
 * picture, and that picture reaches g at the end. The order matters: the line colours are already
 * adjusted for a wash and veil that lie beneath them.
 */
#include "ui/theme/backgrounds/DiagonalStripesBackground.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundPainting.h"

using namespace BackgroundPainting;

DiagonalStripesBackground::Palette DiagonalStripesBackground::getPalette() const
{
    namespace C = Theme::Colours;
    // Fills Palette by position: base, two glows, five stripes, hatch, top-left wash, bottom-right
    // wash. They are all colours, so a swapped pair still compiles.
    return { C::surfaceDeepIndigoV2, C::secondaryPurple, C::primaryPurpleV2,
        { C::secondaryViolet, C::secondaryIndigoV2, C::secondaryVioletV4, C::primaryPurpleV2, C::secondaryVioletV5 }, C::secondaryPurpleV4,
        C::secondaryPurpleV2, C::secondaryDeepPurple };
}

DiagonalStripesBackground::Palette DiagonalStripesBackgroundQuarn::getPalette() const
{
    using namespace Slate;
    return { juce::Colour (black), juce::Colour (grey900), juce::Colour (grey600),
        { juce::Colour (grey600), juce::Colour (grey500), juce::Colour (grey400), juce::Colour (violet900), juce::Colour (grey900) }, juce::Colour (grey600),
        juce::Colour (ink), juce::Colour (grey800) };
}

void DiagonalStripesBackground::paint (juce::Graphics& g)
{
    const auto p = getPalette();
    // Base, glows, wash and veil are smooth and drawn small; stripes and hatch, blended full size
    // after them, take the colour the wash (at the middle) and the veil above them would give.
    const auto frame = beginSoftFrame (g, p.base);
    const auto w = frame.w, h = frame.h, T = frame.T;
    // Shared by wash() and underWashAndVeil, so the lines are tinted by the same wash that was
    // drawn.
    const WashSpec washSpec { p.washTopLeft, 15, { 0.0f, 0.0f }, p.washBottomRight, 10, { w, h } };
    const juce::Point<float> middle (w / 2.0f, h / 2.0f);
    {
        glow (soft, p.glow1, 38.0f / 255.0f, (0.2f * std::sin (0.2f * T) + 0.3f) * w, (0.2f * std::cos (0.15f * T) + 0.4f) * h,
            0.5f * w);
        glow (soft, p.glow2, 31.0f / 255.0f, (0.15f * std::cos (0.18f * T) + 0.7f) * w, (0.25f * std::sin (0.22f * T) + 0.5f) * h,
            0.45f * w);
        wash (soft, washSpec);
        soft.veil();
        soft.scaleUpOnly();
    }

    // 45 degrees plus or minus 5, in radians.
    const auto angle = 0.08726647f * std::sin (0.1f * T) + 0.7853982f;
    const auto scroll = std::fmod (30.0f * T, 40.0f);
    const auto diagonal = std::sqrt (w * w + h * h);
    // At 800 x 600 the diagonal is 1000, so count is 4 + 25 = 29 and i runs from -14 to 13.
    const auto count = 4 + (int) (diagonal / 40.0f);

    // The stripes and the hatch are long thin rectangles turned about the middle, blended as
    // lines on the full-size picture.
    const auto turnedLine = [&] (float turn, float x)
    {
        const auto about = juce::AffineTransform::rotation (turn, w / 2.0f, h / 2.0f);
        return juce::Line<float> (juce::Point<float> (x, -diagonal / 2.0f).transformedBy (about), juce::Point<float> (x, 1.5f * diagonal).transformedBy (about));
    };

    for (int i = -(count / 2); i < count / 2; ++i)
    {
        const auto x = 40.0f * (float) i + w / 2.0f + scroll - diagonal / 2.0f;
        auto a = wave01 ((float) (i + count / 2) / (float) count * 6.0f + 0.5f * T) * 0.12f + 0.06f;
        auto width = 2.0f;
        if (i % 4 == 0)
        {
            width = 4.0f;
            a *= 1.5f;
        }
        // Adding 100, a multiple of 5, lifts a negative i before the remainder: -14 gives 86 % 5 =
        // 1.
        soft.blendLine (turnedLine (angle, x), width, underWashAndVeil (alpha (p.stripes[(i + 100) % 5], a), &washSpec, middle));
    }

    const auto half = count / 4;
    for (int j = -half; j < half; ++j)
    {
        const auto x = 80.0f * (float) j + w / 2.0f - scroll / 2.0f - diagonal / 2.0f;
        // The hatch mirrors the stripes about 45 degrees: at 50 for them it stands at 40.
        soft.blendLine (turnedLine (juce::MathConstants<float>::halfPi - angle, x), 2.0f,
            underWashAndVeil (alpha (p.hatch, wave01 (0.4f * (float) j + 0.3f * T) * 0.06f + 0.04f), &washSpec, middle));
    }
    soft.drawTo (g);
}
