#pragma once

#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"

/** The thin line slider of the meter sections: a faint track with eleven pairs of tick marks
    and a small bar thumb, all in the theme's text colour. A slider whose property
    "hideSliderThumb" is true shows no thumb. Message thread only. */
class HorizontalLineSliderLookAndFeel : public ZazEzaLookAndFeel
{
public:
    HorizontalLineSliderLookAndFeel() = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
        float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    static constexpr const char* hideThumbProperty = "hideSliderThumb";

protected:
    /** The height of a horizontal slider's thumb in a slider of that height. */
    virtual float horizontalThumbHeight (float) const { return 12.0f; }
};
