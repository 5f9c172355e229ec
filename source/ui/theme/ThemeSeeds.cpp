/*
 * Compares two sets of theme seeds, colours exactly and floats with a small tolerance, so that
 * callers can skip changes too small to matter.
 */
#include "ui/theme/ThemeSeeds.h"

#include <cmath>

namespace Theme
{
namespace
{
    constexpr float seedTolerance = 0.0001f;

    // The test is strict and false for NaN, so seeds holding a NaN would not even equal
    // themselves.
    bool closeEnough (float a, float b) noexcept { return std::abs (a - b) < seedTolerance; }
} // namespace

bool ThemeSeeds::equals (const ThemeSeeds& other) const noexcept
{
    return backgroundBase == other.backgroundBase
           && panelTint == other.panelTint
           && accentPrimary == other.accentPrimary
           && accentSecondary == other.accentSecondary
           && closeEnough (pastelAmount, other.pastelAmount)
           && closeEnough (sunlightBasePastel, other.sunlightBasePastel)
           && closeEnough (sunlightStackedPastel, other.sunlightStackedPastel)
           && sunlightPanelBacking == other.sunlightPanelBacking;
}

bool ThemeSeeds::isDefault() const noexcept { return equals (ThemeSeeds {}); }
} // namespace Theme
