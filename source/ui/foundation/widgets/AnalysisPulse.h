#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** The glow that breathes while an adaptive analysis runs: one raised-cosine cycle every 40
    ticks, starting at half strength. Shared by the navigation card and the timeline strip. */
struct AnalysisPulse
{
    static constexpr float step = 0.025f;
    static constexpr float startLevel = 0.5f;

    /** Moves the phase one tick on (wrapping at 1) and returns the new level, 0 to 1. */
    static float advance (float& phase) noexcept
    {
        phase += step;
        if (phase >= 1.0f)
            phase -= 1.0f;
        return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * phase);
    }
};
