#pragma once

#include "ui/theme/backgrounds/BackgroundPainting.h"
#include "ui/theme/backgrounds/BackgroundStyleBase.h"

#include <functional>
#include <vector>

/** "Hexagons": a honeycomb of translucent cells that light up near moving foci, in theme
    colours. Its twin "Hexagons B" (HexagonalGridBackgroundQuarn) reacts to the audio.
    Message thread. */
class HexagonalGridBackground : public BackgroundStyleBase
{
public:
    using BackgroundStyleBase::BackgroundStyleBase;

    void paint (juce::Graphics&) override;

    /** Centre-to-corner radius of each drawn cell, of the grid's cell size 25. */
    static constexpr float cellSize = 25.0f;
    static constexpr float cellRadius = 0.9f * cellSize;

protected:
    struct GridColours
    {
        juce::Colour base, glow, cells[4], washBottomLeft, washTopRight;
        bool thirdFocus = false;
    };

    /** One cell as drawn: its path, centre, row i and column j, focus weight m and pulse J,
        and the wash drawn over it (what is drawn on it takes the wash's and the veil's effect
        with BackgroundPainting::underWashAndVeil). */
    struct Cell
    {
        const juce::Path& path;
        float x, y;
        int i, j;
        float m, pulse;
        const BackgroundPainting::WashSpec& wash;
    };

    /** Base, glow, grid (calling afterCell once per drawn cell), wash and veil. */
    void paintGrid (juce::Graphics&, const GridColours&, const std::function<void (juce::Graphics&, const Cell&)>& afterCell);

private:
    struct DrawnCell
    {
        float x, y;
        int i, j;
        float m, pulse;
    };
    std::vector<DrawnCell> drawnCells; // kept between frames: no allocation per frame
};
