#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The shared drawing of the square icon toggles (lock and arrow): the icon, its opaque black
    replaced by a state colour, fitted into the centred square of the button reduced by 5 % of
    its side, then moved by an extra transform about the area (identity when none). */
void drawSquareToggleIcon (juce::Graphics&, const juce::Component& button, const juce::Drawable& icon, juce::Colour colour,
    const std::function<juce::AffineTransform (juce::Rectangle<float> area)>& extraTransform = {});

/** The centred square of the button (side = the smaller of width and height). */
juce::Rectangle<float> centredIconSquare (const juce::Component& button);

/** The drawable of SVG text read through the framework's image-data reader, or null. */
std::unique_ptr<juce::Drawable> readSvgDrawable (const juce::String& svgText);
