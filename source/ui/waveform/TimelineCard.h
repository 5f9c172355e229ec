#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The card of the adaptive timeline and its strip (also the waveform toolbar's and peak
    table's): a gradient fill and a gradient border, each with its alphas scaled, in a fully
    rounded, square-top or rounded-top form. Message thread (reads the colour table). */
namespace TimelineCard
{
enum class Form
{
    rounded,
    squareTop, // square top corners, rounded bottom: sits under a graph
    roundedTop // rounded top corners, square bottom: sits over a strip
};

/** min(15, min(w, h) * 0.5). */
float cornerRadius (float width, float height) noexcept;

/** The card's outline; `forStroke` moves the rectangle in by half a pixel for a 1-pixel-true stroke. */
juce::Path makeShape (juce::Rectangle<float> area, Form form, bool forStroke);

/** The card gradient from the top-left to the bottom-right with every stop's alpha times `alphaFactor`. */
juce::ColourGradient makeFillGradient (juce::Rectangle<float> area, float alphaFactor);

/** The border gradient (with its stops at 0.08 and 0.87), every stop's alpha times `alphaFactor`. */
juce::ColourGradient makeBorderGradient (juce::Rectangle<float> area, float alphaFactor);

void fill (juce::Graphics& g, juce::Rectangle<float> area, Form form, float alphaFactor);
void strokeBorder (juce::Graphics& g, juce::Rectangle<float> area, Form form, float alphaFactor, float thickness);

/** `colour` with its alpha multiplied by `factor` (clamped to 0..255). */
juce::Colour scaledAlpha (juce::Colour colour, float factor) noexcept;
} // namespace TimelineCard
