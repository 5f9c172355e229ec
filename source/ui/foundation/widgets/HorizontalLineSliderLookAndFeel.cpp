/*
 * Draws a track, a scale of eleven tick pairs and a bar thumb, for horizontal and vertical sliders
 * alike. The orientation comes from the slider itself, and sliderPos is used only for the thumb,
 * as its centre along the track. A subclass changes the horizontal thumb's height through
 * horizontalThumbHeight, without repeating the drawing.
 */
#include "ui/foundation/widgets/HorizontalLineSliderLookAndFeel.h"

#include "ui/foundation/widgets/WidgetColours.h"

void HorizontalLineSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int xi, int yi, int wi, int hi, float sliderPos,
    float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto x = (float) xi, y = (float) yi, width = (float) wi, height = (float) hi;
    const auto horizontal = isHorizontalStyle (slider.getSliderStyle());
    const auto cross = horizontal ? height : width;
    // A quarter of the cross size up to 3 px: 2 px in an 8 px slider, 3 px from 12 px on.
    const auto thickness = juce::jmin (0.25f * cross, 3.0f);
    const auto marks = WidgetColours::text.withAlpha ((juce::uint8) 0x99);

    g.setColour (WidgetColours::text.withAlpha ((juce::uint8) 0x38));
    g.fillRoundedRectangle (horizontal ? juce::Rectangle<float> (x, y + height * 0.5f - thickness * 0.5f, width, thickness)
                                       : juce::Rectangle<float> (x + width * 0.5f - thickness * 0.5f, y, thickness, height),
        3.0f);

    g.setColour (marks);

    for (int i = 0; i <= 10; ++i)
    {
        if (horizontal)
        {
            const auto at = x + (float) i * width / 10.0f;
            const auto centreY = y + height * 0.5f;
            // Ticks fill 7 to 13 px from the centre line on both sides, leaving the middle clear
            // for the track.
            g.fillRect (juce::Rectangle<float> (at, centreY + 7.0f, 1.0f, 6.0f));
            g.fillRect (juce::Rectangle<float> (at, centreY - 13.0f, 1.0f, 6.0f));
        }
        else
        {
            const auto at = (y + height) - (float) i * height / 10.0f;
            const auto centreX = x + width * 0.5f;
            g.fillRect (juce::Rectangle<float> (centreX + 7.0f, at, 6.0f, 1.0f));
            g.fillRect (juce::Rectangle<float> (centreX - 13.0f, at, 6.0f, 1.0f));
        }
    }

    if ((bool) slider.getProperties().getWithDefault (hideThumbProperty, false))
        return;

    const auto thumbHeight = horizontalThumbHeight (height);
    const auto thumb = horizontal ? juce::Rectangle<float> (sliderPos - 1.5f, y + height * 0.5f - thumbHeight * 0.5f, 3.0f, thumbHeight)
                                  : juce::Rectangle<float> (x - 2.0f, sliderPos - 1.5f, width + 4.0f, 3.0f);
    g.fillRoundedRectangle (thumb, 1.5f);

    juce::Path outline;
    outline.addRoundedRectangle (thumb, 1.5f);
    // The stroke straddles the edge and adds 0.4 px a side, so the 3 px bar looks 3.8 px thick.
    g.strokePath (outline, juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
