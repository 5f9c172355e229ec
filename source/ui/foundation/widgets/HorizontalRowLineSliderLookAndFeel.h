#pragma once

#include "ui/foundation/widgets/HorizontalLineSliderLookAndFeel.h"

/** The line slider of the meter rows: the meter sections' look with a taller horizontal thumb,
    min(26, height - 4) px, centred on the track (20 px in a 24 px slider). Message thread only. */
class HorizontalRowLineSliderLookAndFeel : public HorizontalLineSliderLookAndFeel
{
public:
    HorizontalRowLineSliderLookAndFeel() = default;

protected:
    float horizontalThumbHeight (float sliderHeight) const override { return juce::jmin (26.0f, sliderHeight - 4.0f); }
};
