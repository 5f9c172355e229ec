#pragma once

#include "analysis/DisplayState.h"
#include "ui/theme/backgrounds/HexagonalGridBackground.h"

/** "Hexagons B": the honeycomb in greys and slates whose cells throw sparks in the theme's
    violet with the input level, and glow in its indigo with the gain reduction, both read
    from the hub's published display state. The levels are smoothed once per paint, so they
    follow the repaint rate and rest while paused. Without a display state, or before the
    first meter publication, it draws no sparks. Message thread. */
class HexagonalGridBackgroundQuarn : public HexagonalGridBackground
{
public:
    using HexagonalGridBackground::HexagonalGridBackground;

    /** Not owned; the processor keeps it alive while the editor exists. */
    void setDisplayState (const DisplayState* state) noexcept { displayState = state; }
    const DisplayState* getDisplayState() const noexcept { return displayState; }

    void paint (juce::Graphics&) override;

    /** Smooths the first meter block's levels once, as a paint does (nothing without data). */
    void updateLevels() noexcept;

    float getSparkLevel() const noexcept { return sparkLevel; }
    float getGlowLevel() const noexcept { return glowLevel; }
    float getGlowSize() const noexcept { return glowSize; }

private:
    const DisplayState* displayState = nullptr;
    float sparkLevel = 0.0f;
    float glowLevel = 0.0f;
    float glowSize = 0.0f;
    float smoothedInput = -100.0f;
    float smoothedReduction = 0.0f;
};
