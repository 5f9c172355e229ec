#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Theme
{
/** The user's theme: four colours, three pastel controls and the panel-backing switch.

        A plain value; the theme manager derives the whole colour table from it.
    */
struct ThemeSeeds
{
    juce::Colour backgroundBase { 0xFF0A0A0A }; // primary app background
    juce::Colour panelTint { 0xFF4E198E }; // main card and overlay tint
    juce::Colour accentPrimary { 0xFFC315FF }; // high-energy accent
    juce::Colour accentSecondary { 0xFF511CE3 }; // secondary accent
    float pastelAmount = 0.0f; // 0..1: lifts dark palettes towards pastel
    float sunlightBasePastel = 0.0f; // -1..1: first-layer backing, negative richer
    float sunlightStackedPastel = 0.0f; // -1..1: the same for stacked cards
    bool sunlightPanelBacking = false; // stronger opt-in panel fill for glare

    /** The colours bit for bit, the floats within 0.0001 and the bool. */
    bool equals (const ThemeSeeds& other) const noexcept;

    /** True when these are the default seeds (same tolerance as equals()). */
    bool isDefault() const noexcept;
};
} // namespace Theme
