#pragma once

#include "ui/displays/common/DisplayColours.h"

/*  The colour-table slots of the spectrum analyser, by role (see DisplayColours for the
    shared ones). Message thread. */
namespace SpectrumColours
{
using Slot = const Theme::ColourSlot&;

inline Slot stereoTrace = Theme::Colours::secondaryIndigoV4;
inline Slot leftTrace = Theme::Colours::secondaryVioletV6;
inline Slot rightTrace = Theme::Colours::primaryPurpleV4;
inline Slot midTrace = Theme::Colours::accentPrimary;
inline Slot sidesTrace = Theme::Colours::primaryPurpleV6;

inline Slot buttonTextOn = Theme::Colours::accentPrimary;
inline Slot pillOutline = Theme::Colours::fixedGrey60;
inline Slot popupBackground = Theme::Colours::surfaceBlack;
inline Slot popupHighlight = Theme::Colours::fixedGrey60V2;

/** The trace of a channel (0 stereo, 1 left, 2 right, 3 mid, 4 sides). */
inline juce::Colour traceOf (int channel)
{
    switch (channel)
    {
        case 1:
            return leftTrace;
        case 2:
            return rightTrace;
        case 3:
            return midTrace;
        case 4:
            return sidesTrace;
        default:
            return stereoTrace;
    }
}
} // namespace SpectrumColours
