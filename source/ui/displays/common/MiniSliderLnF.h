#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The thin look of the view-control sliders: a 3 px track, a fill from the left end (or, with
    the slider property "centeredFill" set, from "centerValue" towards the thumb, in the
    negative colour below the centre) and a 12 px ringed thumb. Colours are read from the
    colour table at each paint; a disabled slider draws at disabledAlphaFactor. Message thread.
*/
class MiniSliderLnF : public juce::LookAndFeel_V4
{
public:
    explicit MiniSliderLnF (float disabledAlphaFactor = 0.45f);

    /** Sets "centeredFill" and "centerValue" on the slider and repaints it. */
    static void setCentreValue (juce::Slider& slider, double centre);

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
        float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

private:
    float disabledAlpha;
};
