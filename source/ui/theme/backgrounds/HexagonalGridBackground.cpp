#include "ui/theme/backgrounds/HexagonalGridBackground.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundPainting.h"

using namespace BackgroundPainting;

void HexagonalGridBackground::paint (juce::Graphics& g)
{
    namespace C = Theme::Colours;
    paintGrid (g,
        { C::surfaceDeepIndigoV2, C::secondaryPurple, { C::secondaryViolet, C::secondaryIndigoV2, C::secondaryVioletV4, C::primaryPurpleV2 },
            C::secondaryDeepPurple, C::secondaryPurpleV2, false },
        {});
}

void HexagonalGridBackground::paintGrid (juce::Graphics& g, const GridColours& colours,
    const std::function<void (juce::Graphics&, const Cell&)>& afterCell)
{
    const auto frame = beginFrame (g, colours.base);
    const auto& bounds = frame.bounds;
    const auto w = frame.w, h = frame.h, T = frame.T;

    const juce::Point<float> f1 ((0.35f * std::sin (0.25f * T) + 0.5f) * w, (0.3f * std::cos (0.2f * T) + 0.5f) * h);
    const juce::Point<float> f2 ((0.4f * std::cos (0.18f * T) + 0.3f) * w, (0.25f * std::sin (0.22f * T) + 0.6f) * h);
    const juce::Point<float> f3 ((0.2f * std::sin (0.15f * T) + 0.7f) * w, (0.35f * std::cos (0.28f * T) + 0.4f) * h);
    glow (g, bounds, colours.glow, 0.12f * std::sin (0.5f * T) + 0.18f, f1.x, f1.y, 0.4f * w);

    const auto pitchX = cellSize * std::sqrt (3.0f);
    const auto pitchY = 1.5f * cellSize;
    const auto reach = 0.5f * w;

    // One hexagon at the origin, moved to each centre.
    juce::Path unitCell;
    for (int k = 0; k < 6; ++k)
    {
        const auto a = juce::degreesToRadians (60.0f * (float) k - 30.0f);
        const juce::Point<float> corner (cellRadius * std::cos (a), cellRadius * std::sin (a));
        if (k == 0)
            unitCell.startNewSubPath (corner);
        else
            unitCell.lineTo (corner);
    }
    unitCell.closeSubPath();

    const auto weightOf = [reach] (juce::Point<float> centre, juce::Point<float> focus)
    {
        return reach > 0.0f ? juce::jmax (0.0f, 1.0f - centre.getDistanceFrom (focus) / reach) : 0.0f;
    };

    const auto lastColumn = (int) (w / pitchX) + 1, lastRow = (int) (h / pitchY) + 1;
    juce::Path cellPath;
    for (int i = -1; i <= lastRow; ++i)
    {
        for (int j = -1; j <= lastColumn; ++j)
        {
            // The remainder keeps the sign of i, so row -1 shifts left.
            const auto x = (float) j * pitchX + (float) (i % 2) * pitchX / 2.0f;
            const auto y = pitchY * (float) i;
            const juce::Point<float> centre (x, y);
            auto m = juce::jmax (weightOf (centre, f1), 0.7f * weightOf (centre, f2));
            if (colours.thirdFocus)
                m = juce::jmax (m, 0.5f * weightOf (centre, f3));

            const auto pulse = wave01 (0.005f * (x + y) + 0.8f * T);
            const auto L = pulse * (0.25f * m) + 0.08f;
            if (L <= 0.02f)
                continue;

            cellPath = unitCell;
            cellPath.applyTransform (juce::AffineTransform::translation (x, y));
            const auto& colour = colours.cells[((i + j) % 4 + 4) % 4];
            g.setColour (alpha (colour, L));
            g.fillPath (cellPath);
            if (m > 0.25f)
            {
                g.setColour (alpha (colour, 0.7f * L));
                g.strokePath (cellPath, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            }

            if (afterCell)
                afterCell (g, Cell { cellPath, x, y, i, j, m, pulse });
        }
    }

    wash (g, bounds, colours.washBottomLeft, 20, { 0.0f, h }, colours.washTopRight, 10, { w, 0.0f });
    veil (g, bounds);
}
