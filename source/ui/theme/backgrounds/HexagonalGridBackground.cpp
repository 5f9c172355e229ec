/*
 * Draws a honeycomb whose cells brighten near slowly drifting focus points. paint supplies the
 * colours, and paintGrid does the work in a fixed order: smooth layers into the shared soft layer,
 * scaling up, cells blended on top, the result drawn to the target, and last the optional
 * afterCell callback for each recorded cell.
 */
#include "ui/theme/backgrounds/HexagonalGridBackground.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundPainting.h"

using namespace BackgroundPainting;

// The empty callback means that no cells are recorded and the last loop of paintGrid has nothing
// to do.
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
    // Base, glow, wash and veil are smooth and drawn small; the cells are blended full size
    // from two sprites drawn once (fill and outline), in the colour the wash at their centre
    // and the veil above them give.
    const auto frame = beginSoftFrame (g, colours.base);
    const auto w = frame.w, h = frame.h, T = frame.T;

    // Each focus follows its own pair of slow waves. The first stays between 0.15 and 0.85 of the
    // width and 0.2 and 0.8 of the height; the second can move to 0.1 of the width beyond the left
    // edge.
    const juce::Point<float> f1 ((0.35f * std::sin (0.25f * T) + 0.5f) * w, (0.3f * std::cos (0.2f * T) + 0.5f) * h);
    const juce::Point<float> f2 ((0.4f * std::cos (0.18f * T) + 0.3f) * w, (0.25f * std::sin (0.22f * T) + 0.6f) * h);
    const juce::Point<float> f3 ((0.2f * std::sin (0.15f * T) + 0.7f) * w, (0.35f * std::cos (0.28f * T) + 0.4f) * h);
    const WashSpec washSpec { colours.washBottomLeft, 20, { 0.0f, h }, colours.washTopRight, 10, { w, 0.0f } };
    {
        glow (soft, colours.glow, 0.12f * std::sin (0.5f * T) + 0.18f, f1.x, f1.y, 0.4f * w);
        wash (soft, washSpec);
        soft.veil();
    }
    soft.scaleUpOnly();

    // Spacing of upright hexagons with corner radius cellSize: columns are sqrt (3) radii apart
    // and rows 1.5, with odd rows shifted by half a column.
    const auto pitchX = cellSize * std::sqrt (3.0f);
    const auto pitchY = 1.5f * cellSize;
    const auto reach = 0.5f * w;

    // One hexagon at the origin, moved to each centre.
    static const auto unitCell = []
    {
        juce::Path cell;
        for (int k = 0; k < 6; ++k)
        {
            const auto a = juce::degreesToRadians (60.0f * (float) k - 30.0f);
            const juce::Point<float> corner (cellRadius * std::cos (a), cellRadius * std::sin (a));
            if (k == 0)
                cell.startNewSubPath (corner);
            else
                cell.lineTo (corner);
        }
        cell.closeSubPath();
        return cell;
    }();
    static const SoftLayer::Sprite fillSprite (unitCell), outlineSprite (unitCell, 1.0f);

    const auto weightOf = [reach] (juce::Point<float> centre, juce::Point<float> focus)
    {
        // Falls linearly from 1 at the focus to 0 at half the frame's width: with a reach of 400,
        // a distance of 100 gives 0.75. The test avoids dividing by zero in an empty frame.
        return reach > 0.0f ? juce::jmax (0.0f, 1.0f - centre.getDistanceFrom (focus) / reach) : 0.0f;
    };

    auto& drawn = drawnCells;
    // The list is a member, so without this the previous frame's cells would be handed to
    // afterCell again.
    drawn.clear();

    // One extra row and column on each side cover the edges, where shifted or partly visible cells
    // lie.
    const auto lastColumn = (int) (w / pitchX) + 1, lastRow = (int) (h / pitchY) + 1;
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
            // Far from the foci a cell keeps the base level 0.08; with m 0.8 and a pulse of 0.5 it
            // reaches 0.18.
            const auto L = pulse * (0.25f * m) + 0.08f;
            if (L <= 0.02f)
                continue;

            // The double remainder keeps the index within 0 to 3 for negative sums: -2 gives 2.
            const auto& colour = colours.cells[((i + j) % 4 + 4) % 4];
            soft.blendSprite (fillSprite, x, y, underWashAndVeil (alpha (colour, L), &washSpec, centre));
            if (m > 0.25f)
                soft.blendSprite (outlineSprite, x, y, underWashAndVeil (alpha (colour, 0.7f * L), &washSpec, centre));

            if (afterCell)
                drawn.push_back ({ x, y, i, j, m, pulse });
        }
    }
    // Has to precede the callbacks, which paint straight onto g and would otherwise be covered.
    soft.drawTo (g);

    // What is drawn on a cell stays inside it, so it may follow all the cells.
    juce::Path cellPath;
    for (const auto& d : drawn)
    {
        cellPath = unitCell;
        // Starts from the unit cell each time, as transforms add up, and snaps the centre to the
        // middle of a pixel: 12.3 becomes 12.5.
        cellPath.applyTransform (juce::AffineTransform::translation (std::floor (d.x) + 0.5f, std::floor (d.y) + 0.5f));
        afterCell (g, Cell { cellPath, d.x, d.y, d.i, d.j, d.m, d.pulse, washSpec });
    }
}
