/*
 * Draws a horizontal slider as a thin track, a fill and a ringed thumb, all centred on the row's
 * mid-height. Where the fill starts is read from two properties kept on the slider itself, not in
 * the look, so one look object can serve sliders with different centres. The static setter writes
 * those properties and the draw method reads them back at each paint.
 */
#include "ui/displays/common/MiniSliderLnF.h"

#include "ui/displays/common/DisplayColours.h"

MiniSliderLnF::MiniSliderLnF (float disabledAlphaFactor)
    : disabledAlpha (disabledAlphaFactor)
{
}

void MiniSliderLnF::setCentreValue (juce::Slider& slider, double centre)
{
    slider.getProperties().set ("centeredFill", true);
    slider.getProperties().set ("centerValue", centre);
    slider.repaint();
}

void MiniSliderLnF::drawLinearSlider (juce::Graphics& g, int xi, int yi, int widthi, int heighti, float sliderPos, float, float,
    juce::Slider::SliderStyle, juce::Slider& slider)
{
    using namespace DisplayColours;

    const auto a = slider.isEnabled() ? 1.0f : disabledAlpha;
    const auto x = (float) xi;
    const auto width = (float) widthi;
    const auto cy = (float) yi + (float) heighti / 2.0f;
    const auto minimum = slider.getMinimum();
    const auto maximum = slider.getMaximum();

    g.setColour (withAlphaScaled (sliderTrack, a));
    g.fillRoundedRectangle (x, cy - 1.5f, width, 3.0f, 1.5f);

    const auto& properties = slider.getProperties();
    // An empty range takes the plain fill, since placing the centre divides by the range.
    if ((bool) properties.getWithDefault ("centeredFill", false) && maximum > minimum)
    {
        const auto centre = (double) properties.getWithDefault ("centerValue", minimum);
        // A range of -1 to 1 with centre 0 gives 0.5, the middle of the track; a centre outside
        // the range is pinned to the nearer end.
        const auto cx = x + width * (float) juce::jlimit (0.0, 1.0, (centre - minimum) / (maximum - minimum));
        const auto end = sliderPos < x ? x : juce::jmin (x + width, sliderPos);

        g.setColour (withAlphaScaled (sliderCentreTick, a));
        g.fillRect (cx - 0.75f, cy - 6.0f, 1.5f, 12.0f);

        if (std::abs (end - cx) > 0.0f)
        {
            g.setColour (withAlphaScaled (end >= cx ? sliderFillPositive : sliderFillNegative, a));
            g.fillRoundedRectangle (juce::jmin (end, cx), cy - 1.5f, std::abs (end - cx), 3.0f, 1.5f);
        }
    }
    else
    {
        g.setColour (withAlphaScaled (sliderFillPositive, a));
        g.fillRoundedRectangle (x, cy - 1.5f, juce::jlimit (0.0f, width, sliderPos - x), 3.0f, 1.5f);
    }

    g.setColour (withAlphaScaled (sliderThumbRing, a));
    g.fillEllipse (sliderPos - 6.0f, cy - 6.0f, 12.0f, 12.0f);
    g.setColour (withAlphaScaled (sliderThumbCore, a));
    // The core is 1 px smaller in radius than the disc beneath it, which leaves the ring showing.
    g.fillEllipse (sliderPos - 5.0f, cy - 5.0f, 10.0f, 10.0f);
}
