#pragma once

#include "ui/theme/ColourSlot.h"

namespace Theme::Colours
{
// Fixed colours of the adaptive timeline that no other slot holds.
    extern ColourSlot fixedWhiteA67; // soft titles, labels and readouts (0xAAFFFFFF)
    extern ColourSlot fixedAccentA70; // mini slider fill (0xB3C315FF)
} // namespace Theme::Colours
