/*
 * Turns two smoothed meter readings into a spark level, a glow level and a glow size, and lays
 * them as radial gradients over the base class's grid. A paint calls updateLevels first and then
 * paintGrid, whose callback reads the levels just set for one cell at a time. The smoothed
 * readings stay between paints, so one paint moves them only part of the way to the meter.
 */
#include "ui/theme/backgrounds/HexagonalGridBackgroundQuarn.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundPainting.h"

using namespace BackgroundPainting;

void HexagonalGridBackgroundQuarn::updateLevels() noexcept
{
    if (displayState == nullptr)
        return;

    const auto& block = displayState->blocks[0];
    if (! block.fresh.load (std::memory_order_acquire))
        return;

    // Rising fast, falling slowly.
    const auto follow = [] (float& smoothed, float target)
    {
        smoothed += (target - smoothed) * (target > smoothed ? 0.3f : 0.08f);
    };

    follow (smoothedInput, 0.5f * (block.get (MeterBlock::rmsInputLeft) + block.get (MeterBlock::rmsInputRight)));
    // Runs from 0.1 at -20 and below to 0.4 at -6 and above; -13 gives 7 * 0.3 / 14 + 0.1 = 0.25.
    sparkLevel = smoothedInput <= -20.0f ? 0.1f : (juce::jmin (smoothedInput, -6.0f) + 20.0f) * 0.3f / 14.0f + 0.1f;

    follow (smoothedReduction, 0.5f * (block.get (MeterBlock::gainReductionPeakLeft) + block.get (MeterBlock::gainReductionPeakRight)));
    const auto reduction = juce::jlimit (0.0f, 12.0f, smoothedReduction);
    // Zero without reduction, then a step to about 0.1 and a rise to 0.3 at 12; a reduction of 6
    // gives 0.2 and a glowSize of 0.5.
    glowLevel = smoothedReduction <= 0.01f ? 0.0f : reduction * (0.3f - 0.1f) / 12.0f + 0.1f;
    glowSize = reduction / 12.0f;
}

void HexagonalGridBackgroundQuarn::paint (juce::Graphics& g)
{
    using namespace Slate;
    updateLevels();

    const auto spark = Theme::Colours::accentViolet.get();
    const auto glowColour = Theme::Colours::accentIndigo.get();
    const auto sparkRadius = cellSize * 1.2f;

    paintGrid (g,
        { juce::Colour (black), juce::Colour (grey900), { juce::Colour (ink), juce::Colour (grey400), juce::Colour (grey700), juce::Colour (grey600) },
            juce::Colour (ink), juce::Colour (slate800), true },
        [&] (juce::Graphics& gg, const Cell& cell)
        {
            // A meter reading sets sparkLevel to at least 0.1, so this stops only before the first
            // one, and it stops the glow too.
            if (sparkLevel <= 0.05f)
                return;

            // A fixed threshold per cell scatters the sparks over the grid.
            const auto t0 = wave01 ((float) (127 * cell.j + 311 * cell.i)) * 0.25f + 0.35f;
            const auto lit = cell.pulse * cell.m;
            if (lit <= t0)
                return;

            // Rescales the excess over the threshold so that a cell fades in from zero: threshold
            // 0.5 and lit 0.75 give 0.5.
            const auto k = clamp01 ((lit - t0) / (1.0f - t0));
            const juce::Point<float> centre (cell.x, cell.y);
            const auto shownSpark = underWashAndVeil (spark, &cell.wash, centre);
            gg.setGradientFill (juce::ColourGradient (alpha (shownSpark, 0.8f * k * sparkLevel), cell.x, cell.y, shownSpark.withAlpha (0.0f), cell.x + sparkRadius, cell.y, true));
            gg.fillPath (cell.path);

            if (glowLevel > 0.02f)
            {
                const auto r = (0.1f * glowSize + 0.7f) * sparkRadius;
                const auto shownGlow = underWashAndVeil (glowColour, &cell.wash, centre);
                gg.setGradientFill (juce::ColourGradient (alpha (shownGlow, 0.6f * k * glowLevel), cell.x, cell.y, shownGlow.withAlpha (0.0f), cell.x + r, cell.y, true));
                gg.fillPath (cell.path);
            }
        });
}
